#pragma once

// Synthetic cabinet data files in the library's format, for tests: a 152-byte
// header, then two angle sets of six 8192-sample float responses.
//
// Every test program finds one cabinet installed in its sandboxed common data
// folder (TestMain installs it): folder testCabinet, microphone testMicrophone.

#include <juce_core/juce_core.h>

#include <functional>

namespace CabinetFiles
{
    constexpr const char* testCabinet = "Test Cabinet";
    constexpr const char* testMicrophone = "Test Mic";

    // Sample i of response r (0..5) of angle set s (0..1).
    using Samples = std::function<float (int s, int r, int i)>;

    // Writes a data file of the given length (the full 393,368 bytes unless
    // shorter), the header filled with headerByte.
    void write (const juce::File& file, const Samples& samples, int bytes = 393368, char headerByte = 'H');

    // A response that decays like a small cabinet's: different per set and response.
    float syntheticSample (int s, int r, int i);

    // Writes testCabinet / testMicrophone into the library under the common data folder.
    void installTestCabinet();
}
