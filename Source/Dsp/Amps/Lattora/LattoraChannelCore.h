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
// The nonlinear blocks (TriodeStage, TanhStage) are those of every channel
// core (ChannelCoreBlocks.h); each shape writes its chain once, as a step over
// lanes, and lists its stages once for the lifecycle calls (ChainFrame.h).
//
// Knobs (LattoraKnob, the ChannelCore numbers) are stored atomically by
// setKnob on any thread and reach the members only through updateKnob (audio
// thread, between blocks) or prepareFilters (core out of the audio path), by
// the knob rows every shape shares (ChainFrame.h): a smoother gets its target
// and starts its ramp, a network stage gets its positions and designs anew at
// the next block start. prepareFilters takes
// the requested oversampling exponent (capped by the base rate), re-applies
// the knobs, sets every member to the oversampled rate, redesigns the
// oversampling filters and clears all signal state, then runs update().
// The curve tables are shared, read-only data (CurveTables.h).

#include "Dsp/Amps/Frame/ChannelCoreBlocks.h"
#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Lattora/LattoraShelfGainStages.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Base/SmoothVolume.h"

// The knobs of the Lattora cores (ChannelCore numbers, in this order).
enum class LattoraKnob
{
    gain,
    low,
    mid,
    high,
    master,
    count
};

//==============================================================================
// What every Lattora core shares: the knob table, the tone stack
// and master smoother the tone and Master knobs drive, and the block loop.
// Gain drives each shape's own gain stage (its applyGain and updateGain).
template <class Derived>
class LattoraCoreBase : public ChannelCoreLoop<Derived>
{
public:
    using Knob = LattoraKnob;

    static constexpr auto knobRows()
    {
        using D = Derived;
        using B = LattoraCoreBase;
        return std::array {
            knobRow<D, &D::applyGain, &D::updateGain> (Knob::gain),
            knobRow<D, &B::applyTone, &B::updateTone> (Knob::low),
            knobRow<D, &B::applyTone, &B::updateTone> (Knob::mid),
            knobRow<D, &B::applyTone, &B::updateTone> (Knob::high),
            knobRow<D, &B::applyMaster, &B::updateMaster> (Knob::master),
        };
    }

protected:
    void applyTone()
    {
        setToneKnobs<Knob> (this->self().toneStack, [this] (Knob k) { return this->knob (k); });
    }

    void updateTone()
    {
        applyTone();
        this->self().toneStack.requestUpdate();
    }

    void applyMaster() { this->self().masterSmoother.setTargetGain (this->knob (Knob::master)); }

    void updateMaster()
    {
        applyMaster();
        this->self().masterSmoother.startRamp();
    }
};

//==============================================================================
// Clean shape: tone stack, drive, gain smoother, triode stage (FLLUT1), master.
// A clean core's own values, one row per amp.
struct LattoraCleanRow
{
    const char* blockName;
    double drive;
    bool roundToFloat;
    bool reinitialiseKeepsRamps;
};

template <class ToneStack, const LattoraCleanRow& Config>
class LattoraCleanCore : public LattoraCoreBase<LattoraCleanCore<ToneStack, Config>>
{
    friend ChannelCoreFrame<LattoraCleanCore<ToneStack, Config>>;
    friend LattoraCoreBase<LattoraCleanCore<ToneStack, Config>>;

public:
    static constexpr double feedbackWeight = 0.125, triodeDrive = 12.5, feedbackHz = 62.5, outputHz = 40.0;

    LattoraCleanCore()
    {
        this->name = Config.blockName;
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        LattoraCleanCore::clearState();
        LattoraCleanCore::initialise();
    }

    void applyGain() { gainSmoother.setTargetGain (this->knob (LattoraKnob::gain)); }

    void updateGain()
    {
        applyGain();
        gainSmoother.startRamp();
    }

    // A core that keeps its ramps glides from its previous gains and
    // coefficients when it is brought back instead of starting at its targets.
    void reinitialise() override
    {
        if (! Config.reinitialiseKeepsRamps)
            this->initialise();
        this->prepareFilters();
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (toneStack);
        x *= Config.drive;
        x.through (gainSmoother);
        x.through (triode, curve, 1.0, feedbackWeight, triodeDrive);
        x.through (masterSmoother);
        if constexpr (Config.roundToFloat)
            x.map (roundToFloat);
    }

    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getGainSmoother() const noexcept { return gainSmoother; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }

private:
    auto stages() noexcept { return std::tie (toneStack, gainSmoother, triode, masterSmoother); }

    FLLUT1 curve;
    GainSmoother gainSmoother;
    ToneStack toneStack;
    TriodeStage triode;
    GainSmoother masterSmoother;
};

//==============================================================================
// The Lattora I lead cores' fixed low shelf (30 Hz, Q 0.5, +10 dB), designed
// at the chain's rate on update.
struct AZLeadShelf : AZLowShelf
{
    void clearState() noexcept { clear(); }
    void update() noexcept { setShelf (30.0f, 0.5f, 10.0f); }
};

