// The look-and-feel painted, its fonts, its shared installation; controls
// and dialogs built and destroyed leave nothing alive.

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

#include <typeinfo>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    // The checks below compare pixels with these values, mostly exactly: cream is expected on lit
    // meter blocks and in the menu frame, panel as the menu fill. A change of palette in the
    // look-and-feel has to be repeated here.
    const juce::Colour cream (253, 237, 162), ink (18, 16, 17), panel (35, 35, 35);

    // The image starts fully transparent, so a pixel of alpha 0 means that nothing was drawn
    // there. The callback runs before the function returns, which lets callers capture locals by
    // reference.
    template <typename Paint>
    juce::Image paintInto (int w, int h, Paint&& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    TEST (HalvexLookAndFeel, LevelMeterBlocks)
    {
        HalvexDeck_LookAndFeel lf;
        struct Case
        {
            float level;
            int lit;
            bool lastRed;
        };
        // The expected counts are seven times the level, rounded to the nearest whole: 3.5 gives 4
        // blocks, 7.0 gives 7, and 0.49 gives none, so a very low level lights nothing.
        for (auto c : { Case { 0.5f, 4, false }, Case { 1.0f, 7, true }, Case { 0.07f, 0, false } })
        {
            auto image = paintInto (74, 10, [&] (juce::Graphics& g) { lf.drawLevelMeter (g, 74, 10, c.level); });
            int lit = 0;
            for (int i = 0; i < 7; ++i)
            {
                // Samples the middle of each block: blocks start at x = 2 and stand 10 apart, so
                // the samples fall at x = 7, 17 and so on up to 67, half-way down the 10-pixel
                // height.
                const auto pixel = image.getPixelAt (2 + i * 10 + 5, 5);
                if (pixel == cream || pixel == juce::Colour (255, 0, 0))
                    ++lit;
            }
            // The count accepts cream or red in any block; the check after it pins red to the
            // seventh block, expected at full level and not at the lower ones.
            EXPECT_EQ (lit, c.lit) << c.level;
            EXPECT_EQ (image.getPixelAt (2 + 6 * 10 + 5, 5) == juce::Colour (255, 0, 0), c.lastRed);
        }
    }

    TEST (HalvexLookAndFeel, MenuFrameScrollThumbResizerToggle)
    {
        HalvexDeck_LookAndFeel lf;
        auto menu = paintInto (40, 20, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 40, 20); });
        EXPECT_EQ (menu.getPixelAt (20, 10), panel);
        // The frame is cream at 45 per cent over the panel colour, so red comes to about 133,
        // between 35 and 253. Blending rounds to whole channel values, hence the tolerance of 1.
        const auto frame = menu.getPixelAt (0, 10), expectedFrame = panel.overlaidWith (cream.withAlpha (0.45f));
        EXPECT_NEAR (frame.getRed(), expectedFrame.getRed(), 1);
        EXPECT_NEAR (frame.getGreen(), expectedFrame.getGreen(), 1);
        EXPECT_NEAR (frame.getBlue(), expectedFrame.getBlue(), 1);

        juce::ScrollBar bar (true);
        bar.setLookAndFeel (&lf);
        // A thumb of size 0 must leave the whole middle column transparent: no thumb and no track
        // behind it.
        auto empty = paintInto (6, 40, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 6, 40, true, 10, 0, false, false); });
        for (int y = 0; y < 40; ++y)
            EXPECT_EQ (empty.getPixelAt (3, y).getAlpha(), 0);
        // Start 10 and size 8 put the thumb over y = 10 to 17, so the pixel sampled at y = 12 lies
        // inside it.
        auto thumb = paintInto (6, 40, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 6, 40, true, 10, 8, false, false); });
        EXPECT_EQ (thumb.getPixelAt (3, 12), lf.findColour (juce::ScrollBar::thumbColourId));
        bar.setLookAndFeel (nullptr);

        auto resizer = paintInto (20, 20, [&] (juce::Graphics& g) { lf.drawCornerResizer (g, 20, 20, true, false); });
        int dark = 0, light = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
            {
                const auto p = resizer.getPixelAt (x, y);
                // Both counts take nearly opaque pixels alone, which leaves out the soft edges of
                // the lines. Red values from 35 to 45 count as neither, so the two tones can't be
                // mistaken for each other, and the lines may move without failing the test.
                dark += p.getAlpha() > 200 && p.getRed() < 35;
                light += p.getAlpha() > 200 && p.getRed() > 45;
            }
        EXPECT_GT (dark, 10);
        EXPECT_GT (light, 10);

        // A disabled toggle dims its text, not its tick box.
        juce::ToggleButton toggle ("Exclude Macro Parameter Settings");
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setBounds (0, 0, 227, 20);
        toggle.setLookAndFeel (&lf);
        auto enabledImage = render (toggle);
        toggle.setEnabled (false);
        auto disabledImage = render (toggle);
        EXPECT_EQ (enabledImage.getPixelAt (4, 10), disabledImage.getPixelAt (4, 10)); // the box outline
        float brightestEnabled = 0, brightestDisabled = 0;
        for (int x = 40; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
            {
                // The text's strength is read as alpha, and the maximum over the text area is
                // taken so that the result doesn't hang on where a single glyph falls. Starting at
                // x = 40 keeps the tick box out of it.
                brightestEnabled = juce::jmax (brightestEnabled, enabledImage.getPixelAt (x, y).getFloatAlpha());
                brightestDisabled = juce::jmax (brightestDisabled, disabledImage.getPixelAt (x, y).getFloatAlpha());
            }
        EXPECT_NEAR (brightestDisabled, brightestEnabled * 0.5f, 0.05f);
        toggle.setLookAndFeel (nullptr);
    }

    TEST (HalvexLookAndFeel, FontsResolveToTheEmbeddedFace)
    {
        HalvexDeck_LookAndFeel lf;
        // Compares pointers, not names: the look-and-feel must hand out the very typeface object
        // that the artwork holds, so the artwork has to return the same object on each call. Bold
        // selects the other face, and a font made without a name gets the plain one.
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Arial", 12.0f, juce::Font::plain)).get(), HalvexArtwork::getTypeface (false).get());
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Arial", 12.0f, juce::Font::bold)).get(), HalvexArtwork::getTypeface (true).get());
        EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f)).get(), HalvexArtwork::getTypeface (false).get());

        // With the scope in place the look-and-feel is the default one, so a font that knows
        // nothing of it must still resolve to the embedded face. The lines above asked the
        // look-and-feel directly.
        HalvexLookAndFeelScope scope;
        EXPECT_EQ (juce::Font ("Arial", 12.0f, juce::Font::plain).getTypefacePtr()->getName(), "Liberation Sans");
    }

    TEST (HalvexLookAndFeel, SharedInstallationOutlivesEachOwner)
    {
        // Looks at the type of JUCE's current default. The check that follows is a precondition: a
        // scope left over from an earlier test in the same process would fail it.
        auto isOurs = [] { return dynamic_cast<HalvexDeck_LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
        EXPECT_FALSE (isOurs());
        auto editorA = std::make_unique<HalvexLookAndFeelScope>();
        auto editorB = std::make_unique<HalvexLookAndFeelScope>();
        EXPECT_TRUE (isOurs());
        // Both scopes must refer to one shared object; a second instance would replace the first
        // as the default and break the closing order tested below.
        EXPECT_EQ (&editorA->get(), &editorB->get());
        editorA.reset(); // the first editor closes: the second keeps the look
        EXPECT_TRUE (isOurs());
        editorB.reset();
        EXPECT_FALSE (isOurs());
        EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId) == panel, false);
    }

    // No object of any of the counted classes is left alive.
    template <class... Counted>
    void expectNoneLive()
    {
        // The fold expression calls the check once per class, and the class name in the message
        // tells which one leaked. The counts belong to the classes and not to this test, so an
        // object left behind earlier in the process can show up here too.
        auto expectNone = [] (int live, const char* what) { EXPECT_EQ (live, 0) << what; };
        (expectNone (LiveObjectCount<Counted>::getLiveCount(), typeid (Counted).name()), ...);
    }

    TEST (Lifetime, BuildingAndDestroyingLeavesNothing)
    {
        // Taken before anything is built, because the window count is compared with this baseline
        // at the end and not with zero.
        const int windows = juce::Desktop::getInstance().getNumComponents();
        // Lives outside the loop: each view receives a raw pointer to the model, which therefore
        // has to outlive the views.
        ModuleTunerModel tuner;
        for (int i = 0; i < 100; ++i)
        {
            {
                HalvexKnob2dBMI knob ("k");
                HalvexImage image ("i");
                Halvex5StateButtonMI five ("f");
                Halvex2StateTextButton text ("t");
                Halvex2StateKickLoadButton load ("l");
                ComboBoxCustom box ("c");
                box.addItem ("a", 1);
            }
            {
                HalvexFileBrowser browser ("Halvex Save File Browser", "Save", juce::File::getSpecialLocation (juce::File::tempDirectory),
                                           "*.hfdkp", 5, 1, 5, 3, 8, true, false, "tick");
                browser.showAlert (2, 1, "HalvexFileBrowser", "?");
                // A second alert is asked for while the first is still up, and a single close
                // follows. Neither may survive the browser, which is why HalvexAlertComponent is
                // among the classes counted below.
                browser.showAlert (2, 1, "HalvexFileBrowser", "again");
                browser.closeAlert();
            }
            {
                LiveSwitchComponent strip ("liveSwitchComponent_");
                strip.setCompactLayout (true);
                strip.setBounds (0, 0, 260, 600);
            }
            {
                HalvexSplashScreen splash ("about");
                ModuleTunerViewController view (&tuner, "tunerView");
            }
        }
        expectNoneLive<HalvexKnob, HalvexImage, HalvexStripButton, HalvexIconButton, ComboBoxCustom, HalvexAlertComponent,
                       HalvexFileBrowser, HalvexNewFolderComponent, MidiEditorComponent, LiveSwitchComponent,
                       HalvexSplashScreen, ModuleTunerViewController>();
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windows);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}
