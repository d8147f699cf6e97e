#pragma once

// The cabinet modeller's impulse-response builder: from the two microphone
// slots' cabinet data to one stereo (or mono) response at the module's rate,
// installed into a ZeroLatencyConvolver. Runs off the audio thread only.
//
// Per slot, at 96 kHz:
//   position   the six measured responses of the chosen angle set are
//              blended bilinearly, across the three axis positions (two
//              halves: 0..0.5 and 0.5..1) and between the two distances, in
//              single precision as the data is;
//   polarity   the result is negated when the slot's phase is inverted;
//   delay      it is shifted by delay 96 samples (0..1 ms), fractions by
//              four-point Lagrange interpolation.
// Mix: stereo places each slot by its panning and volume; mono cross-fades
// from A to B and applies one volume. Rate: at any rate but 96 kHz the
// response is converted band-limited (BandLimitedResampler.h), so nothing
// above the new band folds back into it and the band keeps its level; the
// converted response keeps its gain and starts the converter's lead-in (8
// samples at 44.1 and 48 kHz) late.

#include "Dsp/Cabinet/CabinetData.h"
#include "Dsp/Cabinet/ZeroLatencyConvolver.h"

#include <memory>

namespace CabinetImpulse
{
    constexpr int length = 8192;
    constexpr double dataRate = 96000.0;
    constexpr int maxDelaySamples = 96;

    // The convolution set the cabinet modeller uses at a rate: high from 68 kHz.
    constexpr bool usesHighSet (float sampleRate) noexcept { return sampleRate >= 68000.0f; }

    // One microphone's 96 kHz response into out (8192 doubles).
    void buildMicImpulse (double* out, float axis, float distance, float delay, bool invert,
                          const float* const responses[CabinetData::responsesPerSet]);

    // x (8192 doubles at 96 kHz) to y (8192 doubles at sampleRate). x and y
    // may not overlap.
    void convertFrom96k (const double* x, double* y, float sampleRate) noexcept;
}

class CabinetImpulseBuilder
{
public:
    struct Slot
    {
        bool on = false;
        bool invert = false;
        bool angleSet1 = false;
        float axis = 0.0f;
        float distance = 0.0f;
        float delay = 0.0f;
        float panning = 0.5f;
        float volume = 0.5f;
        juce::String cabinet, microphone;
    };

    struct Settings
    {
        bool stereo = false;
        Slot a, b;
        float mixAB = 0.5f;
        float volumeAB = 0.5f;
    };

    CabinetImpulseBuilder();

    // Reads the slot files whose names changed, builds both microphones, mixes
    // and converts them, and installs the pair into conv (one build at a time).
    void rebuild (const Settings& settings, float sampleRate, ZeroLatencyConvolver& conv);

    // The stereo or mono mix of the two microphone responses at 96 kHz into
    // left and right (8192 each), before rate conversion.
    static void mix (const Settings& settings, const double* micA, const double* micB, double* left, double* right) noexcept;

    // How the last load of a slot (0 = A, 1 = B) went.
    CabinetData::Status getSlotStatus (int slot) const noexcept { return data[slot & 1].getStatus(); }

    // A slot with names whose file was missing, refused, short or broken.
    bool hasMissingData() const noexcept;

    const double* getMicImpulse (int slot) const noexcept { return micImpulse[slot & 1].get(); }
    int getFileLoads() const noexcept { return fileLoads; }

    // Forget the loaded names: the next rebuild reads both files again.
    void forgetLoadedNames();

private:
    CabinetData data[2];
    juce::String loadedCabinet[2], loadedMicrophone[2];
    std::unique_ptr<double[]> micImpulse[2];
    std::unique_ptr<double[]> working[2];
    int fileLoads = 0;
};
