// Parameter history (the panels' "addHistory" reports), its replay through the
// module's own readers, and container preset load and clear with their undo.

#include "Processor/Edit/FloorControllerSupport.h"
#include "Platform/PlatformPaths.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    using namespace ControllerTest;

    // Builds the text a panel would send. history (1, 0, "ParamChanged", "HalvexKnob ...") gives
    // "ModuleViewController addHistory oldFloorId:1 oldColumnId:0 ParamChanged:HalvexKnob ...". In
    // the tests below, wrapper is also the tag of the entry that gets recorded.
    juce::String history (int floorId, int column, const juce::String& wrapper, const juce::String& control)
    {
        return "ModuleViewController addHistory oldFloorId:" + juce::String (floorId) + " oldColumnId:" + juce::String (column)
               + " " + wrapper + ":" + control;
    }

    TEST (FloorControllerParams, EachControlKindRecordsItsEntry)
    {
        struct Case
        {
            const char* control; // the control's change message
            const char* entry;   // the whole entry
            // True when the report must also lay the view out again. This goes with
            // needArrangeView="true" in the entry.
            bool arranges;
        };
        // Values are recorded as the very text of the message: "0.25000" keeps its zeros and "0.1"
        // gains none. A text value runs on over spaces and dashes up to the next key, as in "4x12
        // - Modern US". The XY pad puts two values into each state, and a macro index has neither
        // a type nor a needArrangeView attribute.
        const Case cases[] = {
            { "HalvexKnob paramName:Gain oldValue:0.25000 curValue:0.75000",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"false\"><OldMODULESTATE><Value property=\"Gain\" "
              "type=\"number\">0.25000</Value></OldMODULESTATE><NewMODULESTATE><Value property=\"Gain\" type=\"number\">0.75000"
              "</Value></NewMODULESTATE></ParamChanged>",
              false },
            { "HalvexVerticalSlider paramName:Gain oldValue:0.1 curValue:0.2",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"false\"><OldMODULESTATE><Value property=\"Gain\" "
              "type=\"number\">0.1</Value></OldMODULESTATE><NewMODULESTATE><Value property=\"Gain\" type=\"number\">0.2</Value>"
              "</NewMODULESTATE></ParamChanged>",
              false },
            { "Halvex2StateButton paramName:OnBypass oldValue:true curValue:false",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"false\"><OldMODULESTATE><Value property=\"OnBypass\" "
              "type=\"boolean\">true</Value></OldMODULESTATE><NewMODULESTATE><Value property=\"OnBypass\" type=\"boolean\">false"
              "</Value></NewMODULESTATE></ParamChanged>",
              false },
            { "HalvexTrueFalseArrangeView paramName:OnBypass oldValue:false curValue:true",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"true\"><OldMODULESTATE><Value property=\"OnBypass\" "
              "type=\"boolean\">false</Value></OldMODULESTATE><NewMODULESTATE><Value property=\"OnBypass\" type=\"boolean\">true"
              "</Value></NewMODULESTATE></ParamChanged>",
              true },
            { "ComboBoxCustom paramName:CabTypeA oldText:4x12 - Modern US curText:1 x 8 - Cloth Grill",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"false\"><OldMODULESTATE><Text property=\"CabTypeA\" "
              "type=\"text\">4x12 - Modern US</Text></OldMODULESTATE><NewMODULESTATE><Text property=\"CabTypeA\" type=\"text\">"
              "1 x 8 - Cloth Grill</Text></NewMODULESTATE></ParamChanged>",
              false },
            { "XYPadComponent paramName1:Gain oldValueX:0.10000 curValueX:0.20000 paramName2:Mode oldValueY:0.30000 "
              "curValueY:0.40000",
              "<ParamChanged oldFloorId=\"1\" oldColumnId=\"0\" needArrangeView=\"false\"><OldMODULESTATE><Value property=\"Gain\" "
              "type=\"number\">0.10000</Value><Value property=\"Mode\" type=\"number\">0.30000</Value></OldMODULESTATE>"
              "<NewMODULESTATE><Value property=\"Gain\" type=\"number\">0.20000</Value><Value property=\"Mode\" type=\"number\">"
              "0.40000</Value></NewMODULESTATE></ParamChanged>",
              false },
            { "MacroParameterIndexMenu paramName:Gain oldIndex:0 curIndex:9",
              "<MacroParamIndexChanged oldFloorId=\"1\" oldColumnId=\"0\"><OldMODULEMACROPARAMETERINDEX><Value property=\"Gain\">0"
              "</Value></OldMODULEMACROPARAMETERINDEX><NewMODULEMACROPARAMETERINDEX><Value property=\"Gain\">9</Value>"
              "</NewMODULEMACROPARAMETERINDEX></MacroParamIndexChanged>",
              false },
            { "UnknownDial paramName:Gain oldValue:0.1 curValue:0.2", "", false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.control);
            // A fresh rig for each case, so the last entry and the view log come from this message
            // alone.
            Rig r;
            // The lines of a container on floor 0 are the floors after it, so module 300 sits in
            // its first line and is addressed as floor 1, column 0.
            r.add (0, ModuleCatalogue::containerId);
            r.add (1, 300);
            r.controller.loadView();
            const bool macro = juce::String (c.control).startsWith ("MacroParameterIndexMenu");
            // Read after loadView, so that updates made during the set-up are not counted.
            const int buttons = r.editor.buttonUpdates;

            r.send (history (1, 0, macro ? "MacroParamIndexChanged" : "ParamChanged", c.control));

            // toText gives an empty string for a null entry, so the "" of UnknownDial means that
            // nothing was recorded.
            EXPECT_EQ (toText (r.lastEntry()), juce::String (c.entry));
            // One update for each report, even for the unknown control that leaves no entry.
            EXPECT_EQ (r.editor.buttonUpdates, buttons + 1);
            // The log is not cleared after loadView, so the cases that expect false also rely on
            // loadView not logging both of these steps.
            EXPECT_EQ (r.view.log.contains ("computeLayout") && r.view.log.contains ("animateToLayout"), c.arranges);
        }
    }

    TEST (FloorControllerParams, FileControlsRecordTheirTextsAndMoveTheLastFolder)
    {
        Rig r;
        r.add (0, 200);
        const auto wavFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wav folder");
        const auto irFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ir folder");

        // The folder name holds a space, so the new text has to end at " setLastFolder" and not at
        // the first blank.
        r.send (history (0, 0, "ParamChanged", "LoadIRFile paramName:CabTypeB oldText:a.wav curText:" + irFolder.getFullPathName() + "/b.wav setLastFolder path:" + irFolder.getFullPathName()));
        EXPECT_EQ (r.controller.getLastIrFolder(), irFolder);
        // The recorded text is the full file path without the setLastFolder part that follows it
        // in the message.
        EXPECT_EQ (toText (r.lastEntry()->getChildByName ("NewMODULESTATE")->getFirstChildElement()),
                   "<Text property=\"CabTypeB\" type=\"text\">" + irFolder.getFullPathName() + "/b.wav</Text>");

        // A file name holding the text of other commands and keys stays a file name.
        const juce::String trap = "x InsertView insert floorId:0 column:0 moduleId:300 MacroParameterIndexMenu path:/nowhere";
        r.send (history (0, 0, "ParamChanged", "LoadWavFile paramName:CabTypeA oldText:" + trap + " curText:new.wav" + " setLastFolder path:" + wavFolder.getFullPathName()));
        EXPECT_EQ (r.describe(), "Cabinet Modeler");
        EXPECT_EQ (r.lastEntry()->getTagName(), "ParamChanged");
        EXPECT_EQ (r.lastEntry()->getChildByName ("OldMODULESTATE")->getFirstChildElement()->getAllSubText(), trap);
        EXPECT_EQ (r.controller.getLastWavFolder(), wavFolder);
        // Loading a wav file moves the wav folder alone; the IR folder is still the one set by the
        // first report.
        EXPECT_EQ (r.controller.getLastIrFolder(), irFolder);

        // The insert words stand behind another command here, so they must not be run as an
        // insert: the floor still holds just the cabinet.
        r.send ("ModuleViewController setLastWavFolder path:" + irFolder.getFullPathName() + " InsertView insert floorId:0");
        EXPECT_EQ (r.describe(), "Cabinet Modeler");
    }

    TEST (FloorControllerParams, UndoAndRedoApplyTheRecordedTextsThroughTheModulesReaders)
    {
        Rig r;
        r.add (0, 300);
        r.add (0, 200);
        r.controller.loadView();
        // Parameters are addressed by index from here on: 0 is OnBypass, 1 is Gain and 2 is Mode,
        // matching the names in the reports.
        auto* gain = r.floor.getModule (0, 0);
        auto* cabinet = dynamic_cast<TestCabinetModule*> (r.floor.getModule (0, 1));
        auto* gainPanel = recordOf (r.view.getModuleView (0));

        // The panel has applied each change before it reports it.
        gain->setParameter (1, 0.75f);
        r.send (history (0, 0, "ParamChanged", "HalvexKnob paramName:Gain oldValue:0.25000 curValue:0.75000"));
        // The module holds a normalised value while the report carries the step: 1.0 in the module
        // is step 2 in the message.
        gain->setParameter (2, 1.0f);
        r.send (history (0, 0, "ParamChanged", "HalvexKnob paramName:Mode oldValue:1.00000 curValue:2.00000")); // step knob
        gain->setParameter (0, 0.0f);
        r.send (history (0, 0, "ParamChanged", "Halvex2StateButton paramName:OnBypass oldValue:true curValue:false"));
        // Text index 0 is CabTypeA, whose default "none" is the old text reported next.
        cabinet->setText (0, "2x12 - Hybrid");
        r.send (history (0, 1, "ParamChanged", "ComboBoxCustom paramName:CabTypeA oldText:none curText:2x12 - Hybrid"));
        gain->setMacroIndex (1, 9);
        r.send (history (0, 0, "MacroParamIndexChanged", "MacroParameterIndexMenu paramName:Gain oldIndex:0 curIndex:9"));
        // Five reports give five entries, with no merging of neighbours. The refresh count below
        // depends on this number.
        ASSERT_EQ (r.history.getNumEntries(), 5);

        // Taken just before the undo, so that only refreshes caused by the replay are counted.
        const int refreshes = gainPanel->updateAllCount;
        r.undoAll();
        EXPECT_FLOAT_EQ (gain->getParameter (1), 0.25f);
        // The recorded old text "1.00000" is a step, and the module's reader turns it back into a
        // normalised value: 1 / 2 = 0.5.
        EXPECT_FLOAT_EQ (gain->getParameter (2), 0.5f); // step 1 of 2
        EXPECT_FLOAT_EQ (gain->getParameter (0), 1.0f);
        EXPECT_EQ (cabinet->getText (0), "none");
        EXPECT_EQ (gain->getMacroIndex (1), 0);
        // Four of the five undone entries belong to this module: Gain, Mode, OnBypass and the
        // macro index. The fifth belongs to the cabinet and must not refresh this panel.
        EXPECT_EQ (gainPanel->updateAllCount, refreshes + 4);
        // A lower bound, because no repaint count was taken before the undo.
        EXPECT_GE (gainPanel->repaintCount, 4);

        r.redoAll();
        EXPECT_FLOAT_EQ (gain->getParameter (1), 0.75f);
        EXPECT_FLOAT_EQ (gain->getParameter (2), 1.0f);
        EXPECT_FLOAT_EQ (gain->getParameter (0), 0.0f);
        EXPECT_EQ (cabinet->getText (0), "2x12 - Hybrid");
        EXPECT_EQ (gain->getMacroIndex (1), 9);
    }

    TEST (FloorControllerParams, UndoOfAnArrangingSwitchRelaysTheViewOut)
    {
        Rig r;
        r.add (0, 300);
        r.controller.loadView();
        // The parameter itself is not touched first, so the value checked at the end has to come
        // from the recorded old text "true".
        r.send (history (0, 0, "ParamChanged", "HalvexTrueFalseArrangeView paramName:OnBypass oldValue:true curValue:false"));
        // Drops the layout steps logged while the report was recorded, leaving those of the undo.
        r.view.log.clear();
        r.undoAll();
        // The whole log is compared: the layout is computed before the view animates to it, each
        // once, and nothing else is logged.
        EXPECT_EQ (r.view.log.joinIntoString (";"), "computeLayout;animateToLayout");
        EXPECT_FLOAT_EQ (r.floor.getModule (0, 0)->getParameter (0), 1.0f);
    }

    //==============================================================================
    // A container preset file: a container's FILTER with two modules in line 0,
    // one in line 1, parallel, and its own path text.
    juce::File writeContainerPreset (const juce::String& name, bool empty)
    {
        // This container stands on no floor. It is saved through its own createFilterXml, so the
        // tests load the format the model itself writes.
        ModuleContainerModel container;
        // Both lines get the factory before any module is added, because modules are placed by id
        // and the factory is what turns an id into a module.
        for (int line = 0; line < 2; ++line)
            container.getLine (line)->setModuleFactory (ControllerTest::factory());
        // An empty preset keeps default parameters and empty lines but still carries a path text.
        if (! empty)
        {
            container.getLine (0)->addModule (0, 401, nullptr);
            container.getLine (0)->addModule (0, 402, nullptr);
            container.getLine (1)->addModule (0, 112, nullptr);
            // 0.5 is the value that reads back as the parallel type, which the load test checks
            // after loading the file.
            container.setParameter (ModuleContainerModel::typeParam, 0.5f);
            container.setParameter (ModuleContainerModel::inputVolumeParam, 0.3f);
        }
        // Deliberately unlike any file name used here, so a test can tell whether the path shown
        // after a load came from the message or from inside the file.
        container.setText (0, "stored inside.hfdkcntr");
        auto file = Platform::containerPresetFolder().getChildFile (name);
        // The preset folder may not exist yet where the tests run.
        file.getParentDirectory().createDirectory();
        container.createFilterXml()->writeTo (file);
        return file;
    }

    // The floor and line numbers are fixed to fit floorWithContainer: the container on floor 0 and
    // its lines on floors 1 and 2. Only the column varies, which lets a test aim at a module that
    // is no container.
    juce::String loadMessage (int column, const juce::String& oldPath, const juce::String& newPath, const juce::String& full)
    {
        return "ModuleContainerViewController loadContainerPreset clear floorIdLine0:1 clear floorIdLine1:2 load floorId:0 column:"
               + juce::String (column) + " oldPresetPath:" + oldPath + " newPresetPath:" + newPath + " fullPath:" + full;
    }

    // Puts an overdrive at column 0 and the container at column 1 of floor 0, with one module in
    // each of its lines. The panels are loaded last, so they are built from the finished floor.
    void floorWithContainer (Rig& r)
    {
        r.add (0, 300);
        auto* container = dynamic_cast<ModuleContainerModel*> (r.add (0, ModuleCatalogue::containerId));
        r.add (1, 303);
        r.add (2, 304);
        // The same text as the oldPresetPath in the messages, so an undo has a known path to come
        // back to.
        container->setText (0, "Old.hfdkcntr");
        r.controller.loadView();
    }

    TEST (FloorControllerContainerPresets, LoadReplacesTheLinesAndUndoRestoresTheOldContainer)
    {
        Rig r;
        floorWithContainer (r);
        const auto file = writeContainerPreset ("Parallel Pair.hfdkcntr", false);
        // Taken before the load and compared after the undo, so it covers modules, parameters and
        // path text together.
        const auto before = r.xml();

        r.send (loadMessage (1, "Old.hfdkcntr", "Parallel Pair.hfdkcntr", file.getFullPathName()));

        auto* container = dynamic_cast<ModuleContainerModel*> (r.floor.getModule (0, 1));
        ASSERT_NE (container, nullptr);
        // The brackets hold the two lines, parted by "|": the old modules 303 and 304 are gone,
        // and the file's two and one have taken their places.
        EXPECT_EQ (r.describe(), "Blues Overdrive,Container[Heavy Distortion,Lead Distortion|Glaivor Amp A]");
        EXPECT_TRUE (r.viewMatches()) << r.view.describe();
        // The path comes from newPresetPath in the message; the file's own "stored
        // inside.hfdkcntr" does not win.
        EXPECT_EQ (container->getText (0), "Parallel Pair.hfdkcntr");
        EXPECT_EQ (container->getType(), (int) ModuleContainerModel::parallel);
        EXPECT_FALSE (container->isLoading());
        ASSERT_EQ (r.history.getNumEntries(), 1);
        // headOf lists attributes in order and child tags only, so the contents of both presets
        // are tested by the replay below instead.
        EXPECT_EQ (headOf (r.lastEntry()), "ContainerPresetChanged floorIdLine0=1 floorIdLine1=2 curFloorId=0 curColumnId=1 "
                                           "oldPresetPath=Old.hfdkcntr newPresetPath=Parallel Pair.hfdkcntr "
                                           "<OldContainerPreset> <NewContainerPreset>");
        const auto after = r.xml();

        // Undoes to the old container and redoes to the new one, checking that the panels follow
        // in both directions.
        r.expectReplayBetween (before, after);
    }

    TEST (FloorControllerContainerPresets, AFileThatIsNoModuleStateChangesNothing)
    {
        Rig r;
        floorWithContainer (r);
        const auto before = r.xml();
        auto broken = Platform::containerPresetFolder().getChildFile ("broken.hfdkcntr");
        broken.getParentDirectory().createDirectory();
        // Not well-formed XML, so parsing fails before any state can be read.
        broken.replaceWithText ("<FILTER><unclosed>");
        auto other = Platform::containerPresetFolder().getChildFile ("other.hfdkcntr");
        // Well-formed, but the root tag is not the FILTER of a module state.
        other.replaceWithText ("<halvexPatch/>");

        for (auto path : { broken.getFullPathName(), other.getFullPathName(), juce::String ("/no/such/file.hfdkcntr") })
            r.send (loadMessage (1, "Old.hfdkcntr", "x.hfdkcntr", path));
        // Not a container at that place.
        r.send (loadMessage (0, "Old.hfdkcntr", "x.hfdkcntr", writeContainerPreset ("y.hfdkcntr", false).getFullPathName()));

        // The whole floor is compared, so a load that cleared the lines first and failed
        // afterwards would show here.
        EXPECT_EQ (r.xml(), before);
        EXPECT_EQ (r.history.getNumEntries(), 0);
    }

    TEST (FloorControllerContainerPresets, LoadingAnEmptyPresetRelaysTheViewOut)
    {
        Rig r;
        floorWithContainer (r);
        const auto file = writeContainerPreset ("Empty.hfdkcntr", true);
        // Forgets what building the panels logged, so the layout steps found below belong to the
        // load.
        r.view.log.clear();
        r.send (loadMessage (1, "Old.hfdkcntr", "Empty.hfdkcntr", file.getFullPathName()));
        EXPECT_EQ (r.describe(), "Blues Overdrive,Container[|]");
        // No module arrives to set off a layout, yet the old panels have gone, so the load has to
        // ask for one itself.
        EXPECT_TRUE (r.view.log.contains ("computeLayout"));
        EXPECT_TRUE (r.view.log.contains ("animateToLayout"));
    }

    // A container preset is one load: past its limit the modules are kept as
    // placeholders, entries that name no module are left out, and the editor
    // is told how many of each.
    TEST (FloorControllerContainerPresets, TheEditorHearsWhatALoadKeptAsideOrLeftOut)
    {
        Rig r;
        floorWithContainer (r);
        juce::String lines;
        for (int line = 0; line < 2; ++line)
        {
            // The a element is the entry that names no module. With one in each line, the editor
            // is told of two left out.
            lines << "<FLOOR lineId=\"" << line << "\"><a/>";
            // 40 modules in each of two lines make 80 in one file.
            for (int i = 0; i < 40; ++i)
                lines << "<FILTER columnId=\"" << i << "\"><MODULEDESC name=\"Blues Overdrive\"/></FILTER>";
            lines << "</FLOOR>";
        }
        auto file = Platform::containerPresetFolder().getChildFile ("Crowded.hfdkcntr");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<FILTER columnId=\"0\"><MODULEDESC name=\"Container\"/><MODULESTATE>" + lines
                                           + "</MODULESTATE></FILTER>"));

        r.send (loadMessage (1, "Old.hfdkcntr", "Crowded.hfdkcntr", file.getFullPathName()));
        auto* container = dynamic_cast<ModuleContainerModel*> (r.floor.getModule (0, 1));
        ASSERT_NE (container, nullptr);
        // Placeholders count as modules, so all 80 are still in the lines.
        EXPECT_EQ (container->getLine (0)->getNumModules() + container->getLine (1)->getNumModules(), 80);
        // The limit is shared by both lines of the load; a limit applied to each line alone would
        // give another number here.
        EXPECT_EQ (r.editor.modulesKeptAside, 80 - FloorModel::maxModulesPerLoad);
        EXPECT_EQ (r.editor.entriesSkipped, 2);

        // Within the limit and without such entries the editor hears nothing more.
        r.editor.modulesKeptAside = r.editor.entriesSkipped = 0;
        // This preset holds three modules and no odd entries. The counts were set back to zero
        // first, so figures from the crowded load cannot be mistaken for its own.
        r.send (loadMessage (1, "Crowded.hfdkcntr", "Parallel Pair.hfdkcntr",
                             writeContainerPreset ("Parallel Pair.hfdkcntr", false).getFullPathName()));
        EXPECT_EQ (r.editor.modulesKeptAside, 0);
        EXPECT_EQ (r.editor.entriesSkipped, 0);
    }

    TEST (FloorControllerContainerPresets, ClearResetsTheContainerAndUndoRestoresItsPath)
    {
        Rig r;
        floorWithContainer (r);
        // This pointer is read again after the clear and after the undo, so both have to work on
        // this same container object and not put a new one in its place.
        auto* container = dynamic_cast<ModuleContainerModel*> (r.floor.getModule (0, 1));
        // Moved away from the 0.5 that a clear is expected to restore, so that both the reset and
        // its undo can be seen.
        container->setParameter (ModuleContainerModel::outputVolumeParam, 0.9f);
        const auto before = r.xml();

        // The message names other lines; the container's own are cleared.
        r.send ("ModuleContainerViewController clearContainerPreset clear floorIdLine0:7 clear floorIdLine1:8 load floorId:0 "
                "column:1 oldPresetPath:Old.hfdkcntr newPresetPath:Init.hfdkcntr");

        EXPECT_EQ (r.describe(), "Blues Overdrive,Container[|]");
        EXPECT_TRUE (r.viewMatches());
        EXPECT_EQ (container->getText (0), "Init.hfdkcntr");
        EXPECT_FLOAT_EQ (container->getParameter (ModuleContainerModel::outputVolumeParam), 0.5f);
        ASSERT_EQ (r.history.getNumEntries(), 1);
        EXPECT_EQ (headOf (r.lastEntry()), "ContainerPresetCleared floorIdLine0=1 floorIdLine1=2 curFloorId=0 curColumnId=1 "
                                           "oldPresetPath=Old.hfdkcntr newPresetPath=Init.hfdkcntr "
                                           "<OldContainerPreset> <NewContainerPreset>");

        r.undoAll();
        // The old state includes the output volume of 0.9 and the modules in both lines, not just
        // the path.
        EXPECT_EQ (r.xml(), before);
        EXPECT_EQ (container->getText (0), "Old.hfdkcntr");
        EXPECT_TRUE (r.viewMatches());

        // Called for replay it changes nothing.
        r.controller.clearContainerPreset ("ModuleContainerViewController clearContainerPreset clear floorIdLine0:1 clear "
                                           "floorIdLine1:2 load floorId:0 column:1",
                                           false, nullptr);
        // The undo had already brought this state back, so the call must leave the modules, the
        // volume and the path as they are.
        EXPECT_EQ (r.xml(), before);
    }

    TEST (FloorControllerContainerPresets, MainPresetMessagesRebuildThePanels)
    {
        Rig r;
        floorWithContainer (r);
        r.send ("FerrocantoOneV2PluginAudioProcessorEditor clearMasterPreset");
        // The clear message has to empty both sides: no panel is left in the view and no module on
        // the floor.
        EXPECT_EQ (r.view.getNumModuleViews(), 0);
        EXPECT_EQ (r.describe(), "");

        // These modules go straight into the model, as a loaded preset would leave them. The
        // message that follows is what makes the controller build their panels.
        r.add (0, 300);
        r.add (0, ModuleCatalogue::containerId);
        // Floor 2 is the container's second line, so the rebuild also has to cope with an empty
        // first line.
        r.add (2, 301);
        r.send ("FerrocantoOneV2PluginAudioProcessorEditor loadMasterPreset");
        EXPECT_TRUE (r.viewMatches()) << r.view.describe();
        EXPECT_FALSE (r.view.insertPointsInFront);
    }
} // namespace
