// Main preset navigation: the ordered list of preset files under the main
// preset folder and the current position in it.

#include "PluginProcessor.h"

void FerrocantoOneV2PluginAudioProcessor::selectPreset (const juce::String& presetPath)
{
    selectedPresetPath = presetPath;
}
