#pragma once

// The real floor controller driving the real rack view (a FloorComponent in
// a window-sized parent), over a floor model of catalogue modules, with a
// recording editor whose history the replay walks back.

#include "Processor/Edit/FloorControllerFakes.h"

#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "Gui/Floor/FloorComponent.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "Gui/Panels/PlatePanels.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

#include <gtest/gtest.h>

namespace FloorGuiTest
{
    // Members die in reverse order of declaration: the panels in floorComponent go before
    // addModuleMenu, and the controller goes before the floor it points to. Keep this order when
    // adding members.
    struct RealRig
    {
        FloorModel floor;
        FloorController controller;
        UndoHistory history;
        FakeEditor editor { history };
        AddModuleMenuBuilder addModuleMenu; // the editor's, outliving the panels
        FloorComponent floorComponent { "floorComponent_" };
        FloorHistoryReplay replay { controller };
        // The controller is given the addresses of these lists, so they must stay in place until
        // the destructor withdraws them.
        juce::StringArray macroNames { "M1", "M2" }, exclusions { "Init.hfdkcntr" };

        // The rig comes up wired but with nothing loaded: a test first fills the floor and then
        // calls loadView on the controller.
        RealRig()
        {
            floor.setFloorId (0);
            floor.setSampleRate (48000.0f);
            floor.setBlockSize (128, true);
            floorComponent.setSize (1000, 552);
            controller.setModel (&floor);
            controller.setAutoScrollZoneA (floorComponent.getAutoScrollZoneA());
            controller.setAutoScrollZoneB (floorComponent.getAutoScrollZoneB());
            controller.setView (floorComponent.getFloorView(), &macroNames, &exclusions);
            controller.setAddModuleMenu (&addModuleMenu);
            controller.setEditor (&editor);
        }

        ~RealRig()
        {
            // The editor and the view are declared after the controller and so die before it. Both
            // pointers are withdrawn here, while their targets still exist.
            controller.setEditor (nullptr);
            controller.setView (nullptr, nullptr, nullptr);
            FloorTest::drainTrash (floor);
        }

        FloorView& view() { return *floorComponent.getFloorView(); }
        // Calls the listener directly instead of posting the message, so no message loop has to
        // run before the call.
        void send (const juce::String& message) { controller.actionListenerCallback (message); }
    };

    // The module id a panel must carry for a module: its catalogue id, 9999
    // for a placeholder of a kind this build cannot name.
    inline int expectedPanelId (ModuleModel& module)
    {
        if (dynamic_cast<ModuleFxNotAvailableModel*> (&module) != nullptr)
        {
            // A placeholder for a listed kind whose panel exists shows that panel.
            const int id = moduleIdForName (dynamic_cast<ModuleFxNotAvailableModel&> (module).getOriginalModuleName());
            // Only 2103 is let through with its own id. Another placeholder kind that gets a panel
            // of its own needs its id added here.
            return id == 2103 ? 2103 : ModuleCatalogue::notAvailableId;
        }
        return moduleIdForName (juce::String::fromUTF8 (module.getName()));
    }

    // Every line of the view against the model: the same modules in order,
    // panels numbered by floor id and column, one insert point more than
    // panels, container lines numbered 1/2, 3/4, ... in chain order.
    inline ::testing::AssertionResult lineMatches (FloorView& view, const FloorModel& line, int floorId)
    {
        const auto& modules = line.getModules();
        if (view.getFloorId() != floorId)
            return ::testing::AssertionFailure() << "line " << floorId << " has view id " << view.getFloorId();
        // The counts are compared before the loops, which use model positions as panel indexes.
        if ((int) modules.size() != view.getNumModuleViews())
            return ::testing::AssertionFailure() << "floor " << floorId << ": " << modules.size() << " modules, "
                                                 << view.getNumModuleViews() << " panels";
        if (view.getNumInsertViews() != view.getNumModuleViews() + 1)
            return ::testing::AssertionFailure() << "floor " << floorId << ": " << view.getNumInsertViews()
                                                 << " insert points for " << view.getNumModuleViews() << " panels";
        // With two panels the insert points must carry columns 0, 1 and 2, the last one being the
        // place behind the final panel.
        for (int i = 0; i < view.getNumInsertViews(); ++i)
            if (view.getInsertView (i)->getColumnId() != i || view.getInsertView (i)->getFloorId() != floorId)
                return ::testing::AssertionFailure() << "floor " << floorId << ": insert point " << i << " numbered "
                                                     << view.getInsertView (i)->getFloorId() << "/"
                                                     << view.getInsertView (i)->getColumnId();
        int nextLine = 1;
        for (int i = 0; i < (int) modules.size(); ++i)
        {
            auto* panel = view.getModuleView (i);
            auto& module = *modules[(size_t) i];
            // Compares addresses, so a panel left on another module of the same kind fails too.
            if (panel->getModule() != &module)
                return ::testing::AssertionFailure() << "floor " << floorId << " column " << i << ": panel shows "
                                                     << "another module than " << module.getName();
            if (panel->getModuleId() != expectedPanelId (module))
                return ::testing::AssertionFailure() << "floor " << floorId << " column " << i << ": panel id "
                                                     << panel->getModuleId() << " for " << module.getName();
            if (panel->getFloorId() != floorId || panel->getColumnId() != i)
                return ::testing::AssertionFailure() << "floor " << floorId << " column " << i << ": panel numbered "
                                                     << panel->getFloorId() << "/" << panel->getColumnId();
            auto* containerModel = dynamic_cast<ModuleContainerModel*> (&module);
            auto* containerPanel = dynamic_cast<ModuleContainerViewController*> (panel);
            // Both casts must succeed or both fail. The branch below tests only the model and then
            // uses the panel pointer as well.
            if ((containerModel == nullptr) != (containerPanel == nullptr))
                return ::testing::AssertionFailure() << "floor " << floorId << " column " << i << ": container mismatch";
            if (containerModel != nullptr)
            {
                for (int l = 0; l < 2; ++l)
                {
                    // A failure inside a container is passed up unchanged, so its text names the
                    // inner line.
                    auto result = lineMatches (*containerPanel->getLineView (l), *containerModel->getLine (l), nextLine + l);
                    if (! result)
                        return result;
                    // Looking a line up by number must lead to the very object that the container
                    // panel shows.
                    if (view.getSubFloorView (nextLine + l) != containerPanel->getLineView (l))
                        return ::testing::AssertionFailure() << "sub-floor " << nextLine + l << " is not its line";
                }
                nextLine += 2;
            }
        }
        return ::testing::AssertionSuccess();
    }

    inline ::testing::AssertionResult viewMatchesModel (RealRig& rig)
    {
        return lineMatches (rig.view(), rig.floor, 0);
    }
}
