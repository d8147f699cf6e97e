#pragma once

// A main preset as a save writes it: the processor's patch written to a
// file, read back as text, the file removed again.

#include "Processor/Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace PresetFiles
{
    inline juce::String writtenText (FerrocantoOneV2PluginAudioProcessor& p)
    {
        auto file = juce::File::createTempFile ("hfdkp");
        EXPECT_TRUE (p.createPatchXml (true)->writeTo (file)) << file.getFullPathName();
        const auto text = file.loadFileAsString();
        file.deleteFile();
        return text;
    }
}
