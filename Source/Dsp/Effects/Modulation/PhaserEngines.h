#pragma once

// The phasers: ladders of first-order op-amp all-pass stages whose RC
// networks a swept resistor (a photocell or JFET driven by the LFO) retunes,
// part of the ladder output fed back into it, and the ladder output mixed
// with the dry signal so that the phase sweep becomes moving notches.
//
//   Phaser45   two stages, feedback +0.8 x Feedback after stage 1
//   Phaser90   four stages behind a 33 Hz input high-pass, feedback -0.8
//   Phaser100  six stages between four fixed sections (break at 5000 rad/s),
//              feedback taken after the third fixed section
//
// The sweep range comes from the RC network: one end from R0 and C, the
// other from R0 - Depth' K; the LFO (-1..1, 200 Hz smoothed) moves the
// coefficient a = lfo span + low. Below about 15 kHz a large Depth would
// push the bottom of that swing past -1, where a stage turns unstable; the
// swing is then compressed (its top kept) to end at -0.98. At 22050 Hz and
// above the swing never reaches that and is left exactly as computed.
// Mix, Feedback and Depth changes glide over the band's ramp length.

#include "Dsp/Effects/Frame/LevelRamp.h"
#include "Dsp/Effects/Modulation/ModulationEngine.h"
#include "Dsp/Effects/Modulation/ModulationKeys.h"
#include "Dsp/Effects/Modulation/ModulationLanes.h"
#include "Dsp/Effects/Modulation/PhaserAllpass.h"

#include <array>

struct PhaserVoicing
{
    enum class Precision
    {
        mixed,         // R and 1/fs single, the rest double
        singleFactors, // R, R 2pi, 1/fs, C, 2pi single; products and tan double
        single         // single throughout
    };

    float r0, k, c;
    Precision precision;
    double feedbackGain; // applied to the ladder output for the next sample
    bool inputHighpass;  // 33 Hz before the ladder
    bool fixedSections;  // two fixed sections either side of the swept stages
};

class PhaserEngine : public ModulationEngine
    , public ModulationKeys<PhaserEngine>
{
    // What the engine's own rows drive at block start: the sweep's range
    // (Depth), the mix's and the feedback's glides.
    void updateDepth() noexcept;
    void startMixGlide() noexcept;
    void startFeedbackGlide() noexcept;

    using Rows = ModulationEngine::Rows<PhaserEngine>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::rate (0.5f),
        Rows::rateSync (0.5f),
        Rows::design<&PhaserEngine::updateDepth> (Rows::knob ("Depth", "DEPTH")),
        Rows::design<&PhaserEngine::startFeedbackGlide> (Rows::knob ("Feedback", "FEEDBACK")),
        Rows::design<&PhaserEngine::startMixGlide> (Rows::knob ("Mix", "MIX")),
        Rows::level(),
        Rows::stereoOn(),
        Rows::syncOn(),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int feedback = ParameterRows::at (rows, "Feedback");
    static constexpr int mix = ParameterRows::at (rows, "Mix");
    static constexpr int numPhaserParameters = (int) rows.size();

    // The bottom of the swing never goes below this.
    static constexpr float lowestCoefficient = -0.98f;

    struct SweepRange
    {
        float low, high, span;
    };

    // The range of a voicing at a rate and Depth (no guard), and with the guard.
    static SweepRange sweepRange (const PhaserVoicing& voicing, float fs, float depthValue) noexcept;
    static SweepRange guardedSweepRange (const PhaserVoicing& voicing, float fs, float depthValue) noexcept;

    // Depth 0..1 -> 0.5..1.
    static float depthPosition (float x) noexcept { return x * 0.5f + 0.5f; }

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

    SweepRange getSweepRange() const noexcept { return range; }
    const PhaserVoicing& getVoicing() const noexcept { return voicing; }

protected:
    PhaserEngine (const char* dspName, const PhaserVoicing& engineVoicing, OscBaseClass& engineLfo, int numStages);

    void prepareBody() override;
    // A new range (Depth) moves there along a ramp; at prepare it jumps.
    void updateSweepRange (bool jump) noexcept;

    // Reads the LFO for one sample: one coefficient per lane.
    virtual void readLfo (float* v, int lanes, bool opposed) noexcept = 0;

    void processBody (float* left, float* right, int numSamples) override;

private:
    template <int N>
    void step (Lanes<N> x, const float* a, double feedbackAmount, double mixAmount) noexcept;

    const PhaserVoicing voicing;
    const int stages;
    SweepRange range { 0.0f, 0.0f, 0.0f };
    OnePole lfoSmoother;
    OnePoleHighpass inputHighpass, outputHighpass;
    std::array<PhaserAllpassStage, 6> swept;
    std::array<PhaserAllpassSection, 4> sections;
    // Mix, Feedback and the sweep range glide to new settings (no steps).
    LevelRamp mixRamp, feedbackRamp, lowRamp, spanRamp;
    double feedbackState[2] = { 0.0, 0.0 };

protected:
    OnePole& smoother() noexcept { return lfoSmoother; }
};

// One phaser: its oscillator and voicing.
template <class Oscillator>
class PhaserWith : public PhaserEngine
{
protected:
    PhaserWith (const char* dspName, const PhaserVoicing& v, int numStages)
        : PhaserEngine (dspName, v, oscillator, numStages)
    {
        initialiseEngine();
    }

    void readLfo (float* v, int lanes, bool opposed) noexcept override
    {
        if (lanes == 2 && opposed)
        {
            oscillator.readNextStereoValues (&v[0], &v[1]);
            smoother().lowpassStereoFloat (v[0], v[1]);
            return;
        }
        oscillator.readNextValue (&v[0]);
        smoother().lowpassMonoFloat (v[0]);
        v[1] = v[0];
    }

    Oscillator oscillator;
};

namespace PhaserVoicings
{
    inline constexpr PhaserVoicing phaser45 { 20000.0f, 19120.0f, 47e-9f, PhaserVoicing::Precision::mixed, 0.8, false, false };
    inline constexpr PhaserVoicing phaser90 { 24000.0f, 23120.0f, 47e-9f, PhaserVoicing::Precision::singleFactors, -0.8, true, false };
    inline constexpr PhaserVoicing phaser100 { 100000.0f, 93000.0f, 10e-9f, PhaserVoicing::Precision::single, -0.8, true, true };
}

class Phaser45 : public PhaserWith<WavetableMXRPhaserTriOsc>
{
public:
    Phaser45() : PhaserWith ("Phaser45", PhaserVoicings::phaser45, 2) { }
};

class Phaser90 : public PhaserWith<WavetableMXRPhaserTriOsc>
{
public:
    Phaser90() : PhaserWith ("Phaser90", PhaserVoicings::phaser90, 4) { }
};

class Phaser100 : public PhaserWith<WavetableMXRPhaserTriOsc90>
{
public:
    Phaser100() : PhaserWith ("Phaser100", PhaserVoicings::phaser100, 6) { }
};
