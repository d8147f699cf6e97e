#pragma once

// WAV images written byte by byte for the reader's tests, the fuzz seeds and
// the modules that need a response file: every header field set on purpose,
// so a test can make the odd files users' tools produce (extra chunks, pad
// bytes, wrong sizes, big-endian "RIFX", unsupported formats).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace WavBytes
{
    struct Chunk
    {
        std::string tag;           // four characters
        std::vector<uint8_t> body; // a pad byte follows an odd body
    };

    struct Spec
    {
        uint16_t format = 1; // 1 PCM, 3 float, 0xFFFE extensible
        int16_t channels = 1;
        uint32_t sampleRate = 48000;
        uint16_t bits = 16;
        int16_t blockAlign = -1;          // -1: channels x bits / 8
        bool bigEndian = false;           // "RIFX": every field and sample byte-reversed
        std::vector<Chunk> before;        // chunks between "fmt " and "data"
        int64_t claimedDataSize = -1;     // -1: the true size
        std::vector<uint8_t> sampleBytes; // the data chunk's body
    };

    // Sample codes to their bytes in the layout's width and byte order (integers;
    // floats as their bit patterns through floatsToBytes).
    std::vector<uint8_t> codes (const Spec& spec, const std::vector<int64_t>& values);
    std::vector<uint8_t> floats (const Spec& spec, const std::vector<float>& values);

    std::vector<uint8_t> image (const Spec& spec);

    // A file with that image.
    void write (const juce::File& file, const Spec& spec);

    // The response every test program finds in its sandboxed common data
    // folder (TestMain writes it): a decaying 24-bit stereo response of 3000
    // frames at 48 kHz, the same on every build.
    juce::File testResponseFile();
    void installTestResponse();
}
