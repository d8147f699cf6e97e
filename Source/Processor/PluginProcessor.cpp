/*
 * Passes stereo or mono audio through unchanged: the input samples stay in the shared buffer, and
 * only output channels with no matching input are silenced. No state is saved or restored here,
 * and the editor is JUCE's generic one, built from the processor's parameters. The plug-in wrapper
 * obtains its instance from createPluginFilter and owns it.
 */
#include "PluginProcessor.h"

FerrocantoOneV2PluginAudioProcessor::FerrocantoOneV2PluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

FerrocantoOneV2PluginAudioProcessor::~FerrocantoOneV2PluginAudioProcessor() = default;

void FerrocantoOneV2PluginAudioProcessor::prepareToPlay (double, int) {}

void FerrocantoOneV2PluginAudioProcessor::releaseResources() {}

bool FerrocantoOneV2PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Input and output are checked independently, so mono in with stereo out is accepted. A
    // disabled main bus has an empty channel set and is refused.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

void FerrocantoOneV2PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    // Output channels beyond the inputs may hold leftover data. With one input and two outputs,
    // only channel 1 is cleared.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* FerrocantoOneV2PluginAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void FerrocantoOneV2PluginAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void FerrocantoOneV2PluginAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrocantoOneV2PluginAudioProcessor();
}
