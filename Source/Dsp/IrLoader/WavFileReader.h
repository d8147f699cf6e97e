#pragma once

// WavFileReader: one whole WAV impulse response into memory as interleaved
// doubles (frame 0 channel 0, frame 0 channel 1, ...) scaled to -1..+1, for
// the impulse-response loader. RIFF/WAVE with integer PCM of 16, 24 or 32
// bits or 32-bit IEEE float; no resampling, no channel conversion.
//
// Files come from users and presets, so the reader trusts nothing in them:
//   - the chunk list is walked (sizes and pad bytes), so the tags "fmt " and
//     "data" are only ever taken at chunk boundaries, never from inside a
//     comment or another chunk;
//   - sizes are 64-bit and the data size is capped by the bytes the file
//     holds (a short file claiming gigabytes reads what it has);
//   - only regular files up to maxFileBytes are read (no FIFO, device or
//     folder), of 1 to maxChannels channels, at a sample rate of
//     minSampleRate to maxSampleRate (the rates the loader converts from:
//     a response at any other rate cannot be brought to the processing
//     rate, and played sample for sample it would be the wrong length and
//     pitch), and float data holding NaN,
//     infinity or a sample beyond +-maxFloatSample is refused (a response
//     that loud is damaged and would make the convolution's output so).
// Every refusal leaves the reader empty with a reason the panel can show.
//
// Integer scaling is asymmetric: the most negative code maps to exactly -1,
// the most positive to exactly +1. Fields are decoded byte by byte, so the
// host's byte order never matters; a big-endian "RIFX" file (the same layout
// with every field and sample byte-reversed) is read through swapBytes16/32/
// Float.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class WavFileReader
{
public:
    static constexpr int64_t maxFileBytes = 64 * 1024 * 1024;
    static constexpr int maxChannels = 64;
    static constexpr float maxFloatSample = 16.0f;
    static constexpr uint32_t minSampleRate = 1000, maxSampleRate = 768000;

    enum class Refusal
    {
        none,
        cannotOpen,  // missing, unreadable, or not a regular file
        tooLarge,    // above maxFileBytes
        notRiffWave, // no "RIFF" (or "RIFX") .. "WAVE" header
        noFormatChunk,
        noDataChunk,
        unsupportedFormat, // neither integer PCM nor IEEE float (extensible, ...)
        unsupportedBits,   // not 16, 24 or 32 bits (8-bit, 64-bit float, ...)
        badChannelCount,   // no channels, or more than maxChannels
        badBlockAlign,
        noSamples,        // not one whole frame of data
        nonFiniteSamples, // float data holding NaN or infinity
        outOfMemory,
        samplesOutOfRange, // float data beyond +-maxFloatSample
        badSampleRate      // outside minSampleRate .. maxSampleRate
    };

    WavFileReader() = default;

    // Reads a file: regular files only, at most maxFileBytes.
    bool open (const juce::File& file);

    // Reads a WAV image held in memory.
    bool openFromMemory (const void* data, std::size_t size);

    double getSample (int index) const noexcept;
    int getNumSamples() const noexcept { return loaded ? numSamples : 0; }
    int getNumChannels() const noexcept { return loaded ? numChannels : 1; }
    int getSampleRate() const noexcept { return loaded ? sampleRate : 0; }
    bool isLoaded() const noexcept { return loaded; }
    const double* getSamples() const noexcept { return loaded ? samples.get() : nullptr; }

    // Back to the empty state (the refusal stays as it was).
    void release() noexcept;

    Refusal getRefusal() const noexcept { return refusal; }
    static const char* describe (Refusal r) noexcept;
    // The refusal as the player reads it: the file's name and the reason.
    static juce::String describe (Refusal r, const juce::String& fileName);

    // Byte-order reversal of a value read from a file.
    static int16_t swapBytes16 (int16_t value) noexcept;
    static int32_t swapBytes32 (int32_t value) noexcept;
    static float swapBytesFloat (float value) noexcept;

private:
    bool refuse (Refusal r) noexcept;
    uint16_t read16 (const uint8_t* p) const noexcept;
    uint32_t read32 (const uint8_t* p) const noexcept;

    bool swap = false; // a "RIFX" file
    bool loaded = false;
    Refusal refusal = Refusal::none;
    int numSamples = 0;
    int numChannels = 1;
    int sampleRate = 0;
    std::unique_ptr<double[]> samples;
};
