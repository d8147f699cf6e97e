#pragma once

// TunerYin: the tuner's pitch detector.
//
// The processor feeds it the instrument signal at the head of the audio road.
// While it is on, every sample passes a 5 kHz low-pass and a 30 Hz high-pass
// twice (one-pole, trapezoidal) and is collected into consecutive,
// non-overlapping 40 ms blocks; the newest complete block is handed to the
// message thread through one flag. On request the message thread estimates
// the fundamental of that block with the YIN method: difference function,
// cumulative-mean normalisation, absolute threshold (0.05) and parabolic
// interpolation around the first dip below it. The tuner can also mute the
// signal it is fed, so the player tunes in silence.
//
// Threads. The feed runs on the audio thread and only filters and copies; the
// estimate (cost growing with the square of the block) runs in getPitch on
// the message thread. The analysis block belongs to the audio thread while
// the flag is clear and to the message thread while it is set. Parameters are
// atomics written by the panel and read at the next block. setSampleRate and
// prepare (from prepareToPlay) swap the buffers and the estimator under a
// spin lock that getPitch only tries, so an estimate never reads freed memory.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Blocks/OnePole.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// YIN estimate of one block: N samples, lags 2 .. N/2 - 1.
class YinPitchEstimator
{
public:
    YinPitchEstimator (int sampleRate, int blockLength, float threshold);
    ~YinPitchEstimator();

    // Hz; -1 when the block shows no period; 0 for a silent block or a flat parabola.
    float estimate (const float* block);

    int getBlockLength() const noexcept { return blockLength; }
    int getHalfLength() const noexcept { return halfLength; }
    int getSampleRate() const noexcept { return sampleRate; }
    // The normalised difference d'(tau) of the last estimate.
    const float* getDifference() const noexcept { return difference.data(); }

private:
    int blockLength;
    int halfLength;
    int sampleRate;
    float threshold;
    std::vector<float> difference;
};

class TunerYin : public FxBase
{
public:
    static constexpr int numTunerParameters = 3;
    static constexpr float initialPitch = 160.0f;

    // The tuner's parameters in stored order: each row's setter hands a
    // stored value to the atomic the audio and message threads read.
    static const std::array<ParameterRow<TunerYin>, numTunerParameters> rows;

    TunerYin();
    ~TunerYin() override;

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;
    void setParameter (int index, float value) override;
    void parameterChanged (int) override { }
    float getDefaultValue (int index) override;
    const char* getParameterName (int index) override;
    void setBlockSize (int, bool) override { }
    void allocateBuffers (int, bool) override { }
    void prepare() override;
    void update() override { }

    // Message thread (the tuner panel).
    bool isActive() const noexcept { return on.load(); }
    float getPitch();
    // How many blocks getPitch has measured: the pitch it returns is the
    // initial 160 Hz until the first, and stays at the last estimate when
    // the feed stops (no audio device running).
    unsigned int getEstimateCount() const noexcept { return estimateCount.load(); }
    float getReferenceFrequency() const noexcept { return referenceHz.load(); }

    // Inspection.
    int getAnalysisLength() const noexcept { return analysisLength; }
    bool isBlockWaiting() const noexcept { return blockWaiting.load(); }
    bool isMuted() const noexcept { return mute.load(); }

private:
    template <typename Source>
    bool feed (int numSamples, Source&& source);
    void handOver() noexcept;

    OnePoleLowpass lowpassA, lowpassB;
    OnePoleHighpass highpassA, highpassB;

    std::atomic<bool> on { false }, mute { false };
    std::atomic<float> referenceHz { 440.0f };
    bool previousOn = false;

    int analysisLength = 0; // N = ceil (rate x 0.04)
    int hopLength = 0;
    int writeCount = 0;
    int hopCounter = 0;
    std::vector<float> blockBuffer, analysisBuffer;

    std::atomic<bool> blockWaiting { false };
    std::atomic<bool> staleBlock { false }; // the waiting block predates a clear
    std::atomic<float> lastPitch { initialPitch };
    std::atomic<unsigned int> estimateCount { 0 };

    std::unique_ptr<YinPitchEstimator> estimator;
    juce::SpinLock swapLock; // buffers and estimator against getPitch
};
