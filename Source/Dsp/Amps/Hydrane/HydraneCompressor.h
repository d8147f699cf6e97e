#pragma once

// HydraneCompressor6: the compressor at the input of every Hydrane bass amp.
//
// A feed-forward compressor with a fixed 8:1 ratio above a threshold, working
// sample by sample in double precision on float blocks, at the chain's
// oversampled rate:
//
//   level      a = |x| (stereo: the larger of the two; one gain for both)
//   detectors  p = max(a^2, 1e-8); peak = max(c peak + (1 - c) p, p) (instant
//              rise), mean = c mean + (1 - c) p, c = exp(-1 / (1 ms fs))
//   envelope   rises with a 30 ms time constant, falls with a program-
//              dependent one, 100 ms x mean / peak: the larger the crest of
//              the signal, the faster the release
//   gain       (envelope / threshold)^-0.875 above the threshold, else 1: the
//              envelope is brought to threshold x (envelope / threshold)^(1/8)
//   threshold  glides linearly to each new setting over 1024/2048/4096/8192
//              samples by rate band (the first setting after initialise jumps)
//   on / off   a linear crossfade between the untouched and the compressed
//              signal over 25 ms; switched off, the compressor runs until the
//              fade-out ends and then passes blocks untouched, holding its
//              state. Switching on restarts the detectors and the envelope.
//
// The owner's "Compressor" knob c becomes the threshold level
// thresholdForKnob (c) = 10^((6.021 - 36.021 c) / 20): +6.02 dB at 0, -30 dB
// at 1. Setters store plain values; the owner calls them, the updates and
// the processing on the audio thread (or while the block is out of the audio
// path).

#include "Dsp/Base/DspBase.h"

#include <cstdint>

class HydraneCompressor6 final : public FxModuleBase
{
public:
    HydraneCompressor6();

    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void initialise() override;
    // applyPendingChanges, then startThresholdRamp.
    void update() override;

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;
    void processStereoDouble (double* left, double* right, int numSamples);
    void processMonoDouble (double* samples, int numSamples);

    // Above 0.5: on (at once: a fade-in follows at applyPendingChanges); else
    // the fade-out target, taken at applyPendingChanges.
    void setOn (float value) noexcept;
    // The threshold target, a linear amplitude, taken at startThresholdRamp.
    void setAmount (float level) noexcept { targetThreshold = (double) level; }
    // 0: setOn, 1: setAmount (the values kept); other indices: nothing.
    void setParameter (int index, float value) noexcept;

    // The next applyPendingChanges takes the on/off target at once, no fade.
    void restartFade() noexcept;
    // Takes the on/off target: switching on restarts the detectors and jumps
    // the threshold; then the crossfade to the target starts.
    void applyPendingChanges() noexcept;
    // Starts the threshold's glide from where it stands to the target.
    void startThresholdRamp() noexcept;

    // The threshold level for the owner's "Compressor" knob (single precision).
    static float thresholdForKnob (float knob) noexcept;

    // For tests and tools.
    bool isOn() const noexcept { return on; }
    bool isFading() const noexcept { return fading; }
    double getMix() const noexcept { return mix; }
    double getEnvelope() const noexcept { return envelope; }
    double getPeakPower() const noexcept { return peakPower; }
    double getMeanPower() const noexcept { return meanPower; }
    double getThreshold() const noexcept { return threshold; }
    double getTargetThreshold() const noexcept { return targetThreshold; }
    int getThresholdRampLength() const noexcept { return thresholdRampLength; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getParameter (int index) const noexcept { return index == 0 || index == 1 ? parameters[index] : 0.0f; }

private:
    template <typename Sample>
    void run (Sample* left, Sample* right, int numSamples) noexcept;

    float parameters[2] = { 0.0f, 0.0f };
    bool on = false;
    double envelope = 0.0, peakPower = 0.0, meanPower = 1.0e-8;
    double attackCoefficient = 0.0, detectorCoefficient = 0.0, releaseScale = 0.0;
    double threshold = 0.0, targetThreshold = 0.0, thresholdStep = 0.0;
    int16_t thresholdRampCount = 0;
    bool thresholdJump = true;
    int thresholdRampLength = 2048;
    double thresholdRampLengthD = 2048.0;
    int fadeLength = 220;
    double fadeLengthD = 220.0;
    double mix = 0.0, targetMix = 0.0, fadeTarget = 0.0, mixStep = 0.0;
    bool fading = false;
    int fadeCount = 0;
    bool snapMix = true;
};
