// MIDI learn and mapping of the processor.
//
// The MidiMapper does the work; the processor is its MidiMappingHost (host
// parameters, macros, the tuner, preset steps, the panels) and guards it with
// its only lock. handleMidi holds the lock for the MIDI part of every block on
// the audio thread; the editor's reads and writes of the slots and settings
// take it on the message thread. File reading and parsing happen before the
// lock is taken, so the audio thread never waits for a disk.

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
// Learn and slots.

void FerrocantoOneV2PluginAudioProcessor::setMidiLearn (bool on, int slot)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiLearn (on, slot);
}

void FerrocantoOneV2PluginAudioProcessor::resetMidiMappings()
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.resetMidiMappings();
}

void FerrocantoOneV2PluginAudioProcessor::clearMidiMapping (int slot)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.clearMidiMapping (slot);
}

void FerrocantoOneV2PluginAudioProcessor::assignMidiMapping (int slot, int channel, int number, bool useRPNNRPN, int type)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.assignMidiMapping (slot, channel, number, useRPNNRPN, type);
}

void FerrocantoOneV2PluginAudioProcessor::clearDuplicateMidiMapping (int slot, int keptSlot, int channel, int number,
                                                                     bool useRPNNRPN, int type)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.clearDuplicateMidiMapping (slot, keptSlot, channel, number, useRPNNRPN, type);
}

void FerrocantoOneV2PluginAudioProcessor::setMidiMappingType (int slot, int type)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiMappingType (slot, type);
}

void FerrocantoOneV2PluginAudioProcessor::setMidiMappingChannel (int slot, int channel)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiMappingChannel (slot, channel);
}

void FerrocantoOneV2PluginAudioProcessor::setMidiMappingNumber (int slot, int number)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiMappingNumber (slot, number);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiMappingType (int slot) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingType (slot);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiMappingChannel (int slot) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingChannel (slot);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiMappingNumber (int slot) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingNumber (slot);
}

bool FerrocantoOneV2PluginAudioProcessor::getMidiMappingUseRpn (int slot) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingUseRpn (slot);
}

bool FerrocantoOneV2PluginAudioProcessor::getMidiMappingUseRpnByName (const juce::String& name) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingUseRpnByName (name);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiMappingTypeByName (const juce::String& name) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingTypeByName (name);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiMappingChannelByName (const juce::String& name) const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiMappingChannelByName (name);
}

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

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createMidiPropertiesXml() const
{
    const juce::ScopedLock lock (midiLock);
    return MidiProperties::createMidiPropertiesXml (midiMapper);
}

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createMidiLearnOldXml() const
{
    const juce::ScopedLock lock (midiLock);
    return MidiProperties::createMidiLearnOldXml (midiMapper);
}

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createMidiLearnNewXml() const
{
    const juce::ScopedLock lock (midiLock);
    return MidiProperties::createMidiLearnNewXml (midiMapper);
}

bool FerrocantoOneV2PluginAudioProcessor::readMidiPropertiesXml (const juce::XmlElement& element)
{
    const juce::ScopedLock lock (midiLock);
    return MidiProperties::readMidiPropertiesXml (midiMapper, element);
}

bool FerrocantoOneV2PluginAudioProcessor::readCustomMidiProperties (const juce::XmlElement& root)
{
    const juce::ScopedLock lock (midiLock);
    return MidiProperties::readCustomMidiProperties (midiMapper, root);
}

void FerrocantoOneV2PluginAudioProcessor::resetCustomMidiProperties()
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.resetCustomMidiProperties();
}

bool FerrocantoOneV2PluginAudioProcessor::hasCustomMidiProperties() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.hasCustomMidiProperties();
}

void FerrocantoOneV2PluginAudioProcessor::setHasCustomMidiProperties (bool on)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setHasCustomMidiProperties (on);
}

void FerrocantoOneV2PluginAudioProcessor::resetMidiProgramSettings()
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.resetMidiProgramSettings();
}

bool FerrocantoOneV2PluginAudioProcessor::loadFootswitchMapFile (const juce::File& file)
{
    const auto parsed = MidiProperties::parseMidiSettingFile (file);
    if (parsed.status != MidiProperties::FileStatus::ok || parsed.root == nullptr)
        return false;

    const juce::ScopedLock lock (midiLock);
    return MidiProperties::readCustomMidiProperties (midiMapper, *parsed.root);
}

MidiProperties::LoadResult FerrocantoOneV2PluginAudioProcessor::loadMidiSettingFile (const juce::File& file)
{
    const auto parsed = MidiProperties::parseMidiSettingFile (file);

    const juce::ScopedLock lock (midiLock);
    return MidiProperties::applyMidiSettingFile (midiMapper, file, parsed);
}

bool FerrocantoOneV2PluginAudioProcessor::writeMidiSettingFile (const juce::File& file) const
{
    const auto settings = createMidiPropertiesXml();
    return file.getParentDirectory().createDirectory() && settings->writeTo (file);
}

void FerrocantoOneV2PluginAudioProcessor::applyMidiSettingFilePath (const juce::String& path)
{
    const auto parsed = MidiProperties::parseMidiSettingFileOfPatch (path);

    const juce::ScopedLock lock (midiLock);
    MidiProperties::applyMidiSettingFilePathOfPatch (midiMapper, path, parsed);
}

//==============================================================================
// Program-change settings and the settings file path.

void FerrocantoOneV2PluginAudioProcessor::setMidiSettingFilePath (const juce::String& path)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiSettingFilePath (path);
}

juce::String FerrocantoOneV2PluginAudioProcessor::getMidiSettingFilePath() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiSettingFilePath();
}

void FerrocantoOneV2PluginAudioProcessor::setMidiInputChannel (int channel)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setMidiInputChannel (channel);
}

int FerrocantoOneV2PluginAudioProcessor::getMidiInputChannel() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getMidiInputChannel();
}

void FerrocantoOneV2PluginAudioProcessor::setProgramChangeType (int type)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setProgramChangeType (type);
}

int FerrocantoOneV2PluginAudioProcessor::getProgramChangeType() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getProgramChangeType();
}

void FerrocantoOneV2PluginAudioProcessor::setProgramPerBank (int count)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setProgramPerBank (count);
}

int FerrocantoOneV2PluginAudioProcessor::getProgramPerBank() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getProgramPerBank();
}

void FerrocantoOneV2PluginAudioProcessor::setTotalBank (int count)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setTotalBank (count);
}

int FerrocantoOneV2PluginAudioProcessor::getTotalBank() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getTotalBank();
}

void FerrocantoOneV2PluginAudioProcessor::setAutoPresetChange (bool on)
{
    const juce::ScopedLock lock (midiLock);
    midiMapper.setAutoPresetChange (on);
}

bool FerrocantoOneV2PluginAudioProcessor::getAutoPresetChange() const
{
    const juce::ScopedLock lock (midiLock);
    return midiMapper.getAutoPresetChange();
}
