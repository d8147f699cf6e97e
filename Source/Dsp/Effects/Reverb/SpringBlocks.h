#pragma once

// The amp-style spring reverb (the C-Spring module): a spring tank as two
// springs per side, each a loop of dispersion and delay.
//
//   ChirpEq          the springs' coloration: a two-pole resonator whose unit
//                    delays are stretched to K = fs / (2 f) samples (a ring
//                    delay plus a first-order all-pass for the fraction), so
//                    its response repeats every 2 f: a peak at the chosen
//                    frequency, notches at 0 and every multiple of f. Below
//                    34.05 kHz, where K is too short, a one-pole low-pass at
//                    the bandwidth instead.
//   ChirpHP          bilinear first-order high-pass (40 Hz at the loop input).
//   ChirpLowDSOld    one spring: the input minus g times the delayed output,
//                    high-passed, decimated by M (2..16 by rate band, the
//                    cascade runs at 11-12 kHz), a cascade of N double all-
//                    pass sections (the dispersion that turns a click into
//                    a falling chirp), interpolated back, into a delay line
//                    whose length is the loop time less the cascade's own
//                    delay. Two taps inside the line add the echo and ripple
//                    of a real spring's reflections; the read position
//                    wanders by smoothed noise (each spring its own small
//                    generator, seeded 5778, so a render is reproducible;
//                    one draw a step serves both lanes of a stereo call, so
//                    with stereo off both channels wander alike).
//   CinnabrixSpring  two input taps (36 and 42 ms), each into one spring;
//                    the springs' mean through the equaliser and a 5 kHz
//                    Chebyshev low-pass, mixed with the dry signal through
//                    two gain ramps. In stereo the right side runs its own
//                    two springs, each set a little apart from its left twin.
//
// Rings are powers of two sized in setSampleRate for the rate (16384 up to
// 192 kHz), so processing never allocates and indices wrap by masking.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Effects/Reverb/QuadLanes.h"
#include "Dsp/Effects/Reverb/RateBandedFilters.h"
#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/SmoothVolume.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ChirpEq : public ModuleBase
{
public:
    static constexpr int ringSize = 64;

    ChirpEq() noexcept { ChirpEq::clearState(); }

    void setSampleRate (float fs) override
    {
        DspBase::setSampleRate (fs);
        lowRate = fs < 34050.0f;
    }
    void reset() override { clearState(); }
    void clearState() override;
    void update() override;

    void setFrequency (float hz) noexcept
    {
        f = hz;
        K = sampleRate * 0.5f / hz;
    }
    void setSecondParameter (float hz) noexcept { fPeak = hz; }
    void setThirdParameter (float hz) noexcept { B = hz; }

    template <int N>
    void process (Lanes<N> x) noexcept;
    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

    // For tests: the stretch, its whole part for the rings, the coefficients.
    float getK() const noexcept { return K; }
    int getKint() const noexcept { return Kint; }
    double getC() const noexcept { return c; }
    double getG0() const noexcept { return g0; }
    double getA1() const noexcept { return a1; }
    double getA2() const noexcept { return a2; }
    bool isLowRate() const noexcept { return lowRate; }

private:
    struct Section
    {
        double s1 = 0.0, s2 = 0.0;
    };
    struct Channel
    {
        std::array<double, ringSize> X {}, E {}, Y {}, F {};
        Section sections[4];
        double onePole = 0.0;
    };

    // One stretched delay's all-pass part (with its one-sample delay).
    double section (Section& s, double u) const noexcept
    {
        const double out = c * s.s1 + s.s2;
        s.s2 = s.s1;
        s.s1 = u - c * s.s1;
        return out;
    }

    float f = 4350.0f, fPeak = 10.0f, B = 2200.0f, K = 5.0f;
    int i = 0, Kint = 4;
    Channel channels[2];
    double g0 = 0.0, c = 0.0, a1 = 0.0, a2 = 0.0;
    bool lowRate = false;
    double onePoleGain = 0.0, onePolePole = 0.0;
};

class ChirpHP : public ModuleBase
{
public:
    ChirpHP() noexcept { ChirpHP::clearState(); }

