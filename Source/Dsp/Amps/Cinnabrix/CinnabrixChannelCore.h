#pragma once

// The channel cores of the Cinnabrix amps: the whole amp of one channel, from
// the input to the master section, run per sample in double precision at 1,
// 2, 4 or 8 times the host rate (TriodeStage and TanhStage of
// ChannelCoreBlocks.h; each shape's step over lanes and its stage list on
// ChainFrame.h). Every knob sets a passive network, except the BKVG
// master, a linear gain ramp at the very end.
//
// Four shapes, each a template over its constants:
//
//   CinnabrixMVCleanCore  high-pass 50 Hz -> MVCleanGainTS (gain and tone
//                         network) -> x0.25 -> tanh stage -> high-pass 20 Hz
//                         -> x4 -> MVMasterPresence -> triode stage (FCLUT1)
//                         -> output gain
//   CinnabrixMVLeadCore   MVLeadGain -> first triode (FCLUT2, its output
//                         amplified before the 250 Hz coupling high-pass) ->
//                         tanh stage -> MVLeadTS -> x4 -> MVMasterPresence ->
//                         last triode (FCLUT1) -> output gain
//   CinnabrixBKVGCore     BKVGGain -> BKVGTS -> drive -> tanh stage -> high-
//                         pass 20 Hz -> triode stage (FCLUT1) with BKVGPresence
//                         either between its grid and its curve (shaping what
//                         drives the curve) or after it -> negative output
//                         gain -> master smoother
//   CinnabrixJCCore       [lead: two 130 Hz high-passes] -> JCInput -> JCGain
//                         -> [lead: x0.25, tanh stage] -> JCTSPresenceMaster
//                         -> drive -> tanh stage -> high-pass 20 Hz -> triode
//                         stage (FCLUT1) -> output gain
//
// Every chain's result is rounded to single precision at the end of each
// sub-sample, before decimation.
//
// Knobs (CinnabrixKnob, the ChannelCore numbers) are stored atomically by
// setKnob on any thread and reach the members only through updateKnob (audio
// thread, between blocks) or prepareFilters (core out of the audio path), by
// each shape's knob rows (ChainFrame.h): each knob updates the one network
// that carries it in this core (or, for the BKVG
// master, starts the smoother's ramp); the network designs anew at the next
// block start and glides there over its ramp.

#include "Dsp/Amps/Frame/ChannelCoreBlocks.h"
#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixStages.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Base/SmoothVolume.h"

// The knobs of the Cinnabrix cores (ChannelCore numbers, in this order).
enum class CinnabrixKnob
{
    gain,
    low,
    mid,
    high,
    presence,
    master,
    count
};

//==============================================================================
// What every Cinnabrix core shares: the knob names, the block loop and
// the knob updates of the networks more than one shape has (each shape's knob
// table names those its chain carries).
template <class Derived>
class CinnabrixCoreBase : public ChannelCoreLoop<Derived>
{
public:
    using Knob = CinnabrixKnob;

protected:
    void applyGain() { this->self().gainNetwork.setGain (this->knob (Knob::gain)); }

    void applyTone()
    {
        setToneKnobs<Knob> (this->self().toneStack, [this] (Knob k) { return this->knob (k); });
    }

    void applyPresenceMaster()
    {
        auto& masterPresence = this->self().masterPresence;
        masterPresence.setPresence (this->knob (Knob::presence));
        masterPresence.setMaster (this->knob (Knob::master));
    }
};

//==============================================================================
// MV clean shape. Config: the constants of the chain.
template <class Config>
class CinnabrixMVCleanCore : public CinnabrixCoreBase<CinnabrixMVCleanCore<Config>>
{
    friend ChannelCoreFrame<CinnabrixMVCleanCore<Config>>;
    friend CinnabrixCoreBase<CinnabrixMVCleanCore<Config>>;

public:
    CinnabrixMVCleanCore()
    {
        inputHighpass.setCutoff (Config::inputHighpassHz);
        coupling.setCutoff (Config::couplingHz);
        tanhStage.setCutoff (Config::tanhHz);
        triode.setCutoffs ((float) Config::feedbackHz, (float) Config::outputHz);
        CinnabrixMVCleanCore::clearState();
        CinnabrixMVCleanCore::initialise();
    }

