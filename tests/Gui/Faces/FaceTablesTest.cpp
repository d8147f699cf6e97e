// The missing-data warning on the faces: without the amps' device tables in
// the data folder (the test sandbox as it starts) every face of a module that plays
// from tables lies under the warning, its top child, which passes presses
// and drags to the panel; with the tables this build generated, none does.

#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Panels/HalvexAnchoredWarning.h"
#include "Gui/Panels/PanelFactory.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Gui/Faces/AmpTables.h"
#include "Gui/Faces/FaceTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <set>

namespace FDEK_FILE_NAMESPACE
{
    // The faces of the tube-table amps, the ones whose engines read tables.
    bool readsTables (int id) { return id >= 106 && id <= 123; }

    using FaceTest::facePanel;
    using FaceTest::moduleOnFace;

    TEST (FaceWarning, WithoutTablesEveryTubeTableFaceLiesUnderTheWarningWhichPassesTheMouseOn)
    {
        ASSERT_TRUE (AmpTables::inSandbox().isEmpty()) << "the sandbox starts without the amps' tables";
        std::set<int> veiled, tubeTableFaces;
        for (const auto* face : Faces::all())
        {
            SCOPED_TRACE (face->moduleId);
            auto [module, panel] = moduleOnFace (face->moduleId);
            ASSERT_NE (panel, nullptr);
            if (readsTables (face->moduleId))
                tubeTableFaces.insert (face->moduleId);
            auto* warning = panel->getWarning();
            if (warning == nullptr)
            {
                for (int i = 0; i < panel->getNumChildComponents(); ++i)
                    EXPECT_NE (panel->getChildComponent (i)->getName(), "anchoredWarning_");
                continue;
            }
            veiled.insert (face->moduleId);
            EXPECT_EQ (warning->getName(), "anchoredWarning_");
            EXPECT_EQ (panel->getChildComponent (panel->getNumChildComponents() - 1), warning) << "the top child";
            EXPECT_EQ (warning->getBounds(), panel->getLocalBounds());
            EXPECT_TRUE (warning->isVisible());
            // Every control lies under it.
            panel->setVisible (true);
            for (int c = 0; c < panel->getNumControls(); ++c)
                if (auto* widget = panel->getControl (c).getComponent())
                    EXPECT_EQ (panel->getComponentAt (widget->getBounds().getCentre()), warning);

            GuiTest::Recorder recorder;
            panel->addActionListener (&recorder);
            EXPECT_EQ (GuiTest::dragAndRelease (*warning, { 10, 10 }, { 20, 20 }, recorder), GuiTest::panelMoveMessages);
        }
        EXPECT_EQ (veiled, tubeTableFaces);
    }

    TEST (FaceWarning, WithTheGeneratedTablesNoFaceShowsIt)
    {
        AmpTables::Installed tables;
        ASSERT_TRUE (tables.installed) << FDEK_BUILD_LOOKUP_TABLES;
        int tubeTableFaces = 0;
        for (const auto* face : Faces::all())
        {
            SCOPED_TRACE (face->moduleId);
            auto module = createModule (face->moduleId);
            EXPECT_TRUE (module->areTablesLoaded());
            auto panel = facePanel (*module, face->moduleId);
            ASSERT_NE (panel, nullptr);
            EXPECT_EQ (panel->getWarning(), nullptr);
            for (int i = 0; i < panel->getNumChildComponents(); ++i)
                EXPECT_NE (panel->getChildComponent (i)->getName(), "anchoredWarning_");
            tubeTableFaces += readsTables (face->moduleId) ? 1 : 0;
        }
        EXPECT_GT (tubeTableFaces, 0);
    }

    // The data root pointed elsewhere for as long as the object lives.
    struct DataRoot
    {
        explicit DataRoot (const juce::File& folder)
        {
            if (const char* value = std::getenv (variable))
                previous = value;
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }
        ~DataRoot()
        {
            if (previous.isNotEmpty())
                setenv (variable, previous.toRawUTF8(), 1);
            else
                unsetenv (variable);
        }
        static constexpr const char* variable = "FERROCANTO_COMMON_DATA_DIR";
        juce::String previous;
    };

    TEST (FaceWarning, EveryDrivePedalWarnsOverAnEmptyDataRootAndNoneOverTheGeneratedLibrary)
    {
        // The pedals whose circuits play from device tables: every drive,
        // the bass drive and preamps and the treble booster.
        const int pedals[] = { 300, 301, 302, 303, 304, 400, 401, 402, 403, 404,
                               405, 500, 501, 502, 503, 504, 600, 601, 700 };
        const juce::TemporaryFile empty;
        ASSERT_TRUE (empty.getFile().createDirectory());
        // FDEK_BUILD_LOOKUP_TABLES is <root>/Halvex/Libraries/LookUpTables.
        const auto generated = juce::File (FDEK_BUILD_LOOKUP_TABLES).getParentDirectory().getParentDirectory().getParentDirectory();
        ASSERT_TRUE (generated.getChildFile ("Halvex").isDirectory()) << generated.getFullPathName();

        for (const bool withLibrary : { false, true })
        {
            DataRoot root (withLibrary ? generated : empty.getFile());
            for (const int id : pedals)
            {
                SCOPED_TRACE (juce::String (id) + (withLibrary ? " with the library" : " without data"));
                ASSERT_NE (Faces::find (id), nullptr);
                auto [module, panel] = moduleOnFace (id);
                ASSERT_NE (panel, nullptr);
                auto* warning = panel->getWarning();
                EXPECT_EQ (warning != nullptr, ! withLibrary);
                if (warning != nullptr)
                {
                    EXPECT_EQ (panel->getChildComponent (panel->getNumChildComponents() - 1), warning);
                    EXPECT_EQ (warning->getBounds(), panel->getLocalBounds());
                }
            }
        }
    }
}
