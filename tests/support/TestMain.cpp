// Test entry point: a JUCE message manager exists for the whole run, as it
// does in the program, so modules (action broadcasters) and timers work.
// The user's folders point at a fresh temporary folder unless the caller set
// them, so no test ever reads or writes a real installation.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Named after the process: ctest starts many test processes at once, and
    // two that picked the same free name would share (and delete) one folder.
    auto sandbox = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("fdek-tests-" + juce::String ((int) getpid()), "", false);
    sandbox.createDirectory();
    for (auto* variable : { "FERROCANTO_DOCUMENTS_DIR", "FERROCANTO_USER_DATA_DIR", "FERROCANTO_COMMON_DATA_DIR" })
    {
        if (std::getenv (variable) == nullptr)
        {
            auto folder = sandbox.getChildFile (variable);
            folder.createDirectory();
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }
    }

    const int result = RUN_ALL_TESTS();
    sandbox.deleteRecursively();
    return result;
}