    // Gain, Low, Mid and High all act on the one gain and tone network.
    static constexpr auto knobRows()
    {
        using C = CinnabrixMVCleanCore;
        return std::array {
            knobRow<C, &C::applyGainTone> (CinnabrixKnob::gain),
            knobRow<C, &C::applyGainTone> (CinnabrixKnob::low),
            knobRow<C, &C::applyGainTone> (CinnabrixKnob::mid),
            knobRow<C, &C::applyGainTone> (CinnabrixKnob::high),
            knobRow<C, &C::applyPresenceMaster> (CinnabrixKnob::presence),
            knobRow<C, &C::applyPresenceMaster> (CinnabrixKnob::master),
        };
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (inputHighpass);
        x.through (gainTone);
        x *= Config::tanhDrive;
        x.through (tanhStage, tanhCurve);
        x.through (coupling);
        x *= Config::presenceDrive;
        x.through (masterPresence);
        x.through (triode, curve, 1.0, Config::triodeFeedbackWeight, Config::triodeDrive);
        x *= Config::outputGain;
        x.map (roundToFloat);
    }

    MVCleanGainTS& getGainToneNetwork() noexcept { return gainTone; }
    MVMasterPresence& getMasterPresence() noexcept { return masterPresence; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept { return std::tie (inputHighpass, gainTone, tanhStage, coupling, masterPresence, triode); }

    void applyGainTone()
    {
        gainTone.setGain (this->knob (CinnabrixKnob::gain));
        gainTone.setLow (this->knob (CinnabrixKnob::low));
        gainTone.setMid (this->knob (CinnabrixKnob::mid));
        gainTone.setHigh (this->knob (CinnabrixKnob::high));
    }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    MVCleanGainTS gainTone;
    MVMasterPresence masterPresence;
    CouplingHighpass inputHighpass, coupling;
    TanhStage tanhStage;
    TriodeStage triode;
};

//==============================================================================
// MV lead shape. Config: the constants of the chain.
template <class Config>
class CinnabrixMVLeadCore : public CinnabrixCoreBase<CinnabrixMVLeadCore<Config>>
{
    friend ChannelCoreFrame<CinnabrixMVLeadCore<Config>>;
    friend CinnabrixCoreBase<CinnabrixMVLeadCore<Config>>;

public:
    CinnabrixMVLeadCore()
    {
        tanhStage.setCutoff (Config::tanhHz);
        firstTriode.setCutoffs ((float) Config::firstFeedbackHz, (float) Config::couplingHz);
        lastTriode.setCutoffs ((float) Config::lastFeedbackHz, (float) Config::outputHz);
        CinnabrixMVLeadCore::clearState();
        CinnabrixMVLeadCore::initialise();
    }

    static constexpr auto knobRows()
    {
        using C = CinnabrixMVLeadCore;
        return std::array {
            knobRow<C, &C::applyGain> (CinnabrixKnob::gain),
            knobRow<C, &C::applyTone> (CinnabrixKnob::low),
            knobRow<C, &C::applyTone> (CinnabrixKnob::mid),
            knobRow<C, &C::applyTone> (CinnabrixKnob::high),
            knobRow<C, &C::applyPresenceMaster> (CinnabrixKnob::presence),
            knobRow<C, &C::applyPresenceMaster> (CinnabrixKnob::master),
        };
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (gainNetwork);
        firstTriode.grid (x, Config::firstInputWeight, Config::firstFeedbackWeight);
        x *= Config::firstDrive;
        firstTriode.plate (x, shaper, Config::firstOutputGain);
        x.through (tanhStage, tanhCurve);
        x.through (toneStack);
        x *= Config::presenceDrive;
        x.through (masterPresence);
        x.through (lastTriode, curve, 1.0, Config::lastFeedbackWeight, Config::lastDrive);
        x *= Config::outputGain;
        x.map (roundToFloat);
    }

