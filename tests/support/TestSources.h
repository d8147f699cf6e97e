#pragma once

// The source tree, for tests that read or (on request) rewrite files stored
// under tests/fixtures/: FERROCANTO_TEST_SOURCE_DIR (ctest sets it), else the
// folder the tests were configured from, so a test program run by hand
// finds them too.

#include <juce_core/juce_core.h>

namespace TestSources
{
    juce::File root();
    juce::File fixtures(); // tests/fixtures

    // True when the variable is set to "1": the test writes what it would
    // otherwise compare against.
    bool rewriteRequested (const char* variable);
}
