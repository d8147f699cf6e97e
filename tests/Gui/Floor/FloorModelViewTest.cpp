// The real controller with the real rack view: random edits by message keep
// the view showing exactly the model, line by line, and undoing them all
// through the replay restores both.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/LiveObjectCount.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Platform/PlatformPaths.h"
#include "support/FileNamespace.h"

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    using namespace FloorGuiTest;

    // Kinds picked from: built amps and the cabinet, pedals that stand in as
    // placeholders, the blank panel and the container.
    const int kinds[] = { 100, 103, 124, 127, 200, 300, 401, 1200, 1900, 2103, 2201 };

    struct Place
    {
        int floorId, column;
    };

    // Every floor id with its number of modules, in model numbering.
    std::vector<Place> lines (const FloorModel& floor)
    {
        std::vector<Place> out { { 0, floor.getNumModules() } };
        int next = 1;
        for (auto& module : floor.getModules())
            if (auto* container = dynamic_cast<ModuleContainerModel*> (module.get()))
            {
                out.push_back ({ next, container->getLine (0)->getNumModules() });
                out.push_back ({ next + 1, container->getLine (1)->getNumModules() });
                next += 2;
            }
        return out;
    }

    juce::String fc (int f, int c) { return "floorId:" + juce::String (f) + " column:" + juce::String (c); }

    // A container preset on disk: two modules on its upper line, one below.
    // The floor as text, column numbers included: every module of every line
    // must carry its place after any edit and any undo.
    juce::String floorText (const FloorModel& floor) { return floor.createFloorXml (0)->toString(); }

    juce::File writeContainerPreset()
    {
        FloorModel scratch;
        scratch.setFloorId (0);
        scratch.addModule (0, ModuleCatalogue::containerId, nullptr);
        scratch.addModule (1, 300, nullptr);
        scratch.addModule (1, 100, nullptr);
        scratch.addModule (2, 2103, nullptr);
        auto filter = scratch.getModule (0, 0)->createFilterXml();
        filter->removeAttribute ("columnId");
        const auto folder = Platform::containerPresetFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile ("Random Test.hfdkcntr");
        EXPECT_TRUE (filter->writeTo (file));
        FloorTest::drainTrash (scratch);
        return file;
    }

    juce::String randomEdit (juce::Random& random, const FloorModel& floor, const juce::File& preset)
    {
        const auto all = lines (floor);
        const auto line = all[(size_t) random.nextInt ((int) all.size())];
        const int kind = kinds[random.nextInt (juce::numElementsInArray (kinds))];
        const bool hasModule = line.column > 0;
        const int at = hasModule ? random.nextInt (line.column) : 0;
        const int numContainers = ((int) all.size() - 1) / 2;

        switch (random.nextInt (10))
        {
            case 0:
                if (kind == ModuleCatalogue::containerId && numContainers >= 3)
                    break;
                return "InsertView insert " + fc (line.floorId, random.nextInt (line.column + 1)) + " moduleId:"
                       + juce::String (kind);
            case 1:
                return "InsertView insertPlus " + fc (line.floorId, random.nextInt (line.column + 1)) + " moduleId:"
                       + juce::String (100 + random.nextInt (28)) + " secondmoduleId:200";
            case 2:
            case 3:
            {
                if (! hasModule)
                    break;
                const auto to = all[(size_t) random.nextInt ((int) all.size())];
                return "InsertView move " + fc (line.floorId, at) + " tofloorId:" + juce::String (to.floorId)
                       + " tocolumn:" + juce::String (random.nextInt (to.column + 1));
            }
            case 4:
                if (! hasModule || (kind == ModuleCatalogue::containerId && numContainers >= 3))
                    break;
                return "ModuleViewController replace noWarning " + fc (line.floorId, at) + " moduleId:"
                       + juce::String (kind);
            case 5:
                if (! hasModule)
                    break;
                return "ModuleViewController replacePlus noWarning " + fc (line.floorId, at) + " moduleId:"
                       + juce::String (100 + random.nextInt (28)) + " secondmoduleId:200";
            case 6:
                if (! hasModule || numContainers >= 3)
                    break;
                return "ModuleViewController duplicate " + fc (line.floorId, at);
            case 7:
                if (! hasModule)
                    break;
                return "ModuleViewController remove " + fc (line.floorId, at);
            case 8:
            case 9:
            {
                // Container preset load or clear on a container of the main floor.
                std::vector<int> containers;
                for (int i = 0; i < floor.getNumModules(); ++i)
                    if (dynamic_cast<ModuleContainerModel*> (floor.getModule (0, i)) != nullptr)
                        containers.push_back (i);
                if (containers.empty())
                    break;
                const int column = containers[(size_t) random.nextInt ((int) containers.size())];
                const auto head = juce::String ("floorIdLine0:1 floorIdLine1:2 ") + fc (0, column);
                // The panel names the preset the container holds now, so undo can put it back.
                const auto current = ActionMessage::escape (dynamic_cast<ModuleContainerModel*> (floor.getModule (0, column))->getText (0));
                if (random.nextBool())
                    return "ModuleContainerViewController clearContainerPreset " + head + " oldPresetPath:" + current
                           + " newPresetPath:Init.hfdkcntr";
                return "ModuleContainerViewController loadContainerPreset " + head + " oldPresetPath:" + current
                       + " newPresetPath:" + ActionMessage::escape ("Random Test.hfdkcntr") + " fullPath:"
                       + ActionMessage::escape (preset.getFullPathName());
            }
        }
        return "ModuleViewController remove " + fc (0, 99); // refused: nothing there
    }

    // The floor the edits start from: three modules on the main line (the
    // container among them), one on floor 1; the view loaded.
    void loadStartingFloor (RealRig& rig)
    {
        for (int id : { 100, 2201, 300 })
            rig.floor.addModule (0, id, &rig.controller);
        rig.floor.addModule (1, 200, &rig.controller);
        rig.controller.loadView();
    }

    class FloorModelView : public ::testing::TestWithParam<int>
    {
    };

    TEST_P (FloorModelView, RandomEditsKeepViewAndModelEqualAndUndoRestoresBoth)
    {
        const auto preset = writeContainerPreset();
        {
            RealRig rig;
            loadStartingFloor (rig);
            ASSERT_TRUE (viewMatchesModel (rig));
            const auto before = floorText (rig.floor);

            juce::Random random (GetParam());
            for (int step = 0; step < 200; ++step)
            {
                const auto message = randomEdit (random, rig.floor, preset);
                rig.send (message);
                ASSERT_TRUE (viewMatchesModel (rig)) << "after step " << step << ": " << message;
            }

            // Most edits were carried out (a few are refused on purpose).
            EXPECT_GT (rig.history.getNumEntries(), 100);
            while (rig.history.canUndo())
            {
                ASSERT_TRUE (rig.replay.undo (*rig.history.undo()));
                ASSERT_TRUE (viewMatchesModel (rig));
            }
            EXPECT_EQ (floorText (rig.floor), before);
        }
        EXPECT_EQ (LiveObjectCount<ModuleViewController>::getLiveCount(), 0);
        EXPECT_EQ (LiveObjectCount<InsertView>::getLiveCount(), 0);
        EXPECT_EQ (LiveObjectCount<FloorView>::getLiveCount(), 0);
    }

    // Each edit on its own: undo gives the floor before it, redo the floor after it.
    TEST_P (FloorModelView, EachEditUndoesToTheFloorBeforeItAndRedoesToTheFloorAfter)
    {
        const auto preset = writeContainerPreset();
        RealRig rig;
        loadStartingFloor (rig);
        juce::Random random (GetParam());
        for (int step = 0; step < 200; ++step)
        {
            const auto before = floorText (rig.floor);
            const auto message = randomEdit (random, rig.floor, preset);
            const int entries = rig.history.getNumEntries();
            rig.send (message);
            if (rig.history.getNumEntries() == entries)
                continue;
            const auto after = floorText (rig.floor);
            ASSERT_TRUE (rig.replay.undo (*rig.history.undo()));
            ASSERT_EQ (floorText (rig.floor), before) << "undo of step " << step << ": " << message;
            ASSERT_TRUE (rig.replay.redo (*rig.history.redo()));
            ASSERT_EQ (floorText (rig.floor), after) << "redo of step " << step << ": " << message;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Seeds, FloorModelView, ::testing::Values (7, 1234, 987654));
}
