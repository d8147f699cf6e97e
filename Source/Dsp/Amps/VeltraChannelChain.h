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
// The shapers use Koren's tube equations (KorenTubeModels.h) as odd curves
// of the signal, only ever evaluated at or below the operating point:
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
// Knobs (ChannelCore numbers, VeltraKnob) are stored atomically by setKnob on
// any thread; updateKnob (audio thread, between blocks) hands a knob to its
// stage, whose new design is made and ramped from the next block start, or
// gives the master volume its new target and starts its ramp. prepareFilters
// (chain out of the audio path) takes the requested oversampling exponent
// (capped by the base rate), re-applies the knobs, sets every member to the
// oversampled rate, redesigns the oversampling filters, clears all signal
// state and runs update().
//
// Soft start: a chain whose state has been cleared (prepared, brought into
// play, or switched on again after the module was off) takes its input in
// over 4.5 ms (the engine's on/off fade) with a raised-cosine gain. Taken at
// once, the step from silence to a signal in mid-swing passes the bright gain
// network into the tube stages and the clean chain starts with a click over a
// hundred times steeper than anything in its settled output, which the
// engine's output fade does not hide.

#include "Dsp/Amps/ChannelCore.h"
#include "Dsp/Amps/Stages/KorenTubeModels.h"
#include "Dsp/Amps/Stages/VeltraStages.h"
#include "Dsp/Blocks/AntiAliasingIIR.h"
#include "Processor/Module/SmoothVolume.h"

#include <algorithm>
#include <cmath>

// The knob numbers of the Veltra chains.
enum VeltraKnob
{
    veltraGainKnob = 0,
    veltraLowKnob,
    veltraMidKnob,
    veltraHighKnob,
    veltraPresenceKnob,
    veltraMasterKnob,
    numVeltraKnobs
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
class VeltraChannelChain : public ChannelCore
{
public:
    // The six pairs of anti-alias filters, in chain order.
    enum FilterPair { inputPair, preTriodePair, postTriodePair, prePentodePair, postPentodePair, outputPair, numPairs };

    VeltraChannelChain()
    {
        name = Config::blockName;
        gain.setVariant (Config::variant);
        postGain.setVariant (Config::variant);
        for (auto& f : antiAlias)
            f.setMode (1.0f);
        VeltraChannelChain::clearState();
        VeltraChannelChain::initialise();
    }

    // Knob setters (any thread): stored for the next update.
    void setGain (float v) noexcept { setKnob (veltraGainKnob, v); }
    void setLow (float v) noexcept { setKnob (veltraLowKnob, v); }
    void setMid (float v) noexcept { setKnob (veltraMidKnob, v); }
    void setHigh (float v) noexcept { setKnob (veltraHighKnob, v); }
    void setPresence (float v) noexcept { setKnob (veltraPresenceKnob, v); }
    void setMaster (float v) noexcept { setKnob (veltraMasterKnob, v); }

