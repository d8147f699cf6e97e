#pragma once

// The channel cores of the Lattora amps: the whole signal path of one amp
// channel (gain and tone networks, tube stages on computed curves, fixed
// coupling filters, gain and master smoothing) run per sample in double
// precision at 1, 2, 4 or 8 times the host rate.
//
// Three shapes, each a template over its stage classes and constants:
//
//   LattoraCleanCore    tone stack -> drive -> gain smoother -> triode stage
//                       (FLLUT1) -> master smoother
//   LattoraAZLeadCore   input high-pass -> x50 -> gain smoother (Gain^2) ->
//                       FLLUT2 -> tanh stage -> tone stack -> x0.25 -> low
//                       shelf (30 Hz, Q 0.5, +10 dB) -> triode stage (FLLUT3)
//                       -> x2 -> master smoother
//   LattoraTwinLeadCore gain network -> drive -> coupling filter -> FLLUT2 ->
//                       tanh stage -> coupling filter -> drive -> FLLUT2 ->
//                       tanh stage -> tone stack -> triode stage (FLLUT3) ->
//                       output gain -> master smoother
//
// The nonlinear blocks (TriodeStage, TanhStage) and the oversampled block
// loop are those of every channel core (ChannelCoreBlocks.h).
//
// Knobs (ChannelCore knob numbers, see LattoraKnob) are stored atomically by
// setKnob on any thread and reach the members only through updateKnob (audio
// thread, between blocks) or prepareFilters (core out of the audio path):
// a smoother gets its target and starts its ramp, a network stage gets its
// positions and designs anew at the next block start. prepareFilters takes
// the requested oversampling exponent (capped by the base rate), re-applies
// the knobs, sets every member to the oversampled rate, redesigns the
// oversampling filters and clears all signal state, then runs update().
// The curve tables are shared, read-only data (CurveTables.h).

#include "Dsp/Amps/ChannelCoreBlocks.h"
#include "Dsp/Amps/Stages/LattoraShelfGainStages.h"
#include "Processor/Module/SmoothVolume.h"

// The knob numbers of the Lattora cores.
enum LattoraKnob
{
    lattoraGainKnob = 0,
    lattoraLowKnob,
    lattoraMidKnob,
    lattoraHighKnob,
    lattoraMasterKnob,
    numLattoraKnobs
};

//==============================================================================
// What every Lattora core shares: the knob routing by group and the block loop.
template <class Derived>
class LattoraCoreBase : public ChannelCoreLoop<Derived>
{
public:
    void setGain (float v) noexcept { this->setKnob (lattoraGainKnob, v); }
    void setLow (float v) noexcept { this->setKnob (lattoraLowKnob, v); }
    void setMid (float v) noexcept { this->setKnob (lattoraMidKnob, v); }
    void setHigh (float v) noexcept { this->setKnob (lattoraHighKnob, v); }
    void setMaster (float v) noexcept { this->setKnob (lattoraMasterKnob, v); }

    void updateKnob (int knob) override
    {
        switch (knob)
        {
            case lattoraGainKnob: self().updateGain(); break;
            case lattoraLowKnob:
            case lattoraMidKnob:
            case lattoraHighKnob: self().updateToneStack(); break;
            case lattoraMasterKnob: self().updateMaster(); break;
            default: break;
        }
    }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

//==============================================================================
// Clean shape: tone stack, drive, gain smoother, triode stage (FLLUT1), master.
// Config: blockName, drive, roundToFloat, reinitialiseKeepsRamps.
template <class ToneStack, class Config>
class LattoraCleanCore : public LattoraCoreBase<LattoraCleanCore<ToneStack, Config>>
{
    friend ChannelCoreLoop<LattoraCleanCore<ToneStack, Config>>;

public:
    static constexpr double feedbackWeight = 0.125, triodeDrive = 12.5, feedbackHz = 62.5, outputHz = 40.0;

    LattoraCleanCore()
    {
        this->name = Config::blockName;
        LattoraCleanCore::clearState();
        LattoraCleanCore::initialise();
    }

    void updateGain()
    {
        gainSmoother.setTargetGain (this->knob (lattoraGainKnob));
        gainSmoother.startRamp();
    }

    void updateToneStack()
    {
        applyToneKnobs();
        toneStack.requestUpdate();
    }

