// A whole floor: every built module, a container with modules on both lines,
// a blank panel and a placeholder. Built and destroyed many times it leaves
// nothing alive; its opening and painting times are printed for the
// editor's opening budget; with FDEK_FLOOR_SHOTS set to a folder it writes one
// picture per panel class there at 100 % and 200 %.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <chrono>
#include <iostream>
#include <map>
#include <typeinfo>

namespace FDEK_FILE_NAMESPACE
{
    // Every built module on floor 0, a container [Blues Overdrive, Lattora I |
    // Blank Panel], a blank panel and a module this build cannot name.
    void fillFloor (FloorGuiTest::RealRig& rig)
    {
        for (const auto& row : ModuleCatalogue::entries())
            if (ModuleCatalogue::isBuilt (row.id))
                rig.floor.addModule (0, row.id, &rig.controller);
        rig.floor.addModule (0, ModuleCatalogue::containerId, &rig.controller);
        rig.floor.addModule (1, 300, &rig.controller);
        rig.floor.addModule (1, 100, &rig.controller);
        rig.floor.addModule (2, 2103, &rig.controller);
        rig.floor.addModule (0, 2103, &rig.controller);
        auto unknown = juce::parseXML ("<FILTER><MODULEDESC name=\"Flux Capacitor\"/></FILTER>");
        rig.floor.addModuleFromXml (0, *unknown, &rig.controller);
    }

    int liveObjects()
    {
        return LiveObjectCount<ModuleViewController>::getLiveCount() + LiveObjectCount<InsertView>::getLiveCount()
               + LiveObjectCount<InsertViewTB>::getLiveCount() + LiveObjectCount<FloorView>::getLiveCount()
               + LiveObjectCount<FloorComponent>::getLiveCount();
    }

    // Under a sanitizer ten rounds: what it looks for (a leak, a use after
    // free) shows in every round alike.
    TEST (FloorShots, AFullFloorBuiltAndDestroyedAHundredTimesLeavesNothingAlive)
    {
        const int before = liveObjects();
        for (int round = 0; round < SanitizerBudget::rounds (100); ++round)
        {
            FloorGuiTest::RealRig rig;
            fillFloor (rig);
            rig.controller.loadView();
            ASSERT_TRUE (FloorGuiTest::viewMatchesModel (rig));
            ASSERT_GT (liveObjects(), before);
        }
        EXPECT_EQ (liveObjects(), before);
    }

    TEST (FloorShots, OpeningAndPaintingAFortyModuleFloor)
    {
        FloorGuiTest::RealRig rig;
        const int ids[] = { 100, 200, 127, 300, 2103, 401, 124, 2103 };
        for (int i = 0; i < 40; ++i)
            rig.floor.addModule (0, ids[i % 8], &rig.controller);

        const auto start = std::chrono::steady_clock::now();
        rig.controller.loadView();
        rig.view().applyLayout();
        const auto loaded = std::chrono::steady_clock::now();
        const auto image = GuiTest::render (rig.view());
        const auto painted = std::chrono::steady_clock::now();
        // What a window shows: the floor component with its 1000-pixel viewport.
        const auto window = GuiTest::render (rig.floorComponent);
        const auto shown = std::chrono::steady_clock::now();
        auto ms = [] (auto a, auto b) { return std::chrono::duration<double, std::milli> (b - a).count(); };
        std::cout << "40-module floor: loadView " << ms (start, loaded) << " ms, whole floor painted " << ms (loaded, painted)
                  << " ms (" << image.getWidth() << " x " << image.getHeight() << "), viewport painted "
                  << ms (painted, shown) << " ms (" << window.getWidth() << " x " << window.getHeight() << ")" << std::endl;
        EXPECT_EQ (rig.view().getNumModuleViews(), 40);
    }

    TEST (FloorShots, OnePicturePerPanelClass)
    {
        const auto folder = GuiTest::shotFolder ("FDEK_FLOOR_SHOTS");
        if (folder == juce::File())
            GTEST_SKIP() << "set FDEK_FLOOR_SHOTS to a folder to write the floor pictures";

        FloorGuiTest::RealRig rig;
        fillFloor (rig);
        rig.controller.loadView();
        rig.view().applyLayout();

        for (int scale : { 1, 2 })
            GuiTest::writePng (GuiTest::render (rig.floorComponent, (float) scale),
                               folder.getChildFile ("floor_" + juce::String (scale * 100) + ".png"));

        // The first panel of each class, and the stand-in once.
        std::map<std::string, ModuleViewController*> firsts;
        for (int i = 0; i < rig.view().getNumModuleViews(); ++i)
        {
            auto* panel = rig.view().getModuleView (i);
            firsts.emplace (typeid (*panel).name(), panel);
        }
        for (auto& entry : firsts)
        {
            auto* panel = entry.second;
            juce::String name = juce::String (typeid (*panel).name()).trimCharactersAtStart ("0123456789");
            for (int scale : { 1, 2 })
                GuiTest::writePng (GuiTest::render (*panel, (float) scale),
                                   folder.getChildFile ("panel_" + name + "_" + juce::String (scale * 100) + ".png"));
        }
    }
}
