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
// Knobs (CinnabrixKnob numbers) are stored atomically by setKnob on any
// thread and reach the members only through updateKnob (audio thread,
// between blocks) or prepareFilters (core out of the audio path): each knob
// updates the one network that carries it in this core (or, for the BKVG
// master, starts the smoother's ramp); the network designs anew at the next
// block start and glides there over its ramp.

#include "Dsp/Amps/ChannelCoreBlocks.h"
#include "Dsp/Amps/Stages/CinnabrixStages.h"
#include "Processor/Module/SmoothVolume.h"

// The knob numbers of the Cinnabrix cores.
enum CinnabrixKnob
{
    cinnabrixGainKnob = 0,
    cinnabrixLowKnob,
    cinnabrixMidKnob,
    cinnabrixHighKnob,
    cinnabrixPresenceKnob,
    cinnabrixMasterKnob,
    numCinnabrixKnobs
};

//==============================================================================
// What every Cinnabrix core shares: the six knob setters and the block loop.
// Each shape routes a knob to its update entry point in updateKnob.
template <class Derived>
class CinnabrixCoreBase : public ChannelCoreLoop<Derived>
{
public:
    void setGain (float v) noexcept { this->setKnob (cinnabrixGainKnob, v); }
    void setLow (float v) noexcept { this->setKnob (cinnabrixLowKnob, v); }
    void setMid (float v) noexcept { this->setKnob (cinnabrixMidKnob, v); }
    void setHigh (float v) noexcept { this->setKnob (cinnabrixHighKnob, v); }
    void setPresence (float v) noexcept { this->setKnob (cinnabrixPresenceKnob, v); }
    void setMaster (float v) noexcept { this->setKnob (cinnabrixMasterKnob, v); }
};

