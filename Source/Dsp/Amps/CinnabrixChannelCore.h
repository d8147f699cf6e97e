#pragma once

// The channel cores of the Cinnabrix amps: the whole amp of one channel, from
// the input to the master section, run per sample in double precision at 1,
// 2, 4 or 8 times the host rate (the block loop, TriodeStage and TanhStage of
// ChannelCoreBlocks.h). Every knob sets a passive network, except the BKVG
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
    friend ChannelCoreLoop<CinnabrixMVCleanCore<Config>>;

public:
    CinnabrixMVCleanCore()
    {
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

    void clearState() override
    {
        tanhStage.clearState();
        triode.clearState();
        gainTone.clearState();
        masterPresence.clearState();
        inputHighpass.clearState();
        coupling.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainTone.initialise();
        masterPresence.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        inputHighpass.setCutoff ((float) Config::inputHighpassHz);
        coupling.setCutoff ((float) Config::couplingHz);
        triode.setCutoffs ((float) Config::feedbackHz, (float) Config::outputHz);
        inputHighpass.update();
        coupling.update();
        triode.update();
        gainTone.update();
        masterPresence.update();
    }

    void processSubSampleMono (double& x) noexcept
    {
        inputHighpass.highpassMono (x);
        gainTone.processMono (x);
        x *= Config::tanhDrive;
        tanhStage.processMono (x, tanhCurve);
        coupling.highpassMono (x);
        x *= Config::presenceDrive;
        masterPresence.processMono (x);
        triode.processMono (x, curve, 1.0, Config::triodeFeedbackWeight, Config::triodeDrive);
        x *= Config::outputGain;
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        inputHighpass.highpassStereo (l, r);
        gainTone.processStereo (l, r);
        l *= Config::tanhDrive;
        r *= Config::tanhDrive;
        tanhStage.processStereo (l, r, tanhCurve);
        coupling.highpassStereo (l, r);
        l *= Config::presenceDrive;
        r *= Config::presenceDrive;
        masterPresence.processStereo (l, r);
        triode.processStereo (l, r, curve, 1.0, Config::triodeFeedbackWeight, Config::triodeDrive);
        l = ChannelCoreDetail::toFloatPrecision (l * Config::outputGain);
        r = ChannelCoreDetail::toFloatPrecision (r * Config::outputGain);
    }

    MVCleanGainTS& getGainToneNetwork() noexcept { return gainTone; }
    MVMasterPresence& getMasterPresence() noexcept { return masterPresence; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    void startCoefficientRamps()
    {
        gainTone.startCoefficientRamp();
        masterPresence.startCoefficientRamp();
    }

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

    void setMemberRates (float rate)
    {
        gainTone.setSampleRate (rate);
        masterPresence.setSampleRate (rate);
        inputHighpass.setSampleRate (rate);
        coupling.setSampleRate (rate);
        triode.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate) { tanhStage.setCutoff (Config::tanhHz, (double) oversampledRate); }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    MVCleanGainTS gainTone;
    MVMasterPresence masterPresence;
    OnePole inputHighpass, coupling;
    TanhStage tanhStage;
    TriodeStage triode;
};

//==============================================================================
// MV lead shape. Config: the constants of the chain.
template <class Config>
class CinnabrixMVLeadCore : public CinnabrixCoreBase<CinnabrixMVLeadCore<Config>>
{
    friend ChannelCoreLoop<CinnabrixMVLeadCore<Config>>;

public:
    CinnabrixMVLeadCore()
    {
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

    void clearState() override
    {
        tanhStage.clearState();
        firstTriode.clearState();
        lastTriode.clearState();
        gainNetwork.clearState();
        toneStack.clearState();
        masterPresence.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainNetwork.initialise();
        toneStack.initialise();
        masterPresence.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        firstTriode.setCutoffs ((float) Config::firstFeedbackHz, (float) Config::couplingHz);
        lastTriode.setCutoffs ((float) Config::lastFeedbackHz, (float) Config::outputHz);
        firstTriode.update();
        lastTriode.update();
        gainNetwork.update();
        toneStack.update();
        masterPresence.update();
    }

    void processSubSampleMono (double& x) noexcept
    {
        gainNetwork.processMono (x);
        firstTriode.gridMono (x, Config::firstInputWeight, Config::firstFeedbackWeight);
        x *= Config::firstDrive;
        firstTriode.plateMono (x, shaper, Config::firstOutputGain);
        tanhStage.processMono (x, tanhCurve);
        toneStack.processMono (x);
        x *= Config::presenceDrive;
        masterPresence.processMono (x);
        lastTriode.processMono (x, curve, 1.0, Config::lastFeedbackWeight, Config::lastDrive);
        x *= Config::outputGain;
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        gainNetwork.processStereo (l, r);
        firstTriode.gridStereo (l, r, Config::firstInputWeight, Config::firstFeedbackWeight);
        l *= Config::firstDrive;
        r *= Config::firstDrive;
        firstTriode.plateStereo (l, r, shaper, Config::firstOutputGain);
        tanhStage.processStereo (l, r, tanhCurve);
        toneStack.processStereo (l, r);
        l *= Config::presenceDrive;
        r *= Config::presenceDrive;
        masterPresence.processStereo (l, r);
        lastTriode.processStereo (l, r, curve, 1.0, Config::lastFeedbackWeight, Config::lastDrive);
        l = ChannelCoreDetail::toFloatPrecision (l * Config::outputGain);
        r = ChannelCoreDetail::toFloatPrecision (r * Config::outputGain);
    }

    MVLeadGain& getGainNetwork() noexcept { return gainNetwork; }
    MVLeadTS& getToneStack() noexcept { return toneStack; }
    MVMasterPresence& getMasterPresence() noexcept { return masterPresence; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    void startCoefficientRamps()
    {
        gainNetwork.startCoefficientRamp();
        toneStack.startCoefficientRamp();
        masterPresence.startCoefficientRamp();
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

    void setMemberRates (float rate)
    {
        gainNetwork.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        masterPresence.setSampleRate (rate);
        firstTriode.setSampleRate (rate);
        lastTriode.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate) { tanhStage.setCutoff (Config::tanhHz, (double) oversampledRate); }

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
    friend ChannelCoreLoop<CinnabrixBKVGCore<Config>>;

public:
    static constexpr double couplingHz = 20.0, feedbackHz = 20.0, outputHz = 20.0, triodeFeedbackWeight = 0.2;

    CinnabrixBKVGCore()
    {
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

    void clearState() override
    {
        tanhStage.clearState();
        triode.clearState();
        coupling.clearState();
        gainNetwork.clearState();
        toneStack.clearState();
        presence.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainNetwork.initialise();
        toneStack.initialise();
        presence.initialise();
        masterSmoother.resetRamp();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        coupling.setCutoff ((float) couplingHz);
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        coupling.update();
        triode.update();
        gainNetwork.update();
        toneStack.update();
        presence.update();
        masterSmoother.startRamp();
    }

    void processSubSampleMono (double& x) noexcept
    {
        gainNetwork.processMono (x);
        toneStack.processMono (x);
        x *= Config::tanhDrive;
        tanhStage.processMono (x, tanhCurve);
        coupling.highpassMono (x);
        if constexpr (Config::presenceInsideTriode)
        {
            triode.gridMono (x, 1.0, triodeFeedbackWeight);
            x *= Config::triodeDrive;
            presence.processMono (x);
            x *= Config::curveDrive;
            triode.plateMono (x, curve);
        }
        else
        {
            triode.processMono (x, curve, 1.0, triodeFeedbackWeight, Config::triodeDrive);
            presence.processMono (x);
        }
        x *= Config::outputGain;
        masterSmoother.SmoothVolume::processSample (x);
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        gainNetwork.processStereo (l, r);
        toneStack.processStereo (l, r);
        l *= Config::tanhDrive;
        r *= Config::tanhDrive;
        tanhStage.processStereo (l, r, tanhCurve);
        coupling.highpassStereo (l, r);
        if constexpr (Config::presenceInsideTriode)
        {
            triode.gridStereo (l, r, 1.0, triodeFeedbackWeight);
            l *= Config::triodeDrive;
            r *= Config::triodeDrive;
            presence.processStereo (l, r);
            l *= Config::curveDrive;
            r *= Config::curveDrive;
            triode.plateStereo (l, r, curve);
        }
        else
        {
            triode.processStereo (l, r, curve, 1.0, triodeFeedbackWeight, Config::triodeDrive);
            presence.processStereo (l, r);
        }
        l *= Config::outputGain;
        r *= Config::outputGain;
        masterSmoother.SmoothVolume::processStereoSample (l, r);
        l = ChannelCoreDetail::toFloatPrecision (l);
        r = ChannelCoreDetail::toFloatPrecision (r);
    }

    BKVGGain& getGainNetwork() noexcept { return gainNetwork; }
    BKVGTS& getToneStack() noexcept { return toneStack; }
    BKVGPresence& getPresenceNetwork() noexcept { return presence; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    void startCoefficientRamps()
    {
        gainNetwork.startCoefficientRamp();
        toneStack.startCoefficientRamp();
        presence.startCoefficientRamp();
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

    void setMemberRates (float rate)
    {
        gainNetwork.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        coupling.setSampleRate (rate);
        triode.setSampleRate (rate);
        presence.setSampleRate (rate);
        masterSmoother.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate) { tanhStage.setCutoff (Config::tanhHz, (double) oversampledRate); }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    BKVGGain gainNetwork;
    BKVGTS toneStack;
    OnePole coupling;
    TanhStage tanhStage;
    TriodeStage triode;
    BKVGPresence presence;
    SmoothVolume masterSmoother;
};

//==============================================================================
// JC shape (both channels). Config: lead (two input high-passes and a tanh
// stage ahead of the tone network), inputHighpassHz, firstDrive, firstTanhHz,
// drive, tanhHz, triodeFeedbackWeight, feedbackHz, outputGain.
template <class Config>
class CinnabrixJCCore : public CinnabrixCoreBase<CinnabrixJCCore<Config>>
{
    friend ChannelCoreLoop<CinnabrixJCCore<Config>>;

public:
    static constexpr double couplingHz = 20.0, outputHz = 20.0, triodeDrive = 5.0;

    CinnabrixJCCore()
    {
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

    void clearState() override
    {
        firstTanh.clearState();
        tanhStage.clearState();
        triode.clearState();
        input.clearState();
        gainNetwork.clearState();
        toneNetwork.clearState();
        for (auto& h : inputHighpass)
            h.clearState();
        coupling.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        input.initialise();
        gainNetwork.initialise();
        toneNetwork.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        for (auto& h : inputHighpass)
            h.setCutoff ((float) Config::inputHighpassHz);
        coupling.setCutoff ((float) couplingHz);
        triode.setCutoffs ((float) Config::feedbackHz, (float) outputHz);
        for (auto& h : inputHighpass)
            h.update();
        coupling.update();
        triode.update();
        input.update();
        gainNetwork.update();
        toneNetwork.update();
    }

    void processSubSampleMono (double& x) noexcept
    {
        if constexpr (Config::lead)
        {
            inputHighpass[0].highpassMono (x);
            inputHighpass[1].highpassMono (x);
        }
        input.processMono (x);
        gainNetwork.processMono (x);
        if constexpr (Config::lead)
        {
            x *= Config::firstDrive;
            firstTanh.processMono (x, tanhCurve);
        }
        toneNetwork.processMono (x);
        x *= Config::drive;
        tanhStage.processMono (x, tanhCurve);
        coupling.highpassMono (x);
        triode.processMono (x, curve, 1.0, Config::triodeFeedbackWeight, triodeDrive);
        x *= Config::outputGain;
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        if constexpr (Config::lead)
        {
            inputHighpass[0].highpassStereo (l, r);
            inputHighpass[1].highpassStereo (l, r);
        }
        input.processStereo (l, r);
        gainNetwork.processStereo (l, r);
        if constexpr (Config::lead)
        {
            l *= Config::firstDrive;
            r *= Config::firstDrive;
            firstTanh.processStereo (l, r, tanhCurve);
        }
        toneNetwork.processStereo (l, r);
        l *= Config::drive;
        r *= Config::drive;
        tanhStage.processStereo (l, r, tanhCurve);
        coupling.highpassStereo (l, r);
        triode.processStereo (l, r, curve, 1.0, Config::triodeFeedbackWeight, triodeDrive);
        l = ChannelCoreDetail::toFloatPrecision (l * Config::outputGain);
        r = ChannelCoreDetail::toFloatPrecision (r * Config::outputGain);
    }

    JCGain& getGainNetwork() noexcept { return gainNetwork; }
    JCTSPresenceMaster& getToneNetwork() noexcept { return toneNetwork; }
    const TanhStage& getFirstTanhStage() const noexcept { return firstTanh; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    void startCoefficientRamps()
    {
        gainNetwork.startCoefficientRamp();
        toneNetwork.startCoefficientRamp();
    }

    void applyKnobs()
    {
        updateGainStage();
        updateToneStack();
    }

    void setMemberRates (float rate)
    {
        for (auto& h : inputHighpass)
            h.setSampleRate (rate);
        input.setSampleRate (rate);
        gainNetwork.setSampleRate (rate);
        toneNetwork.setSampleRate (rate);
        coupling.setSampleRate (rate);
        triode.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate)
    {
        if constexpr (Config::lead)
            firstTanh.setCutoff (Config::firstTanhHz, (double) oversampledRate);
        tanhStage.setCutoff (Config::tanhHz, (double) oversampledRate);
    }

    FCLUT1 curve;
    TanhLUT tanhCurve;
    OnePole inputHighpass[2]; // lead only: two 130 Hz high-passes in series, each its own state
    JCInput input;
    JCGain gainNetwork;
    JCTSPresenceMaster toneNetwork;
    OnePole coupling;
    TanhStage firstTanh; // lead only: ahead of the tone network
    TanhStage tanhStage;
    TriodeStage triode;
};
