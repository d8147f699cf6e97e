// Buttons: change messages per click, menus and their results, the frame
// each state shows, the drawn icons.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexButtons.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    // Drives the buttons without a window: click sends a press and a release straight to the
    // component, menu tests pass a result number to the handler, and frame tests paint a fixture
    // strip and read back which frame appears. A Recorder added as action listener collects the
    // messages, and take must hand them over and empty it, since many tests call it again to show
    // that nothing new arrived. The expected texts are exact, as they are the whole interface
    // between a button and its listener.
    void click (juce::Button& b, juce::ModifierKeys mods = left(), bool releaseInside = true)
    {
        b.setVisible (true); // juce::Button ignores presses on hidden buttons
        // juce::Button declares its mouse handlers protected while Component has them public.
        // Calling through the base reference compiles, and the virtual call still lands in the
        // button's own override.
        static_cast<juce::Component&> (b).mouseDown (mouse (b, { 5, 5 }, mods));
        // juce::Button decides a click from the mouse position it tracks; a
        // release outside the bounds is not a click.
        const juce::Point<float> at = releaseInside ? juce::Point<float> (5, 5) : juce::Point<float> (500, 500);
        static_cast<juce::Component&> (b).mouseUp (mouse (b, at, mods));
    }

    TEST (Halvex2StateButtonMessages, ClickFlipsAndReports)
    {
        struct Case
        {
            bool intMode, initially;
            const char* message;
        };
        // The old value is the state before the click: a button that starts on reports
        // oldValue:true curValue:false. Int mode changes both the leading name and the values, so
        // off to on becomes 0 to 1.
        const Case cases[] = {
            { false, false, "Halvex2StateButton paramName:OnBypass oldValue:false curValue:true" },
            { false, true, "Halvex2StateButton paramName:OnBypass oldValue:true curValue:false" },
            { true, false, "Halvex2StateIntButton paramName:OnBypass oldValue:0 curValue:1" },
        };
        for (auto& c : cases)
        {
            Halvex2StateButton button ("OnBypass");
            // The press lands at (5, 5), so the button needs bounds that contain this point before
            // it is clicked.
            button.setBounds (0, 0, 20, 20);
            button.setIntMode (c.intMode);
            button.setToggleState (c.initially, juce::dontSendNotification);
            Recorder recorder;
            button.addActionListener (&recorder);
            click (button);
            EXPECT_EQ (button.getToggleState(), ! c.initially);
            // The comparison is with a whole vector, so a second message for the same click fails
            // as surely as a wrong one.
            EXPECT_EQ (recorder.take(), std::vector<juce::String> { c.message });
        }
    }

    TEST (Halvex2StateButtonMessages, SettingFromCodeSendsNothing)
    {
        Halvex2StateButton button ("OnBypass");
        button.setBounds (0, 0, 20, 20);
        Recorder recorder;
        button.addActionListener (&recorder);
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (recorder.take().empty());
        // The state set silently by code is the starting point of the click, which therefore goes
        // from true to false.
        click (button);
        EXPECT_EQ (recorder.take(),
                   std::vector<juce::String> { "Halvex2StateButton paramName:OnBypass oldValue:true curValue:false" });
    }

    TEST (Halvex2StateButtonMI, MenuAndRightRelease)
    {
        Halvex2StateButtonMI button ("OnBypass");
        Recorder recorder;
        button.addActionListener (&recorder);
        button.macroNames = &GuiTest::macroNames();
        auto items = entries (button.createMacroMenu());
        // Ten entries with the names and two without them, as the end of this test shows, so the
        // names account for eight.
        ASSERT_EQ (items.size(), 10u);
        // The macro index starts at 0, which is the ticked entry and the oldIndex in the message
        // below.
        EXPECT_TRUE (items[0].ticked);
        EXPECT_EQ (items[4].text, "T3");

        // Menu results count from 1 because a PopupMenu returns 0 when it is dismissed. Result 4
        // therefore selects index 3.
        button.handleMacroMenuResult (4);
        EXPECT_EQ (button.macroIndex, 3);
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "MacroParameterIndexMenu paramName:OnBypass oldIndex:0 curIndex:3" });
        // Choosing the index already set is no change and sends nothing, and result 0, a dismissed
        // menu, must not be taken for a choice.
        button.handleMacroMenuResult (4);
        button.handleMacroMenuResult (0);
        EXPECT_TRUE (recorder.take().empty());

        // A right release never reports, even if the state changed.
        button.setBounds (0, 0, 20, 20);
        // The button is disabled only for the press. It is enabled again before the release, so
        // the silence checked below cannot come from a disabled button, and the state is flipped
        // in between to give the release a change it could report.
        button.setEnabled (false);
        static_cast<juce::Component&> (button).mouseDown (mouse (button, { 5, 5 }, right()));
        button.setEnabled (true);
        button.setToggleState (true, juce::dontSendNotification);
        static_cast<juce::Component&> (button).mouseUp (mouse (button, { 5, 5 }, right()));
        EXPECT_TRUE (recorder.take().empty());

        // The names are held by pointer and may be absent: the menu must still build, with just
        // its two fixed entries.
        button.macroNames = nullptr;
        EXPECT_EQ (entries (button.createMacroMenu()).size(), 2u);
    }

    TEST (HalvexButtonFrames, EveryStripControlShowsTheRightFrame)
    {
        // (button, toggling, on, over, down) -> frame, per family.
        struct Case
        {
            // The rows below read family, toggling, on, invert, over, down, frame; the invert flag
            // sits between on and over.
            const char* family;
            bool toggling, on, invert, over, down;
            int frame;
        };
        // With toggling, the frame follows the on state and invert swaps it: family 6 off but
        // inverted shows 3, and on, inverted and down shows 2, the off side's pressed frame.
        // Family 5 shows frame 2 for a press whether on or off. Without toggling the on state is
        // ignored, so family 2 shows 1 only while down. Family 3 shows 2 when hovered or inverted,
        // and kick follows the press or invert.
        const Case cases[] = {
            { "2", true, false, false, false, false, 0 },
            { "2", true, true, false, false, false, 1 },
            { "2", true, true, true, false, false, 0 },
            { "2", false, true, false, false, true, 1 },
            { "2", false, true, false, false, false, 0 },
            { "6", true, false, true, false, false, 3 },
            { "6", true, true, true, false, true, 2 },
            { "6", true, false, false, true, false, 1 },
            { "6", true, true, false, true, false, 4 },
            { "6", false, true, false, true, false, 0 },
            { "6", false, false, false, false, true, 3 },
            { "5", true, false, false, false, true, 2 },
            { "5", true, true, false, false, true, 2 },
            { "5", true, true, false, true, false, 4 },
            { "5", true, true, false, false, false, 3 },
            { "5", true, false, false, true, false, 1 },
            { "5", false, true, false, false, false, 0 },
            { "3", true, false, false, false, true, 1 },
            { "3", true, true, false, false, false, 2 },
            { "3", false, false, false, true, false, 2 },
            { "3", false, false, true, false, false, 2 },
            { "kick", false, false, false, false, true, 1 },
            { "kick", false, true, false, false, false, 0 },
            { "kick", false, false, true, false, false, 1 },
        };
        for (auto& c : cases)
        {
            // Each family name has to match one of the branches below. A new family in the table
            // without its own branch leaves this pointer null, and setImage is then called through
            // it.
            std::unique_ptr<HalvexStripButton> button;
            const juce::String family (c.family);
            if (family == "2")
                button = std::make_unique<Halvex2StateButton> ("b");
            if (family == "6")
                button = std::make_unique<Halvex6StateButton> ("b");
            if (family == "5")
                button = std::make_unique<Halvex5StateButton> ("b");
            if (family == "3")
                button = std::make_unique<Halvex3StateButton> ("b");
            if (family == "kick")
                button = std::make_unique<Halvex2StateKickButton> ("b");
            // The strip is built with as many frames as the class asks for, so that each frame
            // number can be told apart when it is read back.
            button->setImage (fixtureStrip (button->getFrameCount()), c.invert);
            button->setClickingTogglesState (c.toggling);
            button->setToggleState (c.on, juce::dontSendNotification);
            button->setBounds (0, 0, 8, 8);
            // Over and down are handed in as arguments, so no real mouse is needed to reach these
            // states.
            EXPECT_EQ (button->chooseFrame (c.over, c.down), c.frame) << c.family << " on " << c.on << " over " << c.over
                                                                      << " down " << c.down << " invert " << c.invert;
            // Painting uses the button's own state, where nothing is hovered or pressed, so only
            // the rows at rest can be compared with a rendered picture.
            if (! c.over && ! c.down)
                EXPECT_EQ (centreFrame (*button, button->getFrameCount()), c.frame) << c.family;
        }
    }

    TEST (HalvexButtonFrames, DisabledOpacityPerFamily)
    {
        struct Case
        {
            // The families are different classes, so each row carries a function that makes its
            // button and returns it as the common base.
            std::function<std::unique_ptr<HalvexStripButton>()> make;
            float alpha;
        };
        // Families 2 and 3 fade to 0.4 when disabled, while 6, 5 and kick stay fully opaque. In
        // every case the frame remains 0.
        const Case cases[] = {
            { [] { return std::make_unique<Halvex2StateButton> ("b"); }, 0.4f },
            { [] { return std::make_unique<Halvex3StateButton> ("b"); }, 0.4f },
            { [] { return std::make_unique<Halvex6StateButton> ("b"); }, 1.0f },
            { [] { return std::make_unique<Halvex5StateButton> ("b"); }, 1.0f },
            { [] { return std::make_unique<Halvex2StateKickButton> ("b"); }, 1.0f },
        };
        for (auto& c : cases)
        {
            auto button = c.make();
            button->setImage (fixtureStrip (button->getFrameCount()));
            button->setBounds (0, 0, 8, 8);
            button->setEnabled (false);
            float alpha = 0;
            EXPECT_EQ (centreFrame (*button, button->getFrameCount(), &alpha), 0);
            EXPECT_NEAR (alpha, c.alpha, 0.01f);
        }
    }

    TEST (HalvexButtonFrames, OddHeightsEmptyImagesAndFreeSizePlacement)
    {
        Halvex2StateButton odd ("b");
        odd.setImage (juce::Image (juce::Image::ARGB, 10, 21, true));
        // Two frames share 21 rows: 21 / 2 truncates to 10, and the odd last row belongs to no
        // frame.
        EXPECT_EQ (odd.getFrameHeight(), 10);
        odd.setImage ({});
        EXPECT_EQ (odd.getFrameHeight(), 0); // no image: no frame
        odd.setImage (juce::Image (juce::Image::ARGB, 10, 21, true));
        // An image was set again just before, so the zero width shows that the null image replaced
        // it.
        odd.setImage (juce::Image());
        EXPECT_EQ (odd.getFrameWidth(), 0);

        // Two-image mode without a pressed picture draws nothing.
        Halvex2StateKickButton kick ("k");
        kick.setBounds (0, 0, 8, 8);
        kick.setImages (fixtureStrip (1), juce::Image());
        // Starts at 1 so that the zero expected below has to come from the painted result.
        float alpha = 1;
        centreFrame (kick, 1, &alpha);
        EXPECT_EQ (alpha, 0.0f);

        // Free size: centred, truncated, offset.
        Halvex2StateKickButtonFreeImageSize free ("f");
        free.setBounds (0, 0, 13, 20);
        // Two frames, each 8 wide and 4 high, inside a button of 13 by 20.
        free.setImage (fixtureStrip (2, 8, 4));
        free.setImageOffset (0, 2);
        auto image = render (free);
        // (13 - 8) / 2 = 2, (20 - 4) / 2 + 2 = 10
        EXPECT_EQ (frameAt (image, 2, 10, 2), 0);
        // The frame covers x 2 to 9 and y 10 to 13. This is its last pixel, the check above is its
        // first, and the three below lie one step outside, where -1 means that no frame was found.
        EXPECT_EQ (frameAt (image, 9, 13, 2), 0);
        EXPECT_EQ (frameAt (image, 1, 10, 2), -1);
        EXPECT_EQ (frameAt (image, 10, 10, 2), -1);
        EXPECT_EQ (frameAt (image, 2, 9, 2), -1);
    }

    TEST (HalvexLiveButton, MenuOfSlotThree)
    {
        Halvex2StateLiveButton button ("cLiveSwitch_");
        // Slots count from 0 in code and in the messages, but from 1 in the menu text, hence "3.
        // C" for index 2.
        button.setSlotIndex (2);
        button.setLiveSettingNames ({ "A", "B", "C", "D", "E", "F", "G", "H" });
        Recorder recorder;
        button.addActionListener (&recorder);

        auto items = entries (button.createMenu());
        std::map<int, GuiTest::MenuEntry> byId;
        for (auto& e : items)
            if (e.id != 0)
                byId[e.id] = e;
        EXPECT_EQ (byId[4].text, "3. C");
        // Ids 4 and 12 would copy or swap slot 2 with itself, so both are disabled.
        EXPECT_FALSE (byId[4].enabled);
        EXPECT_FALSE (byId[12].enabled);
        EXPECT_TRUE (byId[6].enabled);

        struct Case
        {
            int result;
            const char* message;
        };
        // A copy result is the destination index plus 2 and a swap result is the index plus 10, so
        // 6 and 14 both mean destination 4. Results 18 to 21 are the single commands. 0 is a
        // dismissed menu and 22 lies just past the last command; neither may send anything.
        const Case cases[] = {
            { 6, "Halvex2StateLiveButton copyLiveSetting sourceIndex:2 destinationIndex:4" },
            { 14, "Halvex2StateLiveButton swapLiveSetting sourceIndex:2 destinationIndex:4" },
            { 18, "Halvex2StateLiveButton saveCurrentLiveSetting currentIndex:2" },
            { 19, "Halvex2StateLiveButton midiLearn paramName:cLiveSwitch_" },
            { 20, "Halvex2StateLiveButton midiClear paramName:cLiveSwitch_" },
            { 21, "Halvex2StateLiveButton allMidiClear paramName:cLiveSwitch_" },
            { 0, nullptr },
            { 22, nullptr },
        };
        for (auto& c : cases)
        {
            button.handleMenuResult (c.result);
            auto sent = recorder.take();
            if (c.message == nullptr)
                EXPECT_TRUE (sent.empty()) << c.result;
            else
                EXPECT_EQ (sent, std::vector<juce::String> { c.message });
        }

        button.setMidiItemsEnabled (false);
        // The range starts at 18, so the save command is switched off together with the three MIDI
        // commands.
        for (auto& e : entries (button.createMenu()))
            if (e.id >= 18)
                EXPECT_FALSE (e.enabled) << e.text;

        // A left click toggles and sends nothing of its own.
        button.setBounds (0, 0, 40, 30);
        click (button);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_TRUE (recorder.take().empty());
    }

    // Stands in for the helper and checks the contract around the text argument: what the press
    // writes into it must still be there at the release, so the button has to pass the same string
    // both times.
    struct FakeHelper : HalvexMouseHelper
    {
        int downs = 0, ups = 0;
        void widgetMouseDown (juce::Component*, juce::String& text) override
        {
            ++downs;
            text = "x";
        }
        void widgetMouseUp (juce::Component*, juce::String& text) override
        {
            ++ups;
            EXPECT_EQ (text, "x");
        }
        void widgetMouseMove (juce::Component*, juce::String&) override { }
    };

    TEST (HalvexMacroSwitches, HelperAndMenus)
    {
        Halvex2StateMacroParamButton button ("MacroToggle1");
        button.setBounds (0, 0, 40, 30);
        click (button); // without a helper it still toggles
        EXPECT_TRUE (button.getToggleState());

        FakeHelper helper;
        button.setMouseHelper (&helper);
        Recorder recorder;
        button.addActionListener (&recorder);
        click (button);
        EXPECT_EQ (helper.downs, 1);
        EXPECT_EQ (helper.ups, 1);
        // The text lives from press to release only; afterwards the button has cleared the "x" the
        // helper wrote.
        EXPECT_TRUE (button.getValueText().isEmpty());
        EXPECT_TRUE (recorder.take().empty());

        button.handleMenuResult (4);
        // This button reports under the name Halvex2StateMacroToggleButton, the same as the toggle
        // below, so only paramName tells the two apart here.
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "Halvex2StateMacroToggleButton allMidiClear paramName:MacroToggle1" });

        Halvex2StateMacroToggleButton toggle ("MacroToggle2");
        toggle.addActionListener (&recorder);
        toggle.handleMenuResult (1);
        toggle.handleMenuResult (4);
        // Two results were handled but one message is expected: this menu has three entries, and
        // result 4, valid for the button above, is ignored.
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "Halvex2StateMacroToggleButton midiLearn paramName:MacroToggle2" });
        EXPECT_EQ (entries (toggle.createMenu()).size(), 3u);

        // Click-toggling off: nothing painted, label untouched.
        button.setClickingTogglesState (false);
        // Blue serves as a marker: painting normally sets the label's colour, so it survives only
        // if the paint leaves the label alone.
        button.getNameLabel()->setColour (juce::Label::textColourId, juce::Colours::blue);
        render (button);
        EXPECT_EQ (button.getNameLabel()->findColour (juce::Label::textColourId), juce::Colours::blue);
    }

    TEST (HalvexTextButton, LabelColourAndLayout)
    {
        Halvex2StateTextButton button ("t");
        button.setBounds (0, 0, 80, 12);
        button.resized();
        EXPECT_EQ (button.getLabel()->getBounds(), juce::Rectangle<int> (0, 0, 80, 12));
        // The colour is set while painting, so each state has to be rendered before the label is
        // asked: off has an alpha of 0.45, on is opaque.
        render (button);
        EXPECT_EQ (button.getLabel()->findColour (juce::Label::textColourId), juce::Colour (253, 237, 162).withAlpha (0.45f));
        button.setToggleState (true, juce::dontSendNotification);
        render (button);
        EXPECT_EQ (button.getLabel()->findColour (juce::Label::textColourId), juce::Colour (253, 237, 162));

        button.setImage (fixtureStrip (2, 13, 5));
        // The size has not changed, so JUCE has no reason to lay the button out again and resized
        // is called by hand. The 13 wide frame moves the label to x 13 and leaves it 80 - 13 = 67.
        button.resized();
        EXPECT_EQ (button.getLabel()->getBounds(), juce::Rectangle<int> (13, 0, 67, 12));

        // A double-click on the label reaches the button and opens no editor.
        button.getLabel()->mouseDoubleClick (mouse (*button.getLabel(), { 5, 5 }, left(), 2));
        EXPECT_FALSE (button.getLabel()->isBeingEdited());
    }

    TEST (HalvexIconButtons, ColoursAndFocus)
    {
        Halvex2StateKickSaveButton save ("s");
        Halvex2StateKickDeleteButton remove ("d");
        // A Colour keeps its alpha in eight bits, in steps of about 0.004, so 0.5 is not met
        // exactly and a tolerance is needed.
        EXPECT_NEAR (save.iconColour (false).getFloatAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (save.iconColour (true).getFloatAlpha(), 0.8f, 0.01f);
        save.setEnabled (false);
        // The disabled state wins: the same argument gave 0.8 while the button was enabled.
        EXPECT_NEAR (save.iconColour (true).getFloatAlpha(), 0.3f, 0.01f);
        EXPECT_TRUE (remove.getWantsKeyboardFocus());
        EXPECT_FALSE (Halvex2StateButton ("b").getWantsKeyboardFocus());

        // The cross fills its centre and leaves the middle of each edge empty.
        remove.setBounds (0, 0, 20, 20);
        auto image = render (remove);
        // Alpha runs up to 255. A threshold is used because the icon's colour is translucent and
        // its edges may be smoothed.
        EXPECT_GT (image.getPixelAt (10, 10).getAlpha(), 100);
        EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 0);

        // A momentary button never stays pressed.
        Halvex2StateKickLearnButton learn ("l");
        learn.setBounds (0, 0, 16, 16);
        click (learn);
        EXPECT_FALSE (learn.getToggleState());
    }
}
