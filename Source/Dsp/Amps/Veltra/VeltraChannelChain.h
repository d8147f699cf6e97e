#pragma once

// The channels of the Veltra amp: each a complete small amplifier modelled
// per sample in double precision at 1, 2, 4 or 8 times the host rate.
//
//   input pair -> gain network -> x G1 -> pre-triode pair -> triode shaper ->
//   post-triode pair -> tone stack -> x G2 -> post-gain network -> x G3 ->
//   pre-pentode pair -> pentode shaper -> post-pentode pair -> presence ->
//   master volume -> x G4 -> post-master high-pass -> output pair -> x G5
//
// Each "pair" is two sixth-order 20 kHz Butterworth low-passes in series
// (AntiAliasingIIR, mode 3), which keep the images of the zero-stuffed input
// and the shapers' highest harmonics out of the next stage.
//
// The shapers use Koren's tube equations (KorenTubeModels.h, tabulated to
// libm's accuracy by KorenCurve.h) as odd curves of the signal, only ever
// evaluated at or below the operating point:
//   triode   b = T (x) for x < 0, -T (-x) for x >= 0 (T the triode's relative
//            plate-current change), then the cubic
//            ((0.445770802765903 b - 0.262760944760536) b - 1.08150605597883) b,
//            an inverting, asymmetric stage (towards -0.898 for large positive
//            and +0.373 for large negative inputs);
//   pentode  P (x) for x < 0, -P (-x) for x >= 0: odd, towards +-1.
//
// The three chains share this design and differ in the variant of their gain
// and post-gain networks and in five gains:
//
//               variant   G1     G2     G3    G4   G5
//   Clean          0        5    1.5    120    4   -2.75
//   Crunch         1     1000    1.05    50    4   -1
//   Lead           2     6000    1.05   100    2   -1
//
// Knobs (VeltraKnob, the ChannelCore numbers) are stored atomically by
// setKnob on any thread; updateKnob (audio thread, between blocks) hands a
// knob to its stage by the chain's knob rows (ChainFrame.h): the stage's new
// design is made and ramped from the next block start, or the master volume
// gets its new target and starts its ramp. prepareFilters
// (chain out of the audio path) takes the requested oversampling exponent
// (capped by the base rate), re-applies the knobs, sets every member to the
// oversampled rate, redesigns the oversampling filters, clears all signal
// state and runs update() (the frame of ChainFrame.h, over the chain's stage
// list; the chain is one step over lanes, mono or stereo).
//
// Soft start: a chain whose state has been cleared (prepared, brought into
// play, or switched on again after the module was off) takes its input in
// over 4.5 ms (the engine's on/off fade) with a raised-cosine gain. Taken at
// once, the step from silence to a signal in mid-swing passes the bright gain
// network into the tube stages and the clean chain starts with a click over a
// hundred times steeper than anything in its settled output, which the
// engine's output fade does not hide.

#include "Dsp/Amps/Frame/ChannelCoreBlocks.h"
#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Veltra/KorenCurve.h"
#include "Dsp/Amps/Veltra/KorenTubeModels.h"
#include "Dsp/Amps/Veltra/VeltraStages.h"
#include "Dsp/Blocks/AntiAliasingIIR.h"
#include "Dsp/Base/SmoothVolume.h"

#include <algorithm>
#include <cmath>

// The knobs of the Veltra chains (ChannelCore numbers, in this order).
enum class VeltraKnob
{
    gain,
    low,
    mid,
    high,
    presence,
    master,
    count
};

namespace VeltraShapers
{
    constexpr double triodeCubic = 0.445770802765903;
    constexpr double triodeSquare = 0.262760944760536;
    constexpr double triodeLinear = 1.08150605597883;

    inline double triode (const TriodeModel& model, double x) noexcept
    {
        const double b = x >= 0.0 ? -model.normalisedCurrent (-x) : model.normalisedCurrent (x);
        return ((triodeCubic * b - triodeSquare) * b - triodeLinear) * b;
    }

