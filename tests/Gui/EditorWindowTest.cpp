// The editor window on a real processor: its layout in a host and in the
// standalone program, the view-size and view-type steps, the dispatcher's
// edge cases, a scripted editing session undone and redone through the
// editor's own handlers, and building and closing it repeatedly.

#include "Gui/EditorTestSupport.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/PluginEditor.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Midi/MidiTestSupport.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using R = juce::Rectangle<int>;

    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    using EditorTest::makeProcessor;

    // Each test starts without a view-settings file.
    struct EditorFixture : ::testing::Test
    {
        EditorFixture() { Editor::settingsFile().deleteFile(); }
        ~EditorFixture() override { Editor::settingsFile().deleteFile(); }

        void writeSettings (const juce::String& standaloneSection, const juce::String& shared = {})
        {
            auto file = Editor::settingsFile();
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<halvexFDekProperty><StandaloneProperties " + standaloneSection
                                  + "/><PluginProperties " + standaloneSection + "/><SharedProperties " + shared
                                  + "/></halvexFDekProperty>");
        }
    };

    // The editor's size messages to the standalone window.
    struct SizeMessages : juce::ActionListener
    {
        juce::StringArray received;
        void actionListenerCallback (const juce::String& m) override { received.add (m); }
    };

    R boundsOf (juce::Component& c) { return c.getBounds(); }

    TEST_F (EditorFixture, StandardLayoutInHostAndStandalone)
    {
        for (bool standalone : { false, true })
        {
            SCOPED_TRACE (standalone ? "standalone" : "host");
            auto p = makeProcessor (standalone);
            Editor editor (*p);
            EXPECT_EQ (editor.isStandalone(), standalone);
            EXPECT_EQ (editor.getWidth(), 1080);
            EXPECT_EQ (editor.getHeight(), 748);
            EXPECT_EQ (boundsOf (editor.getTopBar()), R (0, 0, 1080, 40));
            EXPECT_EQ (boundsOf (editor.getModuleList()), R (0, 42, 1080, 76));
            EXPECT_EQ (boundsOf (editor.getFloor()), R (0, 118, 1080, 552));
            EXPECT_EQ (boundsOf (editor.getMacroPanel()), R (0, 672, 1080, 76));
            EXPECT_TRUE (editor.getMacroPanel().isVisible());
            EXPECT_FALSE (editor.getTrashTarget().isVisible());
            EXPECT_EQ (boundsOf (editor.getTrashTarget()), R (0, 42, 1080, 76)); // over the module list
            EXPECT_EQ (editor.getFloor().getName(), "floorComponent_");
            // The overlays cover their parts and stay hidden.
            EXPECT_EQ (boundsOf (editor.getOverlay (0)), R (0, 0, 1080, 40));
            EXPECT_FALSE (editor.getOverlay (1).isVisible());
        }
    }

    TEST_F (EditorFixture, TallStandaloneWindowCentresAndHostKeepsItsHeight)
    {
        writeSettings ("width=\"1200\" height=\"900\"");
        {
            auto p = makeProcessor (true);
            Editor editor (*p);
            EXPECT_EQ (editor.getHeight(), 900);
            EXPECT_EQ (editor.getWidth(), 1200);
            EXPECT_EQ (editor.getTopBar().getY(), 76);
            EXPECT_EQ (editor.getFloor().getWidth(), 1200);
        }
        writeSettings ("width=\"1200\" height=\"900\"");
        {
            auto p = makeProcessor (false);
            Editor editor (*p);
            EXPECT_EQ (editor.getHeight(), 748); // a host's height follows the layout
            EXPECT_EQ (editor.getTopBar().getY(), 0);
        }
    }

    TEST_F (EditorFixture, ViewSizeSteps)
    {
        struct Case
        {
            const char* what;
            bool standalone;
            int startHeight;
            int sizeItem; // FILE menu id
            int width, height;
            juce::String message;
        };
        const Case cases[] = {
            { "host, Large", false, 748, 43, 1188, 823, {} },
            { "standalone at minimum, Large", true, 748, 43, 1188, 823,
              "sizeAndResizeLimitsChanged width:1188 height:823 minWidth:1188 minHeight:823" },
            { "standalone stretched, Large", true, 900, 43, 1188, 900,
              "sizeAndResizeLimitsChanged width:1188 height:900 minWidth:1188 minHeight:823" },
            // A window at its minimum width follows the view size down as well.
            { "host, Small", false, 748, 41, 972, 673, {} },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            writeSettings ("height=\"" + juce::String (c.startHeight) + "\"");
            auto p = makeProcessor (c.standalone);
            Editor editor (*p);
            SizeMessages messages;
            editor.addActionListener (&messages);
            editor.handleMenuResult (c.sizeItem);
            pump();
            // (The standalone editor is held at its new minimum; the window
            // then follows the message.)
            EXPECT_EQ (editor.getWidth(), c.width);
            EXPECT_EQ (editor.getHeight(), c.height);
            if (c.message.isNotEmpty())
                EXPECT_EQ (messages.received, juce::StringArray (c.message));
            else
                EXPECT_TRUE (messages.received.isEmpty());
            editor.removeActionListener (&messages);
        }
    }

    TEST_F (EditorFixture, ViewTypeAndCustomSizeSteps)
    {
        {
            // Hiding the module list in a host with the macro panel at the bottom.
            auto p = makeProcessor (false);
            Editor editor (*p);
            editor.handleMenuResult (25);
            EXPECT_EQ (editor.getHeight(), 670);
            EXPECT_FALSE (editor.getModuleList().isVisible());
            EXPECT_EQ (boundsOf (editor.getMacroPanel()), R (0, 594, 1080, 76));
            // Macro panel to the top as well: 670, trash over the macro panel.
            editor.handleMenuResult (31);
            EXPECT_EQ (editor.getHeight(), 670);
            EXPECT_EQ (boundsOf (editor.getMacroPanel()), R (0, 42, 1080, 76));
            EXPECT_EQ (boundsOf (editor.getTrashTarget()), R (0, 42, 1080, 76));
            // 75 %: 810 x 502 (502.5 goes to the even neighbour).
            editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize1:75");
            EXPECT_EQ (editor.getViewSettings().own.viewSizeType, 0);
            EXPECT_EQ (editor.getViewSettings().viewSizes[0], 75);
            EXPECT_FLOAT_EQ (editor.getViewScale(), 0.75f);
            EXPECT_EQ (editor.getMinimumWidth(), 810);
            EXPECT_EQ (editor.getMinimumHeight(), 502);
            EXPECT_EQ (editor.getHeight(), 502);
            EXPECT_EQ (editor.getWidth(), 810); // it stood at its minimum width: it follows

            // Apply values are clamped; the scale follows the clamp.
            editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize3:30");
            EXPECT_EQ (editor.getViewSettings().viewSizes[2], 50);
            EXPECT_FLOAT_EQ (editor.getViewScale(), 0.5f);
            editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize2:500");
            EXPECT_EQ (editor.getViewSettings().viewSizes[1], 400);
            EXPECT_FLOAT_EQ (editor.getViewScale(), 4.0f);

            // Close stores the sizes (clamped) and writes the file at once.
            editor.actionListenerCallback (
                "CustomSizeComponent closeButtonClicked newViewSize1:0 newViewSize2:100 newViewSize3:9999 newViewSize4:120");
            EXPECT_EQ (editor.getViewSettings().viewSizes, (std::array<int, 4> { 50, 100, 400, 120 }));
            auto stored = juce::parseXML (Editor::settingsFile());
            ASSERT_NE (stored, nullptr);
            EXPECT_EQ (stored->getChildByName ("SharedProperties")->getIntAttribute ("viewSize3"), 400);
            EXPECT_EQ (stored->getChildElement (0)->getTagName(), "PluginProperties");
        }
        // What the editor stored is what the next one opens with.
        auto p = makeProcessor (false);
        Editor editor (*p);
        EXPECT_EQ (editor.getViewSettings().own.moduleListViewType, 0);
        EXPECT_EQ (editor.getViewSettings().own.macroParameterViewType, 1);
        EXPECT_EQ (editor.getViewSettings().own.viewSizeType, 1);
        EXPECT_FLOAT_EQ (editor.getViewScale(), 1.0f);
    }

    TEST_F (EditorFixture, ChoicesThatChangeNothingRecordNothing)
    {
        auto p = makeProcessor (false);
        Editor editor (*p);
        const int entries = p->getHistory().getNumEntries();

        // The input channel already set (stereo = 3, menu id 4).
        p->setParameterValue (Processor::inputChannelIndex, 1.0f);
        editor.handleInputChannelMenuResult (4, 3);
        editor.handleInputChannelMenuResult (0, 3);
        // The mode radio already selected.
        auto* radio = editor.getMacroPanel().getModeRadioButton (0);
        radio->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (radio);
        // A first word that only begins like a top-bar widget's.
        editor.actionListenerCallback ("HalvexKnobX paramName:InputVolume oldValue:0 curValue:1");
        // The same name typed again.
        auto* label = editor.getMacroPanel().getLiveSwitchButton (0)->getNameLabel();
        label->setText (p->getText (0), juce::dontSendNotification);
        editor.labelTextChanged (label);
        // Free text in a file answer cannot pose as a command.
        editor.actionListenerCallback ("HalvexFileBrowser okButtonClicked loadMidiSettingFile saveFile path:/tmp/"
                                       "HalvexAlertComponent okButtonClicked overwriteComponent_");

        EXPECT_EQ (p->getHistory().getNumEntries(), entries);
    }

    TEST_F (EditorFixture, TempoFieldLimitsAndRecords)
    {
        auto p = makeProcessor (false);
        Editor editor (*p);
        struct Case
        {
            const char* typed;
            const char* shown;
            float parameter;
        };
        const Case cases[] = { { "10", "20", 0.0f }, { "500", "480", 1.0f }, { "121.5", "121.50", (121.5f - 20.0f) / 460.0f }, { "120.001", "120", 100.001f / 460.0f }, { "nan", "120", 100.001f / 460.0f } };
        for (const auto& c : cases)
        {
            auto& field = editor.getTopBar().bpmField;
            field.setText (c.typed, juce::dontSendNotification);
            editor.labelTextChanged (&field);
            EXPECT_EQ (field.getText(), c.shown) << c.typed;
            EXPECT_NEAR (p->getParameterValue (Processor::bpmIndex), c.parameter, 1e-6) << c.typed;
        }
        // Each change is one entry (a NaN changes nothing); undo brings back the tempo before the last.
        EXPECT_EQ (p->getHistory().getNumEntries(), 4);
        editor.undo();
        EXPECT_NEAR (p->getParameterValue (Processor::bpmIndex), 101.5f / 460.0f, 1e-5);
        EXPECT_EQ (editor.getTopBar().bpmField.getText(), "121.50");
    }

    TEST_F (EditorFixture, ScriptedSessionUndoesAndRedoesWhole)
    {
        auto p = makeProcessor (false);
        auto* controller = p->floorController.get();
        // Two module parameters bound to macro toggle 1.
        auto* first = p->floorModel->addModule (0, 101, controller);
        auto* second = p->floorModel->addModule (0, 101, controller);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        first->setMacroIndex (0, 1);
        second->setMacroIndex (0, 1);

        // A learn or a grid edit locks the MIDI address and undo leaves the lock
        // on, so the session starts locked.
        p->lockMidiAddress.store (true);
        // Prepared for step 15, which plays MIDI through the audio road.
        p->setPlayConfigDetails (2, 2, 48000.0, 128);
        p->prepareToPlay (48000.0, 128);
        // The floor's channel use follows the input mode at the next block, so
        // a block is played before each comparison.
        auto playBlock = [&p] (juce::MidiBuffer midi) {
            juce::AudioBuffer<float> audio (2, 128);
            audio.clear();
            p->processBlock (audio, midi);
        };
        Editor editor (*p);
        auto& bar = editor.getTopBar();
        auto& panel = editor.getMacroPanel();
        const auto start = p->createPatchXml (false)->toString();

        // 1. Input volume knob: a drag, then the knob's own release message.
        const auto oldVolume = ControlMessage::number (bar.inputVolume.getLastValue());
        bar.inputVolume.setValue (0.25, juce::sendNotificationSync);
        editor.actionListenerCallback ("HalvexKnob paramName:InputVolume oldValue:" + oldVolume + " curValue:0.25000");
        // 2. Power off through the button's own report.
        bar.power.setToggleState (false, juce::sendNotificationSync);
        editor.actionListenerCallback ("Halvex2StateButton paramName:OnBypass oldValue:true curValue:false");
        // 3. Mode radio TOGGLE.
        panel.getModeRadioButton (1)->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (panel.getModeRadioButton (1));
        // 4. Macro toggle 1 bound to two parameters.
        auto* toggle = panel.getToggleSwitchButton (0);
        juce::String gesture;
        editor.widgetMouseDown (toggle, gesture);
        EXPECT_TRUE (gesture.startsWith (" paramNum:2 oldFloorId:0 oldColumnId:0")) << gesture;
        toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
        first->setParameter (0, toggle->getToggleState() ? 1.0f : 0.0f);
        second->setParameter (0, toggle->getToggleState() ? 1.0f : 0.0f);
        editor.widgetMouseUp (toggle, gesture);
        // 5. Rename a scene with text that looks like message keys.
        auto* name = panel.getLiveSwitchButton (2)->getNameLabel();
        name->setText ("Lead curValue:x oldValue:y", juce::dontSendNotification);
        editor.labelTextChanged (name);
        EXPECT_EQ (p->getText (2), "Lead curValue:x oldValue:y");
        // 6. Tempo field.
        bar.bpmField.setText ("97.5", juce::dontSendNotification);
        editor.labelTextChanged (&bar.bpmField);
        // 7. Input channel: another mode than the current one.
        const int oldMode = juce::roundToInt (p->getParameterValue (Processor::inputChannelIndex) * 3.0f);
        editor.handleInputChannelMenuResult (oldMode == 3 ? 1 : 4, oldMode);
        // 8. A scene click (C).
        panel.getLiveSwitchButton (2)->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (panel.getLiveSwitchButton (2));
        // 9. Live edit opened and closed.
        panel.getEditLiveSwitchButton()->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (panel.getEditLiveSwitchButton());
        panel.getEditLiveSwitchButton()->setToggleState (false, juce::dontSendNotification);
        editor.buttonClicked (panel.getEditLiveSwitchButton());
        // 10. Expression knob 1: pressed, turned, released.
        auto* expression = panel.getExpressionKnob (0);
        const double expressionBefore = expression->getValue();
        juce::String knobGesture;
        editor.widgetMouseDown (expression, knobGesture);
        expression->setValue (0.8, juce::sendNotificationSync);
        editor.widgetMouseUp (expression, knobGesture);
        const double expressionShown = expression->getValue(); // on the knob's 127 steps
        // 11. A knob on a module's panel, reported the way the panel reports it.
        auto& floorInput = *p->floorController;
        const float oldKnob = first->getParameter (1);
        first->setParameter (1, 0.125f);
        floorInput.actionListenerCallback (juce::String ("ModuleViewController addHistory oldFloorId:0 oldColumnId:0 ")
                                           + "ParamChanged:HalvexKnob paramName:" + first->getParameterName (1) + " oldValue:"
                                           + ModuleXml::formatContinuous (oldKnob) + " curValue:0.12500");
        // 12. Floor edits: a module inserted, then moved to the front.
        floorInput.actionListenerCallback ("InsertView insert floorId:0 column:2 moduleId:100");
        floorInput.actionListenerCallback ("InsertView move floorId:0 column:2 tofloorId:0 tocolumn:0");
        // 13. A container: inserted, a module on its first line, stored as a
        // container preset, cleared, then the preset loaded back.
        floorInput.actionListenerCallback ("InsertView insert floorId:0 column:3 moduleId:"
                                           + juce::String (ModuleCatalogue::containerId));
        auto* container = dynamic_cast<ModuleContainerModel*> (p->floorModel->getModule (3));
        ASSERT_NE (container, nullptr);
        const juce::String lines = " clear floorIdLine0:" + juce::String (container->getLine (0)->getFloorId())
                                   + " clear floorIdLine1:" + juce::String (container->getLine (1)->getFloorId())
                                   + " load floorId:0 column:3 oldPresetPath:";
        floorInput.actionListenerCallback ("InsertView insert floorId:" + juce::String (container->getLine (0)->getFloorId())
                                           + " column:0 moduleId:102");
        ASSERT_EQ (container->getLine (0)->getNumModules(), 1);
        const auto containerPreset = Platform::containerPresetFolder().getChildFile ("Session Pair.hfdkcntr");
        containerPreset.getParentDirectory().createDirectory();
        ASSERT_TRUE (container->createFilterXml()->writeTo (containerPreset));
        floorInput.actionListenerCallback ("ModuleContainerViewController clearContainerPreset" + lines + container->getText (0)
                                           + " newPresetPath:Init.hfdkcntr");
        EXPECT_EQ (container->getLine (0)->getNumModules(), 0);
        floorInput.actionListenerCallback ("ModuleContainerViewController loadContainerPreset" + lines + container->getText (0)
                                           + " newPresetPath:Session Pair.hfdkcntr fullPath:"
                                           + containerPreset.getFullPathName());
        EXPECT_EQ (container->getLine (0)->getNumModules(), 1);
        // 14. MIDI: learn armed for expression knob 1 (nothing to undo yet), a
        // mapping typed into the grid, then cleared by its button.
        editor.actionListenerCallback ("HalvexMacroParameterKnob midiLearn paramName:MacroParameter1");
        auto& grid = *panel.getMidiEditor();
        grid.getExpressionKnobTypeCombo (0)->setSelectedItemIndex (1, juce::dontSendNotification);
        grid.getExpressionKnobChannelCombo (0)->setSelectedId (3, juce::dontSendNotification);
        editor.actionListenerCallback ("HalvexMacroMidi paramChanged ");
        const auto mapped = p->createPatchXml (false)->toString();
        editor.actionListenerCallback ("HalvexMacroParameterKnob midiClear paramName:MacroParameter1");
        EXPECT_NE (p->createPatchXml (false)->toString(), mapped);
        // 15. A learn finished by incoming MIDI: macro toggle 1 armed from the
        // editor, a controller played through the audio road, and the
        // processor's next timer tick hands the learn to the editor's history.
        const int toggleSlot = 8;
        const int unlearnt = p->withMidiMapper (&MidiMapper::getMidiMappingNumber, toggleSlot);
        editor.actionListenerCallback ("Halvex2StateMacroToggleButton midiLearn paramName:"
                                       + Processor::getMidiSlotName (toggleSlot));
        for (int block = 0; block < 2; ++block)
            playBlock (MidiBlock::of ({ MidiBlock::cc (2, 64, 127) }));
        p->timerCallback();
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, toggleSlot), 64);
        containerPreset.deleteFile();

        const auto end = p->createPatchXml (false)->toString();
        ASSERT_NE (start, end);
        const int entries = p->getHistory().getNumEntries();
        EXPECT_EQ (entries, 21);
        EXPECT_TRUE (bar.undoButton.isEnabled());

        for (int i = 0; i < entries && p->canUndo(); ++i)
            editor.undo();
        playBlock ({});
        EXPECT_EQ (p->createPatchXml (false)->toString(), start);
        EXPECT_FALSE (bar.undoButton.isEnabled());
        EXPECT_TRUE (bar.redoButton.isEnabled());
        // The controls show what the processor holds.
        EXPECT_EQ (ControlMessage::number (bar.inputVolume.getValue()), oldVolume);
        EXPECT_TRUE (bar.power.getToggleState());
        EXPECT_EQ (panel.getLiveSwitchButton (2)->getNameLabel()->getText(), p->getText (2));
        EXPECT_DOUBLE_EQ (panel.getExpressionKnob (0)->getValue(), expressionBefore);
        EXPECT_EQ (p->floorModel->getNumModules(), 2);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, toggleSlot), unlearnt);

        for (int i = 0; i < entries && p->canRedo(); ++i)
            editor.redo();
        playBlock ({});
        EXPECT_EQ (p->createPatchXml (false)->toString(), end);
        EXPECT_DOUBLE_EQ (bar.inputVolume.getValue(), 0.25);
        EXPECT_FALSE (bar.power.getToggleState());
        EXPECT_EQ (bar.bpmField.getText(), "97.50");
        EXPECT_DOUBLE_EQ (panel.getExpressionKnob (0)->getValue(), expressionShown);
        EXPECT_NEAR (p->getParameterValue (Processor::firstMacroParameterIndex), expressionShown, 1e-6);
        EXPECT_EQ (p->floorModel->getNumModules(), 4);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, toggleSlot), 64);
    }

    TEST_F (EditorFixture, PresetSaveOverwriteAndClear)
    {
        auto p = makeProcessor (false);
        Editor editor (*p);
        const auto main = Platform::mainPresetFolder();
        ASSERT_TRUE (main.isDirectory());

        // The Init patch: "Save Preset" opens Save As, never overwrites.
        editor.handleMenuResult (1);
        EXPECT_TRUE (editor.getPresetSaveBrowser()->isVisible());
        editor.getPresetSaveBrowser()->hide();

        // Save As inside Main: the file, the path, one entry.
        const auto file = main.getChildFile ("Sub/Crunch.hfdkp");
        p->setParameterValue (Processor::inputVolumeIndex, 0.5f);
        editor.actionListenerCallback ("HalvexFileBrowser okButtonClicked saveFile path:" + file.getFullPathName());
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (p->currentPresetPath, "Sub\\Crunch.hfdkp");
        EXPECT_EQ (editor.getTopBar().presetMenu.getText(), "Crunch");
        auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (p->checkPatchXml (saved.get()), Processor::PatchCheck::loadable);
        EXPECT_EQ (p->getHistory().getNumEntries(), 1);

        // Outside Main: refused with an alert, no entry.
        editor.actionListenerCallback ("HalvexFileBrowser okButtonClicked saveFile path:"
                                       + main.getParentDirectory().getChildFile ("Escaped.hfdkp").getFullPathName());
        EXPECT_FALSE (main.getParentDirectory().getChildFile ("Escaped.hfdkp").exists());
        EXPECT_NE (editor.getMessageAlert(), nullptr);
        EXPECT_EQ (p->getHistory().getNumEntries(), 1);

        // Overwrite: asked first, written to the same file.
        editor.handleMenuResult (1);
        EXPECT_TRUE (editor.getQuestionAlert()->isVisible());
        p->setParameterValue (Processor::inputVolumeIndex, 0.75f);
        editor.actionListenerCallback ("HalvexAlertComponent okButtonClicked overwriteComponent_");
        EXPECT_TRUE (file.loadFileAsString().contains ("0.75"));
        EXPECT_EQ (p->getHistory().getNumEntries(), 2);

        // A stored path leading out of Main is never overwritten: Save As instead.
        editor.getQuestionAlert()->hide();
        p->currentPresetPath = "..\\..\\x.hfdkp";
        editor.handleMenuResult (1);
        EXPECT_FALSE (editor.getQuestionAlert()->isVisible());
        EXPECT_TRUE (editor.getPresetSaveBrowser()->isVisible());
        editor.getPresetSaveBrowser()->hide();

        // Clear: the Init patch, undoable back to the saved preset.
        p->currentPresetPath = "Sub\\Crunch.hfdkp";
        editor.handleMenuResult (3);
        EXPECT_EQ (p->currentPresetPath, Processor::initPresetPath);
        editor.undo();
        EXPECT_EQ (p->currentPresetPath, "Sub\\Crunch.hfdkp");
        EXPECT_FLOAT_EQ (p->getParameterValue (Processor::inputVolumeIndex), 0.75f);
        file.getParentDirectory().deleteRecursively();
    }

    TEST_F (EditorFixture, OpenedAndClosedLeavesNothingBehind)
    {
        auto p = makeProcessor (false);
        const int buttons = HalvexStripButton::getLiveCount();
        const int panels = LiveSwitchComponent::getLiveCount();
        for (int i = 0; i < 20; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);
            pump (1);
            p->editorBeingDeleted (editor.get());
        }
        EXPECT_EQ (HalvexStripButton::getLiveCount(), buttons);
        EXPECT_EQ (LiveSwitchComponent::getLiveCount(), panels);
        EXPECT_EQ (GlobalComponent::getLiveCount(), 0);
        EXPECT_EQ (p->floorController->getEditor(), nullptr);
    }
}
