// Floor edits through the controller's messages: the floor and the view after
// each edit, the undo entry it records, and the replay of that entry back and
// forth giving the floor XML exactly as before and after.

#include "Processor/Edit/FloorControllerSupport.h"
#include "support/FileNamespace.h"

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    using namespace ControllerTest;

    // Blues Overdrive, Pro Overdrive, Classic Distortion, Brandole Amp B.
    void plainFloor (Rig& r)
    {
        // The order added is the column order the messages rely on: 300 at column 0, 304 at 1, 400
        // at 2 and 107 at 3.
        for (ModuleId id : { 300, 304, 400, 107 })
            r.add (0, id);
    }

    // Blues Overdrive, Container [Boutique, Mad | Modern], Brandole Amp B.
    void containerFloor (Rig& r)
    {
        // Each pair is a floor id and a module id. The container comes before the modules of its
        // lines because floors 1 and 2 are those lines: 301 and 302 go to the first, 303 to the
        // second. Module 107 still stands at column 2 of floor 0.
        r.add ({ { 0, 300 }, { 0, ModuleCatalogue::containerId }, { 0, 107 }, { 1, 301 }, { 1, 302 }, { 2, 303 } });
    }

    // One edit: the floor it starts from, the message sent, and what the floor and the history
    // must hold afterwards. childFloor and childColumn address a module as it stood before the
    // edit; left at -1, the entry's children are not compared with anything.
    struct EditCase
    {
        const char* what;
        void (*setUp) (Rig&);
        // A word for the sender, then the command, then name:value pairs.
        const char* message;
        const char* floorAfter; // FloorDescribe form
        const char* entry;      // headOf form; "none" when nothing is recorded
        int childFloor = -1;    // the entry's first child is the FILTER this module had before
        int childColumn = -1;
    };

    // The two starting floors, expected again where an edit is refused or has nothing to act on.
    const char* const plain = "Blues Overdrive,Pro Overdrive,Classic Distortion,Brandole Amp B";
    const char* const withContainer = "Blues Overdrive,Container[Boutique Overdrive,Mad Overdrive|Modern Overdrive],Brandole Amp B";

    // Columns in a move count the places before the module is taken out. Moving column 1 to 4 on a
    // floor of four therefore ends at index 3, the last place, while the entry keeps the 4 as
    // sent; moving 3 to 0 ends at 0. A duplicate goes right behind its source, so column 1 gives
    // toColumnId=2. An edit that places or removes a pair makes one entry, not two, and a removed
    // pair brings two FILTER children.
    const EditCase editCases[] = {
        { "insert", plainFloor, "InsertView insert floorId:0 column:1 moduleId:401",
          "Blues Overdrive,Heavy Distortion,Pro Overdrive,Classic Distortion,Brandole Amp B",
          "ModuleAdded curFloorId=0 curColumnId=1 curModuleId=401" },
        { "insert into a container line", containerFloor, "InsertView insert floorId:2 column:0 moduleId:401",
          "Blues Overdrive,Container[Boutique Overdrive,Mad Overdrive|Heavy Distortion,Modern Overdrive],Brandole Amp B",
          "ModuleAdded curFloorId=2 curColumnId=0 curModuleId=401" },
        { "insert a container into a line is refused", containerFloor, "InsertView insert floorId:1 column:0 moduleId:2201",
          withContainer, "none" },
        { "insert a container", plainFloor, "InsertView insert floorId:0 column:4 moduleId:2201",
          "Blues Overdrive,Pro Overdrive,Classic Distortion,Brandole Amp B,Container[|]",
          "ModuleAdded curFloorId=0 curColumnId=4 curModuleId=2201" },
        { "insert amp and cabinet", plainFloor, "InsertView insertPlus floorId:0 column:2 moduleId:107 secondmoduleId:200",
          "Blues Overdrive,Pro Overdrive,Brandole Amp B,Cabinet Modeler,Classic Distortion,Brandole Amp B",
          "ModulePlusAdded curFloorId=0 curColumnId=2 curModuleId=107 curSecondModuleId=200" },
        { "move right within a line", plainFloor, "InsertView move floorId:0 column:1 tofloorId:0 tocolumn:4",
          "Blues Overdrive,Classic Distortion,Brandole Amp B,Pro Overdrive",
          "ModuleMoved curFloorId=0 curColumnId=4 oldFloorId=0 oldColumnId=1" },
        { "move left within a line", plainFloor, "InsertView move floorId:0 column:3 tofloorId:0 tocolumn:0",
          "Brandole Amp B,Blues Overdrive,Pro Overdrive,Classic Distortion",
          "ModuleMoved curFloorId=0 curColumnId=0 oldFloorId=0 oldColumnId=3" },
        { "move into a container line", containerFloor, "InsertView move floorId:0 column:0 tofloorId:1 tocolumn:1",
          "Container[Boutique Overdrive,Blues Overdrive,Mad Overdrive|Modern Overdrive],Brandole Amp B",
          "ModuleMoved curFloorId=1 curColumnId=1 oldFloorId=0 oldColumnId=0" },
        { "move out of a container line", containerFloor, "InsertView move floorId:2 column:0 tofloorId:0 tocolumn:3",
          "Blues Overdrive,Container[Boutique Overdrive,Mad Overdrive|],Brandole Amp B,Modern Overdrive",
          "ModuleMoved curFloorId=0 curColumnId=3 oldFloorId=2 oldColumnId=0" },
        { "move between the lines", containerFloor, "InsertView move floorId:1 column:1 tofloorId:2 tocolumn:0",
          "Blues Overdrive,Container[Boutique Overdrive|Mad Overdrive,Modern Overdrive],Brandole Amp B",
          "ModuleMoved curFloorId=2 curColumnId=0 oldFloorId=1 oldColumnId=1" },
        { "move a container", containerFloor, "InsertView move floorId:0 column:1 tofloorId:0 tocolumn:0",
          "Container[Boutique Overdrive,Mad Overdrive|Modern Overdrive],Blues Overdrive,Brandole Amp B",
          "ModuleMoved curFloorId=0 curColumnId=0 oldFloorId=0 oldColumnId=1" },
        { "move a container into its own line is refused", containerFloor,
          "InsertView move floorId:0 column:1 tofloorId:1 tocolumn:0", withContainer, "none" },
        { "remove by the trash target", plainFloor, "IconTrashView remove floorId:0 column:2",
          "Blues Overdrive,Pro Overdrive,Brandole Amp B", "ModuleRemoved oldFloorId=0 oldColumnId=2 oldModuleId=400 <FILTER>", 0, 2 },
        { "remove by the panel menu", plainFloor, "ModuleViewController remove floorId:0 column:2",
          "Blues Overdrive,Pro Overdrive,Brandole Amp B", "ModuleRemoved oldFloorId=0 oldColumnId=2 oldModuleId=400 <FILTER>", 0, 2 },
        { "remove a container with its lines", containerFloor, "IconTrashView remove floorId:0 column:1",
          "Blues Overdrive,Brandole Amp B", "ModuleRemoved oldFloorId=0 oldColumnId=1 oldModuleId=2201 <FILTER>", 0, 1 },
        { "remove from a line", containerFloor, "IconTrashView remove floorId:1 column:1",
          "Blues Overdrive,Container[Boutique Overdrive|Modern Overdrive],Brandole Amp B",
          "ModuleRemoved oldFloorId=1 oldColumnId=1 oldModuleId=302 <FILTER>", 1, 1 },
        { "remove an empty place changes nothing", plainFloor, "IconTrashView remove floorId:0 column:9", plain, "none" },
        { "duplicate", plainFloor, "ModuleViewController duplicate floorId:0 column:1",
          "Blues Overdrive,Pro Overdrive,Pro Overdrive,Classic Distortion,Brandole Amp B",
          "ModuleDuplicated curFloorId=0 toColumnId=2 curModuleId=304 <FILTER>", 0, 1 },
        { "duplicate a container with its lines", containerFloor, "ModuleViewController duplicate floorId:0 column:1",
          "Blues Overdrive,Container[Boutique Overdrive,Mad Overdrive|Modern Overdrive],"
          "Container[Boutique Overdrive,Mad Overdrive|Modern Overdrive],Brandole Amp B",
          "ModuleDuplicated curFloorId=0 toColumnId=2 curModuleId=2201 <FILTER>", 0, 1 },
        { "replace without warning", plainFloor, "ModuleViewController replace noWarning floorId:0 column:1 moduleId:300",
          "Blues Overdrive,Blues Overdrive,Classic Distortion,Brandole Amp B",
          "ModuleReplaced curFloorId=0 curColumnId=1 curModuleId=300 oldModuleId=304 <FILTER>", 0, 1 },
        { "replace in a line", containerFloor, "ModuleViewController replace noWarning floorId:1 column:0 moduleId:400",
          "Blues Overdrive,Container[Classic Distortion,Mad Overdrive|Modern Overdrive],Brandole Amp B",
          "ModuleReplaced curFloorId=1 curColumnId=0 curModuleId=400 oldModuleId=301 <FILTER>", 1, 0 },
        { "replace a container", containerFloor, "ModuleViewController replace noWarning floorId:0 column:1 moduleId:401",
          "Blues Overdrive,Heavy Distortion,Brandole Amp B",
          "ModuleReplaced curFloorId=0 curColumnId=1 curModuleId=401 oldModuleId=2201 <FILTER>", 0, 1 },
        { "replace by a cabinet", plainFloor,
          "ModuleViewController replace noWarning floorId:0 column:3 moduleId:200",
          "Blues Overdrive,Pro Overdrive,Classic Distortion,Cabinet Modeler",
          "ModuleReplaced curFloorId=0 curColumnId=3 curModuleId=200 oldModuleId=107 <FILTER>", 0, 3 },
        { "replace by amp and cabinet", plainFloor,
          "ModuleViewController replacePlus noWarning floorId:0 column:2 moduleId:112 secondmoduleId:200",
          "Blues Overdrive,Pro Overdrive,Glaivor Amp A,Cabinet Modeler,Brandole Amp B",
          "ModulePlusReplaced curFloorId=0 curColumnId=2 curModuleId=112 oldModuleId=400 curSecondModuleId=200 <FILTER>", 0, 2 },
        { "remove a pair", plainFloor, "InsertView removePlus floorId:0 column:1", "Blues Overdrive,Brandole Amp B",
          "ModulePlusRemoved oldFloorId=0 oldColumnId=1 oldModuleId=304 oldSecondColumnId=2 oldSecondModuleId=400 <FILTER> <FILTER>",
          0, 1 },
    };

    // Every case runs on a fresh Rig in the same order: build the floor, give it values, note its
    // XML, send the message, compare floor, view and entry, then replay. The XML comparison is
    // what makes the replay exact, since the names would agree even if a parameter were lost.
    TEST (FloorControllerEdits, EachEditRecordsItsEntryAndReplaysExactly)
    {
        for (const auto& c : editCases)
        {
            SCOPED_TRACE (c.what);
            Rig r;
            c.setUp (r);
            // View and model must agree before the edit, or the comparison after it would say
            // nothing about the edit itself.
            r.controller.loadView();
            ASSERT_TRUE (r.viewMatches());

            // Give the modules non-default state so a replay has something to lose.
            int k = 0;
            // The values differ from module to module, so state restored to the wrong one shows
            // up. The first gets 0.1, switch 0 and macro 1; the third gets 0.24, switch 2 and
            // macro 3. The remainders keep switches within 0 to 7 and macros within 1 to 20.
            r.floor.forEachModuleOnAllLines ([&k] (ModuleModel& m) {
                m.setParameter (1, 0.1f + 0.07f * (float) k);
                m.setLiveSwitch (k % 8, true);
                m.setMacroIndex (1, 1 + k % 20);
                ++k;
            });

            // Taken after the values are set, because this is the exact text that undo has to give
            // back.
            const juce::String before = r.xml();
            juce::String expectedChild;
            // Read before the message is sent: afterwards another module, or none, may stand at
            // this place. For the removal at column 2 of the plain floor, column 2 then holds the
            // amp that was at 3.
            if (c.childFloor >= 0)
                expectedChild = toText (r.floor.getModule (c.childFloor, c.childColumn)->createFilterXml().get());

            r.send (c.message);
            EXPECT_EQ (r.describe(), juce::String (c.floorAfter));
            EXPECT_TRUE (r.viewMatches()) << r.view.describe();

            // A refused edit must leave no entry at all, not an empty one, or the user would have
            // an undo step that does nothing.
            const bool recorded = juce::String (c.entry) != "none";
            // An ASSERT, because the lines below read the last entry and need it to exist.
            ASSERT_EQ (r.history.getNumEntries(), recorded ? 1 : 0);
            if (! recorded)
            {
                // The description shows names only, so a refused edit is also held to the full
                // XML, values included.
                EXPECT_EQ (r.xml(), before);
                continue;
            }
            // The head shows a child merely as <FILTER>, so the contents of the first child are
            // compared separately below.
            EXPECT_EQ (headOf (r.lastEntry()), juce::String (c.entry));
            if (c.childFloor >= 0)
                EXPECT_EQ (toText (r.lastEntry()->getFirstChildElement()), expectedChild);
            // One edit notifies once, even when it places two modules as insertPlus does. The
            // buttons may be refreshed more often, so for them only a minimum is asked.
            EXPECT_EQ (r.editor.notifications, 1);
            EXPECT_GE (r.editor.buttonUpdates, 1);
            // The fake view remembers the latest show or hide call, so this fails if an edit ends
            // with the insert points left in front of the panels.
            EXPECT_FALSE (r.view.insertPointsInFront);

            // Noted before any replay starts, as the state a redo has to reach again.
            const juce::String after = r.xml();
            r.expectReplayBetween (before, after);
            r.undoAll();
            EXPECT_EQ (r.xml(), before);
            EXPECT_EQ (r.history.getNumEntries(), 1); // a replay never records
        }
    }

    TEST (FloorControllerEdits, ReplaceWithinAFamilyCarriesTheSettingsOver)
    {
        Rig r;
        r.add (0, 304); // Pro Overdrive
        r.controller.loadView();
        // The first replace puts another module at this place, so the loop asks the floor again
        // and does not reuse this pointer.
        auto* old = r.floor.getModule (0, 0);
        // The four values all differ from those expected in the second case (0.5, 0, off and 0),
        // so a carried value cannot be taken for a default.
        old->setParameter (1, 0.8f);
        old->setParameter (2, 1.0f);
        old->setLiveSwitch (3, true);
        old->setMacroIndex (1, 9);

        // In order on the one floor: the Blues takes the Pro's settings, the
        // distortion after it (another family) starts from its defaults.
        struct Case
        {
            ModuleId to;
            float first, second;
            bool liveSwitch;
            int macro;
        };
        for (const Case& c : { Case { 300, 0.8f, 1.0f, true, 9 }, Case { 400, 0.5f, 0.0f, false, 0 } })
        {
            r.send ("ModuleViewController replace noWarning floorId:0 column:0 moduleId:" + juce::String (c.to));
            auto* module = r.floor.getModule (0, 0);
            // Checked before the values: had the replace not happened, the old module would still
            // be there with the same settings and the first case would pass for the wrong reason.
            ASSERT_EQ (r.controller.moduleIdOf (*module), c.to);
            EXPECT_FLOAT_EQ (module->getParameter (1), c.first) << c.to;
            EXPECT_FLOAT_EQ (module->getParameter (2), c.second) << c.to;
            EXPECT_EQ (module->getLiveSwitch (3), c.liveSwitch) << c.to;
            EXPECT_EQ (module->getMacroIndex (1), c.macro) << c.to;
        }
    }

    TEST (FloorControllerEdits, ACabinetGetsTheDefaultCabinetOfTheAmpBeforeIt)
    {
        struct Case
        {
            const char* what;
            const char* message;
            // The column on floor 0 where the cabinet must stand, or -1 for the first place in the
            // container's second line.
            int cabinetColumn;
            const char* cabinet; // nullptr: the cabinet keeps its defaults
        };
        // Every case starts with 300, 107 and a container that holds 121 in its first line. At
        // column 2 the cabinet follows 107. With insertPlus, 112 takes column 2 and the cabinet
        // column 3, so the nearer 112 decides and not 107. In the last case the second line is
        // empty, and 121 in the first line decides, not the 107 that stands before the container.
        const Case cases[] = {
            { "after the amp", "InsertView insert floorId:0 column:2 moduleId:200", 2, "4x12 - Reissue British" },
            { "with no amp before", "InsertView insert floorId:0 column:0 moduleId:200", 0, nullptr },
            { "amp and cabinet together", "InsertView insertPlus floorId:0 column:2 moduleId:112 secondmoduleId:200", 3,
              "2x12 - Dual Rocker" },
            { "in a container line after an amp in its first line", "InsertView insert floorId:2 column:0 moduleId:200", -1,
              "4x12 - Heavy Fifty" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Rig r;
            r.add (0, 300);
            r.add (0, 107);
            // The container has to be there before 121 is added, since floor 1 is its first line.
            r.add (0, ModuleCatalogue::containerId);
            r.add (1, 121);
            r.send (c.message);

            auto* module = c.cabinetColumn >= 0 ? r.floor.getModule (0, c.cabinetColumn) : r.floor.getModule (2, 0);
            // The texts are read through the test cabinet class, so the cast also proves that a
            // cabinet stands where the case expects it.
            auto* cabinet = dynamic_cast<TestCabinetModule*> (module);
            ASSERT_NE (cabinet, nullptr);
            if (c.cabinet == nullptr)
            {
                // With no amp found the cabinet still goes in, but its text stays "none" and slot
                // A stays off.
                EXPECT_EQ (cabinet->getText (0), "none");
                EXPECT_FLOAT_EQ (cabinet->getParameter (1), 0.0f);
                continue;
            }
            // The default fills slot A alone: cabinet name in text 0, "Dynamic 57" in text 1. Slot
            // B stays off and text 2 empty.
            EXPECT_EQ (cabinet->getText (0), c.cabinet);
            EXPECT_EQ (cabinet->getText (1), "Dynamic 57");
            EXPECT_FLOAT_EQ (cabinet->getParameter (1), 1.0f); // slot A on
            EXPECT_FLOAT_EQ (cabinet->getParameter (2), 0.0f); // slot B off
            EXPECT_EQ (cabinet->getText (2), "");
        }
    }

    TEST (FloorControllerEdits, AModuleOfAnUnknownKindIsRecordedWithIdMinusOneAndRestoredUnchanged)
    {
        Rig r;
        r.add (0, 300);
        // The odd value and the EXTRA element make any loss visible: an entry rebuilt from known
        // fields would drop them. columnId is 1 because the module stands behind the one at column
        // 0.
        auto unknown = juce::parseXML ("<FILTER columnId=\"1\"><MODULEDESC name=\"Mystery Fuzz\" version=\"9\"/>"
                                       "<MODULESTATE><Value property=\"Fuzz\" type=\"number\">0.12345</Value></MODULESTATE>"
                                       "<EXTRA keep=\"me\"/></FILTER>");
        r.floor.addModuleFromXml (0, *unknown, &r.controller);
        r.controller.loadView();
        const auto before = r.xml();

        // The module has no catalogue id, so the entry carries -1 and the FILTER child alone has
        // to be enough to bring the module back.
        r.send ("IconTrashView remove floorId:0 column:1");
        ASSERT_EQ (r.history.getNumEntries(), 1);
        EXPECT_EQ (headOf (r.lastEntry()), "ModuleRemoved oldFloorId=0 oldColumnId=1 oldModuleId=-1 <FILTER>");
        EXPECT_EQ (toText (r.lastEntry()->getFirstChildElement()), toText (unknown.get()));

        r.undoAll();
        EXPECT_EQ (r.xml(), before);
    }

    TEST (FloorControllerEdits, ReplaceAsksForConfirmationAndOnlyTheAnswerToAnOpenQuestionActs)
    {
        Rig r;
        for (ModuleId id : { 300, 304 })
            r.add (0, id);
        r.controller.loadView();
        const auto before = r.xml();

        // Without the word noWarning, a replace only opens the question; the replace cases in the
        // table above carry that word and act at once.
        r.send ("ModuleViewController replace floorId:0 column:1 moduleId:300");
        EXPECT_EQ (r.alerts.created, 1);
        EXPECT_EQ (r.alerts.name, "Halvex Alert Window");
        EXPECT_EQ (r.alerts.kind, 1);
        EXPECT_EQ (r.alerts.first, 1);
        EXPECT_EQ (r.alerts.second, 3);
        EXPECT_FALSE (r.alerts.hasCheckBox);
        EXPECT_FALSE (r.alerts.suspendParentModal);
        // The module now on the floor is named first, the one to come second.
        EXPECT_EQ (r.alerts.text, "Are you sure you want to replace module\n\n\"Pro Overdrive\" with \"Blues Overdrive\"?");
        EXPECT_EQ (r.alerts.buttonMode, 2);
        EXPECT_EQ (r.alerts.shownKind, 1);
        EXPECT_EQ (r.alerts.tag, "");
        EXPECT_TRUE (r.alerts.atFront);
        // Asking must not touch anything: floor and history stay as they were until the answer
        // arrives.
        EXPECT_EQ (r.xml(), before);
        EXPECT_EQ (r.history.getNumEntries(), 0);

        r.send ("HalvexAlertComponent cancelButtonClicked");
        // Cancel must destroy the window as well as drop the request, so that no alert stays open.
        EXPECT_EQ (r.alerts.destroyed, 1);
        EXPECT_EQ (r.xml(), before);
        EXPECT_EQ (r.history.getNumEntries(), 0);

        // An OK with no open question does nothing, though the last request is kept.
        r.send ("HalvexAlertComponent okButtonClicked");
        EXPECT_EQ (r.xml(), before);

        // A second request while one is open replaces it; OK performs the newer one.
        r.send ("ModuleViewController replace floorId:0 column:1 moduleId:400");
        r.send ("ModuleViewController replacePlus floorId:0 column:0 moduleId:107 secondmoduleId:200");
        // One window from the cancelled question and two from the requests just sent. Two are
        // destroyed by now: the first by Cancel, the second because the newer request took its
        // place.
        EXPECT_EQ (r.alerts.created, 3);
        EXPECT_EQ (r.alerts.destroyed, 2);
        EXPECT_EQ (r.alerts.text,
                   "Are you sure you want to replace module\n\n\"Blues Overdrive\" with \"Brandole Amp B + Cabinet Modeler\"?");
        r.send ("HalvexAlertComponent okButtonClicked");
        EXPECT_EQ (r.alerts.destroyed, 3);
        // The pair takes columns 0 and 1 and pushes Pro Overdrive to 2. That it is still there
        // shows the request for module 400 was not carried out.
        EXPECT_EQ (r.describe(), "Brandole Amp B,Cabinet Modeler,Pro Overdrive");
        ASSERT_EQ (r.history.getNumEntries(), 1);
        EXPECT_EQ (headOf (r.lastEntry()),
                   "ModulePlusReplaced curFloorId=0 curColumnId=0 curModuleId=107 oldModuleId=300 curSecondModuleId=200 <FILTER>");
        EXPECT_TRUE (r.viewMatches());
        r.undoAll();
        EXPECT_EQ (r.xml(), before);
    }

    TEST (FloorControllerEdits, WithoutAViewEditsStillChangeTheModelAndRecord)
    {
        // The first argument chooses whether the Rig has a view, the second whether it has an
        // editor.
        Rig r (false, true);
        r.add (0, 300);
        const auto before = r.xml();
        r.send ("InsertView insert floorId:0 column:0 moduleId:2201");
        r.send ("InsertView insert floorId:1 column:0 moduleId:301");
        // The copy brings its lines along as floors 3 and 4 and pushes Blues Overdrive to column
        // 2. The move below relies on both: floor 4 is the second line of the copy.
        r.send ("ModuleViewController duplicate floorId:0 column:0");
        r.send ("InsertView move floorId:0 column:2 tofloorId:4 tocolumn:0");
        EXPECT_EQ (r.describe(), "Container[Boutique Overdrive|],Container[Boutique Overdrive|Blues Overdrive]");
        EXPECT_EQ (r.history.getNumEntries(), 4);
        // The four entries build on each other's floor ids, so the start is reached again only if
        // they are undone from the newest back.
        r.undoAll();
        EXPECT_EQ (r.xml(), before);
    }

    TEST (FloorControllerEdits, WithoutAnEditorEditsChangeTheModelButRecordNothing)
    {
        Rig r (true, false);
        r.send ("InsertView insert floorId:0 column:0 moduleId:300");
        EXPECT_EQ (r.describe(), "Blues Overdrive");
        EXPECT_TRUE (r.viewMatches());
        // The editor is what passes entries to the history, so without one the edit takes effect
        // but cannot be undone.
        EXPECT_EQ (r.history.getNumEntries(), 0);
    }

    TEST (FloorControllerEdits, LoadViewBuildsEveryPanelAndClearModulesEmptiesFloorAndView)
    {
        Rig r;
        containerFloor (r);
        r.controller.loadView();
        EXPECT_EQ (r.view.editListener, &r.controller);
        EXPECT_TRUE (r.viewMatches()) << r.view.describe();
        // A container's lines are filled right after its own panel and before the next panel of
        // floor 0, because floor ids 1 and 2 lead nowhere in the view until that panel exists.
        EXPECT_EQ (r.view.log.joinIntoString (";"), "append 0 Blues Overdrive;append 0 Container;append 1 Boutique Overdrive;"
                                                    "append 1 Mad Overdrive;append 2 Modern Overdrive;append 0 Brandole Amp B");
        // Loading may already have refreshed the buttons, so only the increase caused by clearing
        // is checked.
        const int buttons = r.editor.buttonUpdates;
        r.send ("FerrocantoOneV2PluginAudioProcessorEditor clearModules");
        EXPECT_EQ (r.describe(), "");
        EXPECT_EQ (r.view.getNumModuleViews(), 0);
        // An empty floor keeps one insert point, since there is one before each panel and one
        // behind the last.
        EXPECT_EQ (r.view.getNumInsertViews(), 1);
        EXPECT_EQ (r.editor.buttonUpdates, buttons + 1);
    }
} // namespace