    inline double pentode (const PentodeModel& model, double x) noexcept
    {
        return x >= 0.0 ? -model.normalisedCurrent (-x) : model.normalisedCurrent (x);
    }

    // The same shapers through the tabulated curves (KorenCurve.h): what the
    // chains run.
    inline double triode (const KorenCurve<TriodeModel>& curve, double x) noexcept
    {
        const double b = x >= 0.0 ? -curve.normalisedCurrent (-x) : curve.normalisedCurrent (x);
        return ((triodeCubic * b - triodeSquare) * b - triodeLinear) * b;
    }

    inline double pentode (const KorenCurve<PentodeModel>& curve, double x) noexcept
    {
        return x >= 0.0 ? -curve.normalisedCurrent (-x) : curve.normalisedCurrent (x);
    }
}

namespace VeltraChainConfigs
{
    struct Clean
    {
        static constexpr const char* blockName = "VeltraAmpClean";
        static constexpr int variant = 0;
        static constexpr double g1 = 5.0, g2 = 1.5, g3 = 120.0, g4 = 4.0, g5 = -2.75;
    };
    struct Crunch
    {
        static constexpr const char* blockName = "VeltraAmpCrunch";
        static constexpr int variant = 1;
        static constexpr double g1 = 1000.0, g2 = 1.05, g3 = 50.0, g4 = 4.0, g5 = -1.0;
    };
    struct Lead
    {
        static constexpr const char* blockName = "VeltraAmpLead";
        static constexpr int variant = 2;
        static constexpr double g1 = 6000.0, g2 = 1.05, g3 = 100.0, g4 = 2.0, g5 = -1.0;
    };
}

template <class Config>
class VeltraChannelChain : public ChannelCoreLoop<VeltraChannelChain<Config>>
{
    friend ChannelCoreFrame<VeltraChannelChain<Config>>;
    friend ChannelCoreLoop<VeltraChannelChain<Config>>;

public:
    // The six pairs of anti-alias filters, in chain order.
    enum FilterPair
    {
        inputPair,
        preTriodePair,
        postTriodePair,
        prePentodePair,
        postPentodePair,
        outputPair,
        numPairs
    };

    VeltraChannelChain()
    {
        this->name = Config::blockName;
        gain.setVariant (Config::variant);
        postGain.setVariant (Config::variant);
        for (auto& f : antiAlias)
            f.setMode (1.0f);
        VeltraChannelChain::clearState();
        VeltraChannelChain::initialise();
    }

    using Knob = VeltraKnob;

    // What each knob drives: its network's new design (made and ramped from
    // the next block start), or the master volume's target and ramp.
    static constexpr auto knobRows()
    {
        using C = VeltraChannelChain;
        return std::array {
            knobRow<C, &C::applyGain> (Knob::gain),
            knobRow<C, &C::applyTone> (Knob::low),
            knobRow<C, &C::applyTone> (Knob::mid),
            knobRow<C, &C::applyTone> (Knob::high),
            knobRow<C, &C::applyPresence> (Knob::presence),
            knobRow<C, &C::applyMaster, &C::updateMaster> (Knob::master),
        };
    }

    void setSampleRate (float rate) override
    {
        softStartLength = std::max (1, (int) (rate * 0.0045f));
        ChannelCoreFrame<VeltraChannelChain>::setSampleRate (rate);
    }

    void clearState() override
    {
        ChannelCoreFrame<VeltraChannelChain>::clearState();
        softStartCount = 0;
    }

    // The channel model on one sub-sample of each lane, in place.
    template <int N>
    void step (Lanes<N> x) noexcept
    {
        pair (inputPair, x);
        x.through (gain);
        x *= Config::g1;
        pair (preTriodePair, x);
        x.map ([this] (double v) { return VeltraShapers::triode (triode, v); });
        pair (postTriodePair, x);
        x.through (toneStack);
        x *= Config::g2;
        x.through (postGain);
        x *= Config::g3;
        pair (prePentodePair, x);
        x.map ([this] (double v) { return VeltraShapers::pentode (pentode, v); });
        pair (postPentodePair, x);
        x.through (presence);
        x.through (master);
        x *= Config::g4;
        x.through (postMaster);
        pair (outputPair, x);
        x *= Config::g5;
    }

