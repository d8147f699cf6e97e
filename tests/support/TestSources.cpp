/*
 * Locates the source tree, the environment ahead of the compiled-in path, and reads the tests'
 * rewrite switches.
 */
#include "support/TestSources.h"

#include <cstdlib>

namespace TestSources
{
juce::File root()
{
    // An empty variable counts as unset and falls through to the configured folder.
    if (const char* source = std::getenv ("FERROCANTO_TEST_SOURCE_DIR"); source != nullptr && *source != 0)
        return juce::File (source);
    return juce::File (FDEK_CONFIGURED_SOURCE_DIR);
}

juce::File fixtures()
{
    return root().getChildFile ("tests/fixtures");
}

bool rewriteRequested (const char* variable)
{
    const char* value = std::getenv (variable);
    return value != nullptr && juce::String (value) == "1";
}
} // namespace TestSources
