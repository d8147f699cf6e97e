// The editor as listener of its controls: buttons, sliders, labels and
// combo boxes of the top bar, the macro panel and the MIDI grid, and the
// live switches.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/PluginEditorParts.h"
#include "Gui/Editor/EditorLayout.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

using namespace PluginEditorParts;

namespace
{
    // Names typed into labels come back through history text: keep them to
    // one line, so the message keys that follow can always be found.
    juce::String oneLine (const juce::String& text)
    {
        // Characters are swapped one for one, so a CR LF pair becomes two spaces and the length of
        // the text stays the same.
        return text.replaceCharacters ("\r\n", "  ");
    }
}

//==============================================================================
// Listeners.

void FerrocantoOneV2PluginAudioProcessorEditor::setHostParameter (int index, float value)
{
    processor.setParameterValue (index, value);
}

// The host parameter runs from 0 to 1 over eight scenes: scene 3 is stored as 3/7, about 0.429,
// and times 7 gives 3 again. The limit keeps the result usable as a scene index.
int FerrocantoOneV2PluginAudioProcessorEditor::currentScene() const
{
    return juce::jlimit (0, 7, EditorLayout::nearest (processor.getParameterValue (Processor::liveSwitchControllerIndex) * 7.0));
}

// Three modes share the range 0 to 1, so 0, 0.5 and 1 give 0, 1 and 2. buttonClicked() writes the
// same steps.
int FerrocantoOneV2PluginAudioProcessorEditor::macroSwitchType() const
{
    return juce::jlimit (0, 2, EditorLayout::nearest (processor.getParameterValue (Processor::macroSwitchTypeIndex) * 2.0));
}

// The toggle state of the edit button is itself the mode, with no separate flag to keep in step.
// Without a macro panel the answer is no.
bool FerrocantoOneV2PluginAudioProcessorEditor::isLiveEditOn()
{
    return macroPanel != nullptr && macroPanel->getEditLiveSwitchButton()->getToggleState();
}