//==============================================================================
// MV clean shape. Config: the constants of the chain.
template <class Config>
class CinnabrixMVCleanCore : public CinnabrixCoreBase<CinnabrixMVCleanCore<Config>>
{
    friend ChannelCoreFrame<CinnabrixMVCleanCore<Config>>;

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
    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case cinnabrixGainKnob:
            case cinnabrixLowKnob:
            case cinnabrixMidKnob:
            case cinnabrixHighKnob: updateGainStage(); break;
            case cinnabrixPresenceKnob:
            case cinnabrixMasterKnob: updatePresenceStage(); break;
            default: break;
        }
    }

    void updateGainStage() { applyGainToneKnobs(); }
    void updatePresenceStage() { applyPresenceMasterKnobs(); }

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
        x.map (ChannelCoreDetail::toFloatPrecision);
    }

    MVCleanGainTS& getGainToneNetwork() noexcept { return gainTone; }
    MVMasterPresence& getMasterPresence() noexcept { return masterPresence; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept { return std::tie (inputHighpass, gainTone, tanhStage, coupling, masterPresence, triode); }

    void applyGainToneKnobs()
    {
        gainTone.setGain (this->knob (cinnabrixGainKnob));
        gainTone.setLow (this->knob (cinnabrixLowKnob));
        gainTone.setMid (this->knob (cinnabrixMidKnob));
        gainTone.setHigh (this->knob (cinnabrixHighKnob));
    }

    void applyPresenceMasterKnobs()
    {
        masterPresence.setPresence (this->knob (cinnabrixPresenceKnob));
        masterPresence.setMaster (this->knob (cinnabrixMasterKnob));
    }

    void applyKnobs()
    {
        applyGainToneKnobs();
        applyPresenceMasterKnobs();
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

public:
    CinnabrixMVLeadCore()
    {
        tanhStage.setCutoff (Config::tanhHz);
        firstTriode.setCutoffs ((float) Config::firstFeedbackHz, (float) Config::couplingHz);
        lastTriode.setCutoffs ((float) Config::lastFeedbackHz, (float) Config::outputHz);
        CinnabrixMVLeadCore::clearState();
        CinnabrixMVLeadCore::initialise();
    }

    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case cinnabrixGainKnob: updateGainStage(); break;
            case cinnabrixLowKnob:
            case cinnabrixMidKnob:
            case cinnabrixHighKnob: updateToneStack(); break;
            case cinnabrixPresenceKnob:
            case cinnabrixMasterKnob: updatePresenceStage(); break;
            default: break;
        }
    }

    void updateGainStage() { gainNetwork.setGain (this->knob (cinnabrixGainKnob)); }
    void updateToneStack() { applyToneKnobs(); }
    void updatePresenceStage() { applyPresenceMasterKnobs(); }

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
        x.map (ChannelCoreDetail::toFloatPrecision);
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

    void applyToneKnobs()
    {
        toneStack.setLow (this->knob (cinnabrixLowKnob));
        toneStack.setMid (this->knob (cinnabrixMidKnob));
        toneStack.setHigh (this->knob (cinnabrixHighKnob));
    }

    void applyPresenceMasterKnobs()
    {
        masterPresence.setPresence (this->knob (cinnabrixPresenceKnob));
        masterPresence.setMaster (this->knob (cinnabrixMasterKnob));
    }

    void applyKnobs()
    {
        gainNetwork.setGain (this->knob (cinnabrixGainKnob));
        applyToneKnobs();
        applyPresenceMasterKnobs();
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

    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case cinnabrixGainKnob: updateGainStage(); break;
            case cinnabrixLowKnob:
            case cinnabrixMidKnob:
            case cinnabrixHighKnob: updateToneStack(); break;
            case cinnabrixPresenceKnob: updatePresenceStage(); break;
            case cinnabrixMasterKnob: updateMaster(); break;
            default: break;
        }
    }

    void updateGainStage() { gainNetwork.setGain (this->knob (cinnabrixGainKnob)); }
    void updateToneStack() { applyToneKnobs(); }
    void updatePresenceStage() { presence.setPresence (this->knob (cinnabrixPresenceKnob)); }

    void updateMaster()
    {
        masterSmoother.setTargetGain (this->knob (cinnabrixMasterKnob));
        masterSmoother.startRamp();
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
        x.map (ChannelCoreDetail::toFloatPrecision);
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

    void applyToneKnobs()
    {
        toneStack.setLow (this->knob (cinnabrixLowKnob));
        toneStack.setMid (this->knob (cinnabrixMidKnob));
        toneStack.setHigh (this->knob (cinnabrixHighKnob));
    }

    // The tone stack is initialised right after the knobs: a rebuild of the
    // oversampling filters alone puts its design for the new rate in place at
    // once, while the gain and presence networks glide to theirs.
    void applyKnobs()
    {
        gainNetwork.setGain (this->knob (cinnabrixGainKnob));
        applyToneKnobs();
        presence.setPresence (this->knob (cinnabrixPresenceKnob));
        masterSmoother.setTargetGain (this->knob (cinnabrixMasterKnob));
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
    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case cinnabrixGainKnob: updateGainStage(); break;
            case cinnabrixLowKnob:
            case cinnabrixMidKnob:
            case cinnabrixHighKnob:
            case cinnabrixPresenceKnob:
            case cinnabrixMasterKnob: updateToneStack(); break;
            default: break;
        }
    }

    void updateGainStage() { gainNetwork.setGain (this->knob (cinnabrixGainKnob)); }

    void updateToneStack()
    {
        toneNetwork.setLow (this->knob (cinnabrixLowKnob));
        toneNetwork.setMid (this->knob (cinnabrixMidKnob));
        toneNetwork.setHigh (this->knob (cinnabrixHighKnob));
        toneNetwork.setPresence (this->knob (cinnabrixPresenceKnob));
        toneNetwork.setMaster (this->knob (cinnabrixMasterKnob));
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
        x.map (ChannelCoreDetail::toFloatPrecision);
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

    void applyKnobs()
    {
        updateGainStage();
        updateToneStack();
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
