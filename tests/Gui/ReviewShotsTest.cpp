// Pictures for review: with FDEK_REVIEW_SHOTS set to a folder, renders the
// controls in their states, the panels and the dialogs at 100 % and 200 %
// into PNG files there. Without it the test does nothing.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Controls/HalvexKnobVariants.h"
#include "Gui/Controls/HalvexSplashScreen.h"
#include "Gui/Controls/LiveSwitchComponent.h"
#include "Gui/Controls/ModuleTunerViewController.h"
#include "Gui/Editor/HalvexDeck_LookAndFeel.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    // Renders components straight into images, without a window, and writes each at single and
    // double scale under a name ending in _100 or _200. A gallery holds the separate controls, and
    // the switch panels, the tuner, the about box and the dialogs follow one by one. Every picture
    // shows the state at the moment of the call, so values, texts and layout have to be complete
    // before it. Nothing is compared: the test leaves the judging to whoever looks at the files.
    void shoot (juce::Component& c, const juce::File& folder, const juce::String& name)
    {
        for (int scale : { 1, 2 })
        {
            GuiTest::writePng (c.createComponentSnapshot (c.getLocalBounds(), true, (float) scale),
                               folder.getChildFile (name + (scale == 1 ? "_100.png" : "_200.png")));
        }
    }

    // Every control family in its states, on the ink background.
    struct Gallery : juce::Component
    {
        // The gallery owns its controls. A JUCE component leaves its parent when it is deleted, so
        // clearing this list while the gallery goes down also empties the child list.
        juce::OwnedArray<juce::Component> items;
        juce::OwnedArray<juce::Label> captions;

        // Takes ownership of a control made with new and returns it under its own type, so the
        // caller can go on setting it up. The pointer is good for as long as the gallery lives and
        // must not be deleted.
        template <typename T>
        T* add (T* c, juce::Rectangle<int> bounds)
        {
            items.add (c);
            addAndMakeVisible (c);
            c->setBounds (bounds);
            return c;
        }

        // The label has a fixed height of 16 and does not grow with its text, so a long caption
        // needs a larger w than the default.
        void caption (const juce::String& text, int x, int y, int w = 160)
        {
            auto* label = captions.add (new juce::Label ({}, text));
            label->setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
            label->setColour (juce::Label::textColourId, juce::Colour (253, 237, 162).withAlpha (0.7f));
            addAndMakeVisible (label);
            label->setBounds (x, y, w, 16);
        }

        // Fills the whole area, since a snapshot of a component that paints no background has
        // transparent pixels around the controls.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (35, 35, 35)); }
    };

    TEST (ReviewShots, ControlsPanelsAndDialogs)
    {
        const auto folder = GuiTest::shotFolder ("FDEK_REVIEW_SHOTS");
        // An empty File means that no folder was given. The skip returns from the test before any
        // control is built.
        if (folder == juce::File())
            GTEST_SKIP() << "set FDEK_REVIEW_SHOTS to a folder to write the review pictures";
        // Stands before the first component because locals are destroyed in reverse order: this
        // way it outlives all the controls made below.
        HalvexLookAndFeelScope look;

        Gallery gallery;
        gallery.setSize (720, 330);
        // Running left edge of the row: the four knobs stand at 16, 74, 132 and 190, the disabled
        // one at 248, and the next group starts at 318.
        int x = 16;
        gallery.caption ("knobs 0 / 0.25 / 0.5 / 1, disabled", 16, 8, 300);
        for (double v : { 0.0, 0.25, 0.5, 1.0 })
        {
            auto* knob = gallery.add (new HalvexKnob10MI ("Gain"), { x, 28, 50, 50 });
            knob->setImage (HalvexArtwork::get ("knob_module_50"), 101);
            knob->setValue (v, juce::dontSendNotification);
            x += 58;
        }
        auto* off = gallery.add (new HalvexKnob ("Gain"), { x, 28, 50, 50 });
        off->setImage (HalvexArtwork::get ("knob_module_50"), 101);
        // A value away from zero, so that the disabled look is seen on a turned knob.
        off->setValue (0.7, juce::dontSendNotification);
        off->setEnabled (false);
        x += 70;
        gallery.caption ("step knob, expression knob", x, 8, 200);
        auto* step = gallery.add (new HalvexModDelaySyncKnobMI ("Sync"), { x, 33, 40, 40 });
        step->setImage (HalvexArtwork::get ("knob_step19_40"), 19);
        // Nineteen steps have eighteen gaps between them, so 9 / 18 is exactly the tenth step, in
        // the middle.
        step->setValue (9.0 / 18.0, juce::dontSendNotification);
        auto* expression = gallery.add (new HalvexMacroParameterKnob ("MacroParameter1"), { x + 50, 33, 40, 40 });
        expression->setImage (HalvexArtwork::get ("knob_exp_40"), 101);
        expression->setValue (0.8, juce::dontSendNotification);

        gallery.caption ("power switch off / on / disabled", 16, 92, 250);
        // The two conditions overlap to give three looks: 0 is off, 1 is on, and 2 is on but
        // disabled.
        for (int i = 0; i < 3; ++i)
        {
            auto* power = gallery.add (new Halvex2StateButtonMI ("OnBypass"), { 16 + i * 44, 112, 34, 34 });
            power->setImage (HalvexArtwork::get ("switch_power_34x68"));
            power->setToggleState (i >= 1, juce::dontSendNotification);
            power->setEnabled (i < 2);
        }
        gallery.caption ("five-state off / on, three-state, kick", 170, 92, 300);
        for (int i = 0; i < 2; ++i)
        {
            auto* five = gallery.add (new Halvex5StateButton ("Five"), { 170 + i * 66, 116, 60, 22 });
            five->setImage (HalvexArtwork::get ("button_5state_60x110"));
            five->setToggleState (i == 1, juce::dontSendNotification);
        }
        for (int i = 0; i < 2; ++i)
        {
            auto* three = gallery.add (new Halvex3StateButton ("Three"), { 310 + i * 30, 115, 24, 24 });
            three->setImage (HalvexArtwork::get ("button_3state_24x72"));
            three->setToggleState (i == 1, juce::dontSendNotification);
        }
        auto* kick = gallery.add (new Halvex2StateKickButton ("Kick"), { 376, 119, 16, 16 });
        kick->setImage (HalvexArtwork::get ("kick_step_16x32"));

        gallery.caption ("LED text buttons, icon buttons", 170, 150, 300);
        const char* texts[] = { "LIVE", "TOGGLE", "LOCK MIDI ADDRESS" };
        for (int i = 0; i < 3; ++i)
        {
            // The last text is the longest and gets 120 pixels instead of 70. It starts at 170 + 2
            // * 80 = 330 and ends at 450, clear of the icon buttons from 470 on.
            auto* text = gallery.add (new Halvex2StateTextButton ("t"), { 170 + i * 80, 170, i == 2 ? 120 : 70, 12 });
            text->setImage (HalvexArtwork::get ("led_radio_13x10"));
            text->getLabel()->setText (texts[i], juce::dontSendNotification);
            text->getLabel()->setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
            text->getLabel()->setJustificationType (juce::Justification::centredLeft);
            text->setToggleState (i == 0, juce::dontSendNotification);
        }
        gallery.add (new Halvex2StateKickLearnButton ({}), { 470, 170, 16, 16 });
        gallery.add (new Halvex2StateKickSaveButton ({}), { 494, 171, 13, 13 });
        gallery.add (new Halvex2StateKickLoadButton ({}), { 514, 171, 13, 13 });
        gallery.add (new Halvex2StateKickDeleteButton ({}), { 534, 172, 12, 12 });
        // A second save button, so that the disabled look stands beside the enabled one in the
        // same picture.
        auto* disabledIcon = gallery.add (new Halvex2StateKickSaveButton ({}), { 554, 171, 13, 13 });
        disabledIcon->setEnabled (false);

        gallery.caption ("live and macro switches", 16, 196, 250);
        const juce::StringArray names { "CLEAN", "CRUNCH", "LEAD", "SOLO" };
        for (int i = 0; i < 4; ++i)
        {
            auto* live = gallery.add (new Halvex2StateLiveButton ("live"), { 16 + i * 62, 216, 60, 24 });
            live->getNameLabel()->setText (names[i], juce::dontSendNotification);
            live->setToggleState (i == 1, juce::dontSendNotification);
        }
        gallery.caption ("combo boxes", 300, 196, 200);
        // Both boxes hold the same item. Only the second selects it, so the first shows the text
        // for an empty selection.
        for (int i = 0; i < 2; ++i)
        {
            auto* box = gallery.add (new ComboBoxCustom ("box"), { 300 + i * 110, 216, 100, 20 });
            box->setFont (juce::Font ("Arial", 11.0f, juce::Font::plain));
            box->setJustificationType (juce::Justification::centred);
            box->setTextWhenNothingSelected ("Cabinet...");
            box->addItem ("4x12 Closed", 1);
            if (i == 1)
                box->setSelectedId (1, juce::dontSendNotification);
        }

        gallery.caption ("level meter (look-and-feel)", 16, 252, 250);
        // Passes its size and level to the look-and-feel and draws nothing itself, so the picture
        // shows that drawing code alone. The level is a plain field without a repaint, which is
        // enough because painting happens only later, in the snapshot.
        struct Meter : juce::Component
        {
            float level = 0;
            void paint (juce::Graphics& g) override { getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), level); }
        };
        for (int i = 0; i < 3; ++i)
        {
            auto* meter = gallery.add (new Meter(), { 16 + i * 110, 272, 100, 12 });
            // A nearly empty, a half full and a full meter.
            meter->level = i == 0 ? 0.07f : i == 1 ? 0.5f
                                                   : 1.0f;
        }
        shoot (gallery, folder, "controls");

        // The panels.
        LiveSwitchComponent wide ("liveSwitchComponent_");
        wide.setBounds (0, 0, 1080, 78);
        wide.setSwitchMode (2);
        wide.getLiveSwitchButton (1)->setToggleState (true, juce::dontSendNotification);
        wide.getToggleSwitchButton (5)->setToggleState (true, juce::dontSendNotification);
        // The radio button is set by hand next to the switch mode, so the two numbers have to be
        // kept the same if the mode in this picture changes.
        wide.getModeRadioButton (2)->setToggleState (true, juce::dontSendNotification);
        for (int i = 0; i < 8; ++i)
        {
            // Adding i to 'A' gives the names SCENE A to SCENE H.
            wide.getLiveSwitchButton (i)->getNameLabel()->setText ("SCENE " + juce::String::charToString ((juce::juce_wchar) ('A' + i)),
                                                                   juce::dontSendNotification);
            wide.getToggleSwitchButton (i)->getNameLabel()->setText ("TOGGLE " + juce::String (i + 1), juce::dontSendNotification);
        }
        wide.getExpressionLabel (0)->setText ("WAH", juce::dontSendNotification);
        wide.getExpressionLabel (1)->setText ("VOLUME", juce::dontSendNotification);
        wide.getExpressionKnob (0)->setValue (0.3, juce::dontSendNotification);
        // The bounds were set before the texts, and new texts do not change the size, so the
        // layout is run once more by hand before the picture is taken. The compact panel below
        // needs the same.
        wide.resized();
        shoot (wide, folder, "live_switch_wide");

        LiveSwitchComponent tall ("liveSwitchComponent_");
        // Chosen before the bounds are set, so that the layout they cause is already the compact
        // one.
        tall.setCompactLayout (true);
        tall.setBounds (0, 0, 260, 620);
        tall.setSwitchMode (0);
        tall.getLockMidiAddressLabel()->setText ("My Pedalboard", juce::dontSendNotification);
        for (int i = 0; i < 8; ++i)
            tall.getLiveSwitchButton (i)->getNameLabel()->setText (juce::String::charToString ((juce::juce_wchar) ('A' + i)),
                                                                   juce::dontSendNotification);
        tall.getMidiEditor()->getLiveSwitchTypeCombo (0)->setSelectedItemIndex (0, juce::dontSendNotification);
        tall.getMidiEditor()->getLiveSwitchLabel (0)->setText ("CLEAN", juce::dontSendNotification);
        tall.resized();
        shoot (tall, folder, "live_switch_compact");

        ModuleTunerModel tuner;
        // The rate comes before prepare, and the analysis length is asked for only after it. The
        // same rate stands in the phase step below; if the two differed, the tuner would read
        // another pitch.
        tuner.setSampleRate (44100.0f);
        tuner.prepare();
        ModuleTunerViewController view (&tuner, "tunerView");
        view.setBounds (0, 0, 245, 40);
        view.setVisible (true);
        // Lives outside the loop so that the ten blocks join into one unbroken sine. Starting each
        // block at zero would put a jump at every seam.
        double phase = 0;
        // Each round feeds one analysis length and then calls the timer callback by hand, because
        // no message loop runs here to fire it.
        for (int poll = 0; poll < 10; ++poll)
        {
            std::vector<float> block ((size_t) tuner.getAnalysisLength());
            for (auto& s : block)
            {
                s = 0.5f * (float) std::sin (phase);
                // The tone is 442 Hz, about 8 cents above an A of 440 Hz, and one cycle takes
                // nearly 100 samples.
                phase += 2.0 * juce::MathConstants<double>::pi * 442.0 / 44100.0;
            }
            tuner.processMono (block.data(), (int) block.size());
            view.timerCallback();
        }
        // Lays a dark ground behind the tuner view. The view stays a local of the test; adding it
        // as a child does not hand over ownership.
        struct Bar : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (35, 35, 35)); }
        } bar;
        bar.setSize (245, 40);
        bar.addAndMakeVisible (view);
        shoot (bar, folder, "tuner");

        HalvexSplashScreen splash ("Halvex About Box Window");
        splash.setVersionText ("1.1.8");
        // No bounds are given here, so the picture has the size the splash screen sets for itself.
        shoot (splash, folder, "about");

        HalvexAlertComponent alert ("Halvex Alert Window", 1, 1, 3, true, true, "Exclude Macro Parameter Settings");
        alert.setMessageText ("Replace the module in this slot?");
        // The message is set before show, and the picture is taken between show and hide, while
        // the alert is up with its final content.
        alert.show (2, 1, "x");
        shoot (alert, folder, "alert");
        alert.hide();

        // Works on the folder the pictures go to, with a png pattern. The shots above are already
        // written there by now, so what the browser finds depends on this place at the end of the
        // test.
        HalvexFileBrowser browser ("Halvex Save File Browser", "Save", folder, "*.png", 5, 1, 5, 3, 8, false, false, {});
        browser.show ("shot");
        shoot (browser, folder, "file_browser");
        browser.hide();
    }
}