// Controls are told apart by address, the top bar first and then the macro panel. Only the learn
// and clear buttons of the grid rows are found by name, at the very end, so a new panel button
// needs its branch before that search.
void FerrocantoOneV2PluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& bar = *topBar;
    auto on = [button] { return button->getToggleState() ? 1.0f : 0.0f; };

    if (button == &bar.power)
        setHostParameter (Processor::onBypassIndex, on());
    else if (button == &bar.fileButton)
        showFileMenu();
    else if (button == &bar.inputChannel)
    {
        // The mode is read before the menu opens and travels with the callback, so the handler
        // gets the value from before the choice. The menu is asynchronous and can outlive the
        // editor, hence the SafePointer.
        const int oldMode = EditorLayout::nearest (processor.getParameterValue (Processor::inputChannelIndex) * 3.0);
        juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
        createInputChannelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                                [safe, oldMode] (int id) {
                                                    if (safe != nullptr)
                                                        safe->handleInputChannelMenuResult (id, oldMode);
                                                });
    }
    else if (button == &bar.limiterOn)
        setHostParameter (Processor::limiterOnIndex, on());
    else if (button == &bar.bpmSync)
    {
        setHostParameter (Processor::bpmSyncOnIndex, on());
        bar.showTempoSyncState (button->getToggleState());
    }
    else if (button == &bar.tapTempo)
        processor.tapTempo();
    else if (button == &bar.previousPreset)
        processor.changePreset (1);
    else if (button == &bar.nextPreset)
        processor.changePreset (2);
    else if (button == &bar.undoButton)
        undo();
    else if (button == &bar.redoButton)
        redo();
    else if (button == &bar.tunerButton)
    {
        bar.showTuner (button->getToggleState());
        processor.setTunerOn (button->getToggleState());
        processor.tunerChanged.store (false);
    }
    else if (button == &bar.aboutButton)
        showAboutBox();
    else if (macroPanel != nullptr)
    {
        auto& panel = *macroPanel;
        for (int i = 0; i < 3; ++i)
            if (button == panel.getModeRadioButton (i))
            {
                const int old = macroSwitchType();
                // A radio group can also report the button that was switched off, and a click on
                // the current mode changes nothing. Only the button that is now on and stands for
                // a different mode goes further, so one change gives one message.
                if (i != old && button->getToggleState())
                {
                    setHostParameter (Processor::macroSwitchTypeIndex, (float) i * 0.5f);
                    panel.setSwitchMode (i);
                    actionListenerCallback ("HalvexMacroSwitchRadio paramChanged paramName:MacroSwitchType oldValue:"
                                            + juce::String (old) + " curValue:" + juce::String (i));
                }
                return;
            }
        for (int i = 0; i < 8; ++i)
        {
            if (button == panel.getLiveSwitchButton (i))
            {
                // The index is not passed on: liveSwitchPressed() looks up which button of the
                // group is on.
                liveSwitchPressed();
                return;
            }
            if (button == panel.getToggleSwitchButton (i))
            {
                // Only the parameter is set here. The message for the whole gesture, with the
                // parameters the macro drives, is sent by widgetMouseUp().
                setHostParameter (Processor::firstMacroToggleIndex + i, on());
                return;
            }
        }
        if (button == panel.getEditLiveSwitchButton())
            actionListenerCallback (button->getToggleState() ? "Halvex2StateLiveEditButton openLiveEditMode"
                                                             : "Halvex2StateLiveEditButton closeLiveEditMode");
        else if (button == panel.getSwapRowButton())
        {
            // The stored row type is 2 for swapped rows and 1 for the normal order. The panel's
            // bounds do not change, so its layout is run explicitly.
            settings.own.macroParameterRowType = button->getToggleState() ? 2 : 1;
            panel.setRowsSwapped (button->getToggleState());
            panel.resized();
        }
        else if (button == panel.getLockMidiAddressButton())
            processor.lockMidiAddress.store (button->getToggleState());
        else if (button == panel.getClearMidiSettingButton())
            actionListenerCallback ("Halvex2StateKickDeleteButton clearMidiSetting");
        else if (button == panel.getSaveMidiSettingButton() || button == panel.getLoadMidiSettingButton())
        {
            // Saving and loading share one browser member, so opening either replaces and deletes
            // the browser opened before it.
            const bool save = button == panel.getSaveMidiSettingButton();
            midiBrowser = std::make_unique<HalvexFileBrowser> (
                save ? "Halvex Save File Browser" : "Halvex Load File Browser",
                save ? "Save MIDI Setting File" : "Load MIDI Setting File", Platform::userMakerFolder(),
                "*.fdekmidisetting", save ? 5 : 1, save ? 1 : 2, save ? 5 : 6, 3, 8, false, false, juce::String());
            if (save)
            {
                midiBrowser->setSaveRootPath (Platform::userMakerFolder().getFullPathName());
                midiBrowser->setFileExtension (".fdekmidisetting");
            }
            midiBrowser->setParentIsModal (false);
            // The editor listens to the browser for its outcome, and the word given to show()
            // below tells the save request from the load request.
            midiBrowser->addActionListener (this);
            midiBrowser->centreAroundComponent (this, 640, 480);
            // The browser opens where the current setting file lies. If no such file exists, as
            // when it was deleted or none was loaded, it opens in the user maker folder.
            const juce::File current (Platform::fileFromStoredPath (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath)));
            midiBrowser->setCurrentFolder (current.existsAsFile() ? current.getParentDirectory()
                                                                  : Platform::userMakerFolder());
            midiBrowser->show (save ? "saveMidiSettingFile" : "loadMidiSettingFile");
            midiBrowser->toFront (! save);
        }
        else
        {
            // Learn and clear buttons of the grid rows carry their slot name.
            const auto name = button->getName();
            // The button's name gives the slot, and the slot gives the message's first word: 0 to
            // 7 live switches, 8 to 15 toggles, 16 to 23 knobs, the rest other controls. A learn
            // button on slot 9 sends "Halvex2StateMacroToggleButton midiLearn paramName:" and its
            // name. The button's class alone decides between learn and clear.
            for (int slot = 0; slot < MidiMapper::numSlots; ++slot)
                if (name == Processor::getMidiSlotName (slot))
                {
                    const char* family = slot < 8    ? "Halvex2StateLiveButton"
                                         : slot < 16 ? "Halvex2StateMacroToggleButton"
                                         : slot < 24 ? "HalvexMacroParameterKnob"
                                                     : "Halvex2StateOtherMidiButton";
                    const bool isLearn = dynamic_cast<Halvex2StateKickLearnButton*> (button) != nullptr;
                    actionListenerCallback (juce::String (family) + (isLearn ? " midiLearn" : " midiClear")
                                            + " paramName:" + name);
                    return;
                }
        }
    }
}

