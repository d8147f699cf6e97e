#pragma once

// The treble booster's whole circuit as one oversampled object: a single
// germanium transistor in common emitter, fed through a small coupling
// capacitor (the input high-pass whose corner the HPFreq knob moves), its
// large-signal transfer read from a measured curve around its bias point,
// a treble roll-off and the output level pot. Per oversampled sample:
//
//   interpolation > high-pass (trapezoidal, fc) > + 1.5146 (bias point)
//   > transistor curve (linear lookup) > x -1 (the stage inverts)
//   > one-pole low-pass 19 kHz > output network (Level) > decimation
//
// Output network: the collector's coupling capacitor into the 100k level
// pot (log 81) and a 390k load:
//   H(s) = 0.0039 Ra s / (490000 + 390 s),  Ra = 100k a,  a = (81^l - 1) / 80
// a first-order high-pass at about 200 Hz whose pass-band gain is a (0 at
// Level 0, 0.1 at 0.5, 1 at 1). It glides to a new Level; the corner jumps.
//
// At rest the transistor sits at its bias point and outputs a constant the
// output network blocks: after a rebuild or a clear the chain has to be run
// on silence until that step has died away (warmUp) before it is heard.
//
// The curve "TTBR1Output.dat" is read by the constructor (message thread);
// a missing, short or refused file leaves isLoaded() false, and the owner
// must then neither prepare nor process the chain.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"

namespace BoosterNetworks
{
    struct Output : PedalNetwork<1, 1>
    {
        enum Knob
        {
            level
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double ra = 100000.0 * (double) PedalTaper::log (81.0f, k[level]);
            const double rb = 100000.0 - ra;
            a[0] = ra + rb + 390000.0;
            a[1] = 0.0039 * (ra + rb);
            b[0] = 0.0;
            b[1] = 0.0039 * ra;
        }
    };
}

// Per-sample, double precision, gliding to a new Level over the band's length.
using TrebleBoosterOutputStage = CircuitStage<BoosterNetworks::Output, SZBaseRamp<1>>;

class DallasRangemaster final : public FxModuleBase
    , public OversamplingBase2
{
public:
    static constexpr const char* tableId = "TTBR1";
    static constexpr double biasPoint = 1.5146;
    static constexpr float rolloffHz = 19000.0f;
    static constexpr float defaultCorner = 500.0f;

    // Linear lookup: two points make a usable curve.
    using Table = DeviceCurve<Transistor1TableReader, 2>;

    DallasRangemaster();

    bool isLoaded() const noexcept { return loaded; }

    // On the thread that holds the chain (the audio thread at a block start,
    // or the owner out of the audio path, as in CircuitStage.h): the input
    // corner (Hz) takes effect at the chain's next block, the Level glides
    // from there.
    void setHPFreq (float hz) noexcept { corner = hz; }
    float getHPFreq() const noexcept { return corner; }
    void setLevel (float level) noexcept { output.setKnob (BoosterNetworks::Output::level, level); }

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void reset() override
    {
        clearState();
        initialise();
    }
    void update() override;

    // Out of the audio path: applies the requested exponent (capped by the
    // rate), redesigns every member at the oversampled rate, clears all
    // states.
    void prepareFilters() override;
    void updateOversampling() { prepareFilters(); }

    // Out of the audio path: runs the chain on `numSamples` samples of
    // silence (at the base rate), so the bias step has died away.
    void warmUp (int numSamples) noexcept;

    void processMono (float* samples, int numSamples) override;
    void processStereo (float* left, float* right, int numSamples) override;

    // The chain on one sub-sample of each lane, at the oversampled rate.
    template <int N>
    void chain (Lanes<N> s) noexcept
    {
        s.through (highpass);
        for (int i = 0; i < N; ++i)
            s[i] += biasPoint;
        s.through (table.reader);
        s *= -1.0;
        s.through (rolloff);
        s.through (output);
    }

    const TrebleBoosterOutputStage& getOutputStage() const noexcept { return output; }
    const OnePoleHighpass& getHighpass() const noexcept { return highpass; }

private:
    void beginBlock() noexcept;

    Table table;
    OnePoleHighpass highpass;
    OnePole rolloff;
    TrebleBoosterOutputStage output;
    // The corner asked for and the one the high-pass was designed for (a
    // block start compares them), plain for the reason the stages' knobs are.
    float corner = defaultCorner;
    float cornerInForce = defaultCorner;
    bool loaded = false;
};
