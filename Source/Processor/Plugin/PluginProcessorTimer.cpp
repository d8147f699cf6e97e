// The processor's 250 ms timer on the message thread: it turns the flags the
// audio thread leaves behind into message-thread work. In this order: the
// MIDI-learn notification ("PluginProcessor midiLearnt " to the floor
// controller, then the MIDI panels), at most one preset step requested by MIDI
// (next before previous), the completion of a tap-tempo sequence three seconds
// after its last tap, and the six-second MIDI-learn time-out; then the applied
// step of any stepped host parameter the host set off its grid. The mapper keeps
// the counters and calls back through the processor's MidiMappingHost side.
//
// The MIDI lock is not held here: a preset step loads a whole patch and reads
// files, and the mapper's flags are atomics written by one side and cleared by
// the other.

#include "Processor/Plugin/PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::timerCallback()
{
    midiMapper.timerTick();

    // Stepped parameters the host set off the grid: report the step applied.
    const auto offGrid = offGridSteps.exchange (0u);
    for (int i = 0; i < numHostParameters; ++i)
        if ((offGrid & (1u << i)) != 0)
            hostParameters[(size_t) i]->setValueNotifyingHost (hostParameters[(size_t) i]->getValue());
}