// Outside live edit a scene change is sent as one message with a record for each module that has
// parameters, so it can be treated as a single step. In live edit mode only the scene parameter
// moves and the switch editors for that scene are shown.
void FerrocantoOneV2PluginAudioProcessorEditor::liveSwitchPressed()
{
    auto& panel = *macroPanel;
    int scene = -1;
    for (int i = 0; i < 8 && scene < 0; ++i)
        if (panel.getLiveSwitchButton (i)->getToggleState())
            scene = i;
    // No button of the group is on, so there is no scene to change to.
    if (scene < 0)
        return;
    // Taken before either branch sets the parameter, because currentScene() reads that same
    // parameter.
    const int old = currentScene();

    if (isLiveEditOn())
    {
        setHostParameter (Processor::liveSwitchControllerIndex, (float) scene / 7.0f);
        processor.floorController->showLiveSwitchEditors (scene);
        return;
    }

    juce::String records;
    int count = 0;
    // Parameter 0 is treated as the module's on/off switch. Its present state becomes the old
    // value and the state stored for the chosen scene the new one. The walk comes before the scene
    // parameter is set, so the old values are those from before the change.
    forEachModuleInFloorOrder (processor.floorModel.get(), [&] (int f, int c, ModuleModel& module) {
        // Modules without parameters are neither recorded nor counted, which keeps paramNum equal
        // to the number of records.
        if (module.getNumParameters() <= 0)
            return;
        records << " oldFloorId:" << f << " oldColumnId:" << c << " paramName:" << module.getParameterName (0)
                << " oldValue:" << (module.getParameter (0) > 0.5f ? "true" : "false")
                << " curValue:" << (module.getLiveSwitch (scene) ? "true" : "false");
        ++count;
    });
    // The inverse of currentScene(): scene 7 gives 1.0 and scene 0 gives 0.0.
    setHostParameter (Processor::liveSwitchControllerIndex, (float) scene / 7.0f);
    actionListenerCallback ("Halvex2StateLiveButtonRadio paramChanged paramName:LiveSwitchController oldValue:"
                            + juce::String (old) + " curValue:" + juce::String (scene) + " paramNum:"
                            + juce::String (count) + records + " ");
}

// This only passes the running value on. For the two expression knobs, the message with the old
// and new values waits for the release in widgetMouseUp().
void FerrocantoOneV2PluginAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &topBar->inputVolume)
        setHostParameter (Processor::inputVolumeIndex, (float) slider->getValue());
    else if (slider == &topBar->outputVolume)
        setHostParameter (Processor::outputVolumeIndex, (float) slider->getValue());
    else if (slider == macroPanel->getExpressionKnob (0))
        setHostParameter (Processor::firstMacroParameterIndex, (float) slider->getValue());
    else if (slider == macroPanel->getExpressionKnob (1))
        setHostParameter (Processor::firstMacroParameterIndex + 1, (float) slider->getValue());
}

void FerrocantoOneV2PluginAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == &topBar->presetMenu)
    {
        // The preset menu reports a choice as a change of its text. The code 0 stands for that,
        // next to 1 and 2 from the previous and next buttons. The refresh follows the change so
        // that the controls show the new preset's values.
        processor.changePreset (0);
        refreshAllFromProcessor();
        return;
    }
    if (label == &topBar->bpmField)
    {
        const float typed = label->getText().getFloatValue();
        // The tempo range of 20 to 480 is spread over 0 to 1. 120 is stored as 100 / 460, about
        // 0.217, and times 460 plus 20 it is 120 again.
        const float old = processor.getParameterValue (Processor::bpmIndex) * 460.0f + 20.0f;
        // This check has to precede the limit below: comparisons with NaN are false, so jlimit
        // would hand it through to the parameter.
        if (std::isnan (typed))
        {
            // "nan" reads as a number but carries no tempo: the field shows the one in use.
            label->setText (tempoText (old), juce::dontSendNotification);
            return;
        }
        // Text without a number reads as 0 and so ends at 20, while 600 ends at 480. The field is
        // rewritten without notification, since a notification would bring the change back into
        // this method.
        const float tempo = juce::jlimit (20.0f, 480.0f, typed);
        label->setText (tempoText (tempo), juce::dontSendNotification);
        setHostParameter (Processor::bpmIndex, (tempo - 20.0f) / 460.0f);
        actionListenerCallback ("LabelNumber paramName:BPM oldValue:" + juce::String (old)
                                + " curValue:" + juce::String (tempo));
        return;
    }

    auto& grid = *macroPanel->getMidiEditor();
    if (label == grid.getTotalBankLabel())
    {
        // A control is compared with the mapper before anything is sent, here and for the combo
        // boxes, so filling the grid with stored values causes no message. The message itself
        // carries no value.
        if (label->getText().getIntValue() != processor.withMidiMapper (&MidiMapper::getTotalBank))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }

    // Name labels: live switch k (0-7), toggle 8 + k, expression knob 16 + k.
    const auto name = label->getName();
    // Eighteen names: eight live switches, eight toggles and two expression knobs.
    for (int k = 0; k < 18; ++k)
    {
        if (name != processor.getTextName (k))
            continue;
        // The old text is fetched before setText() replaces it, and the panels are refreshed only
        // after the new text is stored.
        const auto oldText = processor.getText (k);
        const auto newText = oneLine (label->getText());
        processor.setText (k, newText);
        if (k < 8)
            updateLiveSwitchPanel();
        else
            updateMacroPanel();
        // In live edit mode, renaming a live switch or knob is stored and shown but sends no
        // message. Toggle names, 8 to 15, are sent in both modes.
        const bool quietInLiveEdit = k < 8 || k >= 16;
        if (newText != oldText && ! (quietInLiveEdit && isLiveEditOn()))
            actionListenerCallback ("HalvexMacroName paramChanged paramName:" + name + " oldValue:" + oldText
                                    + " curValue:" + newText);
        return;
    }
}

