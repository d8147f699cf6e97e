#pragma once

// Stored test files in tests/fixtures/, found through the source folder the
// test runner names (FERROCANTO_TEST_SOURCE_DIR) or, in a test program run
// by hand, the folder the tests were configured from (TestSources).

#include <juce_core/juce_core.h>

namespace Fixtures
{
    // The fixture's file; a file that does not exist when the variable is
    // missing, so the test's own existence check reports it.
    juce::File file (const juce::String& name);

    // The file's bytes as they are stored.
    juce::MemoryBlock bytes (const juce::String& name);
}