    void updateMaster()
    {
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
        masterSmoother.startRamp();
    }

    // A core that keeps its ramps glides from its previous gains and
    // coefficients when it is brought back instead of starting at its targets.
    void reinitialise() override
    {
        if (! Config::reinitialiseKeepsRamps)
            initialise();
        this->prepareFilters();
    }

    void clearState() override
    {
        toneStack.clearState();
        triode.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainSmoother.resetRamp();
        masterSmoother.resetRamp();
        toneStack.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        gainSmoother.startRamp();
        toneStack.update();
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        triode.feedbackLowpass.update();
        triode.outputHighpass.update();
        masterSmoother.startRamp();
    }

    void processSubSampleMono (double& x) noexcept
    {
        toneStack.processMono (x);
        x *= Config::drive;
        gainSmoother.SmoothVolume::processSample (x);
        triode.processMono (x, curve, 1.0, feedbackWeight, triodeDrive);
        masterSmoother.SmoothVolume::processSample (x);
        if constexpr (Config::roundToFloat)
            x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        toneStack.processStereo (l, r);
        l *= Config::drive;
        r *= Config::drive;
        gainSmoother.SmoothVolume::processStereoSample (l, r);
        triode.processStereo (l, r, curve, 1.0, feedbackWeight, triodeDrive);
        masterSmoother.SmoothVolume::processStereoSample (l, r);
        if constexpr (Config::roundToFloat)
        {
            l = ChannelCoreDetail::toFloatPrecision (l);
            r = ChannelCoreDetail::toFloatPrecision (r);
        }
    }

    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getGainSmoother() const noexcept { return gainSmoother; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }

private:
    void startCoefficientRamps() { toneStack.startCoefficientRamp(); }

    void applyToneKnobs()
    {
        toneStack.setLow (this->knob (lattoraLowKnob));
        toneStack.setMid (this->knob (lattoraMidKnob));
        toneStack.setHigh (this->knob (lattoraHighKnob));
    }

    void applyKnobs()
    {
        gainSmoother.setTargetGain (this->knob (lattoraGainKnob));
        applyToneKnobs();
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
    }

    void setMemberRates (float rate)
    {
        gainSmoother.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        triode.setSampleRate (rate);
        masterSmoother.setSampleRate (rate);
    }

    void prepareOversampledMembers (float) {}

    FLLUT1 curve;
    SmoothVolume gainSmoother;
    ToneStack toneStack;
    TriodeStage triode;
    SmoothVolume masterSmoother;
};

//==============================================================================
// AZ lead shape. Config: inputHighpassHz, tanhHz.
template <class ToneStack, class Config>
class LattoraAZLeadCore : public LattoraCoreBase<LattoraAZLeadCore<ToneStack, Config>>
{
    friend ChannelCoreLoop<LattoraAZLeadCore<ToneStack, Config>>;

public:
    static constexpr double inputDrive = 50.0, shelfLevel = 0.25, outputGain = 2.0;
    static constexpr double feedbackWeight = 0.125, triodeDrive = 12.5, feedbackHz = 125.0, outputHz = 40.0;

    LattoraAZLeadCore()
    {
        LattoraAZLeadCore::clearState();
        LattoraAZLeadCore::initialise();
    }

    void updateGain()
    {
        const float g = this->knob (lattoraGainKnob);
        gainSmoother.setTargetGain (g * g);
        gainSmoother.startRamp();
    }

    void updateToneStack()
    {
        applyToneKnobs();
        toneStack.requestUpdate();
    }

    void updateMaster()
    {
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
        masterSmoother.startRamp();
    }

    void clearState() override
    {
        inputHighpass.clearState();
        tanhStage.clearState();
        toneStack.clearState();
        shelf.clear();
        triode.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainSmoother.resetRamp();
        masterSmoother.resetRamp();
        toneStack.initialise();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        inputHighpass.setCutoff ((float) Config::inputHighpassHz);
        shelf.setShelf (30.0f, 0.5f, 10.0f);
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        inputHighpass.update();
        triode.feedbackLowpass.update();
        triode.outputHighpass.update();
        gainSmoother.startRamp();
        toneStack.update();
        masterSmoother.startRamp();
    }

