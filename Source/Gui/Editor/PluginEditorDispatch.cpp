// The action-message dispatcher (every action message that reaches the
// editor, read by the text it begins with) and the commands it runs, then
// the undo history: its entries, undo, redo and their replay.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/PluginEditorParts.h"
#include "Gui/Controls/DialogResult.h"
#include "Platform/PlatformFiles.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Edit/FloorHistoryReplay.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

using namespace PluginEditorParts;

namespace
{
    // The MIDI settings as a MIDI setting change records them on one side
    // (tag OldProperties or NewProperties): the setting file's path and every
    // MIDI property.
    void addMidiSettings (juce::XmlElement& entry, const char* tag, FerrocantoOneV2PluginAudioProcessor& processor)
    {
        auto* side = entry.createNewChildElement (tag);
        // replay picks a side by its tag and starts restoring from the side's first child element,
        // so these children sit directly under the tag.
        addProperty (*side, "Text", "MidiSettingFilePath", "text", processor.withMidiMapper (&MidiMapper::getMidiSettingFilePath));
        // addChildElement takes ownership of the raw pointer, which is why the unique_ptr is
        // released here.
        side->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    }
}

//==============================================================================
// The dispatcher.

void FerrocantoOneV2PluginAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    using ::ActionMessage::isCommand;

    // Only the first branch that matches runs, and a message that matches none is ignored. Keep
    // the widget name and the verb in step with the sender's text, since that text is the only
    // link between them.
    if (isCommand (message, "CustomSizeComponent applyButtonClicked "))
        applyCustomSize (message);
    else if (isCommand (message, "CustomSizeComponent closeButtonClicked "))
        closeCustomSize (message);
    else if (message.startsWith ("HalvexFileBrowser okButtonClicked "))
    {
        // One browser answer serves several purposes, so tag and kind must both fit: an empty tag
        // with saveFile is a preset save, while the MIDI setting files carry their own tags. An
        // answer that is invalid or not confirmed ends before any path is used.
        const auto answer = DialogResult::readBrowser (message);
        if (! answer.valid || ! answer.ok)
            return;
        if (answer.tag.isEmpty() && answer.kind == "saveFile")
            savePresetAs (answer.path);
        else if (answer.tag == "saveMidiSettingFile" && answer.kind == "saveFile")
        {
            const juce::File file (answer.path);
            // The path is remembered only after the write succeeded, so a failed save leaves the
            // earlier path in place.
            if (! processor.writeMidiSettingFile (file))
                showMessageAlert ("The MIDI setting file could not be saved.");
            else
                processor.withMidiMapper (&MidiMapper::setMidiSettingFilePath, file.getFullPathName());
        }
        else if (answer.tag == "loadMidiSettingFile" && answer.kind == "openFile")
        {
            // The old side has to be recorded before the load, which replaces the settings it
            // describes. If the load is refused, the entry is simply destroyed on return.
            auto entry = std::make_unique<juce::XmlElement> ("MidiSettingChanged");
            addMidiSettings (*entry, "OldProperties", processor);
            const auto result = processor.loadMidiSettingFile (juce::File (answer.path));
            // Only these two results mean that settings were applied; every other result shows an
            // alert and leaves the history as it was.
            if (result != MidiProperties::LoadResult::footswitchMap && result != MidiProperties::LoadResult::midiProperties)
            {
                // Nothing was applied: no entry to undo.
                showMessageAlert (result == MidiProperties::LoadResult::refusedNewerVersion
                                      ? "The MIDI setting file cannot be read by this version of Ferrocanto Deck."
                                      : "The file is not a MIDI setting file.");
                return;
            }
            addMidiSettings (*entry, "NewProperties", processor);
            addHistory (std::move (entry), true);
            updateMidiPanels();
        }
    }
    else if (DialogResult::isAlertAnswer (message, true, "overwriteComponent_"))
        overwritePreset();
    else if (isCommand (message, "Halvex2StateKickDeleteButton clearMidiSetting"))
    {
        // The same order as for a load: old side, change, new side. One entry covers all four
        // resets below, so the clearing is undone as a single step.
        auto entry = std::make_unique<juce::XmlElement> ("MidiSettingChanged");
        addMidiSettings (*entry, "OldProperties", processor);
        processor.withMidiMapper ([] (MidiMapper& midi) {
            midi.resetMidiMappings();
            midi.resetCustomMidiProperties();
            midi.resetMidiProgramSettings();
            midi.setMidiSettingFilePath ({});
        });
        addMidiSettings (*entry, "NewProperties", processor);
        addHistory (std::move (entry), true);
        updateMidiPanels();
    }
    else if (isCommand (message, "Halvex2StateLiveButton copyLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton swapLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton saveCurrentLiveSetting"))
    {
        auto entry = std::make_unique<juce::XmlElement> ("LiveSettingChanged");
        // Writes one side of the entry: the switch names under the first tag, then one FILTER per
        // module under the second. The FILTER elements carry no index here; applyFilterChildren
        // matches them to modules by position, so both must walk the floor in the same order.
        auto snapshot = [this, &entry] (const char* propertiesTag, const char* filterTag) {
            processor.appendLiveSwitchNamesXml (*entry->createNewChildElement (propertiesTag));
            auto* filters = entry->createNewChildElement (filterTag);
            forEachModuleInFloorOrder (processor.floorModel.get(), [filters] (int, int, ModuleModel& module) {
                filters->createNewChildElement ("FILTER")->addChildElement (module.createModuleLiveSwitchXml().release());
            });
        };
        // This must run before the controller carries out the command, and its twin after it, or
        // both sides would hold the same scenes.
        snapshot ("OldProperties", "OldFILTER");
        auto& controller = *processor.floorController;
        if (isCommand (message, "Halvex2StateLiveButton copyLiveSetting"))
            controller.copyLiveSettingMessage (message);
        else if (isCommand (message, "Halvex2StateLiveButton swapLiveSetting"))
            controller.swapLiveSettingMessage (message);
        else
            controller.saveCurrentLiveSettingMessage (message);
        snapshot ("NewProperties", "NewFILTER");
        // During live edit the command still takes effect but its entry is dropped. The opened and
        // closed entries that liveEditMode adds record the scenes at both ends of the session
        // instead.
        if (! isLiveEditOn())
            addHistory (std::move (entry), true);
    }
    else if (isCommand (message, "PluginProcessor midiLearnt "))
        midiLearnFinished();
    else if (isCommand (message, "HalvexMacroMidi paramChanged "))
        gridChanged();
    else if (isCommand (message, "Halvex2StateLiveButton midiLearn ") || isCommand (message, "Halvex2StateLiveButton midiClear ")
             || isCommand (message, "Halvex2StateLiveButton allMidiClear ")
             || isCommand (message, "Halvex2StateMacroToggleButton midiLearn ")
             || isCommand (message, "Halvex2StateMacroToggleButton midiClear ")
             || isCommand (message, "Halvex2StateMacroToggleButton allMidiClear ")
             || isCommand (message, "HalvexMacroParameterKnob midiLearn ")
             || isCommand (message, "HalvexMacroParameterKnob midiClear ")
             || isCommand (message, "HalvexMacroParameterKnob allMidiClear ")
             || isCommand (message, "Halvex2StateOtherMidiButton midiLearn ")
             || isCommand (message, "Halvex2StateOtherMidiButton midiClear "))
        midiLearnOrClear (message);
    else if (isCommand (message, "Halvex2StateLiveButtonRadio paramChanged ")
             || isCommand (message, "HalvexMacroParameterKnob paramChanged ")
             || isCommand (message, "Halvex2StateMacroToggleButton paramChanged "))
        recordMacroChange (message);
    else if (isCommand (message, "HalvexMacroSwitchRadio paramChanged ") || isCommand (message, "HalvexMacroName paramChanged "))
        recordSwitchOrName (message);
    else if (isCommand (message, "HalvexKnob ") || isCommand (message, "Halvex2StateButton ")
             || isCommand (message, "PopupMenuNumber ") || isCommand (message, "LabelNumber "))
        recordMainParam (message);
    else if (isCommand (message, "Halvex2StateLiveEditButton openLiveEditMode"))
        liveEditMode (true);
    else if (isCommand (message, "Halvex2StateLiveEditButton closeLiveEditMode"))
        liveEditMode (false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::applyCustomSize (const juce::String& message)
{
    // Read before the scale changes, because the question is whether the window was at its minimum
    // height under the old size.
    const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
    // If the message holds none of the four keys, this default stays and the scale becomes 1.0.
    int value = 100;
    for (int k = 1; k <= 4; ++k)
    {
        // The number in the key tells which size slot was applied, and the first key found ends
        // the loop. For example newViewSize3 with 150 sets viewSizeType to 2, stores the clamped
        // 150 in viewSizes[2] and gives a scale of 1.5.
        const juce::String key = " newViewSize" + juce::String (k) + ":";
        const int at = message.indexOf (key);
        if (at < 0)
            continue;
        value = ::ActionMessage::toInt (message.substring (at + key.length()));
        settings.own.viewSizeType = k - 1;
        settings.viewSizes[(size_t) (k - 1)] = ViewSettings::clampViewSize (value);
        break;
    }
    // The scale is limited to 0.5 to 4.0 on its own, apart from the clamping of the stored size:
    // 30 gives 0.5, 125 gives 1.25 and 500 gives 4.0.
    settings.viewScale = value < 50 ? 0.5 : (value > 400 ? 4.0 : value * 0.01);
    sendSizeAndResizeLimits ((float) settings.viewScale, wasAtMinimumHeight);
}

void FerrocantoOneV2PluginAudioProcessorEditor::closeCustomSize (const juce::String& message)
{
    // Closing stores all four sizes, not just one, and leaves the current scale and size type
    // alone. The values are used in the order of the keys, so value k belongs to slot k.
    const auto values = ::ActionMessage::readKeys (message, { " newViewSize1:", " newViewSize2:", " newViewSize3:",
                                                              " newViewSize4:" });
    for (int k = 0; k < 4; ++k)
        settings.viewSizes[(size_t) k] = ViewSettings::clampViewSize (::ActionMessage::toInt (values[k]));
    // The settings are written once, after all four slots have been updated.
    writeSettings();
}

void FerrocantoOneV2PluginAudioProcessorEditor::writePresetTo (const juce::File& file, const juce::String& presetPath,
                                                               bool changePath)
{
    // The entry holds a whole patch for each side. The old one is taken before anything is written
    // or renamed, and it carries the preset path as an attribute because replayMainPreset reads
    // the path back from there.
    auto entry = std::make_unique<juce::XmlElement> ("MainPresetChanged");
    auto before = processor.createPatchXml (true);
    before->setAttribute ("presetPath", processor.currentPresetPath);
    entry->createNewChildElement ("OldMainPreset")->addChildElement (before.release());

    // The file holds the floor exactly as it is: storing the modules' on/off
    // states into a scene is the live-switch panel's own "save" command.
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    // The target folder may not exist yet, for instance when the chosen path names a new
    // subfolder.
    file.getParentDirectory().createDirectory();
    if (! Platform::writeXmlFile (*processor.createPatchXml (true), file, format))
    {
        // Nothing was saved: say so, and leave the preset path and history.
        showMessageAlert ("The preset could not be saved:\n" + file.getFullPathName());
        // Returning here also discards the half-built entry, which has only its old side.
        return;
    }

    // Save as passes true and moves the processor and the preset menu to the new path. Overwriting
    // passes false, since the path is already the current one.
    if (changePath)
    {
        processor.currentPresetPath = presetPath;
        processor.selectPreset (presetPath);
        topBar->presetMenu.setPresetPath (presetPath);
    }
    // Taken after the path change, so that a redo brings back the new path and not the one from
    // before the save.
    auto after = processor.createPatchXml (true);
    after->setAttribute ("presetPath", processor.currentPresetPath);
    entry->createNewChildElement ("NewMainPreset")->addChildElement (after.release());
    addHistory (std::move (entry), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::savePresetAs (const juce::String& path)
{
    // isAChildOf accepts files at any depth below the folder, so presets in subfolders pass the
    // check.
    const juce::File file (path);
    const auto main = Platform::mainPresetFolder();
    // Only a file inside the Main folder gets a path the preset menu and a
    // reload can find again.
    if (! file.isAChildOf (main))
    {
        showMessageAlert ("Presets can only be saved inside the preset folder.");
        return;
    }
    writePresetTo (file, Platform::toStoredPath (file, main), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::overwritePreset()
{
    const auto target = processor.getPresetFileInsideFolder (processor.currentPresetPath);
    // An empty File means there is no preset file to overwrite. The extension test ignores case,
    // and in either case the command ends without a message, a write or a history entry.
    if (target == juce::File() || ! target.hasFileExtension (".hfdkp"))
        return;
    writePresetTo (target, processor.currentPresetPath, false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordMainParam (const juce::String& message)
{
    // The first word of the message is the widget's name, and it alone decides the value type
    // below: the state button records a boolean, the other three a number.
    const auto first = message.upToFirstOccurrenceOf (" ", false, false);
    if (first != "HalvexKnob" && first != "Halvex2StateButton" && first != "PopupMenuNumber" && first != "LabelNumber")
        return;
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:" });
    const juce::String type = first == "Halvex2StateButton" ? "boolean" : "number";
    auto entry = std::make_unique<juce::XmlElement> ("MainParamChanged");
    // Both values come from the message itself, so nothing is read from the processor, which may
    // already hold the new value. With oldValue 0.2 and curValue 0.7, undo restores 0.2 and redo
    // restores 0.7.
    addProperty (*entry->createNewChildElement ("OldProperties"), "Value", values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), "Value", values[0], type, values[2]);
    addHistory (std::move (entry), false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordSwitchOrName (const juce::String& message)
{
    const bool isName = ::ActionMessage::isCommand (message, "HalvexMacroName paramChanged ");
    // Name changes made during live edit get no entry of their own, while switch changes are
    // recorded in either mode.
    if (isName && isLiveEditOn())
        return;
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:" });
    auto entry = std::make_unique<juce::XmlElement> (isName ? "MacroNameChanged" : "LiveSwitchChanged");
    // A name is stored as a Text property and a switch as a boolean Value. The tag of the entry
    // differs too, because replay refreshes the MIDI panels after a name change but not after a
    // switch change.
    const char* tag = isName ? "Text" : "Value";
    const juce::String type = isName ? "text" : "boolean";
    addProperty (*entry->createNewChildElement ("OldProperties"), tag, values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), tag, values[0], type, values[2]);
    addHistory (std::move (entry), isName);
}

void FerrocantoOneV2PluginAudioProcessorEditor::recordMacroChange (const juce::String& message)
{
    // The scene buttons share this method with the macro knobs and toggles, but a scene change
    // during live edit is not recorded.
    const bool isScene = ::ActionMessage::isCommand (message, "Halvex2StateLiveButtonRadio");
    if (isScene && isLiveEditOn())
        return;
    // This is the type of the macro's own value: boolean for a toggle, number for a knob and also
    // for the scene buttons, whose value is a selection and not an on/off state.
    const juce::String type = ::ActionMessage::isCommand (message, "Halvex2StateMacroToggleButton") ? "boolean" : "number";
    const auto values = ::ActionMessage::readKeys (message, { " paramName:", " oldValue:", " curValue:", " paramNum:" });
    auto entry = std::make_unique<juce::XmlElement> ("MacroParamChanged");
    addProperty (*entry->createNewChildElement ("OldProperties"), "Value", values[0], type, values[1]);
    addProperty (*entry->createNewChildElement ("NewProperties"), "Value", values[0], type, values[2]);
    // Adds the parameter changes that go with the macro move, which replay reads from the ParamNum
    // child. For a scene they are typed boolean although the scene value above is a number; for
    // knobs and toggles both types agree.
    entry->addChildElement (recordParamHistory (message, isScene ? "boolean" : type).release());
    addHistory (std::move (entry), false);
}

void FerrocantoOneV2PluginAudioProcessorEditor::liveEditMode (bool open)
{
    auto entry = std::make_unique<juce::XmlElement> (open ? "LiveEditModeOpened" : "LiveEditModeClosed");
    // Each entry has one side only: opening stores the state before the session, closing the state
    // after it. replay puts the two together, so undoing the closing entry goes back to what the
    // opening entry recorded.
    auto* properties = entry->createNewChildElement (open ? "OldProperties" : "NewProperties");
    addProperty (*properties, "Value", "LiveSwitchController", "number", juce::String (currentScene()));
    processor.appendLiveSwitchNamesXml (*properties);
    // The FILTER elements hang directly under the entry, not under an OldFILTER or NewFILTER tag
    // as for LiveSettingChanged, so replay passes the entry itself to applyFilterChildren.
    forEachModuleInFloorOrder (processor.floorModel.get(), [&entry] (int, int, ModuleModel& module) {
        auto* filter = entry->createNewChildElement ("FILTER");
        filter->addChildElement (module.createModuleLiveSwitchXml().release());
        // Parameter 0 is recorded as the module's state, as a boolean: above 0.5 is true, while
        // exactly 0.5 is false. A module without parameters gets no MODULESTATE.
        if (module.getNumParameters() > 0)
            addProperty (*filter->createNewChildElement ("MODULESTATE"), "Value", module.getParameterName (0), "boolean",
                         module.getParameter (0) > 0.5f ? "true" : "false");
    });
    addHistory (std::move (entry), true);

    processor.setLiveEditMode (open);
    for (auto& o : overlays)
        o->setVisible (open);
    // The loop above shows all overlays alike, but the third one belongs with the module list and
    // must stay hidden when the list is. On closing they are hidden already and this changes
    // nothing.
    if (! floorParts.moduleList->isVisible())
        overlays[2]->setVisible (false);
    // The floor stays usable above its blocker: its panels edit the scenes.
    if (open)
        floorParts.floor->toFront (true);
    // The editors open on the scene that is current now, the same one the entry above recorded.
    if (open)
        processor.floorController->showLiveSwitchEditors (currentScene());
    else
        processor.floorController->hideLiveSwitchEditors();
    // The button only has to show the mode. Without notification its listeners are not called, so
    // this cannot send another open or close command.
    macroPanel->getEditLiveSwitchButton()->setToggleState (open, juce::dontSendNotification);
}

void FerrocantoOneV2PluginAudioProcessorEditor::midiLearnOrClear (const juce::String& message)
{
    // Each widget family learns and clears only its own slots, so a name
    // from another family (or a clear-all from one) touches nothing else.
    struct Family
    {
        const char* prefix;
        // Both ends are included. Slots 24 to 27 are in no range, so a message that names one of
        // them finds no slot here.
        int first, last;
    };
    static constexpr Family families[] = { { "Halvex2StateLiveButton ", 0, 7 },
                                           { "Halvex2StateMacroToggleButton ", 8, 15 },
                                           { "HalvexMacroParameterKnob ", 16, 23 },
                                           { "Halvex2StateOtherMidiButton ", 28, 31 } };
    const Family* family = nullptr;
    // Each prefix ends with a space, so it matches the whole widget name and not the start of a
    // longer one.
    for (const auto& f : families)
        if (message.startsWith (f.prefix))
            family = &f;
    if (family == nullptr)
        return;

    const auto name = ::ActionMessage::readKeys (message, { " paramName:" })[0];
    int slot = -1;
    // Only the family's own range is searched, and the search stops at the first match. A toggle
    // button message that carries the name of slot 3 searches 8 to 15 and leaves slot at -1.
    for (int s = family->first; s <= family->last && slot < 0; ++s)
        if (name == Processor::getMidiSlotName (s))
            slot = s;
    // The prefix includes its space, so the rest starts with the verb: "Halvex2StateLiveButton
    // midiClear paramName:" followed by a name yields "midiClear".
    const auto verb = message.substring (juce::String (family->prefix).length())
                          .upToFirstOccurrenceOf (" ", false, false);
    const bool clearAll = verb == "allMidiClear";
    // Learning or clearing one slot needs a known name. Clearing all works on the family's range
    // and needs none.
    if (slot < 0 && ! clearAll)
        return;

    if (verb == "midiLearn")
    {
        // This only arms the learn, so there is no entry yet. midiLearnFinished adds it when the
        // processor reports that an address was learnt.
        processor.withMidiMapper (&MidiMapper::setMidiLearn, true, slot);
        return;
    }
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    // The snapshot covers all MIDI properties, not just the cleared slots, so undo can restore
    // them the same way whatever was cleared.
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    // One loop serves both verbs: a clear-all from a macro knob runs from 16 to 23, a single clear
    // of slot 18 runs once.
    for (int s = clearAll ? family->first : slot; s <= (clearAll ? family->last : slot); ++s)
        processor.withMidiMapper (&MidiMapper::clearMidiMapping, s);
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    addHistory (std::move (entry), true);
    updateMidiPanels();
}

void FerrocantoOneV2PluginAudioProcessorEditor::midiLearnFinished()
{
    // The learn's own snapshots, taken when it was armed and when it ended:
    // the grid may not show the learnt address yet, so it is not read here.
    if (isLiveEditOn())
        return;
    // Both sides come from the mapper's learn snapshots, so this entry does not depend on when the
    // message arrives after the learn.
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiLearnOldXml).release());
    lockMidiAddress();
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiLearnNewXml).release());
    addHistory (std::move (entry), true);
}

void FerrocantoOneV2PluginAudioProcessorEditor::lockMidiAddress()
{
    // The flag is set even when there is no macro panel to show it; the button only mirrors it.
    // replay lifts the lock for a moment when it restores mappings.
    processor.lockMidiAddress.store (true);
    if (macroPanel != nullptr)
        macroPanel->getLockMidiAddressButton()->setToggleState (true, juce::dontSendNotification);
}

void FerrocantoOneV2PluginAudioProcessorEditor::gridChanged()
{
    // The whole grid is read back into the processor, with one entry.
    auto& grid = *macroPanel->getMidiEditor();
    // The old side is recorded before the first setter runs, since every value of the grid is
    // written back, changed or not.
    auto entry = std::make_unique<juce::XmlElement> ("MacroMidiChanged");
    entry->createNewChildElement ("OldProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());

    // A combo box with nothing selected returns index -1, which the limit turns into 0. The same
    // holds for the program change type below.
    processor.withMidiMapper (&MidiMapper::setMidiInputChannel, juce::jlimit (0, 16, grid.getInputChannelCombo()->getSelectedItemIndex()));
    processor.withMidiMapper (&MidiMapper::setProgramChangeType, juce::jlimit (0, 1, grid.getPcTypeCombo()->getSelectedItemIndex()));
    // The list starts at one program per bank, so the index is raised by one: index 0 means 1 and
    // index 127 means 128. No selection gives 0 and is limited to 1.
    processor.withMidiMapper (&MidiMapper::setProgramPerBank, juce::jlimit (1, 128, grid.getProgramPerBankCombo()->getSelectedItemIndex() + 1));
    // This one is typed text: a text without a leading number reads as 0 and becomes 1, and 200
    // becomes 128.
    processor.withMidiMapper (&MidiMapper::setTotalBank, juce::jlimit (1, 128, grid.getTotalBankLabel()->getText().getIntValue()));
    processor.withMidiMapper (&MidiMapper::setAutoPresetChange, grid.getAutoPresetChangeCombo()->getSelectedItemIndex() == 1);
    // Each row's address, range-checked: an empty or foreign selection is
    // "none" (number 128, channel 0), never an index past the tables.
    for (const auto& family : gridRowFamilies)
        for (int row = 0; row < family.rows; ++row)
        {
            // The rows of a family take consecutive slots, so with a firstSlot of 8 row 3 is slot
            // 11. The family's members are pointers to the grid's accessors, which lets one loop
            // read every family.
            const int slot = family.firstSlot + row;
            const int type = (grid.*family.type) (row)->getSelectedItemIndex();
            // The channel is read by item id, not by index as type and number are. An empty
            // selection has id 0, which is the "none" channel.
            const int channel = (grid.*family.channel) (row)->getSelectedId();
            const int number = (grid.*family.number) (row)->getSelectedItemIndex();
            // A type outside 0 to 3 leaves the slot's earlier type as it is, whereas channel and
            // number are always written, with "none" as the fallback.
            if (type >= 0 && type <= 3)
                processor.withMidiMapper (&MidiMapper::setMidiMappingType, slot, type);
            processor.withMidiMapper (&MidiMapper::setMidiMappingChannel, slot, juce::jlimit (0, 16, channel));
            // Numbers 0 to 127 pass unchanged; -1 for no selection, or an item after the last
            // number, becomes 128.
            processor.withMidiMapper (&MidiMapper::setMidiMappingNumber, slot, number >= 0 && number <= 127 ? number : 128);
        }

    lockMidiAddress();
    entry->createNewChildElement ("NewProperties")->addChildElement (processor.withMidiMapper (MidiProperties::createMidiPropertiesXml).release());
    // The grid has been applied by now in either mode; live edit only keeps the entry out of the
    // history.
    if (! isLiveEditOn())
        addHistory (std::move (entry), true);
}

//==============================================================================
// History.

void FerrocantoOneV2PluginAudioProcessorEditor::addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify)
{
    // The editor's own entries all pass through here, so the buttons are refreshed after each one.
    // The entry is moved on, and callers must not use theirs afterwards.
    processor.addHistory (std::move (entry), notify);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::updateUndoRedoButtons()
{
    // The call can come when there is no top bar, and then there are no buttons to update.
    if (topBar == nullptr)
        return;
    topBar->undoButton.setEnabled (processor.canUndo());
    topBar->redoButton.setEnabled (processor.canRedo());
}

void FerrocantoOneV2PluginAudioProcessorEditor::undo()
{
    // A null entry means there was nothing to undo. The buttons are updated after the replay
    // because replay may itself take a second step through the history, for a live edit session.
    if (auto* entry = processor.undo())
        replay (*entry, true);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::redo()
{
    // The mirror of undo: false makes replay use the new side of the entry.
    if (auto* entry = processor.redo())
        replay (*entry, false);
    updateUndoRedoButtons();
}

void FerrocantoOneV2PluginAudioProcessorEditor::applyFilterChildren (const juce::XmlElement* parent)
{
    if (parent == nullptr)
        return;
    // The first FILTER goes to the first module in floor order, the second to the next, and so on.
    // If the elements run out, the remaining modules stay as they are, and surplus elements are
    // ignored.
    auto* element = parent->getChildByName ("FILTER");
    forEachModuleInFloorOrder (processor.floorModel.get(), [&element] (int, int, ModuleModel& module) {
        if (element == nullptr)
            return;
        // Read without notification, then tell the engine: a switched module
        // must reach its engine, not only its panel.
        module.readFilterXml (*element, nullptr);
        // Parameter 0 is the one liveEditMode records as the module's state, so this is the change
        // reported. Modules without parameters are skipped, since index 0 would not exist.
        if (module.getNumParameters() > 0)
            module.parameterChanged (0);
        element = element->getNextElementWithTagName ("FILTER");
    });
}

void FerrocantoOneV2PluginAudioProcessorEditor::replayMainPreset (const juce::XmlElement& entry, bool undoSide)
{
    auto* holder = entry.getChildByName (undoSide ? "OldMainPreset" : "NewMainPreset");
    auto* patch = holder != nullptr ? holder->getFirstChildElement() : nullptr;
    // Checked before anything is cleared, so an entry without a patch on this side leaves the
    // floor and the path untouched.
    if (patch == nullptr)
        return;
    processor.currentPresetPath = patch->getStringAttribute ("presetPath");
    auto& controller = *processor.floorController;
    // The order matters: the old modules go first, then the patch is loaded, and only then is the
    // view built from it.
    controller.clearModules();
    processor.loadPatchXml (patch, true);
    controller.loadView();
    controller.hideInsertPoints();
    topBar->presetMenu.setPresetPath (processor.currentPresetPath);
    refreshAllFromProcessor();
}

void FerrocantoOneV2PluginAudioProcessorEditor::replay (const juce::XmlElement& entry, bool undoSide)
{
    FloorHistoryReplay floorReplay (*processor.floorController);
    // The floor replay is asked first. If it handled the entry, nothing below runs, not even the
    // full refresh; otherwise the entry is one of the editor's own, told apart by its tag.
    if (undoSide ? floorReplay.undo (entry) : floorReplay.redo (entry))
        return;

    const auto tag = entry.getTagName();
    const char* propertiesTag = undoSide ? "OldProperties" : "NewProperties";
    // Gives null when the entry lacks this side, or when the side is empty. restore accepts null
    // and does nothing, so the branches need no check of their own.
    auto firstProperty = [&entry, propertiesTag]() -> const juce::XmlElement* {
        auto* p = entry.getChildByName (propertiesTag);
        return p != nullptr ? p->getFirstChildElement() : nullptr;
    };
    auto restore = [this] (const juce::XmlElement* first) {
        if (first != nullptr)
            processor.restorePatchXml (first, true);
    };

    // Both kinds of entry hold whole patches, so they are replayed as a full reload and not
    // property by property.
    if (tag == "MainPresetChanged" || tag == "MainPresetCleared")
        replayMainPreset (entry, undoSide);
    else if (tag == "MainParamChanged" || tag == "LiveSwitchChanged")
        restore (firstProperty());
    else if (tag == "MacroParamChanged")
    {
        // The macro's own value comes back first, then the parameter changes recorded with it,
        // each on the same side.
        restore (firstProperty());
        if (auto* records = entry.getChildByName ("ParamNum"))
            for (auto* change : records->getChildWithTagNameIterator ("ParamChanged"))
                floorReplay.replayParamChanged (*change, undoSide);
    }
    else if (tag == "MacroNameChanged")
    {
        restore (firstProperty());
        updateMidiPanels();
    }
    else if (tag == "LiveSettingChanged")
    {
        // Two parts were recorded, so two are restored: the properties through the processor and
        // each module's switches through its FILTER element.
        restore (firstProperty());
        applyFilterChildren (entry.getChildByName (undoSide ? "OldFILTER" : "NewFILTER"));
        updateLiveSwitchPanel();
    }
    else if (tag == "MacroMidiChanged" || tag == "MidiSettingChanged")
    {
        // A replay restores the mappings even while the address is locked.
        const bool lockedInput = processor.lockInputChannel.load(), lockedMidi = processor.lockMidiAddress.load();
        processor.lockMidiAddress.store (false);
        processor.lockInputChannel.store (false);
        restore (firstProperty());
        // Both locks return to what they were before the replay, so an undo neither opens nor
        // closes a lock for the user.
        processor.lockMidiAddress.store (lockedMidi);
        processor.lockInputChannel.store (lockedInput);
        updateMidiPanels();
    }
    else if (tag == "LiveEditModeClosed" && undoSide)
    {
        // The closing entry has no old side, so one more step back fetches the opening entry,
        // which has it. A single undo thus takes back the whole session, and the tag is checked
        // before anything is restored.
        if (auto* opened = processor.undo(); opened != nullptr && opened->hasTagName ("LiveEditModeOpened"))
        {
            if (auto* p = opened->getChildByName ("OldProperties"))
                restore (p->getFirstChildElement());
            applyFilterChildren (opened);
        }
    }
    else if (tag == "LiveEditModeOpened" && ! undoSide)
    {
        // The same in the other direction: redoing the opening steps on to the closing entry and
        // restores the scenes as the session left them.
        if (auto* closed = processor.redo(); closed != nullptr && closed->hasTagName ("LiveEditModeClosed"))
        {
            if (auto* p = closed->getChildByName ("NewProperties"))
                restore (p->getFirstChildElement());
            applyFilterChildren (closed);
        }
    }
    // Reached for every entry the floor replay did not handle, including one whose tag has no
    // branch above, so the panels show the processor's state either way.
    refreshAllFromProcessor();
}