    MVLeadGain& getGainNetwork() noexcept { return gainNetwork; }
    MVLeadTS& getToneStack() noexcept { return toneStack; }
    MVMasterPresence& getMasterPresence() noexcept { return masterPresence; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept
    {
        return std::tie (gainNetwork, firstTriode, tanhStage, toneStack, masterPresence, lastTriode);
    }

    FCLUT1 curve;
    FCLUT2 shaper;
    TanhLUT tanhCurve;
    MVLeadGain gainNetwork;
    MVLeadTS toneStack;
    MVMasterPresence masterPresence;
    TriodeStage firstTriode; // its "output" high-pass is the 250 Hz coupling
    TanhStage tanhStage;
    TriodeStage lastTriode;
};

//==============================================================================
// BKVG shape (both channels). Config: tanhDrive, tanhHz,
// presenceInsideTriode, triodeDrive, curveDrive, outputGain.
template <class Config>
class CinnabrixBKVGCore : public CinnabrixCoreBase<CinnabrixBKVGCore<Config>>
{
    friend ChannelCoreFrame<CinnabrixBKVGCore<Config>>;
    friend CinnabrixCoreBase<CinnabrixBKVGCore<Config>>;

public:
    static constexpr double couplingHz = 20.0, feedbackHz = 20.0, outputHz = 20.0, triodeFeedbackWeight = 0.2;

    CinnabrixBKVGCore()
    {
        coupling.setCutoff (couplingHz);
        tanhStage.setCutoff (Config::tanhHz);
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        CinnabrixBKVGCore::clearState();
        CinnabrixBKVGCore::initialise();
    }

    static constexpr auto knobRows()
    {
        using C = CinnabrixBKVGCore;
        return std::array {
            knobRow<C, &C::applyGain> (CinnabrixKnob::gain),
            knobRow<C, &C::applyTone> (CinnabrixKnob::low),
            knobRow<C, &C::applyTone> (CinnabrixKnob::mid),
            knobRow<C, &C::applyTone> (CinnabrixKnob::high),
            knobRow<C, &C::applyPresence> (CinnabrixKnob::presence),
            knobRow<C, &C::applyMaster, &C::updateMaster> (CinnabrixKnob::master),
        };
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (gainNetwork);
        x.through (toneStack);
        x *= Config::tanhDrive;
        x.through (tanhStage, tanhCurve);
        x.through (coupling);
        if constexpr (Config::presenceInsideTriode)
        {
            triode.grid (x, 1.0, triodeFeedbackWeight);
            x *= Config::triodeDrive;
            x.through (presence);
            x *= Config::curveDrive;
            triode.plate (x, curve);
        }
        else
        {
            x.through (triode, curve, 1.0, triodeFeedbackWeight, Config::triodeDrive);
            x.through (presence);
        }
        x *= Config::outputGain;
        x.through (masterSmoother);
        x.map (roundToFloat);
    }