// AZ lead shape. Config: inputHighpassHz, tanhHz.
template <class ToneStack, class Config>
class LattoraAZLeadCore : public LattoraCoreBase<LattoraAZLeadCore<ToneStack, Config>>
{
    friend ChannelCoreFrame<LattoraAZLeadCore<ToneStack, Config>>;
    friend LattoraCoreBase<LattoraAZLeadCore<ToneStack, Config>>;

public:
    static constexpr double inputDrive = 50.0, shelfLevel = 0.25, outputGain = 2.0;
    static constexpr double feedbackWeight = 0.125, triodeDrive = 12.5, feedbackHz = 125.0, outputHz = 40.0;

    LattoraAZLeadCore()
    {
        inputHighpass.setCutoff (Config::inputHighpassHz);
        tanhStage.setCutoff (Config::tanhHz);
        triode.setCutoffs ((float) feedbackHz, (float) outputHz);
        LattoraAZLeadCore::clearState();
        LattoraAZLeadCore::initialise();
    }

    // The gain smoother follows the square of the knob.
    void applyGain()
    {
        const float g = this->knob (LattoraKnob::gain);
        gainSmoother.setTargetGain (g * g);
    }

    void updateGain()
    {
        applyGain();
        gainSmoother.startRamp();
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (inputHighpass);
        x *= inputDrive;
        x.through (gainSmoother);
        x.map ([this] (double v) { return shaper.lookup (v); });
        x.through (tanhStage, tanhCurve);
        x.through (toneStack);
        x *= shelfLevel;
        x.through (shelf);
        x.through (triode, curve, 1.0, feedbackWeight, triodeDrive);
        x *= outputGain;
        x.through (masterSmoother);
        x.map (roundToFloat);
    }

    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getGainSmoother() const noexcept { return gainSmoother; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const AZLowShelf& getShelf() const noexcept { return shelf; }
    const TanhStage& getTanhStage() const noexcept { return tanhStage; }

private:
    auto stages() noexcept
    {
        return std::tie (inputHighpass, gainSmoother, tanhStage, toneStack, shelf, triode, masterSmoother);
    }

    FLLUT2 shaper;
    FLLUT3 curve;
    TanhLUT tanhCurve;
    CouplingHighpass inputHighpass;
    GainSmoother gainSmoother;
    ToneStack toneStack;
    AZLeadShelf shelf;
    TanhStage tanhStage;
    TriodeStage triode;
    GainSmoother masterSmoother;
};

//==============================================================================
// CRV/KRK lead shape: gain network and two tanh stages.
// Config: blockName, firstDrive, firstTanhHz, secondDrive, secondTanhHz,
// triodeInputWeight, triodeFeedbackWeight, triodeDrive, feedbackHz, outputGain.
template <class GainNetwork, class FirstFilter, class SecondFilter, class ToneStack, class Config>
class LattoraTwinLeadCore
    : public LattoraCoreBase<LattoraTwinLeadCore<GainNetwork, FirstFilter, SecondFilter, ToneStack, Config>>
{
    friend ChannelCoreFrame<LattoraTwinLeadCore<GainNetwork, FirstFilter, SecondFilter, ToneStack, Config>>;
    friend LattoraCoreBase<LattoraTwinLeadCore<GainNetwork, FirstFilter, SecondFilter, ToneStack, Config>>;

public:
    static constexpr double outputHz = 40.0;

    LattoraTwinLeadCore()
    {
        this->name = Config::blockName;
        firstTanh.setCutoff (Config::firstTanhHz);
        secondTanh.setCutoff (Config::secondTanhHz);
        triode.setCutoffs ((float) Config::feedbackHz, (float) outputHz);
        LattoraTwinLeadCore::clearState();
        LattoraTwinLeadCore::initialise();
    }

    void applyGain() { gainNetwork.setGain (this->knob (LattoraKnob::gain)); }

    void updateGain()
    {
        applyGain();
        gainNetwork.requestUpdate();
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        const auto shape = [this] (double v) { return shaper.lookup (v); };
        x.through (gainNetwork);
        x *= Config::firstDrive;
        x.through (firstFilter);
        x.map (shape);
        x.through (firstTanh, tanhCurve);
        x.through (secondFilter);
        x *= Config::secondDrive;
        x.map (shape);
        x.through (secondTanh, tanhCurve);
        x.through (toneStack);
        x.through (triode, curve, Config::triodeInputWeight, Config::triodeFeedbackWeight, Config::triodeDrive);
        x *= Config::outputGain;
        x.through (masterSmoother);
        x.map (roundToFloat);
    }

    GainNetwork& getGainNetwork() noexcept { return gainNetwork; }
    ToneStack& getToneStack() noexcept { return toneStack; }
    const SmoothVolume& getMasterSmoother() const noexcept { return masterSmoother; }
    const TanhStage& getFirstTanhStage() const noexcept { return firstTanh; }
    const TanhStage& getSecondTanhStage() const noexcept { return secondTanh; }

private:
    auto stages() noexcept
    {
        return std::tie (gainNetwork, firstFilter, firstTanh, secondFilter, secondTanh, toneStack, triode,
                         masterSmoother);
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
    GainSmoother masterSmoother;
};
