#include "support/Fixtures.h"

#include <cstdlib>

namespace Fixtures
{
    juce::File file (const juce::String& name)
    {
        const char* root = std::getenv ("FERROCANTO_TEST_SOURCE_DIR");
        if (root == nullptr || *root == 0)
            return juce::File ("/nonexistent-FERROCANTO_TEST_SOURCE_DIR-unset").getChildFile (name);
        return juce::File (juce::String::fromUTF8 (root)).getChildFile ("tests/fixtures").getChildFile (name);
    }

    juce::MemoryBlock bytes (const juce::String& name)
    {
        juce::MemoryBlock block;
        file (name).loadFileAsData (block);
        return block;
    }
}
