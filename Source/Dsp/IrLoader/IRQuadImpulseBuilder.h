#pragma once

// The IRQuad impulse-response builder: four user responses ("slots", each a
// WAV file, a unit impulse or nothing) shaped and combined into one stereo or
// mono response of M samples (4096 up to 62 kHz, 8192 above), installed into
// a ZeroLatencyConvolver. Runs off the audio thread only, one build at a time.
//
// Per slot (buildSlotImpulse): delay, polarity x level, then pan (stereo) or
// a downmix of the first two channels (mono), and a Hamming fade centred on
// the response's peak so that a response cut short at M ends at 0.08 instead
// of a step. Routings (buildCombined), stages from left to right, a bracketed
// convolution only while that slot is switched on:
//
//   0  S1 + S2 + S3 + S4            3  S1 [* S2] + S3 [* S4]
//   1  (S1 + S2 + S3) [* S4]        4  S1 [* S2] [* S3] [* S4]
//   2  (S1 + S2) [* S3] [* S4]
//
// A * B is the first M samples of the linear convolution of A's first M with
// B's first M - 1 samples, by 16384-point FFTs (2M - 2 <= 16384: no wrap).
// The result is normalised to a peak of 1 (one factor for both channels).

#include "Dsp/Blocks/Fft/RealFft.h"
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"
#include "Dsp/IrLoader/WavFileReader.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace IRQuad
{
    constexpr int numSlots = 4;
    constexpr int capacity = 8192; // samples per slot channel and per response
    constexpr int fftLength = 16384;
    constexpr int numRoutings = 5;
    constexpr const char* emptyText = "empty";
    constexpr const char* drySignalText = "dry signal";

    // The response length M and the convolver set at a rate.
    constexpr bool isLowRate (float rate) noexcept { return rate <= 62000.0f; }
    constexpr int maxLength (bool lowRate) noexcept { return lowRate ? 4096 : 8192; }
}

class IRQuadImpulseBuilder
{
public:
    // One slot's shape, from its knobs.
    struct Shape
    {
        bool on = false;
        int delay = 0;         // samples, may be negative
        double polarity = 1.0; // +1 or -1
        double pan = 0.5;      // stereo: left x (1 - pan), right x pan
        double level = 1.0;
    };

    // What a slot's last file load gave: the file's samples converted to the
    // processing rate.
    struct SlotRecord
    {
        int sampleRate = 0; // the file's own rate, for the panel
        int frames = 0;     // frames held at the processing rate (at most capacity); 0 when empty or refused
        int channels = 0;
        std::unique_ptr<double[]> left, right; // channels 0 and 1 of each frame (left twice for mono)
    };

    IRQuadImpulseBuilder();

    // Reads a slot's file from its text: "empty" and "dry signal" hold no file;
    // anything else is a stored absolute path (a relative or malformed one is
    // refused). A refused file leaves the slot empty with its reason. A file
    // at another rate than processingRate is converted to it (band-limited,
    // BandLimitedResampler.h), so the response keeps its pitch and length; a
    // file whose rate lies outside 1 to 768 kHz is refused (the reader's
    // badSampleRate).
    void loadSlotFile (int slot, const juce::String& text, double processingRate);
    void loadSlotFromMemory (int slot, const void* data, std::size_t size, double processingRate);
    void clearSlot (int slot) noexcept;

    // One slot's shaped response into its outputs (left, and right when stereo).
    void buildSlotImpulse (int slot, bool stereo, const Shape& shape, const juce::String& text, int maxLength) noexcept;

    // Combines the shaped slots in a routing (clamped to 0..4) and normalises.
    void buildCombined (int routing, bool stereo, const bool slotOn[IRQuad::numSlots], int maxLength) noexcept;

    // Hands the combined pair to the convolver (the set for the rate).
    void install (ZeroLatencyConvolver& convolver, bool highSet) const noexcept;

    // acc := the first maxLength samples of acc (first maxLength) convolved
    // with b (first maxLength - 1). acc is a work buffer of fftLength.
    void convolveInPlace (double* acc, const double* b, int maxLength) noexcept;

    // a := a x b, bin by bin, for two spectra of RealFft's layout (interleaved
    // re, im; bins 0 and N/2 real).
    static void multiplySpectra (double* a, const double* b, int fftLength) noexcept;

    // Zeroes every response and record.
    void clearAll() noexcept;

    const SlotRecord& getSlot (int slot) const noexcept { return slots[slot & 3]; }
    WavFileReader::Refusal getSlotRefusal (int slot) const noexcept { return (WavFileReader::Refusal) refusals[slot & 3].load(); }
    const double* getSlotOutput (int slot, int channel) const noexcept { return slotOutputs[slot & 3][channel & 1].get(); }
    const double* getCombined (int channel) const noexcept { return channel == 0 ? combinedLeft.get() : combinedRight.get(); }

private:
    void combineChannel (int routing, int channel, const bool slotOn[IRQuad::numSlots], int maxLength, double* out) noexcept;
    void takeFromReader (int slot, const WavFileReader& reader, double processingRate);
    void fromSlotOutputs (double* acc, std::initializer_list<int> slots, int channel, int maxLength) noexcept;

    SlotRecord slots[IRQuad::numSlots];
    std::atomic<int> refusals[IRQuad::numSlots] {};
    std::unique_ptr<double[]> slotOutputs[IRQuad::numSlots][2];
    std::unique_ptr<double[]> combinedLeft, combinedRight;

    RealFft fft { IRQuad::fftLength };
    RealFft::Buffer accumulator, operand, spectrumA, spectrumB;
};
