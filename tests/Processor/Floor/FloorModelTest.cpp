/*
 * Checks the floor model: a chain of modules whose containers add two more floors each, all
 * reached by number through the main floor. Edits are made by floor and column, and
 * expectConsistent then compares numbers, owned modules and the published list. Removed modules go
 * to a trash that timerCallback empties once no block can still reach them; tests call it
 * directly, use a ChainGuard::ReadScope as a running block and read the order of deletion from
 * LoggedModule. The remaining tests load and save floors as XML, follow channel counts through the
 * chain and process short blocks.
 */
#include <gtest/gtest.h>

#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // The factory is needed only for modules made from an id or from XML. Tests that insert
    // finished objects use a plain FloorModel.
    struct TestFloor : FloorModel
    {
        TestFloor()
        {
            setModuleFactory (FloorTest::factory());
            setSampleRate (48000.0f);
            setBlockSize (128, true);
        }
    };

    // A floor that does not exist gives an empty list, the same as an empty floor.
    std::vector<std::string> namesOn (const FloorModel& main, int floorId)
    {
        std::vector<std::string> names;
        if (auto* floor = main.getFloor (floorId))
            for (auto& m : floor->getModules())
                names.push_back (m->getName());
        return names;
    }

    // Counts the containers themselves as well as the modules on their lines.
    int countOnAllLines (const FloorModel& floor)
    {
        int n = 0;
        floor.forEachModuleOnAllLines ([&n] (ModuleModel&) { ++n; });
        return n;
    }

    // Null if there is no module at that place or if it is of another kind.
    ModuleContainerModel* containerAt (const FloorModel& floor, int floorId, int column)
    {
        return dynamic_cast<ModuleContainerModel*> (floor.getModule (floorId, column));
    }

    // Every floor of the table carries its index; every module its floor and column;
    // every floor's published list holds exactly its modules.
    void expectConsistent (const FloorModel& main)
    {
        for (int k = 0; k < main.getNumFloors(); ++k)
        {
            const FloorModel* floor = main.getFloor (k);
            // A failed ASSERT leaves only this function, not the test that called it. A caller
            // that must stop there wraps the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE (floor, nullptr);
            EXPECT_EQ (floor->getFloorId(), k);
            EXPECT_EQ (floor->getNumModules(), (int) floor->getModules().size());
            // forEachModule walks the published list, while getModules gives the owning one. Both
            // must hold the same objects in the same order.
            std::vector<const ModuleModel*> seen;
            floor->forEachModule ([&] (ModuleModel& m) { seen.push_back (&m); });
            for (size_t i = 0; i < floor->getModules().size(); ++i)
            {
                const ModuleModel* m = floor->getModules()[i].get();
                EXPECT_EQ (seen[i], m);
                EXPECT_EQ (m->getFloorId(), k);
                EXPECT_EQ (m->getColumnId(), (int) i);
            }
        }
    }

    // A module whose deletion order can be watched.
    std::vector<int>* deletionLog = nullptr;
    struct LoggedModule : TestGainModule
    {
        explicit LoggedModule (int tag) : tag (tag) { }
        ~LoggedModule() override
        {
            // Without a log the deletion goes unrecorded, so a module may be destroyed after its
            // watch.
            if (deletionLog != nullptr)
                deletionLog->push_back (tag);
        }
        int tag;
    };

    // Records the deletions of logged modules for as long as it lives (make it
    // before the floor it watches).
    struct DeletionWatch
    {
        // There is one global log, so only one watch can be active at a time. Made before the
        // floor, the watch is destroyed after it and still sees the modules that go down with the
        // floor.
        DeletionWatch() { deletionLog = &log; }
        ~DeletionWatch() { deletionLog = nullptr; }
        std::vector<int> log;
    };

    // Appends logged modules tagged 0 .. count - 1 to the main floor.
    void addLogged (FloorModel& floor, int count)
    {
        for (int tag = 0; tag < count; ++tag)
            floor.insertModuleObject (0, -1, std::make_unique<LoggedModule> (tag));
    }

    TEST (FloorModel, ContainerLinesAreNumberedInChainOrder)
    {
        TestFloor floor;
        // The plain modules between the containers show that lines are numbered by the order of
        // containers and not by column: the containers sit in columns 1 and 3, their lines are
        // floors 1 to 4.
        floor.addModule (0, 107, nullptr);
        auto* a = dynamic_cast<ModuleContainerModel*> (floor.addModule (0, ModuleCatalogue::containerId, nullptr));
        floor.addModule (0, 1900, nullptr);
        auto* b = dynamic_cast<ModuleContainerModel*> (floor.addModule (0, ModuleCatalogue::containerId, nullptr));
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);

        ASSERT_EQ (floor.getNumFloors(), 5);
        EXPECT_EQ (floor.getFloor (1), a->getLine (0));
        EXPECT_EQ (floor.getFloor (2), a->getLine (1));
        EXPECT_EQ (floor.getFloor (3), b->getLine (0));
        EXPECT_EQ (floor.getFloor (4), b->getLine (1));

        floor.insertModule (4, 0, FloorTest::gainId, nullptr);
        EXPECT_EQ (b->getLine (1)->getModule (0)->getFloorId(), 4);

        // B's lines move from 3 and 4 to 1 and 2, and the module on B's second line must be
        // renumbered from 4 to 2 with them.
        floor.moveModule (0, 3, 0, 1); // B before A
        EXPECT_EQ (floor.getFloor (1), b->getLine (0));
        EXPECT_EQ (floor.getFloor (2), b->getLine (1));
        EXPECT_EQ (floor.getFloor (3), a->getLine (0));
        EXPECT_EQ (b->getLine (1)->getModule (0)->getFloorId(), 2);
        expectConsistent (floor);
    }

    TEST (FloorModel, MovesWithinALine)
    {
        struct Case
        {
            // The target is a gap in the line as it was before the move. From 1 to 3 therefore
            // puts B in front of D, and from 1 to 2 puts it back where it was. A target past the
            // end means the end, while a source that does not exist changes nothing.
            int from, to;
            std::vector<std::string> expected;
        };
        const std::vector<Case> cases = {
            { 1, 3, { "A", "C", "B", "D", "E" } },
            { 3, 1, { "A", "D", "B", "C", "E" } },
            { 1, 9, { "A", "C", "D", "E", "B" } },
            { 1, 1, { "A", "B", "C", "D", "E" } },
            { 1, 2, { "A", "B", "C", "D", "E" } }, // lands where it is
            { 7, 0, { "A", "B", "C", "D", "E" } }, // no such module
            { -1, 0, { "A", "B", "C", "D", "E" } },
        };
        static const char* labels[] = { "A", "B", "C", "D", "E" };

        for (const auto& c : cases)
        {
            FloorModel floor;
            for (auto* label : labels)
                floor.insertModuleObject (0, -1, std::make_unique<TestGainModule> (label));
            floor.moveModule (0, c.from, 0, c.to);
            EXPECT_EQ (namesOn (floor, 0), c.expected) << "move " << c.from << " -> " << c.to;
            expectConsistent (floor);
        }
    }

    TEST (FloorModel, MoveIntoAContainerLineKeepsTheModuleAndItsState)
    {
        TestFloor floor;
        auto* moved = floor.addModule (0, FloorTest::gainId, nullptr);
        auto* container = containerAt (floor, 0, floor.addModule (0, ModuleCatalogue::containerId, nullptr)->getColumnId());
        floor.insertModule (2, 0, 300, nullptr);

        moved->setParameter (1, 0.8f);
        moved->setLiveSwitch (3, true);
        moved->setMacroIndex (1, 9);

        floor.moveModule (0, 0, 2, 1); // main floor, column 0 -> line 1 of the container, after its module
        ASSERT_EQ (container->getLine (1)->getNumModules(), 2);
        // Comparing pointers proves that the same object was moved, not a copy made from its
        // state. The empty trash below says the same from the other side.
        EXPECT_EQ (container->getLine (1)->getModule (1), moved);
        EXPECT_EQ (namesOn (floor, 0), std::vector<std::string> { "Container" });
        // The container moved to column 0, so its lines are still 1 and 2.
        EXPECT_EQ (moved->getFloorId(), 2);
        EXPECT_EQ (moved->getColumnId(), 1);
        EXPECT_FLOAT_EQ (moved->getParameter (1), 0.8f);
        EXPECT_TRUE (moved->getLiveSwitch (3));
        EXPECT_EQ (moved->getMacroIndex (1), 9);
        EXPECT_EQ (floor.getNumTrashedModules(), 0);
        expectConsistent (floor);
    }

    // Every removed module that no block can reach goes at the next tick, in
    // the order of removal: a floor replaced several times between two ticks
    // must not wait a tick per module.
    TEST (FloorModel, RemovedModulesAreDeletedAtTheNextTickOldestFirst)
    {
        // Outside the inner block, so the log is still there when the floor's destructor deletes
        // the last module.
        std::vector<int> log;
        deletionLog = &log;
        {
            FloorModel floor;
            for (int tag = 0; tag < 4; ++tag)
                floor.insertModuleObject (0, -1, std::make_unique<LoggedModule> (tag));

            // Columns shift after each removal. Tags 0 1 2 3 lose column 2 (tag 2), then 0 1 3
            // lose column 0 (tag 0), then 1 3 lose column 1 (tag 3), and tag 1 stays.
            floor.removeModule (0, 2, true); // tag 2
            floor.removeModule (0, 0, true); // tag 0
            floor.removeModule (0, 1, true); // tag 3
            EXPECT_TRUE (floor.isTimerRunning());
            EXPECT_EQ (floor.getTimerInterval(), FloorModel::trashIntervalMs);
            EXPECT_EQ (floor.getNumTrashedModules(), 3);
            EXPECT_TRUE (log.empty());

            floor.timerCallback();
            EXPECT_EQ (log, (std::vector<int> { 2, 0, 3 }));
            EXPECT_EQ (floor.getNumTrashedModules(), 0);
            // A tick that leaves the trash empty stops the timer.
            EXPECT_FALSE (floor.isTimerRunning());
            EXPECT_EQ (namesOn (floor, 0), std::vector<std::string> { "Test Gain" });
        }
        // Tag 1 was still on the floor and is deleted together with it.
        EXPECT_EQ (log, (std::vector<int> { 2, 0, 3, 1 }));
        deletionLog = nullptr;
    }

    TEST (FloorModel, TheTrashWaitsWhileABlockMayStillUseAModule)
    {
        std::vector<int> log;
        deletionLog = &log;
        {
            FloorModel floor;
            floor.insertModuleObject (0, -1, std::make_unique<LoggedModule> (7));
            {
                ChainGuard::ReadScope blockInFlight; // as if the audio thread were inside process
                floor.removeModule (0, 0, true);
                // However many ticks come, a module removed during the block must stay alive. The
                // timer keeps running, so a later tick can try again.
                for (int i = 0; i < 5; ++i)
                    floor.timerCallback();
                EXPECT_TRUE (log.empty());
                EXPECT_TRUE (floor.isTimerRunning());
            }
            floor.timerCallback();
            EXPECT_EQ (log, std::vector<int> { 7 });
        }
        deletionLog = nullptr;
    }

    // A block holds back only what it may still see: what was removed before
    // it began goes at the next tick although it is still running.
    TEST (FloorModel, ABlockInFlightHoldsBackOnlyWhatItMayStillSee)
    {
        DeletionWatch watch;
        FloorModel floor;
        addLogged (floor, 2);
        // Inserting leaves retired lists behind; clearing them first means that the final timer
        // check concerns only the two removals.
        floor.timerCallback(); // the lists of the inserts

        // Held by pointer so that the test can end or replace the block at a chosen moment.
        auto block = std::make_unique<ChainGuard::ReadScope>();
        floor.removeModule (0, 0, true); // tag 0, while the first block runs
        floor.timerCallback();
        EXPECT_TRUE (watch.log.empty());

        // The new scope is built before the assignment destroys the old one, so there is no moment
        // without a reader. A trash that waited for such a moment would delete nothing here.
        block = std::make_unique<ChainGuard::ReadScope>(); // the next block starts, then the first ends
        floor.removeModule (0, 0, true);                   // tag 1, while the next block runs
        floor.timerCallback();
        // Tag 0 was out of the chain before the second block began, so that block can't have seen
        // it. Tag 1 was still there at its start and has to wait.
        EXPECT_EQ (watch.log, std::vector<int> { 0 });

        block.reset();
        floor.timerCallback();
        EXPECT_EQ (watch.log, (std::vector<int> { 0, 1 }));
        EXPECT_FALSE (floor.isTimerRunning());
    }

    // Edits start the trash timer but never postpone it: removals (or loads)
    // that follow each other faster than its interval would otherwise keep it
    // from ever coming round.
    TEST (FloorModel, EditsInQuickSuccessionDoNotPostponeTheTrash)
    {
        DeletionWatch watch;
        FloorModel floor;
        addLogged (floor, 4);
        // A removal every 250 ms: ticks at 300, 600 and 900 ms.
        for (int i = 0; i < 4; ++i)
        {
            floor.removeModule (0, 0, true);
            // 300 x 5 / 6 = 250 ms, shorter than the interval. If a removal restarted the timer,
            // it would not fire once during this loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (FloorModel::trashIntervalMs * 5 / 6);
        }
        const auto& log = watch.log;
        // Removals happen at 0, 250, 500 and 750 ms. The tick at 300 ms already takes tags 0 and
        // 1, so asking for two leaves room for ticks that come late.
        EXPECT_GE (log.size(), 2u) << "1000 ms after the first removal";
        // The limit keeps the range inside the log when the check before it has failed with fewer
        // than two entries.
        EXPECT_EQ (std::vector<int> (log.begin(), log.begin() + juce::jmin (2, (int) log.size())),
                   (std::vector<int> { 0, 1 }));
        // Waits up to one more second for the rest, but stops as soon as all four are gone.
        for (int i = 0; i < 20 && log.size() < 4; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (log, (std::vector<int> { 0, 1, 2, 3 }));
    }

    // A load frees the floor it replaces as soon as no block can reach it, so
    // loads in quick succession keep one old floor at most; a block running
    // across the load holds it back until the next tick after it.
    TEST (FloorModel, ALoadFreesTheFloorItReplacesOnceNoBlockHoldsIt)
    {
        auto xml = juce::parseXML ("<FLOOR lineId=\"0\"><FILTER columnId=\"0\"><MODULEDESC name=\"Test Gain\"/></FILTER></FLOOR>");
        for (const bool blockInFlight : { false, true })
        {
            SCOPED_TRACE (blockInFlight ? "a block runs across the load" : "no block runs");
            DeletionWatch watch;
            TestFloor floor;
            addLogged (floor, 3);
            auto block = blockInFlight ? std::make_unique<ChainGuard::ReadScope>() : nullptr;
            // A load is clearing and then reading. When no block runs, the three old modules must
            // be gone straight after it, which is why this path has no timerCallback.
            floor.clearModules (0);
            floor.readFloorXml (*xml, nullptr);
            EXPECT_EQ (floor.getNumModules(), 1);
            if (blockInFlight)
            {
                // The load must not free modules that the block may still be using.
                EXPECT_TRUE (watch.log.empty());
                block.reset();
                floor.timerCallback();
            }
            EXPECT_EQ (watch.log, (std::vector<int> { 0, 1, 2 }));
            EXPECT_EQ (floor.getNumTrashedModules(), 0);
        }
    }

    TEST (FloorModel, ClearModulesOnAnEmptyFloorStartsTheTimerForOneTick)
    {
        FloorModel floor;
        // Clearing starts the timer even with nothing to remove, and a single tick must be enough
        // to stop it again.
        floor.clearModules (0);
        EXPECT_TRUE (floor.isTimerRunning());
        floor.timerCallback();
        EXPECT_FALSE (floor.isTimerRunning());
    }

    TEST (FloorModel, EmptyFloorXmlRoundTrip)
    {
        FloorModel floor;
        auto xml = floor.createFloorXml (0);
        // An empty floor is still written as an element with its lineId, and reading that back
        // must add no modules.
        EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()), "<FLOOR lineId=\"0\"/>");
        floor.readFloorXml (*xml, nullptr);
        EXPECT_EQ (floor.getNumModules(), 0);
    }

    TEST (FloorModel, UnknownModuleBetweenKnownOnesRoundTrips)
    {
        TestFloor floor;
        const juce::String text = "<FLOOR lineId=\"0\">"
                                  "<FILTER columnId=\"0\"><MODULEDESC name=\"Test Gain\"/></FILTER>"
                                  "<FILTER columnId=\"7\"><MODULEDESC name=\"Unheard Of\" x=\"1\"/><MODULESTATE><Value property=\"A\">1</Value></MODULESTATE></FILTER>"
                                  "<FILTER columnId=\"2\"><MODULEDESC name=\"Test Gain\"/></FILTER>"
                                  "</FLOOR>";
        auto xml = juce::parseXML (text);
        floor.readFloorXml (*xml, nullptr);
        ASSERT_EQ (floor.getNumModules(), 3);
        // The element says column 7, yet the module lands in column 1: the position comes from the
        // order of the elements.
        auto* placeholder = dynamic_cast<ModuleFxNotAvailableModel*> (floor.getModule (1));
        ASSERT_NE (placeholder, nullptr);
        EXPECT_EQ (placeholder->getOriginalModuleName(), "Unheard Of");

        std::vector<float> l (16, 1.0f), r (16, 1.0f);
        floor.process (l.data(), r.data(), 16);
        EXPECT_EQ (l[0], 0.0f); // the middle module is silent

        auto written = floor.createFloorXml (0);
        // Kept word for word, including the columnId of 7 that does not match its place and the
        // state nobody could read.
        EXPECT_TRUE (written->getChildElement (1)->isEquivalentTo (xml->getChildElement (1), false));
    }

    // An element of a stored floor that names no module kind is no module: a
    // placeholder for it would show an empty panel and silence the chain. It
    // is left out, counted for the load's report, and not written again.
    TEST (FloorModel, ElementsThatNameNoModuleAreLeftOut)
    {
        const char* const nameless[] = {
            "<a/>",
            "<FILTER columnId=\"1\"/>",
            "<FILTER columnId=\"1\"><MODULEDESC/><MODULESTATE/></FILTER>",
            "<FILTER columnId=\"1\"><MODULEDESC name=\"\"/></FILTER>",
        };
        const juce::String gain = "<FILTER columnId=\"0\"><MODULEDESC name=\"Test Gain\"/></FILTER>";
        for (const char* entry : nameless)
        {
            SCOPED_TRACE (entry);
            auto xml = juce::parseXML ("<FLOOR lineId=\"0\">" + gain + entry + gain + "</FLOOR>");
            ASSERT_NE (xml, nullptr);
            // The counters are static and a take also resets them. This call drops whatever
            // earlier loads in the same process have left.
            FloorModel::takeEntriesSkipped();

            TestFloor floor;
            floor.readFloorXml (*xml, nullptr);
            EXPECT_EQ (floor.getNumModules(), 2);
            EXPECT_EQ (FloorModel::takeEntriesSkipped(), 1);
            EXPECT_EQ (FloorModel::takeModulesKeptAside(), 0);

            // The gain modules pass the signal unchanged at their default, so the input must come
            // out as it went in. A placeholder between them would give 0.
            std::vector<float> l (16, 0.5f), r (16, 0.5f);
            floor.process (l.data(), r.data(), 16);
            EXPECT_EQ (l[15], 0.5f); // the chain still sounds

            EXPECT_EQ (floor.createFloorXml (0)->getNumChildElements(), 2);
            expectConsistent (floor);
        }
    }

    // Loading a stored floor publishes its chain once and numbers its modules
    // once, on the main floor and on the lines alike: memory and time grow
    // with the number of modules, not with its square (a damaged document of
    // thousands of modules must not take gigabytes and minutes).
    std::atomic<long> renumberings { 0 };
    // Counts the calls of setColumnId. Numbering the whole line again after each added module
    // would show as a count that grows with the square of its length.
    struct RenumberCountingModule : TestGainModule
    {
        void setColumnId (int id) override
        {
            renumberings.fetch_add (1);
            TestGainModule::setColumnId (id);
        }
    };

    // Replaces only the gain module by the counting one; other ids go to the usual test factory.
    std::unique_ptr<ModuleModel> createCounting (ModuleId id)
    {
        if (id == FloorTest::gainId)
            return std::make_unique<RenumberCountingModule>();
        return FloorTest::create (id);
    }

    TEST (FloorModel, LoadingAFloorPublishesAndNumbersItOnce)
    {
        struct Load
        {
            const char* what;
            int onMainFloor; // plain modules after the container, if any
            int perLine;     // modules on each line of a leading container; -1: no container
        };
        // The totals are 3000 for the first load and 1 + 2 x 1500 + 10 = 3011 for the second.
        const Load loads[] = {
            { "a long floor", 3000, -1 },
            { "a container with long lines", 10, 1500 },
        };
        const auto gains = [] (int n) {
            juce::String text;
            for (int i = 0; i < n; ++i)
                text << "<FILTER columnId=\"" << i << "\"><MODULEDESC name=\"Test Gain\"/></FILTER>";
            return text;
        };

        for (const auto& load : loads)
        {
            SCOPED_TRACE (load.what);
            juce::String text = "<FLOOR lineId=\"0\">";
            if (load.perLine >= 0)
                text << "<FILTER columnId=\"0\"><MODULEDESC name=\"Container\"/><MODULESTATE>"
                     << "<FLOOR lineId=\"0\">" << gains (load.perLine) << "</FLOOR>"
                     << "<FLOOR lineId=\"1\">" << gains (load.perLine) << "</FLOOR></MODULESTATE></FILTER>";
            text << gains (load.onMainFloor) << "</FLOOR>";
            auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);

            TestFloor floor;
            // Replaces the factory set by TestFloor's constructor, so it has to come before the
            // load. Names are still turned into ids in the usual way.
            floor.setModuleFactory ({ &createCounting, &FloorTest::idForName });
            // Takes and drops the count left by earlier loads, because the check below needs the
            // figure of this load alone.
            FloorModel::takeModulesKeptAside();
            renumberings.store (0);
            floor.readFloorXml (*xml, nullptr);

            const int lines = load.perLine >= 0 ? 2 : 0;
            const int total = load.onMainFloor + lines * load.perLine + (lines > 0 ? 1 : 0);
            // All modules are in their lines, although a single load builds no more than
            // maxModulesPerLoad of them. The ones beyond the limit are counted as kept aside but
            // still hold their place.
            EXPECT_EQ (countOnAllLines (floor), total);
            EXPECT_EQ (FloorModel::takeModulesKeptAside(), total - FloorModel::maxModulesPerLoad);
            ASSERT_EQ (floor.getNumFloors(), 1 + lines);
            // A published list retires the one before it, so one publication leaves at most one
            // retired list. Publishing after each module would leave thousands.
            for (int k = 0; k < floor.getNumFloors(); ++k)
                EXPECT_LE (floor.getFloor (k)->getNumRetiredLists(), 1) << "floor " << k;
            // The modules the load built (its limit), each numbered once or twice.
            EXPECT_LE (renumberings.load(), 2L * FloorModel::maxModulesPerLoad);
            expectConsistent (floor);
        }
    }

    // A placeholder made from an id has no element of its own to keep. For a kind
    // the catalogue lists but this build lacks it must still name the kind in its
    // place, or a save, or an undo that restores a saved line, drops it; an id
    // without a row writes nothing.
    TEST (FloorModel, PlaceholderOfAListedKindIsWrittenInItsPlace)
    {
        const juce::String listed = ModuleCatalogue::entries().front().displayName;
        TestFloor floor;
        floor.addModule (0, FloorTest::gainId, nullptr);
        // The chain becomes listed kind, gain, then the id without a row.
        floor.insertModuleObject (0, 0, std::make_unique<ModuleFxNotAvailableModel> (listed));
        floor.insertModuleObject (0, 2, std::make_unique<ModuleFxNotAvailableModel> ("128"));
        auto saved = floor.createFloorXml (0);
        // Three modules but two elements, since the last one writes nothing. The gain module is
        // the second element and keeps column 1.
        ASSERT_EQ (saved->getNumChildElements(), 2);
        auto* first = saved->getChildElement (0);
        EXPECT_EQ (first->getIntAttribute ("columnId", -1), 0);
        ASSERT_NE (first->getChildByName ("MODULEDESC"), nullptr);
        EXPECT_EQ (ModuleXml::attributeAt (*first->getChildByName ("MODULEDESC"), 0), listed);
        EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("columnId", -1), 1);
        FloorTest::drainTrash (floor);
    }

    TEST (FloorModel, ArrangeChannelsFollowsTheChain)
    {
        TestFloor floor;
        auto* first = floor.addModule (0, FloorTest::gainId, nullptr);
        auto* widener = floor.addModule (0, FloorTest::widenerId, nullptr);
        auto* third = floor.addModule (0, FloorTest::gainId, nullptr);
        // The chain starts with one channel, the widener makes two of it, and the module behind it
        // must be told two. The floor's own output count is that of its last module.
        floor.setNumInputs (1);
        floor.arrangeChannels();
        EXPECT_EQ (first->getNumInputsUsed(), 1);
        EXPECT_EQ (widener->getNumInputsUsed(), 1);
        EXPECT_EQ (widener->getNumOutputsUsed(), 2);
        EXPECT_EQ (third->getNumInputsUsed(), 2);
        EXPECT_EQ (floor.getNumOutputs(), 2);
    }

    TEST (FloorModel, ArrangeChannelsThroughAContainer)
    {
        for (int type : { 0, 1, 2 })
        {
            TestFloor floor;
            auto* container = dynamic_cast<ModuleContainerModel*> (floor.addModule (0, ModuleCatalogue::containerId, nullptr));
            auto* after = floor.addModule (0, FloorTest::gainId, nullptr);
            container->setParameter (ModuleContainerModel::typeParam, (float) type / 2.0f);
            floor.insertModule (1, 0, FloorTest::widenerId, nullptr);
            auto* line1Module = floor.insertModule (2, 0, FloorTest::gainId, nullptr);
            floor.setNumInputs (1);
            floor.arrangeChannels();

            EXPECT_EQ (container->getLine (0)->getNumInputs(), 1);
            EXPECT_EQ (container->getLine (0)->getNumOutputs(), 2);
            // Serial feeds line 1 with line 0's two channels; parallel and
            // crossover feed both lines the container's one channel.
            EXPECT_EQ (line1Module->getNumInputsUsed(), type == 0 ? 2 : 1) << "type " << type;
            EXPECT_EQ (container->getLine (1)->getNumOutputs(), type == 0 ? 2 : 1);
            // One line with two channels is enough for the container to put out two, whatever the
            // type.
            EXPECT_EQ (container->getNumOutputsUsed(), 2);
            EXPECT_EQ (after->getNumInputsUsed(), 2);
            EXPECT_EQ (floor.getNumOutputs(), 2);
        }
    }

    TEST (FloorModel, EditsForFloorsThatDoNotExistAreIgnored)
    {
        TestFloor floor;
        floor.addModule (0, FloorTest::gainId, nullptr);
        floor.addModule (0, ModuleCatalogue::containerId, nullptr); // floors 1 and 2

        // Floors 0 to 2 exist, so 3 is the first number past the table. The lowest int is there
        // because arithmetic on it, such as subtracting 1, would overflow.
        for (int id : { -1, -7, 3, 99, std::numeric_limits<int>::min() })
        {
            EXPECT_EQ (floor.addModule (id, FloorTest::gainId, nullptr), nullptr);
            EXPECT_EQ (floor.insertModule (id, 0, FloorTest::gainId, nullptr), nullptr);
            EXPECT_EQ (floor.replaceModule (id, 0, FloorTest::gainId, nullptr), nullptr);
            EXPECT_EQ (floor.removeModule (id, 0, true), nullptr);
            EXPECT_EQ (floor.getModule (id, 0), nullptr);
            EXPECT_EQ (floor.getFloor (id), nullptr);
            floor.clearModules (id);
            floor.moveModule (id, 0, 0, 0);
            // Moves are tried with the bad number as source, as target and as both. When only the
            // target is wrong, the module must stay where it is and not be lost on the way.
            floor.moveModule (0, 0, id, 0);
            floor.moveModule (id, 0, id, 1);
        }
        EXPECT_EQ (namesOn (floor, 0), (std::vector<std::string> { "Test Gain", "Container" }));
        EXPECT_EQ (floor.getNumTrashedModules(), 0);

        // A line answers only to its own id.
        auto* line = floor.getFloor (2);
        // Only the main floor finds other floors by number. A line called with 0 refuses and
        // returns null, while its own number 2 works.
        EXPECT_EQ (line->addModule (0, FloorTest::gainId, nullptr), nullptr);
        EXPECT_NE (line->addModule (2, FloorTest::gainId, nullptr), nullptr);
        expectConsistent (floor);
    }

    TEST (FloorModel, ALineNeverHoldsAContainer)
    {
        TestFloor floor;
        auto* container = containerAt (floor, 0, floor.addModule (0, ModuleCatalogue::containerId, nullptr)->getColumnId());
        // A container can't be nested, and each way into a line is tried in turn: insert, move, a
        // finished object and XML.
        EXPECT_EQ (floor.insertModule (1, 0, ModuleCatalogue::containerId, nullptr), nullptr);
        EXPECT_EQ (floor.getFloor (1)->getNumModules(), 0);

        floor.moveModule (0, 0, 1, 0); // into its own line
        EXPECT_EQ (floor.getModule (0), container);
        EXPECT_EQ (container->getLine (0)->getNumModules(), 0);

        // Handed to a floor that cannot take it, a module waits in the trash.
        auto taken = floor.removeModule (0, 0, false);
        floor.insertModuleObject (1, 0, std::move (taken));
        EXPECT_EQ (floor.getNumModules(), 0);
        EXPECT_EQ (floor.getNumTrashedModules(), 1);
        floor.insertModuleObject (0, 0, std::make_unique<ModuleContainerModel>());
        // The old container is in the trash now, so the pointer has to be fetched again before its
        // lines are used.
        container = containerAt (floor, 0, 0);

        auto xml = juce::parseXML ("<FLOOR lineId=\"0\"><FILTER columnId=\"0\"><MODULEDESC name=\"Container\"/></FILTER></FLOOR>");
        container->getLine (0)->readFloorXml (*xml, nullptr);
        // On a line a stored container is left out altogether; not even a placeholder takes its
        // place.
        EXPECT_EQ (container->getLine (0)->getNumModules(), 0);
        expectConsistent (floor);
    }

    TEST (FloorModel, ModulesAreConfiguredLikeTheFloorAndLinesToo)
    {
        TestFloor floor;
        // Set before anything is added: a new module must take over the floor's current values,
        // not only hear of later changes.
        floor.setTempo (97.0f);
        auto* container = containerAt (floor, 0, floor.addModule (0, ModuleCatalogue::containerId, nullptr)->getColumnId());
        auto* inLine = dynamic_cast<TestGainModule*> (floor.insertModule (1, 0, FloorTest::gainId, nullptr));
        ASSERT_NE (inLine, nullptr);
        EXPECT_EQ (inLine->getSampleRate(), 48000.0f);
        EXPECT_EQ (inLine->getBlockSize(), 128);
        EXPECT_EQ (inLine->getTempo(), 97.0f);
        // Inserting into a line must prepare the module once, although both the main floor and the
        // line take part.
        EXPECT_EQ (inLine->preparedCount.load(), 1);

        // Changes made on the main floor have to travel through the container to its lines.
        floor.setBlockSize (512, true);
        floor.setSampleRate (96000.0f);
        floor.setTempo (140.0f);
        EXPECT_EQ (container->getBlockSize(), 512);
        EXPECT_EQ (inLine->getBlockSize(), 512);
        EXPECT_EQ (inLine->getSampleRate(), 96000.0f);
        EXPECT_EQ (inLine->getTempo(), 140.0f);
    }

    TEST (FloorModel, VisitsEveryModuleOfEveryLineInOrder)
    {
        TestFloor floor;
        floor.insertModuleObject (0, -1, std::make_unique<TestGainModule> ("a"));
        floor.addModule (0, ModuleCatalogue::containerId, nullptr);
        floor.insertModuleObject (0, -1, std::make_unique<TestGainModule> ("d"));
        // Added after d on purpose, so that the visiting order can't be the order of insertion.
        // The lines of a container come directly after it and before the next module of the main
        // floor.
        floor.insertModuleObject (1, -1, std::make_unique<TestGainModule> ("b"));
        floor.insertModuleObject (2, -1, std::make_unique<TestGainModule> ("c"));

        std::string order;
        floor.forEachModuleOnAllLines ([&] (ModuleModel& m) { order += std::string (m.getName()) + " "; });
        EXPECT_EQ (order, "a Container b c d ");
    }

    TEST (FloorModel, ProcessRunsTheChainInOrder)
    {
        TestFloor floor;
        floor.addModule (0, FloorTest::gainId, nullptr)->setParameter (1, 1.0f);  // x2
        floor.addModule (0, FloorTest::gainId, nullptr)->setParameter (1, 0.75f); // x1.5
        floor.setNumInputs (2);
        floor.arrangeChannels();
        // Both gains apply: 0.25 x 2 x 1.5 = 0.75 on the left and -0.5 x 3 = -1.5 on the right.
        std::vector<float> l (64, 0.25f), r (64, -0.5f);
        floor.process (l.data(), r.data(), 64);
        EXPECT_FLOAT_EQ (l[10], 0.75f);
        EXPECT_FLOAT_EQ (r[63], -1.5f);
    }

    TEST (FloorModel, RandomEditsThenFloorXmlReadsBackIdentical)
    {
        // The container is listed twice to make it more likely, since without lines much of the
        // test would have nothing to work on.
        const ModuleId kinds[] = { FloorTest::gainId, FloorTest::widenerId, 100, 107, 127, 200, 304, 1000, 1900,
                                   ModuleCatalogue::containerId, ModuleCatalogue::containerId };
        // A module this build does not know, kept verbatim by its placeholder.
        // (Placeholders made from a bare id write nothing, so they are left out.)
        auto unknown = juce::parseXML ("<FILTER columnId=\"3\"><MODULEDESC name=\"Unheard Of\"/><X a=\"b\"/></FILTER>");
        // With a fixed seed a failing step can be repeated exactly.
        std::mt19937 random (20240611u);
        auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        TestFloor floor;
        for (int step = 0; step < 400; ++step)
        {
            const int floors = floor.getNumFloors();
            // About one pick in 21 draws from -2 to floors + 2, so numbers on both sides of the
            // table are tried as well.
            const int f = pick (0, 20) == 0 ? pick (-2, floors + 2) : pick (0, floors - 1);
            const FloorModel* target = floor.getFloor (f);
            const int size = target != nullptr ? target->getNumModules() : 3;
            // Reaches one step beyond both ends of the line: -1, and one past the place where a
            // module could be appended.
            const int column = pick (-1, size + 1);
            const ModuleId kind = kinds[pick (0, (int) std::size (kinds) - 1)];

            switch (pick (0, 5))
            {
                case 0:
                    if (pick (0, 9) == 0)
                        floor.addModuleFromXml (f, *unknown, nullptr);
                    else
                        floor.insertModule (f, column, kind, nullptr);
                    break;
                case 1: floor.replaceModule (f, column, kind, nullptr); break;
                case 2: floor.removeModule (f, column, true); break;
                case 3:
                {
                    const int g = pick (0, floors - 1);
                    floor.moveModule (f, column, g, pick (0, floor.getFloor (g)->getNumModules() + 1));
                    break;
                }
                case 4:
                    // Null for a missing floor or column, in which case this step changes nothing.
                    if (auto* m = floor.getModule (f, column))
                    {
                        // Parameter values that survive the five-decimal text.
                        for (int i = 0; i < m->getNumParameters(); ++i)
                            m->setParameter (i, (float) pick (0, 100000) / 100000.0f);
                        m->setLiveSwitch (pick (0, 7), pick (0, 1) == 1);
                        if (m->getNumParameters() > 0)
                            m->setMacroIndex (pick (0, m->getNumParameters() - 1), pick (0, 20));
                    }
                    break;
                default:
                    // Ticks only now and then, so that removed modules pile up in the trash while
                    // editing goes on.
                    if (pick (0, 3) == 0)
                        floor.timerCallback();
                    break;
            }
            // Checked after each step, so the report points to the edit that broke something and
            // not to the end of 400.
            ASSERT_NO_FATAL_FAILURE (expectConsistent (floor));
        }
        // Makes sure that the random edits left a container with modules on its lines. Without
        // them the round trip would say nothing about lines.
        ASSERT_GT (floor.getNumFloors(), 1);
        int onLines = 0;
        for (int k = 1; k < floor.getNumFloors(); ++k)
            onLines += floor.getFloor (k)->getNumModules();
        ASSERT_GT (onLines, 0);

        auto written = floor.createFloorXml (0);
        TestFloor copy;
        copy.readFloorXml (*written, nullptr);
        // Comparing the text of two saves covers parameters, live switches, macros and unknown
        // modules at once, without a comparison for each kind.
        auto rewritten = copy.createFloorXml (0);

        const auto format = juce::XmlElement::TextFormat().withoutHeader();
        EXPECT_EQ (written->toString (format), rewritten->toString (format));
        EXPECT_EQ (copy.getNumFloors(), floor.getNumFloors());
        expectConsistent (copy);

        // After all edits nothing may be stuck: the trash can be emptied completely and the timer
        // comes to rest.
        FloorTest::drainTrash (floor);
        EXPECT_EQ (floor.getNumTrashedModules(), 0);
        EXPECT_FALSE (floor.isTimerRunning());
    }
} // namespace
