// MIDI learn and mapping of the processor.
//
// The MidiMapper does the work; the processor is its MidiMappingHost (host
// parameters, macros, the tuner, preset steps, the panels) and guards it with
// its only lock. handleMidi holds the lock for the MIDI part of every block on
// the audio thread; every other read and write of the slots and settings
// takes it through withMidiMapper (PluginProcessor.h). File reading and
// parsing happen before the lock is taken, so the audio thread never waits
// for a disk.

#include "Processor/Plugin/PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::handleMidi (juce::MidiBuffer& midi, int numSamples)
{
    if (midiMapper.getLiveEditMode())
        return;

    const juce::ScopedLock lock (midiLock);
    midiMapper.handleMidi (midi, numSamples);
}

//==============================================================================
// MidiMappingHost.

void FerrocantoOneV2PluginAudioProcessor::applyMacro (int macroIndex, float value)
{
    if (floorController != nullptr)
        floorController->applyMacro (macroIndex, value);
}

bool FerrocantoOneV2PluginAudioProcessor::isTunerOn()
{
    return tuner != nullptr && tuner->isActive();
}

void FerrocantoOneV2PluginAudioProcessor::setTunerOn (bool on)
{
    if (tuner != nullptr)
        tuner->setParameter (0, on ? 1.0f : 0.0f);
}

void FerrocantoOneV2PluginAudioProcessor::announceMidiLearnt()
{
    // The controller hands it on to the editor, which records the learn.
    if (floorController != nullptr)
        floorController->actionListenerCallback ("PluginProcessor midiLearnt ");
}

void FerrocantoOneV2PluginAudioProcessor::updateMidiPanels()
{
    if (floorController != nullptr)
        floorController->updateMidiPanels();
}

//==============================================================================
// Without the lock.

void FerrocantoOneV2PluginAudioProcessor::setLiveEditMode (bool on)
{
    midiMapper.setLiveEditMode (on);
}

bool FerrocantoOneV2PluginAudioProcessor::getLiveEditMode() const
{
    return midiMapper.getLiveEditMode();
}

void FerrocantoOneV2PluginAudioProcessor::tapTempo()
{
    // The editor's tap button. The tap record is made of atomics shared with
    // taps from MIDI, and a tap sets the tempo with host notification: it
    // runs without the lock, so the host is never called while it is held.
    midiMapper.tapTempo();
}

//==============================================================================
// MIDI settings and footswitch files.

bool FerrocantoOneV2PluginAudioProcessor::loadFootswitchMapFile (const juce::File& file)
{
    const auto parsed = MidiProperties::parseMidiSettingFile (file);
    if (parsed.status != MidiProperties::FileStatus::ok || parsed.root == nullptr)
        return false;

    return withMidiMapper (MidiProperties::readCustomMidiProperties, *parsed.root);
}

MidiProperties::LoadResult FerrocantoOneV2PluginAudioProcessor::loadMidiSettingFile (const juce::File& file)
{
    const auto parsed = MidiProperties::parseMidiSettingFile (file);
    return withMidiMapper (MidiProperties::applyMidiSettingFile, file, parsed);
}

bool FerrocantoOneV2PluginAudioProcessor::writeMidiSettingFile (const juce::File& file) const
{
    const auto settings = withMidiMapper (MidiProperties::createMidiPropertiesXml);
    return file.getParentDirectory().createDirectory() && settings->writeTo (file);
}

void FerrocantoOneV2PluginAudioProcessor::applyMidiSettingFilePath (const juce::String& path)
{
    const auto parsed = MidiProperties::parseMidiSettingFileOfPatch (path);
    withMidiMapper ([&] (MidiMapper& midi) { MidiProperties::applyMidiSettingFilePathOfPatch (midi, path, parsed); });
}
