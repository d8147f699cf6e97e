// Layouts of the MIDI settings grid, the live-switch strip and the About
// box; the bank count; the grid's disabling rule; the combo box.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexSplashScreen.h"
#include "Gui/Controls/LiveSwitchComponent.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    TEST (MidiEditorLayout, StandardAndModuloModes)
    {
        // The width the editor's side strip gives the grid: every row whole.
        MidiEditorComponent grid ({});
        // The height is exactly what the standard mode needs: the last row starts at 756, is 24
        // high and leaves 2 below it, which makes 782.
        grid.setBounds (0, 0, 264, 782);
        EXPECT_EQ (grid.getHeaderY (MidiEditorComponent::liveSwitches), 67);
        EXPECT_FALSE (grid.getProgramPerBankCombo()->isVisible());
        EXPECT_FALSE (grid.getTotalBankLabel()->isVisible());
        EXPECT_EQ (grid.getRowY (MidiEditorComponent::others, 3), 756);
        EXPECT_EQ (grid.getRequiredHeight(), 782);
        // The last row shows the columns: the number ends at 216, learn runs from 223 to 239 and
        // clear from 245 to 257, all within the width of 264. The smaller buttons sit lower so
        // that they are centred on the 24-pixel combo, to within a pixel.
        EXPECT_EQ (grid.getOtherNumberCombo (3)->getBounds(), juce::Rectangle<int> (186, 756, 30, 24));
        EXPECT_EQ (grid.getOtherLearnButton (3)->getBounds(), juce::Rectangle<int> (223, 759, 16, 16));
        EXPECT_EQ (grid.getOtherClearButton (3)->getBounds(), juce::Rectangle<int> (245, 762, 12, 12));
        EXPECT_EQ (grid.getInputChannelCombo()->getBounds(), juce::Rectangle<int> (2 + 130, 2, 130, 24));

        // The second type switches to the modulo layout. No notification is sent and the bounds
        // stay as they are, so resized is called by hand to lay the grid out again.
        grid.getPcTypeCombo()->setSelectedItemIndex (1, juce::dontSendNotification);
        grid.resized();
        EXPECT_TRUE (grid.getProgramPerBankCombo()->isVisible());
        EXPECT_EQ (grid.getProgramPerBankCombo()->getY(), 54);
        EXPECT_EQ (grid.getTotalBankLabel()->getY(), 80);
        EXPECT_EQ (grid.getAutoPresetChangeCombo()->getY(), 106);
        // The modulo mode inserts three rows of 26 pixels, at 54, 80 and 106, so what lies below
        // moves down by 78: this header from 67 to 145, the last row from 756 to 834 and the
        // required height from 782 to 860.
        EXPECT_EQ (grid.getHeaderY (MidiEditorComponent::liveSwitches), 145);
        EXPECT_EQ (grid.getRowY (MidiEditorComponent::others, 3), 834);
        EXPECT_EQ (grid.getRequiredHeight(), 860);

        // Items and placeholders.
        EXPECT_EQ (grid.getInputChannelCombo()->getItemId (0), 17);
        EXPECT_EQ (grid.getLiveSwitchNumberCombo (0)->getNumItems(), 128);
        EXPECT_EQ (grid.getLiveSwitchNumberCombo (0)->getText(), "");
        EXPECT_EQ (grid.getLiveSwitchChannelCombo (0)->getTextWhenNothingSelected(), "--");
        // An index past the end yields a null pointer and not the last item: live switches run
        // from 0 to 7 and expression knobs from 0 to 1. Callers that loop have to respect these
        // ends.
        EXPECT_EQ (grid.getLiveSwitchLabel (8), nullptr);
        EXPECT_EQ (grid.getExpressionKnobLabel (2), nullptr);
    }

    TEST (MidiEditorLayout, BankCountIsAlwaysOneTo128)
    {
        MidiEditorComponent grid ({});
        auto* banks = grid.getTotalBankLabel();
        struct Case
        {
            const char* typed;
            const char* kept;
        };
        // The value is clamped to 1 to 128 after everything but digits is dropped, so "-7" becomes
        // 7, while "abc" and the empty text fall back to 1. "12345" gives 128 and not 123, which
        // shows that text set from code is clamped as a whole and not first cut to three digits.
        for (auto c : { Case { "5", "5" }, Case { "0", "1" }, Case { "", "1" }, Case { "999", "128" }, Case { "129", "128" },
                        Case { "12345", "128" }, Case { "-7", "7" }, Case { "abc", "1" } })
        {
            // The synchronous notification makes the correction happen inside this call; with an
            // asynchronous one the next line could still read the raw text.
            banks->setText (c.typed, juce::sendNotificationSync);
            EXPECT_EQ (banks->getText(), c.kept) << c.typed;
        }

        // Typing: three digits at most, no letters.
        grid.setBounds (0, 0, 240, 860);
        // The bank label is hidden in the standard mode, so the grid goes to the modulo layout
        // before the label's editor is opened.
        grid.getPcTypeCombo()->setSelectedItemIndex (1, juce::dontSendNotification);
        grid.resized();
        banks->showEditor();
        auto* editor = banks->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The letter is removed first and the length limit applied afterwards: "12a45" becomes
        // "1245" and then "124". Cutting to three characters first would have left "12".
        editor->insertTextAtCaret ("12a45");
        EXPECT_EQ (editor->getText(), "124");
        // Passing false keeps the typed text, and 124 is within range, so the clamp leaves it
        // alone. The label owns the editor, so the pointer must not be used after this call.
        banks->hideEditor (false);
        EXPECT_EQ (banks->getText(), "124");
    }

    TEST (MidiEditorLayout, AddressControlsDisabling)
    {
        MidiEditorComponent grid ({});
        grid.getPcTypeCombo()->setSelectedItemIndex (1, juce::dontSendNotification);
        grid.getAutoPresetChangeCombo()->setSelectedItemIndex (1, juce::dontSendNotification);
        // Passing false doesn't simply enable everything. With the second choice in both combos
        // above, the first two of the other rows stay disabled while the last two are usable, so
        // this call has to work out the state of the rows from the combos.
        grid.setAddressControlsDisabled (false);
        EXPECT_FALSE (grid.getOtherTypeCombo (0)->isEnabled());
        EXPECT_FALSE (grid.getOtherLearnButton (1)->isEnabled());
        EXPECT_TRUE (grid.getOtherTypeCombo (2)->isEnabled());
        EXPECT_TRUE (grid.getOtherClearButton (3)->isEnabled());
        // Passing true greys the controls that hold an address, but the row labels and the
        // program-change type stay enabled.
        grid.setAddressControlsDisabled (true);
        EXPECT_FALSE (grid.getInputChannelCombo()->isEnabled());
        EXPECT_FALSE (grid.getLiveSwitchNumberCombo (3)->isEnabled());
        EXPECT_TRUE (grid.getLiveSwitchLabel (3)->isEnabled());
        EXPECT_TRUE (grid.getPcTypeCombo()->isEnabled());
    }

    TEST (LiveSwitchLayout, ModesAndSwappedRows)
    {
        LiveSwitchComponent strip ("liveSwitchComponent_");
        strip.setBounds (0, 0, 1000, 76);
        // Mode 2 mixes the two kinds: switch 0 shows its live button and switch 4 its toggle
        // button, with the other button of each hidden. Unswapped, the live row stands above the
        // toggle row.
        strip.setSwitchMode (2);
        strip.resized();
        EXPECT_TRUE (strip.getLiveSwitchButton (0)->isVisible());
        EXPECT_FALSE (strip.getLiveSwitchButton (4)->isVisible());
        EXPECT_FALSE (strip.getToggleSwitchButton (0)->isVisible());
        EXPECT_TRUE (strip.getToggleSwitchButton (4)->isVisible());
        EXPECT_LT (strip.getLiveSwitchButton (0)->getY(), strip.getToggleSwitchButton (4)->getY());
        EXPECT_TRUE (strip.getEditLiveSwitchButton()->isEnabled());

        strip.setRowsSwapped (true);
        strip.resized();
        EXPECT_GT (strip.getLiveSwitchButton (0)->getY(), strip.getToggleSwitchButton (4)->getY());
        // The live and toggle buttons of one index occupy the same rectangle, also with the rows
        // swapped. Visibility decides which of the two is seen, so both have to be moved together.
        EXPECT_EQ (strip.getLiveSwitchButton (5)->getBounds(), strip.getToggleSwitchButton (5)->getBounds());

        // No resized call follows: the visibility of the buttons and the state of the edit button
        // must change with the mode itself.
        strip.setSwitchMode (1);
        EXPECT_FALSE (strip.getEditLiveSwitchButton()->isEnabled());
        EXPECT_FALSE (strip.getLiveSwitchButton (0)->isVisible());
        EXPECT_EQ (strip.getModeRadioButton (3), nullptr);
        EXPECT_EQ (strip.getExpressionKnob (2), nullptr);
    }

    TEST (LiveSwitchLayout, ProportionalGridAndRadioText)
    {
        LiveSwitchComponent strip ("liveSwitchComponent_");
        // Width 1000: the grid is centred; bw = round (1000 x 0.11857708) = 119.
        strip.setBounds (0, 0, 1000, 76);
        strip.resized();
        const int bw = 119;
        // Above this width rule the grid is placed from the middle: 500 - 238 - 3 puts the first
        // button at x = 259.
        EXPECT_EQ (strip.getToggleSwitchButton (0)->getX(), 500 - 2 * bw - 3);
        EXPECT_EQ (strip.getToggleSwitchButton (0)->getWidth(), bw);
        EXPECT_FALSE (strip.getViewport()->isVisible());
        EXPECT_FALSE (strip.getLockMidiAddressButton()->isVisible());
        // The MIDI-settings file row beside the expression knobs, inside the strip.
        for (juce::Component* c : { (juce::Component*) strip.getSaveMidiSettingButton(),
                                    (juce::Component*) strip.getLoadMidiSettingButton(),
                                    (juce::Component*) strip.getClearMidiSettingButton(),
                                    (juce::Component*) strip.getLockMidiAddressLabel() })
        {
            EXPECT_TRUE (c->isVisible());
            // getRight is the first pixel past the knob, so equality means that the two touch
            // without overlapping.
            EXPECT_GE (c->getX(), strip.getExpressionKnob (1)->getRight());
            EXPECT_TRUE (strip.getLocalBounds().contains (c->getBounds()));
        }

        // Width 500: x0 = round (500 x 0.28656125) = 143; no room for the file row.
        strip.setBounds (0, 0, 500, 76);
        strip.resized();
        // Here the left edge is a share of the width and not taken from the middle: with bw =
        // round (59.29) = 59 the centred rule would give 250 - 118 - 3 = 129.
        EXPECT_EQ (strip.getToggleSwitchButton (0)->getX(), 143);
        EXPECT_FALSE (strip.getSaveMidiSettingButton()->isVisible());
        EXPECT_FALSE (strip.getLockMidiAddressLabel()->isVisible());

        // bw 100 gives rw 80 and the long text; bw 99 gives rw 79 and the short one.
        struct Case
        {
            int width;
            const char* text;
            int rw;
        };
        // The widths stand on either side of the switch of text: 844 x 0.11857708 is 100.08,
        // rounded to 100, and 835 x 0.11857708 is 99.01, rounded to 99. The expected rw is four
        // fifths of that, 80 and 79.2, the latter rounded to 79.
        for (auto c : { Case { 844, "LIVE / TOGGLE", 80 }, Case { 835, "LV / TGL", 79 } })
        {
            strip.setBounds (0, 0, c.width, 76);
            strip.resized();
            EXPECT_EQ (strip.getModeRadioButton (2)->getLabel()->getText(), c.text) << c.width;
            EXPECT_EQ (strip.getModeRadioButton (0)->getWidth(), c.rw) << c.width;
        }
    }

    TEST (LiveSwitchLayout, CompactHeights)
    {
        LiveSwitchComponent strip ("liveSwitchComponent_");
        strip.setCompactLayout (true);
        // One pixel short of the height from which the compact layout shows the MIDI grid. At 549
        // the viewport and its file row are hidden; the same strip at 550, further down, has both.
        strip.setBounds (0, 0, 260, 549);
        strip.resized();
        EXPECT_FALSE (strip.getViewport()->isVisible());
        EXPECT_FALSE (strip.getLockMidiAddressButton()->isVisible());
        EXPECT_FALSE (strip.getClearMidiSettingButton()->isVisible());
        // The first column starts at 4 + 3 = 7 and the next one 62 further on, a button of 60 and
        // a gap of 2, so the second button stands at x = 69.
        EXPECT_EQ (strip.getToggleSwitchButton (1)->getBounds(), juce::Rectangle<int> (4 + 3 + 62, 13, 60, 24));
        EXPECT_EQ (strip.getModeRadioButton (2)->getLabel()->getText(), "LV / TGL");

        strip.setBounds (0, 0, 260, 550);
        strip.resized();
        EXPECT_TRUE (strip.getViewport()->isVisible());
        // The viewport keeps 4 pixels free on both sides, 260 - 8 = 252, and ends at 202 + 340 =
        // 542, 8 above the bottom edge.
        EXPECT_EQ (strip.getViewport()->getBounds(), juce::Rectangle<int> (4, 202, 252, 340));
        EXPECT_EQ (strip.getLockMidiAddressLabel()->getBounds(), juce::Rectangle<int> (4, 171, 195, 24));
        EXPECT_EQ (strip.getSaveMidiSettingButton()->getBounds(), juce::Rectangle<int> (202, 177, 13, 13));
        EXPECT_EQ (strip.getClearMidiSettingButton()->getBounds(), juce::Rectangle<int> (240, 178, 12, 12));
        // The grid is 6 pixels narrower than the viewport and keeps its full standard height of
        // 782, so within a view of 340 it is reached by scrolling.
        EXPECT_EQ (strip.getMidiEditor()->getBounds(), juce::Rectangle<int> (0, 0, 246, 782));

        // The grid the strip gives 246 pixels (W - 14) keeps every row whole:
        // the learn and clear buttons inside it, no column over the next. At the
        // editor's side-bar width (278, a grid of 264) the columns stand where
        // they always do.
        for (int width : { 260, 252, 278 })
        {
            SCOPED_TRACE (width);
            strip.setBounds (0, 0, width, 550);
            strip.resized();
            auto& grid = *strip.getMidiEditor();
            // An assertion that ends the test, since the column checks below mean nothing at
            // another width. The 14 pixels are the 8 beside the viewport and the 6 by which the
            // grid is narrower than it.
            ASSERT_EQ (grid.getWidth(), width - 14);
            for (int row = 0; row < 8; ++row)
            {
                auto* name = grid.getLiveSwitchLabel (row);
                auto* type = grid.getLiveSwitchTypeCombo (row);
                auto* number = grid.getLiveSwitchNumberCombo (row);
                auto* learn = grid.getLiveSwitchLearnButton (row);
                auto* clear = grid.getLiveSwitchClearButton (row);
                EXPECT_TRUE (grid.getLocalBounds().contains (learn->getBounds()));
                EXPECT_TRUE (grid.getLocalBounds().contains (clear->getBounds())) << clear->getBounds().toString();
                // Right edges are exclusive, so a column may touch the next one but not cover it.
                EXPECT_LE (name->getRight(), type->getX());
                EXPECT_LE (number->getRight(), learn->getX());
                EXPECT_LE (learn->getRight(), clear->getX());
            }
            if (width == 278)
            {
                // The same x as in the standalone grid of width 264 tested above, where the clear
                // button of the last row also stands at 245.
                EXPECT_EQ (grid.getLiveSwitchClearButton (0)->getX(), 245);
                EXPECT_EQ (grid.getLiveSwitchLabel (0)->getWidth(), 110);
            }
        }

        // Live edit: live switches stay usable, their MIDI items grey.
        strip.setControlsDisabled (true);
        // The two kinds of button are treated differently: a live button stays enabled and loses
        // its MIDI items alone, while a toggle button is disabled as a whole.
        EXPECT_TRUE (strip.getLiveSwitchButton (0)->isEnabled());
        EXPECT_FALSE (strip.getLiveSwitchButton (0)->areMidiItemsEnabled());
        EXPECT_FALSE (strip.getToggleSwitchButton (0)->isEnabled());
        EXPECT_TRUE (strip.getEditLiveSwitchButton()->isEnabled());
    }

    TEST (SplashScreen, ScaledFrame)
    {
        HalvexSplashScreen splash ("Halvex About Box Window");
        EXPECT_EQ (splash.getBounds(), juce::Rectangle<int> (0, 0, 710, 430));
        EXPECT_EQ (splash.getVersionLabel().getBounds(), juce::Rectangle<int> (235, 82, 100, 30));
        EXPECT_EQ (splash.getCloseButton()->getBounds(), juce::Rectangle<int> (650, 33, 24, 24));
        // The frame shows the splash at nine tenths of its size: 710 x 0.9 = 639 and 430 x 0.9 =
        // 387, the bounds set on the next line.
        HalvexSplashScreenComponentDragger frame (&splash, 0.9f, "About");
        frame.setBounds (0, 0, 639, 387);
        // Converts the button's rectangle through the child's scaling: x is 650 x 0.9 = 585 and
        // the width 24 x 0.9 = 21.6. The result is rounded to whole pixels, hence the tolerance of
        // 1.
        const auto closeOnScreen = frame.getLocalArea (&splash, splash.getCloseButton()->getBounds());
        EXPECT_NEAR (closeOnScreen.getX(), 585, 1);
        EXPECT_NEAR (closeOnScreen.getWidth(), 22, 1);
        // The splash belongs to this test and not to the frame, so it is detached before the frame
        // is destroyed.
        frame.removeChildComponent (&splash);
    }

    TEST (ComboBoxCustomSemantics, FontItemsAndSelection)
    {
        ComboBoxCustom box ("box");
        box.setBounds (0, 0, 60, 17);
        // The expected font heights fit 0.85 of the box height with a ceiling of 12: a height of
        // 17 would give 14.45 and is held at 12, while 10 gives 8.5. The popup rows follow the box
        // height between 12 and 24, so 40 gives 24 and 8 gives 12.
        EXPECT_FLOAT_EQ (box.getTextFont().getHeight(), 12.0f);
        EXPECT_EQ (box.getPopupItemHeight(), 17);
        box.setBounds (0, 0, 60, 10);
        EXPECT_FLOAT_EQ (box.getTextFont().getHeight(), 8.5f);
        // The text label covers the whole box, since no room is set aside for an arrow.
        EXPECT_EQ (box.getTextLabel()->getBounds(), juce::Rectangle<int> (0, 0, 60, 10));
        box.setBounds (0, 0, 60, 40);
        EXPECT_EQ (box.getPopupItemHeight(), 24);
        box.setBounds (0, 0, 60, 8);
        EXPECT_EQ (box.getPopupItemHeight(), 12);

        // An empty box offers the disabled "(no choices)".
        auto empty = entries (box.createPopupMenu());
        ASSERT_EQ (empty.size(), 1u);
        EXPECT_EQ (empty[0].text, "(no choices)");
        EXPECT_FALSE (empty[0].enabled);

        box.addSeparator(); // on an empty list: nothing
        box.addItem ("A", 1);
        box.addSeparator();
        box.addItem ("B", 2);
        box.addItem ("B", 3);
        box.addSeparator(); // trailing: never shown
        auto items = entries (box.createPopupMenu());
        // The four entries are A, the separator, B and B: items with equal text are both kept and
        // differ by id alone.
        ASSERT_EQ (items.size(), 4u);
        EXPECT_TRUE (items[1].separator);

        struct Listener : ComboBoxCustom::Listener
        {
            int calls = 0;
            void comboBoxCustomChanged (ComboBoxCustom*) override { ++calls; }
        } listener;
        box.addListener (&listener);
        box.setText ("B", juce::sendNotificationAsync);
        // Two items read "B", and selecting by text takes the later one, id 3 and not 2. The
        // selection changes at once; the listener is told asynchronously, so pump has to run
        // before the calls are counted.
        EXPECT_EQ (box.getSelectedId(), 3);
        pump();
        EXPECT_EQ (listener.calls, 1);
        box.setSelectedId (3); // the selected item again: nothing
        pump();
        EXPECT_EQ (listener.calls, 1);
        box.setSelectedId (1);
        pump();
        EXPECT_EQ (listener.calls, 2);
        auto ticked = entries (box.createPopupMenu());
        EXPECT_TRUE (ticked[0].ticked);
        box.setSelectedId (2, true); // the flag form: no message
        pump();
        EXPECT_EQ (listener.calls, 2);
        // The flag suppresses the message when true, so false lets it through. The selection
        // really moves, from id 2 to the first item, which brings the count to 3.
        box.setSelectedItemIndex (0, false);
        pump();
        EXPECT_EQ (listener.calls, 3);
        // The listener is declared after the box and is destroyed before it, so it is removed
        // first and the box is not left with a dangling pointer.
        box.removeListener (&listener);
    }

    TEST (ComboBoxCustomSemantics, OutlineUnlessFocused)
    {
        ComboBoxCustom box ("box");
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
        box.setBounds (0, 0, 40, 17);
        auto image = render (box);
        // The sample lies on the left edge at half height. Red for the outline and black for the
        // background keep the two apart, so a red value of 0 in the middle shows plain background
        // there.
        EXPECT_EQ (image.getPixelAt (0, 8), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (20, 8).getRed(), 0); // no arrow drawn
        box.setEnabled (false);
        // Disabling must not dim or drop the outline: the same pixel has to be full red again.
        EXPECT_EQ (render (box).getPixelAt (0, 8), juce::Colours::red);
    }
}
