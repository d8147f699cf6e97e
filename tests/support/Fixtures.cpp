#include "support/Fixtures.h"

#include "support/TestSources.h"

namespace Fixtures
{
    // The stored fixtures of the source tree: ctest's FERROCANTO_TEST_SOURCE_DIR,
    // else the folder the tests were configured from (a program run by hand).
    juce::File file (const juce::String& name)
    {
        return TestSources::fixtures().getChildFile (name);
    }

    juce::MemoryBlock bytes (const juce::String& name)
    {
        juce::MemoryBlock block;
        file (name).loadFileAsData (block);
        return block;
    }
}