    void processSubSampleMono (double& x) noexcept
    {
        inputHighpass.highpassMono (x);
        x *= inputDrive;
        gainSmoother.SmoothVolume::processSample (x);
        x = shaper.lookup (x);
        tanhStage.processMono (x, tanhCurve);
        toneStack.processMono (x);
        x *= shelfLevel;
        shelf.AZLowShelf::processSample (x);
        triode.processMono (x, curve, 1.0, feedbackWeight, triodeDrive);
        x *= outputGain;
        masterSmoother.SmoothVolume::processSample (x);
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        inputHighpass.highpassStereo (l, r);
        l *= inputDrive;
        r *= inputDrive;
        gainSmoother.SmoothVolume::processStereoSample (l, r);
        l = shaper.lookup (l);
        r = shaper.lookup (r);
        tanhStage.processStereo (l, r, tanhCurve);
        toneStack.processStereo (l, r);
        l *= shelfLevel;
        r *= shelfLevel;
        shelf.AZLowShelf::processStereoSample (l, r);
        triode.processStereo (l, r, curve, 1.0, feedbackWeight, triodeDrive);
        l *= outputGain;
        r *= outputGain;
        masterSmoother.SmoothVolume::processStereoSample (l, r);
        l = ChannelCoreDetail::toFloatPrecision (l);
        r = ChannelCoreDetail::toFloatPrecision (r);
    }

    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getGainSmoother() const noexcept { return gainSmoother; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const AZLowShelf& getShelf() const noexcept { return shelf; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    void startCoefficientRamps() { toneStack.startCoefficientRamp(); }

    void applyToneKnobs()
    {
        toneStack.setLow (this->knob (lattoraLowKnob));
        toneStack.setMid (this->knob (lattoraMidKnob));
        toneStack.setHigh (this->knob (lattoraHighKnob));
    }

    void applyKnobs()
    {
        const float g = this->knob (lattoraGainKnob);
        gainSmoother.setTargetGain (g * g);
        applyToneKnobs();
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
    }

    // The host rate goes to every member but the shelf, which only ever runs
    // at the oversampled rate (prepareFilters).
    void setMemberRates (float rate)
    {
        inputHighpass.setSampleRate (rate);
        gainSmoother.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        triode.setSampleRate (rate);
        masterSmoother.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate)
    {
        shelf.setSampleRate (oversampledRate);
        tanhStage.setCutoff (Config::tanhHz, (double) oversampledRate);
    }

    FLLUT2 shaper;
    FLLUT3 curve;
    TanhLUT tanhCurve;
    OnePole inputHighpass;
    SmoothVolume gainSmoother;
    ToneStack toneStack;
    AZLowShelf shelf;
    TanhStage tanhStage;
    TriodeStage triode;
    SmoothVolume masterSmoother;
};

//==============================================================================
// CRV/KRK lead shape: gain network and two tanh stages.
// Config: blockName, firstDrive, firstTanhHz, secondDrive, secondTanhHz,
// triodeInputWeight, triodeFeedbackWeight, triodeDrive, feedbackHz, outputGain.
template <class GainNetwork, class FirstFilter, class SecondFilter, class ToneStack, class Config>
class LattoraTwinLeadCore
    : public LattoraCoreBase<LattoraTwinLeadCore<GainNetwork, FirstFilter, SecondFilter, ToneStack, Config>>
{
    friend ChannelCoreLoop<LattoraTwinLeadCore<GainNetwork, FirstFilter, SecondFilter, ToneStack, Config>>;

public:
    static constexpr double outputHz = 40.0;

    LattoraTwinLeadCore()
    {
        this->name = Config::blockName;
        LattoraTwinLeadCore::clearState();
        LattoraTwinLeadCore::initialise();
    }

    void updateGain()
    {
        gainNetwork.setGain (this->knob (lattoraGainKnob));
        gainNetwork.requestUpdate();
    }

    void updateToneStack()
    {
        applyToneKnobs();
        toneStack.requestUpdate();
    }

    void updateMaster()
    {
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
        masterSmoother.startRamp();
    }

    void clearState() override
    {
        gainNetwork.clearState();
        firstFilter.clearState();
        secondFilter.clearState();
        toneStack.clearState();
        firstTanh.clearState();
        secondTanh.clearState();
        triode.clearState();
        OversamplingBase2::clearState();
    }

    void initialise() override
    {
        gainNetwork.initialise();
        firstFilter.initialise();
        secondFilter.initialise();
        toneStack.initialise();
        masterSmoother.resetRamp();
        OversamplingBase2::initialise();
    }

    void update() override
    {
        gainNetwork.update();
        firstFilter.update();
        secondFilter.update();
        toneStack.update();
        triode.setCutoffs ((float) Config::feedbackHz, (float) outputHz);
        triode.feedbackLowpass.update();
        triode.outputHighpass.update();
        masterSmoother.startRamp();
    }

    void processSubSampleMono (double& x) noexcept
    {
        gainNetwork.processMono (x);
        x *= Config::firstDrive;
        firstFilter.processMono (x);
        x = shaper.lookup (x);
        firstTanh.processMono (x, tanhCurve);
        secondFilter.processMono (x);
        x *= Config::secondDrive;
        x = shaper.lookup (x);
        secondTanh.processMono (x, tanhCurve);
        toneStack.processMono (x);
        triode.processMono (x, curve, Config::triodeInputWeight, Config::triodeFeedbackWeight, Config::triodeDrive);
        x *= Config::outputGain;
        masterSmoother.SmoothVolume::processSample (x);
        x = ChannelCoreDetail::toFloatPrecision (x);
    }

    void processSubSampleStereo (double& l, double& r) noexcept
    {
        gainNetwork.processStereo (l, r);
        l *= Config::firstDrive;
        r *= Config::firstDrive;
        firstFilter.processStereo (l, r);
        l = shaper.lookup (l);
        r = shaper.lookup (r);
        firstTanh.processStereo (l, r, tanhCurve);
        secondFilter.processStereo (l, r);
        l *= Config::secondDrive;
        r *= Config::secondDrive;
        l = shaper.lookup (l);
        r = shaper.lookup (r);
        secondTanh.processStereo (l, r, tanhCurve);
        toneStack.processStereo (l, r);
        triode.processStereo (l, r, curve, Config::triodeInputWeight, Config::triodeFeedbackWeight,
                              Config::triodeDrive);
        l *= Config::outputGain;
        r *= Config::outputGain;
        masterSmoother.SmoothVolume::processStereoSample (l, r);
        l = ChannelCoreDetail::toFloatPrecision (l);
        r = ChannelCoreDetail::toFloatPrecision (r);
    }

    GainNetwork& getGainNetwork() noexcept { return gainNetwork; }
    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const TanhStage& getFirstTanhStage() const noexcept { return firstTanh; }
    const TanhStage& getSecondTanhStage() const noexcept { return secondTanh; }

private:
    void startCoefficientRamps()
    {
        gainNetwork.startCoefficientRamp();
        toneStack.startCoefficientRamp();
    }

    void applyToneKnobs()
    {
        toneStack.setLow (this->knob (lattoraLowKnob));
        toneStack.setMid (this->knob (lattoraMidKnob));
        toneStack.setHigh (this->knob (lattoraHighKnob));
    }

    void applyKnobs()
    {
        gainNetwork.setGain (this->knob (lattoraGainKnob));
        applyToneKnobs();
        masterSmoother.setTargetGain (this->knob (lattoraMasterKnob));
    }

    void setMemberRates (float rate)
    {
        gainNetwork.setSampleRate (rate);
        firstFilter.setSampleRate (rate);
        secondFilter.setSampleRate (rate);
        toneStack.setSampleRate (rate);
        triode.setSampleRate (rate);
        masterSmoother.setSampleRate (rate);
    }

    void prepareOversampledMembers (float oversampledRate)
    {
        firstTanh.setCutoff (Config::firstTanhHz, (double) oversampledRate);
        secondTanh.setCutoff (Config::secondTanhHz, (double) oversampledRate);
    }

    FLLUT2 shaper;
    FLLUT3 curve;
    TanhLUT tanhCurve;
    GainNetwork gainNetwork;
    FirstFilter firstFilter;
    SecondFilter secondFilter;
    ToneStack toneStack;
    TanhStage firstTanh, secondTanh;
    TriodeStage triode;
    SmoothVolume masterSmoother;
};
