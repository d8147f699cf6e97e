#pragma once

// SpringReverb: a tank of two springs, A (about 60 ms) and B (about 68 ms),
// each with a low and a high band.
//
//   low band   the input, delayed by the spring's length, plus the band's
//              line output times the feedback gain (negative: each trip is
//              inverted) plus 0.05 of the high band: 40 Hz high-pass, a
//              cascade of 100 all-passes run at about 8.8 kHz between
//              Chebyshev decimation and interpolation filters (the spring's
//              dispersion: the falling chirp of a struck spring), then the
//              line with its echo and ripple taps, whose output returns
//              through a high shelf set by Tone
//   high band  the input above 4.2 kHz split at 10 kHz: below through a
//              decimated cascade of 100 all-passes, above through a delay
//              matched to that cascade at 10 kHz; the sum feeds a second
//              line that returns with the same feedback gain
//
// The wet signal is the low bands' chirps (through the spring equaliser and
// a 4.2 kHz low-pass) with a trace of the high bands. The lines' read
// positions wander by smoothed noise from one seeded table and two slow
// LFOs. Between 46 and 68 kHz the low band is upsampled by two before the
// decimation so that the chirp runs near 8.7 kHz there too.
//
// The loops close only through the lines, whose reads lie far behind the
// write, so a block runs in runs of up to 128 samples, one stage at a time
// over the run (the lines give their outputs first and store their inputs
// last): the filters' recursions overlap instead of queueing behind every
// sample's whole chain, with each stage's arithmetic unchanged.
//
// StereoOn does not clear the tank: it moves the left spring A and right
// spring B to slightly longer input taps and flips the feedback sign of the
// other two, which decorrelates the sides.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Reverb/ChirpBlocks.h"
#include "Dsp/Effects/Reverb/ChirpDelayLine.h"
#include "Dsp/Effects/Reverb/RateBandedFilters.h"
#include "Dsp/Effects/Reverb/ReverbBlocks.h"
#include "Dsp/Effects/Reverb/ReverbRows.h"
#include "Dsp/Effects/Reverb/SpringBlocks.h"
#include "Dsp/Base/SmoothVolume.h"

#include <array>
#include <atomic>
#include <vector>

class SpringReverb : public EffectEngine
    , public ReverbRows::Indices
{
    // What the rows drive: the feedback and the shelves' gain at once; at
    // block start the shelves' design and the level ramps.
    void storeFeedback (float value) noexcept;
    void storeShelfGain (float value) noexcept;
    void configureShelves() noexcept;
    void startDryRamp() noexcept;
    void startWetRamp() noexcept;

public:
    static constexpr auto rows = ReverbRows::rows<SpringReverb> ({
        &ParameterRows::setWith<SpringReverb, &SpringReverb::storeFeedback>,
        &ParameterRows::setWith<SpringReverb, &SpringReverb::storeShelfGain>,
        &ParameterRows::run<SpringReverb, &SpringReverb::configureShelves>,
        &ParameterRows::run<SpringReverb, &SpringReverb::startDryRamp>,
        &ParameterRows::run<SpringReverb, &SpringReverb::startWetRamp>,
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static constexpr int numSpringParameters = (int) rows.size();

    SpringReverb();

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    static float reverbLaw (float x) noexcept; // r = ln(1 + 80 x) / ln 81
    static float toneLaw (float x) noexcept;   // t = ln(1 + 4.445 x) / ln 5.445

    // The noise table and the lines' start indices (low A, low B, high A, high B).
    const std::vector<float>& getNoiseTable() const noexcept { return noiseTable; }
    int getNoiseStart (int line) const noexcept { return noiseStarts[(size_t) line]; }

    struct Lengths
    {
        int lowA, lowB, highA, highB, wideA, wideB, wideHighA, wideHighB, M, H;
        bool upsampled;
    };
    Lengths getLengths() const noexcept;
    const ChirpDelayLine& getLine (int line) const noexcept { return line < 2 ? lowLines[line] : highLines[line - 2]; }
    float getFeedbackGain() const noexcept { return feedbackGain.load (std::memory_order_relaxed); }

    // The longest run of samples rendered stage by stage, and this rate's.
    static constexpr int maxRun = ChirpLowDS::maxRun;
    int getRunLength() const noexcept { return runLength; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    template <int N>
    void render (float* left, float* right, int numSamples, bool filtered) noexcept;
    template <int N>
    void renderRun (float* const* io, int numSamples, bool filtered) noexcept;
    template <int N, class Cascade>
    void chirpRun (Cascade* cascades, int length, int& phase, int factor) noexcept;

    // Per spring (A, B).
    OnePole lowCuts[2], highCuts[2];
    ChirpDownSampleFilter decimators[2], interpolators[2];
    ChirpLowDS lowChirps[2];
    ChirpDelayLine lowLines[2], highLines[2];
    BiquadFilter toneShelves[2];
    CrossLow10k splitLows1[2], splitLows2[2];
    CrossHigh10k splitHighs1[2], splitHighs2[2];
    ChirpHighDS highChirps[2];
    ChirpFractionalDelay alignDelays[2];
    LP4k2_6P preUps[2], interpUps[2], reconUps[2], postDowns[2];
    WavetableSineOsc lfoA;
    WavetableCosOsc lfoB;

    OnePole inputHighPass;
    ChirpEq springEq;
    SpringLowpassFilter springLowpass;
    std::vector<double> inputRings; // left, then right
    int ringSize = 16384, writeIndex = 0;
    std::vector<float> noiseTable;
    std::array<int, 4> noiseStarts {};

    int M = 5, lowPhaseMax = 4, H = 2, highMask = 1;
    bool upsampledBand = false;
    int lowPhase = 0, highPhase = 0;
    int tapLow[2] {}, tapHigh[2] {}, tapWideLow[2] {}, tapWideHigh[2] {};

    std::atomic<float> feedbackGain { 0.0f };
    std::atomic<float> shelfGainDb { 0.0f };
    SmoothVolume wetRamp, dryRamp;

    // Carried per spring and channel.
    double lowOut[2][2] {}, highOut[2][2] {}, highSum[2][2] {};

    // A run's values by spring, channel and sample (half-sample where upsampled).
    struct Run
    {
        double p[2][2][maxRun];          // the high band, then its sum with the chirped part
        double a[2][2][maxRun];          // the low band
        double lineOut[2][2][maxRun];    // a line's outputs
        double halves[2][2][2 * maxRun]; // the decimated paths
        double lowSum[2][maxRun];
        float lfo[2][maxRun];
    };
    Run run;
    int runLength = maxRun;
};
