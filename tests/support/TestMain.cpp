// Test entry point: a JUCE message manager exists for the whole run, as it
// does in the program, so modules (action broadcasters) and timers work.
// The user's folders point at a fresh temporary folder unless the caller set
// them, so no test ever reads or writes a real installation. The sandboxed
// common data folder holds one synthetic cabinet (support/CabinetFiles.h)
// and synthetic diode tables for the drive pedals (support/DriveTables.h).

#include "support/CabinetFiles.h"
#include "support/DriveTables.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // One folder per process: ctest runs many test programs at once, and a
    // name that is only checked for existence before it is made could be
    // picked by two of them (and deleted under one by the other).
    auto sandbox = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("fdek-tests-" + juce::String ((int) getpid()) + "-"
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    sandbox.createDirectory();
    const bool sandboxedCommonData = std::getenv ("FERROCANTO_COMMON_DATA_DIR") == nullptr;
    for (auto* variable : { "FERROCANTO_DOCUMENTS_DIR", "FERROCANTO_USER_DATA_DIR", "FERROCANTO_COMMON_DATA_DIR" })
    {
        if (std::getenv (variable) == nullptr)
        {
            auto folder = sandbox.getChildFile (variable);
            folder.createDirectory();
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }
    }
    if (sandboxedCommonData)
    {
        CabinetFiles::installTestCabinet();
        DriveTables::install (DriveTables::Shape::saturating);
    }
    WavBytes::installTestResponse();

    const int result = RUN_ALL_TESTS();
    sandbox.deleteRecursively();
    return result;
}
