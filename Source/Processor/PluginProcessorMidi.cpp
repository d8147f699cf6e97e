// MIDI learn and mapping of the processor.
//
// handleMidi runs at the start of every block on the audio thread and holds
// the processor's only lock for the MIDI part of the block. The mapping slots,
// MIDI learn, program changes and the footswitch map are handled here.

#include "PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::handleMidi (juce::MidiBuffer&, int)
{
    const juce::ScopedLock lock (midiLock);
}

void FerrocantoOneV2PluginAudioProcessor::resetMidiMappings()
{
    const juce::ScopedLock lock (midiLock);
}
