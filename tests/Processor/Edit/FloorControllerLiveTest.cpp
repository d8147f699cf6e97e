// Live scenes and macros over every module of every line, the panel refresh
// that follows them, the wiring of views and editor, and the messages the
// controller hands on.

#include "Processor/Edit/FloorControllerSupport.h"
#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <random>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using namespace ControllerTest;

    // Blues, Container [Boutique | Mad, Modern], Brandole: six modules in walk order.
    void sixModules (Rig& r)
    {
        // The pairs are floor and module id. The container has to come before the entries for
        // floors 1 and 2, which are its lines. The walk visits those lines right after the
        // container, so the indices are 0 for 300, 1 for the container, 2 for 301, 3 and 4 for 302
        // and 303, and 5 for 107.
        r.add ({ { 0, 300 }, { 0, ModuleCatalogue::containerId }, { 0, 107 }, { 1, 301 }, { 2, 302 }, { 2, 303 } });
        r.controller.loadView();
    }

    std::vector<ModuleModel*> walk (const FloorModel& floor)
    {
        // These are plain pointers into the floor in walk order, good only as long as the modules
        // exist. The tests below take each module's index from this order.
        std::vector<ModuleModel*> all;
        floor.forEachModuleOnAllLines ([&all] (ModuleModel& m) { all.push_back (&m); });
        return all;
    }

    std::string onStates (const FloorModel& floor)
    {
        // One character per module in walk order, read from parameter 0 with 0.5 as the threshold.
        // "101100" means that modules 0, 2 and 3 are on.
        std::string s;
        for (auto* m : walk (floor))
            s += m->getParameter (0) > 0.5f ? '1' : '0';
        return s;
    }

    std::string flags (const FloorModel& floor, int scene)
    {
        // Same layout as onStates, but read from the flag stored for the scene, so the two strings
        // can be compared with one pattern.
        std::string s;
        for (auto* m : walk (floor))
            s += m->getLiveSwitch (scene) ? '1' : '0';
        return s;
    }

    void setOnStates (const FloorModel& floor, const std::string& pattern)
    {
        // The pattern needs a character for every module in the walk, six after sixModules;
        // anything but '1' turns the module off.
        auto all = walk (floor);
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->setParameter (0, pattern[i] == '1' ? 1.0f : 0.0f);
    }

    // Runs the message loop until every panel has been refreshed once more than
    // before, or two seconds have passed.
    bool waitForPanelRefresh (FakeFloorView& view, int before)
    {
        for (int i = 0; i < 100; ++i)
        {
            // Starts as true, so a view without panels counts as refreshed at once. The 100 rounds
            // of 20 ms make up the two seconds, and the loop has to run because the refresh is
            // delivered on this thread.
            bool all = true;
            for (auto* panel : view.allPanels())
                all = all && panel->updateAllCount > before;
            if (all)
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return false;
    }

    TEST (FloorControllerLive, SavedSceneTurnsEachModuleBackOnOrOffAndThePanelsFollowLater)
    {
        Rig r;
        sixModules (r);
        // Container panel included: the container follows the scene like any module.
        setOnStates (r.floor, "101100");
        r.send ("Halvex2StateLiveButton saveCurrentLiveSetting currentIndex:2");
        EXPECT_EQ (r.editor.handedOn.size(), 1); // the editor records it and calls back
        // The test takes the editor's part here: the fake one only notes the message, and the
        // flags are stored by this second call into the controller.
        r.controller.saveCurrentLiveSettingMessage ("Halvex2StateLiveButton saveCurrentLiveSetting currentIndex:2");
        EXPECT_EQ (flags (r.floor, 2), "101100");
        EXPECT_TRUE (r.editor.calls.contains ("refreshName 2"));

        // With everything on, recalling "101100" has to switch modules 1, 4 and 5 off. The later
        // part starts from "000000", so the same scene then has to switch modules on.
        setOnStates (r.floor, "111111");
        for (auto* panel : r.view.allPanels())
            panel->updateAllCount = 0;

        r.controller.applyLiveSwitch (2);
        EXPECT_EQ (onStates (r.floor), "101100");
        EXPECT_EQ (r.view.allPanels()[0]->updateAllCount, 0); // not from the caller's thread
        EXPECT_TRUE (waitForPanelRefresh (r.view, 0));
        EXPECT_EQ (r.view.allPanels().size(), 6u);

        // applyLiveSwitchNow refreshes at once.
        setOnStates (r.floor, "000000");
        r.controller.applyLiveSwitchNow (2);
        EXPECT_EQ (onStates (r.floor), "101100");
        // The counts were set to 0 before the first recall, so 2 is one refresh from the message
        // loop and one from applyLiveSwitchNow.
        for (auto* panel : r.view.allPanels())
            EXPECT_GE (panel->updateAllCount, 2);
    }

    TEST (FloorControllerLive, CopyAndSwapMoveTheFlagsOfEveryModuleAndTheNames)
    {
        Rig r;
        sixModules (r);
        auto all = walk (r.floor);
        // Neither pattern is the other's inverse or a uniform string, so a flag that lands on the
        // wrong module or in the wrong scene shows up.
        const std::string a = "110010", b = "011101";
        for (size_t i = 0; i < all.size(); ++i)
        {
            all[i]->setLiveSwitch (0, a[i] == '1');
            all[i]->setLiveSwitch (5, b[i] == '1');
        }

        // Swapping a scene with itself must leave its flags as they were.
        r.controller.swapLiveSettingMessage ("Halvex2StateLiveButton swapLiveSetting sourceIndex:0 destinationIndex:0");
        EXPECT_EQ (flags (r.floor, 0), a);

        r.controller.swapLiveSettingMessage ("Halvex2StateLiveButton swapLiveSetting sourceIndex:0 destinationIndex:5");
        EXPECT_EQ (flags (r.floor, 0), b);
        EXPECT_EQ (flags (r.floor, 5), a);
        // The names travel with the flags: scene 0 now carries the name that belonged to index 5,
        // and the other way round.
        EXPECT_EQ (r.editor.sceneNames[0], "Scene F");
        EXPECT_EQ (r.editor.sceneNames[5], "Scene A");

        // Scene 5 holds pattern a since the swap, so scene 7 gets a and the name "Scene A",
        // although the source index is 5.
        r.controller.copyLiveSettingMessage ("Halvex2StateLiveButton copyLiveSetting sourceIndex:5 destinationIndex:7");
        EXPECT_EQ (flags (r.floor, 7), a);
        EXPECT_EQ (r.editor.sceneNames[7], "Scene A");

        // Without an editor the flags still move; only the names stay.
        r.controller.setEditor (nullptr);
        r.controller.copyLiveSetting (0, 3);
        // Scene 0 holds b after the swap, and that is what scene 3 receives.
        EXPECT_EQ (flags (r.floor, 3), b);
        EXPECT_EQ (r.editor.sceneNames[3], "Scene D");
    }

    TEST (FloorControllerLive, SceneEditorsShowEachModulesFlag)
    {
        Rig r;
        sixModules (r);
        auto all = walk (r.floor);
        for (size_t i = 0; i < all.size(); ++i)
            all[i]->setLiveSwitch (4, i % 2 == 0);

        r.controller.showLiveSwitchEditors (4);
        EXPECT_TRUE (r.view.overlayShown);
        auto panels = r.view.allPanels();
        ASSERT_EQ (panels.size(), all.size());
        // Panels and modules are compared by index, so allPanels has to list the panels in the
        // same order as the walk, with those of the container's lines right after the container.
        for (size_t i = 0; i < panels.size(); ++i)
        {
            EXPECT_TRUE (panels[i]->liveEditorShown);
            EXPECT_EQ (panels[i]->liveEditorScene, 4);
            EXPECT_EQ (panels[i]->liveEditorOn, i % 2 == 0);
        }
        // The container is at index 1 of the main floor. Each of its lines has an overlay of its
        // own, so showing and hiding has to reach them as well as the main view.
        auto* container = dynamic_cast<FakeContainerPanel*> (r.view.panels[1].get());
        EXPECT_TRUE (container->lines[0].overlayShown && container->lines[1].overlayShown);

        r.controller.hideLiveSwitchEditors();
        EXPECT_FALSE (r.view.overlayShown);
        EXPECT_FALSE (container->lines[0].overlayShown || container->lines[1].overlayShown);
        for (auto* panel : r.view.allPanels())
            EXPECT_FALSE (panel->liveEditorShown);
    }

    TEST (FloorControllerLive, AMacroDrivesEveryAssignedParameterOnEveryLine)
    {
        Rig r;
        sixModules (r);
        auto all = walk (r.floor);
        // Gain of modules 0, 2, 3 and 5 and the container's input volume on macro 9;
        // module 4's gain on macro 10.
        for (size_t i : { 0u, 2u, 3u, 5u })
            all[i]->setMacroIndex (1, 9);
        all[1]->setMacroIndex (ModuleContainerModel::inputVolumeParam, 9);
        all[4]->setMacroIndex (1, 10);

        r.controller.applyMacro (9, 0.25f);
        for (size_t i : { 0u, 2u, 3u, 5u })
            EXPECT_FLOAT_EQ (all[i]->getParameter (1), 0.25f);
        EXPECT_FLOAT_EQ (all[1]->getParameter (ModuleContainerModel::inputVolumeParam), 0.25f);
        // Module 4 listens to macro 10, so its parameter still has the 0.5 it started with.
        EXPECT_FLOAT_EQ (all[4]->getParameter (1), 0.5f);
        // applyMacro writes the parameters and only raises this flag for the panels; they are told
        // later, in refreshMacroViews.
        EXPECT_TRUE (r.controller.macroViewsDirty.load());

        // The editor's timer refreshes the panels with the last macro.
        r.controller.refreshMacroViews();
        for (auto* panel : r.view.allPanels())
        {
            // Every panel gets the last macro's index and value, including the one whose module is
            // assigned to macro 10.
            EXPECT_EQ (panel->macroIndex, 9);
            EXPECT_FLOAT_EQ (panel->macroValue, 0.25f);
        }
    }

    TEST (FloorControllerLive, ScenesAndMacrosFromOtherThreadsRunBesideEdits)
    {
        Rig r;
        sixModules (r);
        for (auto* m : walk (r.floor))
            if (! m->isContainer())
                m->setMacroIndex (1, 9);
        std::atomic<bool> stop { false };
        std::atomic<int> rounds { 0 };

        std::thread audio ([&] {
            // Each round recalls one of scenes 0 to 7 and drives macro 9 or 10 with a value from 0
            // to 0.9, while the loop below changes the floor under it. The thread keeps to the two
            // calls that leave the panel refresh for later.
            for (int k = 0; ! stop.load(); ++k)
            {
                r.controller.applyLiveSwitch (k % 8);
                r.controller.applyMacro (9 + k % 2, (float) (k % 10) / 10.0f);
                rounds.fetch_add (1);
            }
        });

        std::mt19937 random (3u);
        auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };
        // Goes on until there have been both 400 edits and 200 rounds of the other thread, so a
        // slow start of that thread cannot leave the edits running alone.
        for (int i = 0; i < 400 || rounds.load() < 200; ++i)
        {
            const int n = r.floor.getNumModules();
            switch (pick (0, 3))
            {
                case 0:
                    r.send ("InsertView insert floorId:0 column:" + juce::String (pick (0, n)) + " moduleId:"
                            + juce::String (pick (0, 3) == 0 ? 2201 : 300));
                    break;
                case 1:
                    if (n > 0)
                        r.send ("IconTrashView remove floorId:0 column:" + juce::String (pick (0, n - 1)));
                    break;
                case 2:
                    // jmax keeps the range valid when the main floor is the only one. The message
                    // then names floor 1 with no line behind it, and the controller has to cope
                    // with that too.
                    r.send ("InsertView insert floorId:" + juce::String (pick (1, juce::jmax (1, r.floor.getNumFloors() - 1)))
                            + " column:0 moduleId:301");
                    break;
                default:
                    if (n > 1)
                        r.send ("InsertView move floorId:0 column:0 tofloorId:0 tocolumn:" + juce::String (n));
                    break;
            }
            if (i % 50 == 0)
                r.floor.timerCallback(); // the trash timer runs now and then
        }
        stop.store (true);
        // The thread uses r and the counters by reference, so it has to end before they go away.
        // Joining first also means that the model no longer changes while it is compared with the
        // view.
        audio.join();
        EXPECT_TRUE (r.viewMatches());
    }

    //==============================================================================
    TEST (FloorControllerWiring, ViewAndEditorGetWhatTheyNeedAndInsertPointsReachTheController)
    {
        // The other tests use the default Rig; this one switches its setup off so that each wiring
        // call can be made and checked by itself.
        Rig r (false, false);
        r.controller.setView (&r.view, &r.macroNames, &r.exclusions);
        EXPECT_EQ (r.view.macroNames, &r.macroNames);
        EXPECT_EQ (r.view.exclusions, &r.exclusions);
        EXPECT_EQ (r.view.popupParentCalls, 0);

        AddModuleMenuBuilder menu;
        r.controller.setAddModuleMenu (&menu);
        r.controller.setEditor (&r.editor);
        // The view's popup parent depends on the editor: it was not set by setView, and setEditor
        // sets it exactly once.
        EXPECT_EQ (r.view.popupParentCalls, 1);
        EXPECT_EQ (r.view.addMenu, &menu);
        ASSERT_NE (r.view.sharedFolders[0], nullptr);
        // The view gets pointers to folders, checked here by the path they lead to: index 0 is the
        // wav folder, index 1 the IR folder.
        EXPECT_EQ (*r.view.sharedFolders[0], r.controller.getLastWavFolder());
        EXPECT_EQ (*r.view.sharedFolders[1], r.controller.getLastIrFolder());

        // The leading insert point's broadcast arrives on the message thread.
        r.view.getInsertView (0)->sendActionMessage ("InsertView insert floorId:0 column:0 moduleId:300");
        // sendActionMessage posts the text and returns, so the module appears only once the
        // message loop runs. The wait ends with the first module or after about two seconds.
        for (int i = 0; i < 100 && r.floor.getNumModules() == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (r.describe(), "Blues Overdrive");
        EXPECT_EQ (r.history.getNumEntries(), 1);
    }

    TEST (FloorControllerWiring, DragsShowInsertPointsTrashAndScrollZones)
    {
        struct Zone : ViewportMoveViewInterface
        {
            bool canScroll() const override { return scrollable; }
            void setZoneVisible (bool v) override { visible = v; }
            void stopScrollTimer() override { ++stops; }
            bool scrollable = false, visible = false;
            int stops = 0;
        } zoneA, zoneB;
        zoneB.scrollable = true;

        // Declared after the zones and so destroyed before them, because the controller is given
        // their addresses.
        Rig r;
        r.controller.setAutoScrollZoneA (&zoneA);
        r.controller.setAutoScrollZoneB (&zoneB);
        r.add (0, ModuleCatalogue::containerId);
        r.controller.loadView();
        auto* container = dynamic_cast<FakeContainerPanel*> (r.view.panels[0].get());

        r.send ("ModuleViewController mouseDrag");
        EXPECT_TRUE (r.view.insertPointsInFront);
        EXPECT_TRUE (container->lines[0].insertPointsInFront && container->lines[1].insertPointsInFront);
        EXPECT_TRUE (r.editor.trashShown);
        // Only a zone that reports canScroll is shown during a drag: A says no and stays hidden, B
        // says yes.
        EXPECT_FALSE (zoneA.visible);
        EXPECT_TRUE (zoneB.visible);

        r.send ("ModuleViewController mouseUp");
        EXPECT_FALSE (r.view.insertPointsInFront);
        EXPECT_FALSE (container->lines[1].insertPointsInFront);
        EXPECT_FALSE (r.editor.trashShown);
        EXPECT_FALSE (zoneB.visible);
        // Ending the drag must also stop the scroll timer, or a zone could go on scrolling after
        // the mouse is released.
        EXPECT_GE (zoneB.stops, 1);

        r.send ("IconView mouseDrag");
        EXPECT_TRUE (r.view.insertPointsInFront);
        r.send ("IconView mouseUp");
        EXPECT_FALSE (r.view.insertPointsInFront);
    }

    TEST (FloorControllerWiring, MessagesForTheEditorAreHandedOnUnchanged)
    {
        Rig r;
        // The list is sent in this order and compared as a whole, so order, number and exact text
        // all count. The space at the end of some messages is part of the text.
        const juce::StringArray handedOn {
            "Halvex2StateLiveButton copyLiveSetting sourceIndex:1 destinationIndex:2",
            "Halvex2StateLiveButton swapLiveSetting sourceIndex:1 destinationIndex:2",
            "Halvex2StateLiveButton saveCurrentLiveSetting currentIndex:3",
            "PluginProcessor midiLearnt ",
            "HalvexMacroSwitchRadio paramChanged paramName:MacroSwitchType",
            "Halvex2StateLiveButton midiLearn paramName:LiveSwitch1",
            "Halvex2StateLiveButton midiClear paramName:LiveSwitch1",
            "Halvex2StateLiveButton allMidiClear ",
            "Halvex2StateLiveButtonRadio paramChanged paramName:LiveSwitchController",
            "HalvexMacroParameterKnob midiLearn paramName:MacroParameter1",
            "HalvexMacroParameterKnob midiClear paramName:MacroParameter1",
            "HalvexMacroParameterKnob allMidiClear ",
            "Halvex2StateMacroToggleButton midiLearn paramName:MacroToggle1",
            "Halvex2StateMacroToggleButton midiClear paramName:MacroToggle1",
            "Halvex2StateMacroToggleButton allMidiClear ",
        };
        for (const auto& m : handedOn)
            r.send (m);
        // Not for the editor: unknown, or the command text is not where the message starts.
        r.send ("SomethingElse midiLearn ");
        r.send ("x PluginProcessor midiLearnt ");
        EXPECT_EQ (r.editor.handedOn, handedOn);
        // None of these messages may touch the floor, which was empty and has to stay so.
        EXPECT_EQ (r.describe(), "");
    }

    TEST (FloorControllerWiring, ArrangeMessagesAndTheLiveSwitchBroadcast)
    {
        Rig r;
        sixModules (r);
        for (auto* panel : r.view.allPanels())
            panel->updateAllCount = 0;
        // Each panel is refreshed exactly once and before send returns; no message loop is run
        // here.
        r.send ("igniteLiveSwitchAsyncUI");
        for (auto* panel : r.view.allPanels())
            EXPECT_EQ (panel->updateAllCount, 1);

        // Building the view may have written to the log already, so it is emptied to leave just
        // the two calls, layout first and animation after it.
        r.view.log.clear();
        r.send ("ModuleContainerViewController arrangeModuleView");
        EXPECT_EQ (r.view.log.joinIntoString (";"), "computeLayout;animateToLayout");

        const int hides = r.view.hideInsertCount;
        r.send ("ModuleViewController arrangeModelInputsOutputs");
        EXPECT_EQ (r.view.hideInsertCount, hides + 1);

        r.controller.updateMidiPanels();
        EXPECT_EQ (r.editor.calls.joinIntoString (";"), "updateLiveSwitchPanel;updateMacroPanel;updateOtherMidiPanel");
    }

    //==============================================================================
    TEST (ActionMessageKeys, ValuesAreReadInOrderBetweenTheirKeys)
    {
        using ActionMessage::readKeys;
        struct Case
        {
            const char* message;
            std::initializer_list<const char*> keys;
            const char* expected; // values joined by '|'
        };
        // A value runs from its key to the next key in the list. Case does not matter (FLOORID),
        // and a missing key gives an empty value. Without " column:" the floor id has no end, so
        // it comes back empty too. A key not asked for, like column:9, stays in the value, and so
        // does an earlier key that turns up again, because the search only goes forward.
        const Case cases[] = {
            { "InsertView move floorId:1 column:2 tofloorId:3 tocolumn:4", { " floorId:", " column:", " tofloorId:", " tocolumn:" }, "1|2|3|4" },
            { "InsertView insert FLOORID:5 column:6 moduleId:7", { " floorId:", " column:", " moduleId:" }, "5|6|7" },
            { "InsertView insert column:6 moduleId:7", { " floorId:", " column:", " moduleId:" }, "|6|7" },
            { "InsertView insert floorId:5 moduleId:7", { " floorId:", " column:", " moduleId:" }, "||7" },
            { "x paramName:a oldText:b column:9 curText:c", { " paramName:", " oldText:", " curText:" }, "a|b column:9|c" },
            { "x paramName:a oldText: paramName:z curText:c", { " paramName:", " oldText:", " curText:" }, "a| paramName:z|c" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.message);
            EXPECT_EQ (readKeys (c.message, c.keys).joinIntoString ("|"), juce::String (c.expected));
        }
        // Reads the leading number and ignores what follows. In a container message the first
        // floor id is followed by " clear floorIdLine1:", so its value can arrive as "12 clear".
        EXPECT_EQ (ActionMessage::toInt ("12 clear"), 12);
        EXPECT_EQ (ActionMessage::toInt ("-1"), -1);
        // An empty value becomes 0, the same as a real 0, so a caller that must tell a missing key
        // apart has to look at the text.
        EXPECT_EQ (ActionMessage::toInt (""), 0);
    }
} // namespace
