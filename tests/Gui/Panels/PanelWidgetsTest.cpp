// Widgets panels share: the impulse-response slot chooser and thumbnail, and
// the missing-data warning.

#include "Gui/GuiTestSupport.h"

#include "Gui/Floor/ModuleViewController.h"
#include "Gui/Panels/HalvexAnchoredWarning.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    // Tests three widgets through what they show and pass on. The chooser is fed a path and
    // rebuilds its list from the folder around it, which the helper here flattens into "text=id"
    // pairs so that order, names and ids are compared in one string. The thumbnail turns samples
    // into rectangles, which are checked without painting. The warning hands its mouse events to
    // the panel that holds it and breaks a long folder path to the width of its label.
    juce::StringArray itemsOf (const ComboBoxIRQuad& box)
    {
        juce::StringArray out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return out;
    }

    TEST (IRChooser, SiblingWavFilesInNaturalOrderThenThePseudoEntries)
    {
        // The folder has a fixed name, so leftovers of a run that stopped early are deleted before
        // the list is built.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fdek_ir_chooser");
        folder.deleteRecursively();
        folder.createDirectory();
        // The names cover a capital first letter, a capital extension, 2 against 10 and a file of
        // another type. Their content is a single letter, so listing cannot depend on readable
        // audio.
        for (auto name : { "b.wav", "A.wav", "c.WAV", "IR10.wav", "IR2.wav", "notes.txt" })
            folder.getChildFile (name).replaceWithText ("x");

        ComboBoxIRQuad box;
        // Counts change notices, which a refresh from code must not cause.
        struct Listener : ComboBoxCustom::Listener
        {
            int calls = 0;
            void comboBoxCustomChanged (ComboBoxCustom*) override { ++calls; }
        } listener;
        box.addListener (&listener);

        box.refreshItems (folder.getChildFile ("b.wav").getFullPathName());
        // Ids run from 1 without gaps across files and pseudo entries, so the id of "dry signal"
        // depends on the number of files: 6 here, 1 when there are none.
        EXPECT_EQ (itemsOf (box).joinIntoString (","), "A=1,b=2,c=3,IR2=4,IR10=5,dry signal=6,empty=7");
        EXPECT_EQ (box.getText(), "b");
        EXPECT_EQ (box.getSelectedPath(), folder.getChildFile ("b.wav").getFullPathName());

        // A null item list means that only the shown text is compared. A missing file in a folder
        // that exists falls back to the first file, A; if the folder is missing as well, there is
        // nothing to list and "dry signal" is shown.
        struct Case
        {
            juce::String text;
            const char* shown;
            const char* items;
        } cases[] = {
            { "dry signal", "dry signal", "dry signal=1,empty=2" },
            { "empty", "empty", "dry signal=1,empty=2" },
            { folder.getChildFile ("deleted.wav").getFullPathName(), "A", nullptr },
            { folder.getChildFile ("gone/x.wav").getFullPathName(), "dry signal", "dry signal=1,empty=2" },
            { "", "dry signal", "dry signal=1,empty=2" },
        };
        for (const auto& c : cases)
        {
            box.refreshItems (c.text);
            EXPECT_EQ (box.getText(), juce::String (c.shown)) << c.text;
            if (c.items != nullptr)
                EXPECT_EQ (itemsOf (box).joinIntoString (","), juce::String (c.items));
        }
        // A pseudo entry has no file behind it, so its own text stands in for the path.
        EXPECT_EQ (box.getSelectedPath(), "dry signal");
        // Lets notices still waiting in the message queue arrive first; without it a count of zero
        // would prove little.
        GuiTest::pump();
        EXPECT_EQ (listener.calls, 0);
        folder.deleteRecursively();
    }

    TEST (IRThumbnail, BarsAboveAndBelowTheCentreLineClippedAtTwelve)
    {
        IRThumbnail thumbnail;
        thumbnail.setSize (139, 25);
        using R = juce::Rectangle<int>;
        // The height of 25 is 12 rows above, this one line at y = 12, and 12 rows below. Each of
        // the 139 columns shows one sample.
        const R centre (0, 12, 139, 1);

        // Never fed: only the centre line.
        EXPECT_EQ (thumbnail.makeBars().getNumRectangles(), 1);
        EXPECT_TRUE (thumbnail.makeBars().containsRectangle (centre));

        // setThumbnailData takes a bare pointer without a length, so the buffer has to be at least
        // as long as what it reads; index 145 lies past the last drawn column, 138.
        std::vector<double> data (150, 0.0);
        data[0] = 1.0;   // a full bar above
        data[1] = -0.05; // 0.6 pixels: nothing
        data[2] = -0.5;  // 6 pixels below
        data[3] = 5.0;   // clipped to 12
        data[4] = std::numeric_limits<double>::quiet_NaN();
        data[145] = 1.0; // stored, never drawn
        thumbnail.setThumbnailData (data.data());
        const auto bars = thumbnail.makeBars();
        juce::RectangleList<int> expected;
        expected.add (R (0, 0, 1, 12));
        expected.add (R (2, 13, 1, 6));
        expected.add (R (3, 0, 1, 12));
        expected.add (centre);
        // The line gives the full width. The lowest bar, -0.5 * 12 = 6 rows starting at y = 13,
        // gives the bottom edge 19. A bar for sample 145 would have pushed the right edge out.
        EXPECT_EQ (bars.getBounds(), R (0, 0, 139, 19));
        for (auto& r : expected)
            EXPECT_TRUE (bars.containsRectangle (r)) << r.toString();
        // Column 1 stays empty below the line because 0.6 of a pixel is cut off, not rounded up;
        // column 4 stays empty above it because NaN draws no bar.
        EXPECT_FALSE (bars.intersectsRectangle (R (1, 13, 1, 12)));
        EXPECT_FALSE (bars.intersectsRectangle (R (4, 0, 1, 12)));

        // Null keeps what was there; the left channel is green, the right
        // one red, both at half opacity.
        thumbnail.setThumbnailData (nullptr);
        EXPECT_EQ (thumbnail.makeBars().getBounds(), bars.getBounds());
        EXPECT_EQ (thumbnail.getTint(), juce::Colour ((juce::uint8) 26, 255, 26, (juce::uint8) 128));
        thumbnail.setRightChannel (true);
        EXPECT_EQ (thumbnail.getTint(), juce::Colour ((juce::uint8) 255, 26, 26, (juce::uint8) 128));
    }

    TEST (AnchoredWarning, PassesPressesAndDragsToItsPanel)
    {
        struct Panel : ModuleViewController
        {
            Panel() : ModuleViewController (nullptr, nullptr, "panel") { }
            void actionListenerCallback (const juce::String&) override { }
        } panel;
        HalvexAnchoredWarning warning ("anchoredWarning_");
        panel.addAndMakeVisible (warning);
        warning.setBounds (panel.getLocalBounds());
        // The label sits 10 pixels in from each edge, which takes 20 off both width and height.
        EXPECT_EQ (warning.getLabel().getBounds(), juce::Rectangle<int> (10, 10, panel.getWidth() - 20, panel.getHeight() - 20));
        bool self = true, children = true;
        warning.getLabel().getInterceptsMouseClicks (self, children);
        // The label covers most of the warning, so it has to let clicks through, or the warning
        // would not get the presses it passes on.
        EXPECT_FALSE (self || children);
        EXPECT_EQ (warning.getLabel().getText(), HalvexAnchoredWarning::text);

        GuiTest::Recorder recorder;
        panel.addActionListener (&recorder);
        EXPECT_EQ (GuiTest::dragAndRelease (warning, { 10, 10 }, { 20, 20 }, recorder), GuiTest::panelMoveMessages);

        // A right press opens the panel's menu (the panel darkens).
        warning.mouseDown (GuiTest::mouse (warning, { 20, 20 }, GuiTest::right()));
        EXPECT_TRUE (panel.isHighlighted());
        juce::PopupMenu::dismissAllActiveMenus();

        // Without a parent there is no panel to pass the press to. No expectation follows: getting
        // through both calls is the check.
        HalvexAnchoredWarning orphan ("anchoredWarning_");
        orphan.setSize (100, 100);
        orphan.mouseDown (GuiTest::mouse (orphan, { 5, 5 }, GuiTest::left()));
        orphan.mouseUp (GuiTest::mouse (orphan, { 5, 5 }, GuiTest::none()));
    }

    // The folder under the sentence, on a face 400 wide: a path too long for
    // a line breaks after a separator (or a blank in a folder's name), never
    // inside a name, and every line fits.
    TEST (AnchoredWarning, AFolderTooLongForALineBreaksAtItsSeparators)
    {
        const char* folders[] = {
            "/opt/Halvex/Libraries/Cabinets",
            "/tmp/fdek-cabfaces-no-library-0123456789abcdef/Halvex/Libraries/Cabinets",
            "/home/player/Documents/Studio Setups/Second Desk/Shared Data/Halvex/Libraries/Cabinets",
            "/media/player/usb-drive-with-a-rather-long-label/portable/FerrocantoDeck/share/Halvex/Libraries/LookUpTables",
        };
        HalvexAnchoredWarning warning ("anchoredWarning_");
        warning.setBounds (0, 0, 400, 244);
        auto& label = warning.getLabel();
        // Font and width come from the look-and-feel that serves the label, with its border taken
        // off, so the measuring here uses the label's own figures.
        const auto font = label.getLookAndFeel().getLabelFont (label);
        const float width = (float) label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).getWidth();
        for (const auto* path : folders)
        {
            SCOPED_TRACE (path);
            const juce::File folder (path);
            warning.setFolder (folder);
            const auto line = HalvexAnchoredWarning::folderLine (folder);
            const auto shown = HalvexAnchoredWarning::breakAtSeparators (label.getText(), font, width);
            ASSERT_TRUE (shown.startsWith (HalvexAnchoredWarning::text)) << shown;
            // A blank line separates the fixed sentence from the folder, so what follows it is the
            // folder line in its broken form.
            auto lines = juce::StringArray::fromLines (shown.fromFirstOccurrenceOf ("\n\n", false, false));
            ASSERT_FALSE (lines.isEmpty());
            // Without this check a path left whole would be caught only by the width test below.
            if (font.getStringWidthFloat (line) > width)
                EXPECT_GT (lines.size(), 1) << "a line too long for the face was not broken";
            // Holds what has not been matched yet. Each shown line must be its beginning and is
            // then cut off, so a lost, added or swapped character fails here, and nothing may
            // remain at the end.
            juce::String rest = line;
            for (int i = 0; i < lines.size(); ++i)
            {
                EXPECT_LE (font.getStringWidthFloat (lines[i]), width) << lines[i];
                ASSERT_TRUE (rest.startsWith (lines[i])) << lines[i] << " | " << rest;
                rest = rest.substring (lines[i].length());
                // The next line starts a name: this one ended at a separator
                // or before a blank.
                if (i + 1 < lines.size())
                    EXPECT_TRUE (lines[i].endsWithChar ('/') || rest.startsWithChar (' ')) << lines[i] << " | " << rest;
                // Blanks are dropped only after the check above, which needs them: a break inside
                // "Studio Setups" leaves " Setups", and the next shown line starts with "Setups".
                rest = rest.trimStart();
            }
            EXPECT_TRUE (rest.isEmpty()) << rest;
        }
    }
}
