// The panels brought up to date from the processor: live-switch names,
// the macro panel, the MIDI panels, the whole editor after a load, and
// the trash target.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/PluginEditorParts.h"
#include "Gui/Editor/EditorLayout.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

using namespace PluginEditorParts;

//==============================================================================
// Panels from the processor.

void FerrocantoOneV2PluginAudioProcessorEditor::copyLiveSwitchName (int source, int destination)
{
    // Texts 0 to 7 are the live-switch names, and the processor's higher texts belong to the macro
    // controls. An index outside that range is ignored, so a copy cannot overwrite a macro name.
    if (source < 0 || source > 7 || destination < 0 || destination > 7)
        return;
    processor.setText (destination, processor.getText (source));
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::swapLiveSwitchNames (int a, int b)
{
    if (a < 0 || a > 7 || b < 0 || b > 7)
        return;
    // Holds the first name by value, since the next line overwrites it before it is written to the
    // other slot.
    const auto first = processor.getText (a);
    processor.setText (a, processor.getText (b));
    processor.setText (b, first);
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::refreshLiveSwitchName (int scene)
{
    // One name cannot be refreshed alone: every live-switch button holds the list of all eight
    // names, so the whole panel is rewritten whichever scene was renamed.
    juce::ignoreUnused (scene);
    updateLiveSwitchPanel();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateLiveSwitchPanel()
{
    // Does nothing while there is no macro panel. The name changes made by the callers are already
    // in the processor and are shown by a later update.
    if (macroPanel == nullptr)
        return;
    auto& panel = *macroPanel;
    auto& grid = *panel.getMidiEditor();
    // The names are collected in a loop of their own because each button below is given the
    // complete list. Merging the two loops would hand the first buttons a list that is still
    // short.
    juce::StringArray names;
    for (int i = 0; i < 8; ++i)
        names.add (processor.getText (i));
    const int scene = currentScene();
    for (int i = 0; i < 8; ++i)
    {
        auto* live = panel.getLiveSwitchButton (i);
        live->getNameLabel()->setText (names[i], juce::dontSendNotification);
        live->setLiveSettingNames (names);
        live->setToggleState (i == scene, juce::dontSendNotification);
        grid.getLiveSwitchLabel (i)->setText (names[i], juce::dontSendNotification);
        // The type is used as an item index counting from 0, while the channel on the next line is
        // used as an item id. The mapper's values go in unshifted, so the combo items must keep
        // that numbering.
        grid.getLiveSwitchTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, i), juce::dontSendNotification);
        grid.getLiveSwitchChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, i), juce::dontSendNotification);
        showMappingNumber (*grid.getLiveSwitchNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, i));
    }
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateMacroPanel()
{
    if (macroPanel == nullptr)
        return;
    auto& panel = *macroPanel;
    auto& grid = *panel.getMidiEditor();
    // Rebuilt from scratch, with text 8 at position 0, so the name of text k is found at k - 8.
    macroNames.clear();
    for (int k = 8; k < Processor::numProcessorTexts; ++k)
        macroNames.add (processor.getText (k));
    // One number, 8 + i, addresses both the text and the MIDI slot of a toggle. Toggle 3 therefore
    // uses text 11 and slot 11, the same numbering as the second row family in gridRowFamilies.
    for (int i = 0; i < 8; ++i)
    {
        auto* toggle = panel.getToggleSwitchButton (i);
        toggle->getNameLabel()->setText (processor.getText (8 + i), juce::dontSendNotification);
        const bool on = processor.getParameterValue (Processor::firstMacroToggleIndex + i) > 0.5f;
        toggle->setToggleState (on, juce::dontSendNotification);
        // The toggle state was set without a notification, so the last state is brought along by
        // hand. Otherwise it would still hold the value from before the update.
        toggle->setLastState (on);
        grid.getToggleSwitchLabel (i)->setText (processor.getText (8 + i), juce::dontSendNotification);
        grid.getToggleSwitchTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 8 + i), juce::dontSendNotification);
        grid.getToggleSwitchChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 8 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getToggleSwitchNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 8 + i));
    }
    // The two expression knobs follow the toggles at texts and MIDI slots 16 and 17. Their values
    // come from a separate parameter range that starts at firstMacroParameterIndex.
    for (int i = 0; i < 2; ++i)
    {
        auto* knob = panel.getExpressionKnob (i);
        const float value = processor.getParameterValue (Processor::firstMacroParameterIndex + i);
        knob->setValue (value, juce::dontSendNotification);
        knob->setLastValue (value);
        panel.getExpressionLabel (i)->setText (processor.getText (16 + i), juce::dontSendNotification);
        grid.getExpressionKnobLabel (i)->setText (processor.getText (16 + i), juce::dontSendNotification);
        grid.getExpressionKnobTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 16 + i), juce::dontSendNotification);
        grid.getExpressionKnobChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 16 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getExpressionKnobNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 16 + i));
    }
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateOtherMidiPanel()
{
    if (macroPanel == nullptr)
        return;
    auto& grid = *macroPanel->getMidiEditor();
    // These four rows use MIDI slots 28 to 31, as in the last entry of gridRowFamilies. Slots 18
    // to 27 have no row in this grid.
    for (int i = 0; i < 4; ++i)
    {
        grid.getOtherTypeCombo (i)->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiMappingType, 28 + i), juce::dontSendNotification);
        grid.getOtherChannelCombo (i)->setSelectedId (processor.withMidiMapper (&MidiMapper::getMidiMappingChannel, 28 + i), juce::dontSendNotification);
        showMappingNumber (*grid.getOtherNumberCombo (i), processor.withMidiMapper (&MidiMapper::getMidiMappingNumber, 28 + i));
    }
    grid.getInputChannelCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getMidiInputChannel), juce::dontSendNotification);
    grid.getPcTypeCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getProgramChangeType), juce::dontSendNotification);
    // The mapper counts programs per bank from 1 and the combo's items from 0, so a bank of 4
    // programs selects item 3.
    grid.getProgramPerBankCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getProgramPerBank) - 1, juce::dontSendNotification);
    grid.getTotalBankLabel()->setText (juce::String (processor.withMidiMapper (&MidiMapper::getTotalBank)), juce::dontSendNotification);
    grid.getAutoPresetChangeCombo()->setSelectedItemIndex (processor.withMidiMapper (&MidiMapper::getAutoPresetChange) ? 1 : 0, juce::dontSendNotification);
    // The same flag works in opposite directions: with custom MIDI properties the save button is
    // disabled here, and further down the grid's address controls are disabled as well.
    macroPanel->getSaveMidiSettingButton()->setEnabled (! processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
    const auto settingFile = Platform::fileFromStoredPath (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath));
    // The stored path itself is tested for being empty, so that no file name is derived when no
    // setting file is set. Otherwise the label shows the bare name, "Stage" for a file called
    // "Stage.xml".
    macroPanel->getLockMidiAddressLabel()->setText (processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath).isEmpty()
                                                        ? juce::String()
                                                        : settingFile.getFileNameWithoutExtension(),
                                                    juce::dontSendNotification);
    grid.setAddressControlsDisabled (processor.withMidiMapper (&MidiMapper::hasCustomMidiProperties));
    // Comes last, after the combos, labels and disabled state of the grid have been set.
    relayoutMidiEditorIfNeeded();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateMidiPanels()
{
    updateLiveSwitchPanel();
    updateMacroPanel();
    updateOtherMidiPanel();
}