    void setCutoff (float hz) noexcept { fc = hz; }
    void update() override;
    void reset() override { clearState(); }
    void clearState() override
    {
        xPrev[0] = xPrev[1] = yPrev[0] = yPrev[1] = 0.0;
    }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        for (int c = 0; c < N; ++c)
        {
            const double y = b0 * x[c] - b1 * xPrev[c] + p * yPrev[c];
            xPrev[c] = x[c];
            yPrev[c] = y;
            x[c] = y;
        }
    }
    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

private:
    float fc = 40.0f;
    double b0 = 0.0, b1 = 0.0, p = 0.0;
    double xPrev[2], yPrev[2];
};

class ChirpLowDSOld : public ModuleBase
{
public:
    static constexpr int maxStages = 55;
    static constexpr uint32_t seed = 5778;

    ChirpLowDSOld();

    // M by band; the rings sized for the longest loop this rate can be set to.
    void setSampleRate (float fs) override;
    void reset() override { clearState(); }
    void clearState() override;

    void setNumStages (float n);
    void setFrequency (float hz);
    void setCoefficient (float coefficient);
    void setDelayTime (float seconds);
    void setRippleFactor (float q);
    void setNoiseDepth (int samples) noexcept { noiseDepth = samples; }
    void setEchoGain (float gain) noexcept { echoGain = (double) gain; }
    void setRippleGain (float gain) noexcept { rippleGain = (double) gain; }
    void setFeedbackGain (float gain) noexcept { g = (double) gain; }

    template <int N>
    void process (Lanes<N> x) noexcept;
    void processMono (double& sample) override { process (Lanes<1>::of (sample)); }
    void processStereo (double& left, double& right) override { process (Lanes<2>::of (left, right)); }

    // A run of x.length steps (at most maxRun), stage by stage: the same as
    // process step by step. The loop closes only through the line, whose
    // taps and read lie at least runLimit() steps back, so the run's
    // feedback comes first and its inputs are stored last. A longer run (a
    // line too short for that) goes step by step.
    static constexpr int maxRun = 128;
    template <int N>
    void processRun (LaneBlock<N> x) noexcept;
    int runLimit() const noexcept { return std::min (main, L); }

    // Runs of two springs (p over x, q over y, runs of one length): the same
    // as p.processRun (x) and q.processRun (y). Their cascades go side by
    // side as one packed value over the stages both have, the longer one's
    // remaining stages alone; springs whose steps differ (decimation phase,
    // node slots) run one after the other.
    template <int N>
    static void processRunPair (ChirpLowDSOld& p, LaneBlock<N> x, ChirpLowDSOld& q, LaneBlock<N> y) noexcept;

    int getDecimation() const noexcept { return M; }
    int getCascadeDelay() const noexcept { return cascadeDelay; }
    int getLength() const noexcept { return L; }
    int getEcho() const noexcept { return echo; }
    int getRipple() const noexcept { return ripple; }
    int getMain() const noexcept { return main; }
    float getK() const noexcept { return K; }
    int getRingSize() const noexcept { return ringSize; }
    int getNoiseDepth() const noexcept { return noiseDepth; }

private:
    // A run's values between its parts: the lanes, which steps run the
    // cascade (T of them), where the line stood at the start.
    struct Run
    {
        double v[2][maxRun];
        int steps[maxRun];
        int T = 0, start = 0, length = 0;

        template <int N>
        LaneBlock<N> lanes() noexcept
        {
            LaneBlock<N> x {};
            for (int c = 0; c < N; ++c)
                x.v[c] = v[c];
            x.length = length;
            return x;
        }
    };
    // Before the cascade: feedback, input, high-pass (runFeeds, for C
    // springs side by side: their line steps' and high-passes' recursions
    // overlap), decimation, the steps that take the cascade (runPick).
    template <int N>
    void runFront (LaneBlock<N> x, Run& run) noexcept;
    template <int N, int C>
    static void runFeeds (ChirpLowDSOld* const* springs, const LaneBlock<N>* x, Run* runs) noexcept;
    template <int N>
    void runPick (Run& run) noexcept;
    // Stages [from, to) of the cascade over the run's cascade steps.
    template <int N>
    void runStages (Run& run, int from, int to) noexcept;
    // After the cascade: interpolation, then output and the line's inputs (runStore).
    template <int N>
    void runBack (LaneBlock<N> x, Run& run) noexcept;
    template <int N>
    void runStore (LaneBlock<N> x, Run& run) noexcept;
#if FDEK_REVERB_QUADS
    // Both springs' stereo lanes as four lanes over their common stages.
    FDEK_REVERB_CLONES static void runCommonQuad (ChirpLowDSOld& p, Run& a, ChirpLowDSOld& q, Run& b, int stages) noexcept;
#endif
    // Both springs' mono lanes as two lanes over their common stages.
    static void runCommonPair (ChirpLowDSOld& p, Run& a, ChirpLowDSOld& q, Run& b, int stages) noexcept;