    // Stage updates (audio thread between blocks, or out of the audio path).
    void updateGainStage() { gain.setGain (getKnob (veltraGainKnob)); }
    void updateToneStack() { applyToneKnobs(); }
    void updatePresenceStage() { presence.setPresence (getKnob (veltraPresenceKnob)); }
    void updateMaster()
    {
        master.setTargetGain (getKnob (veltraMasterKnob));
        master.startRamp();
    }

    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case veltraGainKnob: updateGainStage(); break;
            case veltraLowKnob:
            case veltraMidKnob:
            case veltraHighKnob: updateToneStack(); break;
            case veltraPresenceKnob: updatePresenceStage(); break;
            case veltraMasterKnob: updateMaster(); break;
            default: break;
        }
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        softStartLength = std::max (1, (int) (rate * 0.0045f));
        setMemberRates (rate);
        setBaseSampleRate (rate);
    }

    void clearState() override
    {
        gain.clearState();
        postGain.clearState();
        toneStack.clearState();
        presence.clearState();
        master.clearState();
        postMaster.clearState();
        for (auto& f : antiAlias)
            f.clearState();
        OversamplingBase2::clearState();
        softStartCount = 0;
    }

    void initialise() override
    {
        gain.initialise();
        postGain.initialise();
        toneStack.initialise();
        presence.initialise();
        master.resetRamp();
        postMaster.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        gain.update();
        postGain.update();
        toneStack.update();
        presence.update();
        master.startRamp();
        postMaster.update();
        for (auto& f : antiAlias)
            f.update();
    }

    void prepareFilters() override
    {
        takeOversamplingRequest();
        applyKnobs();
        setMemberRates (getOversampledRate());
        OversamplingBase2::prepareFilters();
        clearState();
        update();
    }

    void startCoefficientRamps()
    {
        gain.startCoefficientRamp();
        toneStack.startCoefficientRamp();
        presence.startCoefficientRamp();
    }

    void processMono (float* samples, int numSamples) override
    {
        startCoefficientRamps();
        softStart (samples, nullptr, numSamples);
        processOversampledMono (samples, numSamples, [this] (double& x) noexcept { processSampleMono (x); });
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        startCoefficientRamps();
        softStart (left, right, numSamples);
        processOversampledStereo (left, right, numSamples,
                                  [this] (double& l, double& r) noexcept { processSampleStereo (l, r); });
    }

    // The channel model on one sub-sample (pair), in place.
    void processSampleMono (double& x) noexcept
    {
        pairMono (inputPair, x);
        gain.processMono (x);
        x *= Config::g1;
        pairMono (preTriodePair, x);
        x = VeltraShapers::triode (triode, x);
        pairMono (postTriodePair, x);
        toneStack.processMono (x);
        x *= Config::g2;
        postGain.processMono (x);
        x *= Config::g3;
        pairMono (prePentodePair, x);
        x = VeltraShapers::pentode (pentode, x);
        pairMono (postPentodePair, x);
        presence.processMono (x);
        master.SmoothVolume::processSample (x);
        x *= Config::g4;
        postMaster.processMono (x);
        pairMono (outputPair, x);
        x *= Config::g5;
    }

    void processSampleStereo (double& l, double& r) noexcept
    {
        pairStereo (inputPair, l, r);
        gain.processStereo (l, r);
        l *= Config::g1;
        r *= Config::g1;
        pairStereo (preTriodePair, l, r);
        l = VeltraShapers::triode (triode, l);
        r = VeltraShapers::triode (triode, r);
        pairStereo (postTriodePair, l, r);
        toneStack.processStereo (l, r);
        l *= Config::g2;
        r *= Config::g2;
        postGain.processStereo (l, r);
        l *= Config::g3;
        r *= Config::g3;
        pairStereo (prePentodePair, l, r);
        l = VeltraShapers::pentode (pentode, l);
        r = VeltraShapers::pentode (pentode, r);
        pairStereo (postPentodePair, l, r);
        presence.processStereo (l, r);
        master.SmoothVolume::processStereoSample (l, r);
        l *= Config::g4;
        r *= Config::g4;
        postMaster.processStereo (l, r);
        pairStereo (outputPair, l, r);
        l *= Config::g5;
        r *= Config::g5;
    }

    // For tests and tools.
    const VeltraGain& getGainStage() const noexcept { return gain; }
    const VeltraPostGain& getPostGainStage() const noexcept { return postGain; }
    const VeltraTonestack& getToneStack() const noexcept { return toneStack; }
    const VeltraPresence& getPresenceStage() const noexcept { return presence; }
    const SmoothVolume& getMasterVolume() const noexcept { return master; }
    const VeltraPostMaster& getPostMasterStage() const noexcept { return postMaster; }
    const AntiAliasingIIR& getAntiAliasFilter (int index) const noexcept { return antiAlias[index]; }
    const TriodeModel& getTriode() const noexcept { return triode; }
    const PentodeModel& getPentode() const noexcept { return pentode; }

private:
    void applyToneKnobs()
    {
        toneStack.setLow (getKnob (veltraLowKnob));
        toneStack.setMid (getKnob (veltraMidKnob));
        toneStack.setHigh (getKnob (veltraHighKnob));
    }

    void applyKnobs()
    {
        gain.setGain (getKnob (veltraGainKnob));
        applyToneKnobs();
        presence.setPresence (getKnob (veltraPresenceKnob));
        master.setTargetGain (getKnob (veltraMasterKnob));
    }

    void setMemberRates (float rate)
    {
        gain.setSampleRate (rate);
        postGain.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        presence.setSampleRate (rate);
        master.setSampleRate (rate);
        postMaster.setSampleRate (rate);
        for (auto& f : antiAlias)
            f.setSampleRate (rate);
    }

    // The raised-cosine input ramp after a clear (a few hundred samples).
    void softStart (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && softStartCount < softStartLength; ++i, ++softStartCount)
        {
            const float g = (float) (0.5 - 0.5 * std::cos (3.141592653589793 * (double) softStartCount / (double) softStartLength));
            left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
        }
    }

    void pairMono (int pair, double& x) noexcept
    {
        antiAlias[2 * pair].processMono (x);
        antiAlias[2 * pair + 1].processMono (x);
    }

    void pairStereo (int pair, double& l, double& r) noexcept
    {
        antiAlias[2 * pair].processStereo (l, r);
        antiAlias[2 * pair + 1].processStereo (l, r);
    }

    VeltraGain gain;
    VeltraPostGain postGain;
    VeltraTonestack toneStack;
    VeltraPresence presence;
    SmoothVolume master;
    VeltraPostMaster postMaster;
    TriodeModel triode;
    PentodeModel pentode;
    AntiAliasingIIR antiAlias[2 * numPairs];
    int softStartLength = 198, softStartCount = 0;
};

class VeltraAmpClean final : public VeltraChannelChain<VeltraChainConfigs::Clean> {};
class VeltraAmpCrunch final : public VeltraChannelChain<VeltraChainConfigs::Crunch> {};
class VeltraAmpLead final : public VeltraChannelChain<VeltraChainConfigs::Lead> {};