// The single combos are tried first, then the grid rows. Live edit mode silences the messages of
// the rows only, not those of the single combos.
void FerrocantoOneV2PluginAudioProcessorEditor::comboBoxCustomChanged (ComboBoxCustom* box)
{
    auto& grid = *macroPanel->getMidiEditor();
    const bool liveEdit = isLiveEditOn();

    if (box == grid.getInputChannelCombo())
    {
        if (box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getMidiInputChannel))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }
    if (box == grid.getPcTypeCombo())
    {
        if (box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getProgramChangeType))
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        // Asked after the message has gone out, so a change made while it was handled already
        // counts.
        grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        relayoutMidiEditorIfNeeded();
        return;
    }
    if (box == grid.getProgramPerBankCombo())
    {
        // The index is one less than the programs per bank. Index 3 means 4 programs and 32 banks,
        // and index 2 means 3 programs and 42 banks, the remainder dropped. With nothing selected,
        // -1 becomes 0, which also keeps the divisor above zero.
        const int index = juce::jlimit (0, 127, box->getSelectedItemIndex());
        // Set silently, or labelTextChanged() could send a second message for the same change.
        grid.getTotalBankLabel()->setText (juce::String (128 / (index + 1)), juce::dontSendNotification);
        if (processor.withMidiMapper (&MidiMapper::getProgramPerBank) != index + 1)
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }
    if (box == grid.getAutoPresetChangeCombo())
    {
        grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        if ((processor.withMidiMapper (&MidiMapper::getAutoPresetChange) ? 1 : 0) != box->getSelectedItemIndex())
            actionListenerCallback ("HalvexMacroMidi paramChanged ");
        return;
    }

    // A grid row's TYPE, CH. or NUM. combo.
    for (const auto& family : gridRowFamilies)
        for (int row = 0; row < family.rows; ++row)
        {
            // The family table holds member function pointers, called on the grid with the row
            // number. The same row also gives the mapper slot: with a first slot of 8, row 3 is
            // slot 11.
            const int slot = family.firstSlot + row;
            if (box == (grid.*family.type) (row))
            {
                if (! liveEdit && box->getSelectedItemIndex() != processor.withMidiMapper (&MidiMapper::getMidiMappingType, slot))
                    actionListenerCallback ("HalvexMacroMidi paramChanged ");
                return;
            }
            if (box == (grid.*family.channel) (row))
            {
                notifyMacroMidiChange (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, slot), box->getText(), liveEdit);
                return;
            }
            if (box == (grid.*family.number) (row))
            {
                // Empty text counts as -1 and so takes the out-of-range path, which puts the
                // stored number back.
                const int number = ::ActionMessage::toInt (box->getText().isEmpty() ? juce::String ("-1") : box->getText());
                if (number < 0 || number > 127)
                {
                    // Out of range: back to the stored number, nothing sent.
                    showMappingNumber (*box, processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, slot));
                    // The panel that owns the slot is refreshed: live switches below 8, toggles
                    // and the two knobs up to 17, other controls from 18.
                    if (slot < 8)
                        updateLiveSwitchPanel();
                    else if (slot < 18)
                        updateMacroPanel();
                    else
                        updateOtherMidiPanel();
                    return;
                }
                if (! liveEdit && number != processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, slot))
                    actionListenerCallback ("HalvexMacroMidi paramChanged ");
                return;
            }
        }
}

// Returns true only if a message was sent. Empty text counts as -1, so with 5 stored, "5" sends
// nothing while an emptied field does.
bool FerrocantoOneV2PluginAudioProcessorEditor::notifyMacroMidiChange (int currentValue, const juce::String& newText,
                                                                       bool suppress)
{
    const int value = ::ActionMessage::toInt (newText.isEmpty() ? juce::String ("-1") : newText);
    if (suppress || value == currentValue)
        return false;
    actionListenerCallback ("HalvexMacroMidi paramChanged ");
    return true;
}

// Matters only in the compact layout. The panel is laid out again only when the grid's height
// differs from the height it now requires, so a change that leaves the height alone costs nothing.
void FerrocantoOneV2PluginAudioProcessorEditor::relayoutMidiEditorIfNeeded()
{
    if (macroPanel == nullptr || ! macroPanel->isCompactLayout())
        return;
    auto& grid = *macroPanel->getMidiEditor();
    if (grid.getHeight() < 550)
        return;
    if (grid.getHeight() != grid.getRequiredHeight())
        macroPanel->resized();
}
