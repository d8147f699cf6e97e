#pragma once

// What the editor tests share: the processor made as a host of one kind
// makes it (the kind decides, among other things, where the editor keeps its
// view settings and which dialogs it offers).

#include "Processor/Plugin/PluginProcessor.h"

#include <memory>

namespace EditorTest
{
    // The processor as the standalone shell makes it, or as a plug-in host.
    inline std::unique_ptr<FerrocantoOneV2PluginAudioProcessor> makeProcessor (bool standalone = false)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_VST3);
        std::unique_ptr<FerrocantoOneV2PluginAudioProcessor> p (static_cast<FerrocantoOneV2PluginAudioProcessor*> (createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }
}
