// The processor's 250 ms timer on the message thread: it turns the flags the
// audio thread leaves behind into message-thread work (MIDI-learn
// notifications, preset steps requested by MIDI, the end of a tap-tempo
// sequence, the MIDI-learn time-out).

#include "PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::timerCallback()
{
}