// Pulls the whole visible state from the processor after a load or a clear. Controls are set
// without notifications, because a reported change would travel back as if the user had made it.
// Call it once the top bar and the macro panel exist, as both are used directly, and after
// currentPresetPath has been updated.
void FerrocantoOneV2PluginAudioProcessorEditor::refreshAllFromProcessor()
{
    auto& bar = *topBar;
    auto value = [this] (int index) { return processor.getParameterValue (index); };

    bar.power.setToggleState (value (Processor::onBypassIndex) > 0.5f, juce::dontSendNotification);
    bar.power.setLastState (bar.power.getToggleState());
    bar.limiterOn.setToggleState (value (Processor::limiterOnIndex) > 0.5f, juce::dontSendNotification);
    bar.limiterOn.setLastState (bar.limiterOn.getToggleState());
    const bool sync = value (Processor::bpmSyncOnIndex) > 0.5f;
    bar.bpmSync.setToggleState (sync, juce::dontSendNotification);
    bar.bpmSync.setLastState (sync);
    bar.showTempoSyncState (sync);
    // Maps 0 to 1 onto a tempo of 20 to 480: a value of 0.5 gives 250. tempoText then drops the
    // decimals when the tempo is within 0.005 of a whole number.
    bar.bpmField.setText (tempoText (value (Processor::bpmIndex) * 460.0f + 20.0f), juce::dontSendNotification);
    const char* channelTexts[] = { "INPUT L", "INPUT R", "SUM L+R", "STEREO" };
    // The limit keeps the index inside the table of four texts even if the parameter lies outside
    // 0 to 1. A value of 0.333 gives index 1, "INPUT R".
    bar.inputChannel.getLabel()->setText (
        channelTexts[juce::jlimit (0, 3, EditorLayout::nearest (value (Processor::inputChannelIndex) * 3.0))],
        juce::dontSendNotification);
    // Both volume knobs take the same two steps, the shown value and the last value, so the pair
    // of knob and parameter index is all that differs.
    for (auto [knob, index] : { std::pair<HalvexKnob*, int> { &bar.inputVolume, Processor::inputVolumeIndex },
                                std::pair<HalvexKnob*, int> { &bar.outputVolume, Processor::outputVolumeIndex } })
    {
        knob->setValue (value (index), juce::dontSendNotification);
        knob->setLastValue (value (index));
    }
    bar.presetMenu.setPresetPath (processor.currentPresetPath);
    bar.tunerButton.setToggleState (processor.isTunerOn(), juce::dontSendNotification);

    const int type = macroSwitchType();
    macroPanel->setSwitchMode (type);
    // The three mode buttons are set one by one from the same type, so the old one is unticked
    // explicitly and not left to the buttons' own radio handling, which these silent changes
    // should not depend on.
    for (int i = 0; i < 3; ++i)
        macroPanel->getModeRadioButton (i)->setToggleState (i == type, juce::dontSendNotification);
    macroPanel->getLockMidiAddressButton()->setToggleState (processor.lockMidiAddress.load(), juce::dontSendNotification);
    updateMidiPanels();
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::showTrashTarget()
{
    // Made visible first and then raised above its sibling components. The false keeps the
    // keyboard focus where it is.
    floorParts.trash->setVisible (true);
    floorParts.trash->toFront (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::hideTrashTarget()
{
    floorParts.trash->setVisible (false);
}