    void deriveDelayLine();
    // A uniform integer 0..32767 from this chain's own generator.
    int draw() noexcept
    {
        random = random * 1103515245u + 12345u;
        return (int) ((random >> 16) & 0x7fff);
    }
    // The feedback the line gives channel c after a step's input is stored
    // at w: its taps, the wander (one noise value for every lane), the read.
    double lineStep (int c, float noiseValue) noexcept;
    // lineStep for each of N lanes into out. shared: the lanes' wander
    // values are equal bit for bit; one draw feeds them all, so they stay
    // equal, and the read position is worked out once for every lane.
    template <int N>
    void lineSteps (float noiseValue, bool shared, double* out) noexcept;
    bool wanderShared() const noexcept;
    float nextNoise() noexcept { return (6.0f * (10923.0f * (float) draw() / 32767.0f) - 32766.0f) / 32767.0f; }

    int stages = 50;
    float f = 5500.0f;
    double a = 0.6;
    float K = 5.0f;
    // Per channel and stage: the two sections' nodes, this step's and the previous step's value.
    struct Node
    {
        double x[2], y[2];
    };
    std::array<std::array<Node, maxStages>, 2> nodes {};
    unsigned counter = 0;
    ChirpDownSampleFilterOld decimation, interpolation;
    int phase = 0, M = 4;
    float T = 0.056f;
    int cascadeDelay = 0, L = 0, echo = 0, ripple = 0, main = 0;
    float rippleFactor = 0.5f;
    double echoGain = 0.1, rippleGain = 0.1;
    int noiseDepth = 4;
    double fb[2] = { 0.0, 0.0 };
    double g = -0.64;
    std::vector<double> rings; // left ringSize values, then right
    int ringSize = 16384, w = 0;
    double noise[2] = { 0.0, 0.0 };
    ChirpHP highpass;
    uint32_t random = seed;
};

class CinnabrixSpring : public FxModuleBase
{
public:
    CinnabrixSpring();

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

    void setStereoOn (bool on) noexcept { stereoOn.store (on, std::memory_order_relaxed); }
    // Ramp targets (audio thread); the ramps start at startWetRamp / startDryRamp.
    void setWetLevel (float gain) noexcept { wetRamp.setTargetGain (gain); }
    void setDryLevel (float gain) noexcept { dryRamp.setTargetGain (gain); }
    void startWetRamp() noexcept { wetRamp.startRamp(); }
    void startDryRamp() noexcept { dryRamp.startRamp(); }

    void processMono (float* x, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

    int getTapDelay (int tap) const noexcept { return tapDelays[tap]; }
    const ChirpLowDSOld& getSpring (int index) const noexcept { return springs[index]; }
    int getInputRingSize() const noexcept { return inputRingSize; }

private:
    enum
    {
        aLeft,
        bLeft,
        aRight,
        bRight
    };

    static constexpr int maxRun = ChirpLowDSOld::maxRun;
    // The longest run the springs in use take.
    int runLength (std::initializer_list<int> springsUsed) const noexcept;

    SmoothVolume wetRamp, dryRamp;
    std::atomic<bool> stereoOn { false };
    ChirpLowDSOld springs[4];
    std::vector<double> inputRings; // left, then right
    int inputRingSize = 16384, w = 0;
    int tapDelays[2] = { 0, 0 };
    ChirpEq equaliser;
    CinnabrixSpringLowpassFilter lowpass;
};