    BKVGGain& getGainNetwork() noexcept { return gainNetwork; }
    BKVGTS& getToneStack() noexcept { return toneStack; }
    BKVGPresence& getPresenceNetwork() noexcept { return presence; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept
    {
        return std::tie (gainNetwork, toneStack, tanhStage, coupling, triode, presence, masterSmoother);
    }

    void applyPresence() { presence.setPresence (this->knob (CinnabrixKnob::presence)); }
    void applyMaster() { masterSmoother.setTargetGain (this->knob (CinnabrixKnob::master)); }

    void updateMaster()
    {
        applyMaster();
        masterSmoother.startRamp();
    }

    // The tone stack is initialised right after the knobs: a rebuild of the
    // oversampling filters alone puts its design for the new rate in place at
    // once, while the gain and presence networks glide to theirs.
    void applyKnobs()
    {
        CinnabrixCoreBase<CinnabrixBKVGCore>::applyKnobs();
        toneStack.initialise();
    }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    BKVGGain gainNetwork;
    BKVGTS toneStack;
    CouplingHighpass coupling;
    TanhStage tanhStage;
    TriodeStage triode;
    BKVGPresence presence;
    GainSmoother masterSmoother;
};

//==============================================================================
// JC shape (both channels). Config: lead (two input high-passes and a tanh
// stage ahead of the tone network), inputHighpassHz, firstDrive, firstTanhHz,
// drive, tanhHz, triodeFeedbackWeight, feedbackHz, outputGain.
template <class Config>
class CinnabrixJCCore : public CinnabrixCoreBase<CinnabrixJCCore<Config>>
{
    friend ChannelCoreFrame<CinnabrixJCCore<Config>>;
    friend CinnabrixCoreBase<CinnabrixJCCore<Config>>;

public:
    static constexpr double couplingHz = 20.0, outputHz = 20.0, triodeDrive = 5.0;

    CinnabrixJCCore()
    {
        for (auto& h : inputHighpass)
            h.setCutoff (Config::inputHighpassHz);
        coupling.setCutoff (couplingHz);
        if constexpr (Config::lead)
            firstTanh.setCutoff (Config::firstTanhHz);
        tanhStage.setCutoff (Config::tanhHz);
        triode.setCutoffs ((float) Config::feedbackHz, (float) outputHz);
        CinnabrixJCCore::clearState();
        CinnabrixJCCore::initialise();
    }

    // Low, Mid, High, Presence and Master all act on the one tone network.
    static constexpr auto knobRows()
    {
        using C = CinnabrixJCCore;
        return std::array {
            knobRow<C, &C::applyGain> (CinnabrixKnob::gain),
            knobRow<C, &C::applyToneNetwork> (CinnabrixKnob::low),
            knobRow<C, &C::applyToneNetwork> (CinnabrixKnob::mid),
            knobRow<C, &C::applyToneNetwork> (CinnabrixKnob::high),
            knobRow<C, &C::applyToneNetwork> (CinnabrixKnob::presence),
            knobRow<C, &C::applyToneNetwork> (CinnabrixKnob::master),
        };
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        if constexpr (Config::lead)
        {
            x.through (inputHighpass[0]);
            x.through (inputHighpass[1]);
        }
        x.through (input);
        x.through (gainNetwork);
        if constexpr (Config::lead)
        {
            x *= Config::firstDrive;
            x.through (firstTanh, tanhCurve);
        }
        x.through (toneNetwork);
        x *= Config::drive;
        x.through (tanhStage, tanhCurve);
        x.through (coupling);
        x.through (triode, curve, 1.0, Config::triodeFeedbackWeight, triodeDrive);
        x *= Config::outputGain;
        x.map (roundToFloat);
    }

    JCGain& getGainNetwork() noexcept { return gainNetwork; }
    JCTSPresenceMaster& getToneNetwork() noexcept { return toneNetwork; }
    const TanhStage& getFirstTanhStage() const noexcept { return firstTanh; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept
    {
        return std::tie (inputHighpass, input, gainNetwork, firstTanh, toneNetwork, tanhStage, coupling, triode);
    }

    void applyToneNetwork()
    {
        toneNetwork.setLow (this->knob (CinnabrixKnob::low));
        toneNetwork.setMid (this->knob (CinnabrixKnob::mid));
        toneNetwork.setHigh (this->knob (CinnabrixKnob::high));
        toneNetwork.setPresence (this->knob (CinnabrixKnob::presence));
        toneNetwork.setMaster (this->knob (CinnabrixKnob::master));
    }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    CouplingHighpass inputHighpass[2]; // lead only: two 130 Hz high-passes in series, each its own state
    JCInput input;
    JCGain gainNetwork;
    JCTSPresenceMaster toneNetwork;
    CouplingHighpass coupling;
    TanhStage firstTanh; // lead only: ahead of the tone network
    TanhStage tanhStage;
    TriodeStage triode;
};
