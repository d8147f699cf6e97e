// With FDEK_FACE_SHOTS set to a folder: every face of a floor that holds all
// of them, with the generated device tables, painted as the floor paints its
// panels, four to a row, at 100 % and 200 % (faces_*.png; the amps alone in
// amps_*.png); and the amps without their tables, under the missing-data
// warning (amps_without_tables_100.png); the equalisers, filters and
// modulation effects alone in filters_modulation_*.png, the drives and
// dynamics alone in drives_dynamics_*.png, the pitch effects and delays in
// pitch_delays_*.png and the harmonizer with its settings overlay open in
// harmonizer_settings_*.png, the reverbs and utilities alone in
// reverbs_utilities_*.png.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Faces/Kinds/OverlayKind.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Gui/Faces/AmpTables.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    // Lays the panels out twice with the same arithmetic, first to measure the image, then to
    // paint it, so a change to the spacing must go into both loops. Five panels of 100 by 50 give
    // a first row of 4 * 108 + 8 = 440 wide and a height of 8 + 58 + 58 = 124, which becomes 880
    // by 248 at scale 2. An empty list still gives a bare image of 8 by 8 times the scale.
    juce::Image sheet (std::vector<ModuleViewController*> panels, int scale)
    {
        constexpr int perRow = 4, gap = 8;
        int rowWidth = 0, width = gap, height = gap, rowHeight = 0;
        for (size_t i = 0; i < panels.size(); ++i)
        {
            rowWidth += panels[i]->getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, panels[i]->getHeight());
            // The second test closes a last row that is not full; without it that row would add
            // nothing to the height and be cut off.
            if ((i + 1) % perRow == 0 || i + 1 == panels.size())
            {
                width = juce::jmax (width, rowWidth + gap);
                height += rowHeight + gap;
                rowWidth = 0;
                rowHeight = 0;
            }
        }
        juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
        juce::Graphics g (image);
        g.fillAll (HalvexPalette::ink());
        int x = gap, y = gap;
        rowHeight = 0;
        for (size_t i = 0; i < panels.size(); ++i)
        {
            // The graphics context carries no transform, so the position is scaled by hand while x
            // and y stay in unscaled panel units.
            const auto picture = GuiTest::render (*panels[i], (float) scale);
            g.drawImageAt (picture, x * scale, y * scale);
            x += panels[i]->getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, panels[i]->getHeight());
            // A short last row needs no closing here, as nothing is drawn after it.
            if ((i + 1) % perRow == 0)
            {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
        }
        return image;
    }

    TEST (FaceShots, EveryFaceOfAFloorAtBothScales)
    {
        const auto folder = GuiTest::shotFolder ("FDEK_FACE_SHOTS");
        if (folder == juce::File())
            GTEST_SKIP() << "set FDEK_FACE_SHOTS to a folder to write the pictures of the faces";

        for (const bool withTables : { true, false })
        {
            // Declared before the rig, so the tables are in place before any module is added and
            // are released only after the rig is destroyed at the end of the pass.
            std::unique_ptr<AmpTables::Installed> tables;
            if (withTables)
            {
                tables = std::make_unique<AmpTables::Installed>();
                ASSERT_TRUE (tables->installed);
            }
            FloorGuiTest::RealRig rig;
            for (const auto* face : Faces::all())
                rig.floor.addModule (0, face->moduleId, &rig.controller);
            rig.controller.loadView();
            // sheet() reads each panel's own width and height, so the layout has to run before any
            // picture is made.
            rig.view().applyLayout();

            // These are plain pointers to views reached through the rig, so they are collected
            // afresh in each pass and must not outlive it.
            std::vector<ModuleViewController*> all, amps, filtersModulation, drivesDynamics, pitchDelays, reverbsUtilities;
            for (int i = 0; i < rig.view().getNumModuleViews(); ++i)
            {
                auto* panel = rig.view().getModuleView (i);
                ASSERT_NE (dynamic_cast<FacePanel*> (panel), nullptr);
                all.push_back (panel);
                if (ModuleCatalogue::isAmp (panel->getModuleId()))
                    amps.push_back (panel);
                // The id ranges include their lower end and exclude their upper one: 1599 belongs
                // here, 1600 does not. A panel that is no amp and fits no range appears only in
                // the sheet of all faces.
                if (panel->getModuleId() >= 1000 && panel->getModuleId() < 1600)
                    filtersModulation.push_back (panel);
                if (panel->getModuleId() >= 300 && panel->getModuleId() < 1000)
                    drivesDynamics.push_back (panel);
                if (panel->getModuleId() >= 1800 && panel->getModuleId() < 2000)
                    pitchDelays.push_back (panel);
                if (panel->getModuleId() >= 2000 && panel->getModuleId() < 2103)
                    reverbsUtilities.push_back (panel);
            }
            // The pass without tables writes this one sheet and stops; every other picture comes
            // from the pass with tables.
            if (! withTables)
            {
                GuiTest::writePng (sheet (amps, 1), folder.getChildFile ("amps_without_tables_100.png"));
                continue;
            }
            for (int scale : { 1, 2 })
            {
                const auto suffix = "_" + juce::String (scale * 100) + ".png";
                GuiTest::writePng (sheet (amps, scale), folder.getChildFile ("amps" + suffix));
                if (! filtersModulation.empty())
                    GuiTest::writePng (sheet (filtersModulation, scale), folder.getChildFile ("filters_modulation" + suffix));
                if (! drivesDynamics.empty())
                    GuiTest::writePng (sheet (drivesDynamics, scale), folder.getChildFile ("drives_dynamics" + suffix));
                if (! pitchDelays.empty())
                    GuiTest::writePng (sheet (pitchDelays, scale), folder.getChildFile ("pitch_delays" + suffix));
                if (! reverbsUtilities.empty())
                    GuiTest::writePng (sheet (reverbsUtilities, scale), folder.getChildFile ("reverbs_utilities" + suffix));
                // With nothing but amps on the floor this sheet would only repeat the amps sheet.
                if (all.size() > amps.size())
                    GuiTest::writePng (sheet (all, scale), folder.getChildFile ("faces" + suffix));
            }
            // The harmonizer with its settings overlay open, as its gear opens it.
            for (auto* panel : pitchDelays)
                if (auto* face = dynamic_cast<FacePanel*> (panel); face != nullptr && face->getModuleId() == 1801)
                    for (int c = 0; c < face->getNumControls(); ++c)
                        if (auto* layer = FaceOverlay::layer (face->getControl (c)))
                        {
                            // Opened only after the group sheets are written, so those show the
                            // panel with this layer as it was.
                            layer->setVisible (true);
                            for (int scale : { 1, 2 })
                                GuiTest::writePng (sheet ({ panel }, scale),
                                                   folder.getChildFile ("harmonizer_settings_" + juce::String (scale * 100) + ".png"));
                            // Hidden again so that a further layer on the same face would not be
                            // pictured with this one still open.
                            layer->setVisible (false);
                        }
        }
    }
}