    // For tests and tools.
    const VeltraGain& getGainStage() const noexcept { return gain; }
    const VeltraPostGain& getPostGainStage() const noexcept { return postGain; }
    const VeltraTonestack& getToneStack() const noexcept { return toneStack; }
    const VeltraPresence& getPresenceStage() const noexcept { return presence; }
    const SmoothVolume& getMasterVolume() const noexcept { return master; }
    const VeltraPostMaster& getPostMasterStage() const noexcept { return postMaster; }
    const AntiAliasingIIR& getAntiAliasFilter (int index) const noexcept { return antiAlias[index]; }
    const TriodeModel& getTriode() const noexcept { return triode.model(); }
    const PentodeModel& getPentode() const noexcept { return pentode.model(); }

private:
    // The whole amp is one step: one copy of it in the oversampled loop
    // measured up to 12 % faster at 4x and 8x than one per sub-sample.
    static constexpr auto subSampleCalls = OversamplingLoop::SubSamples::looped;

    auto stages() noexcept { return std::tie (gain, postGain, toneStack, presence, master, postMaster, antiAlias); }

    void applyGain() { gain.setGain (this->knob (Knob::gain)); }

    void applyTone()
    {
        setToneKnobs<Knob> (toneStack, [this] (Knob k) { return this->knob (k); });
    }

    void applyPresence() { presence.setPresence (this->knob (Knob::presence)); }
    void applyMaster() { master.setTargetGain (this->knob (Knob::master)); }

    void updateMaster()
    {
        applyMaster();
        master.startRamp();
    }

    // The raised-cosine input ramp after a clear (a few hundred samples).
    template <int N>
    void beginBlock (BlockLanes<N> block) noexcept
    {
        for (int i = 0; i < block.numSamples && softStartCount < softStartLength; ++i, ++softStartCount)
        {
            const float g = (float) (0.5 - 0.5 * std::cos (3.141592653589793 * (double) softStartCount / (double) softStartLength));
            for (int lane = 0; lane < N; ++lane)
                block[lane][i] *= g;
        }
    }

    // Each anti-alias pair is two filters in series, called directly so that
    // their steps inline into the chain's step (mono: the left lane alone).
    template <int N>
    FDEK_FILTER_INLINE void pair (int index, Lanes<N> x) noexcept
    {
        for (int i = 2 * index; i < 2 * index + 2; ++i)
        {
            if constexpr (N == 1)
                antiAlias[i].processMono (x[0]);
            else
                antiAlias[i].processStereo (x[0], x[1]);
        }
    }

    VeltraGain gain;
    VeltraPostGain postGain;
    VeltraTonestack toneStack;
    VeltraPresence presence;
    GainSmoother master;
    VeltraPostMaster postMaster;
    KorenCurve<TriodeModel> triode;
    KorenCurve<PentodeModel> pentode;
    AntiAliasingIIR antiAlias[2 * numPairs];
    int softStartLength = 198, softStartCount = 0;
};

class VeltraAmpClean final : public VeltraChannelChain<VeltraChainConfigs::Clean>
{ };
class VeltraAmpCrunch final : public VeltraChannelChain<VeltraChainConfigs::Crunch>
{ };
class VeltraAmpLead final : public VeltraChannelChain<VeltraChainConfigs::Lead>
{ };

// Every core of the family, for the build-once declarations of ChainFrame.h:
// compiled in Modules/ModuleAmpVeltraModel.cpp.
#define FDEK_VELTRA_CORES(X) \
    X (VeltraAmpClean)       \
    X (VeltraAmpCrunch)      \
    X (VeltraAmpLead)
FDEK_VELTRA_CORES (FDEK_CHANNEL_CORE_EXTERN)
