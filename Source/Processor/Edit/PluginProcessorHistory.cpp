// The processor's undo history: the list lives in UndoHistory; here the host
// hears of every step through "DummyParameter".

#include "Processor/Plugin/PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify)
{
    history.addHistory (std::move (entry), notify);
}

juce::XmlElement* FerrocantoOneV2PluginAudioProcessor::undo() { return history.undo(); }

juce::XmlElement* FerrocantoOneV2PluginAudioProcessor::redo() { return history.redo(); }

void FerrocantoOneV2PluginAudioProcessor::notifyHostOfHistoryStep (float counter)
{
    hostParameters[(size_t) dummyParameterIndex]->setValueNotifyingHost (counter);
    applyParameter (dummyParameterIndex, counter);
}
