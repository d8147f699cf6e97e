#pragma once

// The Brandole preamp and power-amp networks other than the tone stacks
// (ThreeKnobToneStack.h): the gain networks between the first triodes, the
// master network of the C preamps, the presence network on the power amps'
// feedback path and two fixed inter-tube filters.
//
// Every network is a passive RC circuit whose voltage ratio is written in
// ascending powers of s with its pot parts as element values:
//
//   third-order gain networks (A drive, B, C drive), pot GA (wiper to top)
//   and GB (the rest of the 1 MΩ track), one table row per model:
//     a = 1, p GA + q GB + r, u GA GB + v GA + w GB, d GA GB
//     b = 0, p GA,            u GA GB + v GA,         d GA GB
//   A clean path (first order):  (2.2e-8 GA) s / (1 + 2.2e-8 (GA + GB) s)
//   C clean (second order), RG = 220 kΩ t:
//     (1e-8 RG s) / (1 + (1.022e-8 RG + 0.001) s + 2.2e-13 RG s^2)
//   C master, RV = 1 MΩ t: 220000 RV / (3.3e10 + (0.33 RV + 72600) s + 7.26e-7 RV s^2)
//   presence, RP = 22 kΩ (1 - W), W = 1 - (16^(1 - Presence) - 1) / 15:
//     (4700 + 0.00047 RP s) / (104700 + (0.01047 RP + 47) s)
//
// t is a pot taper (StageTapers.h) of the position, in single precision;
// the element values and everything after them are double. Positions start
// at 0 and are stored as given (no clamping) in lock-free controls: a setter
// may run on any thread and asks for a new design, which the audio thread
// makes at the start of its next block. Until their first design the stages
// are silent.

#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Blocks/ModSZBase.h"

// A network of one pot: its polynomials as a function of the position.
template <class Base>
class BrandoleKnobStage : public Base
{
public:
    using Law = void (*) (float position, double* den, double* num);

    float getPosition() const noexcept { return (float) position.get(); }

    // The analog ratio at the stored position: order + 1 doubles each, ascending powers of s.
    void getAnalogCoefficients (double* den, double* num) const noexcept { law (getPosition(), den, num); }

    void update() override
    {
        double den[Base::order + 1], num[Base::order + 1];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

protected:
    explicit BrandoleKnobStage (Law networkLaw) noexcept : law (networkLaw) { this->reset(); }

    void setPosition (float value) noexcept
    {
        position.set (value);
        this->requestUpdate();
    }

private:
    Law law;
    StageControl position { 0.0 };
};

namespace BrandoleNetworks
{
    // The shared third-order gain network: one row per model.
    struct GainNetworkRow
    {
        float (*taper) (float);
        double offset; // added to GA (a fixed resistor above the wiper)
        double p, q, r, u, v, w, d;
    };

    void gainNetwork (const GainNetworkRow& row, float position, double* den, double* num) noexcept;

    void jtm45Drive (float position, double* den, double* num) noexcept;
    void jtm45Clean (float position, double* den, double* num) noexcept;
    void m800Gain (float position, double* den, double* num) noexcept;
    void m900Clean (float position, double* den, double* num) noexcept;
    void m900Drive (float position, double* den, double* num) noexcept;
    void m900Master (float position, double* den, double* num) noexcept;
    void presence (float position, double* den, double* num) noexcept;

    // The presence pot's part in the feedback network (ohms).
    double presenceResistance (float position) noexcept;
}

class JTM45GainStageDrive final : public BrandoleKnobStage<ModSZBase3y>
{
public:
    JTM45GainStageDrive() noexcept : BrandoleKnobStage (&BrandoleNetworks::jtm45Drive) { }
    void setGain (float value) noexcept { setPosition (value); }
};

class JTM45GainStageClean final : public BrandoleKnobStage<ModSZBase1y>
{
public:
    JTM45GainStageClean() noexcept : BrandoleKnobStage (&BrandoleNetworks::jtm45Clean) { }
    void setGain (float value) noexcept { setPosition (value); }
};

class M800GainStage final : public BrandoleKnobStage<ModSZBase3y>
{
public:
    M800GainStage() noexcept : BrandoleKnobStage (&BrandoleNetworks::m800Gain) { }
    void setGain (float value) noexcept { setPosition (value); }
};

class M900CleanGainStage final : public BrandoleKnobStage<ModSZBase2y>
{
public:
    M900CleanGainStage() noexcept : BrandoleKnobStage (&BrandoleNetworks::m900Clean) { }
    void setGain (float value) noexcept { setPosition (value); }
};

class M900DriveGainStage final : public BrandoleKnobStage<ModSZBase3y>
{
public:
    M900DriveGainStage() noexcept : BrandoleKnobStage (&BrandoleNetworks::m900Drive) { }
    void setGain (float value) noexcept { setPosition (value); }
};

class M900MasterStage final : public BrandoleKnobStage<ModSZBase2y>
{
public:
    M900MasterStage() noexcept : BrandoleKnobStage (&BrandoleNetworks::m900Master) { }
    void setMaster (float value) noexcept { setPosition (value); }
};

// The three amps share one presence network; each power amp names its own.
template <int Model>
class BrandolePresenceStage final : public BrandoleKnobStage<ModSZBase1y>
{
public:
    BrandolePresenceStage() noexcept : BrandoleKnobStage (&BrandoleNetworks::presence) { }
    void setPresence (float value) noexcept { setPosition (value); }

    // processMono / processStereo taken apart, for the power amp's feedback
    // loop, which is solved for this sub-sample's output: advance (the ramp
    // step, once per sub-sample), then the network's output for an input p'
    // is inputGain () p' + restingFromInput (lane) - outputFeedbackGain ()
    // lastOutput (lane) (the last two what its memory gives), then take
    // (lane, p') moves the memory on as processing does.
    void advance() noexcept { this->advanceRamp(); }
    double inputGain() const noexcept { return this->current[1]; }
    double outputFeedbackGain() const noexcept { return this->current[0]; }
    double inputMemoryGain() const noexcept { return this->current[2]; }
    double restingFromInput (int lane) const noexcept { return this->current[2] * (lane == 0 ? this->left : this->right)[0]; }
    double lastOutput (int lane) const noexcept { return (lane == 0 ? this->left : this->right)[1]; }
    double take (int lane, double input) noexcept
    {
        return roundToFloat (BilinearKernels::directFormI<1, true> (this->current, lane == 0 ? this->left : this->right, input));
    }
};

using JTM45PresenceStage = BrandolePresenceStage<0>;
using M800PresenceStage = BrandolePresenceStage<1>;
using M900PresenceStage = BrandolePresenceStage<2>;

// A network without a pot: the same polynomials on every update, in effect at
// once; MatchedAtBaseRates as SZBase::useMatchedDesignAtBaseRates.
template <class Base, const double* Den, const double* Num, bool MatchedAtBaseRates = false>
class BrandoleFixedStage final : public Base
{
public:
    BrandoleFixedStage() noexcept
    {
        if constexpr (MatchedAtBaseRates)
            this->useMatchedDesignAtBaseRates();
        this->clearState();
        this->initialise();
    }

    static void getAnalogCoefficients (double* den, double* num) noexcept
    {
        std::copy (Den, Den + Base::order + 1, den);
        std::copy (Num, Num + Base::order + 1, num);
    }

    void update() override { this->setCoefficients (Den, Num); }
};

namespace BrandoleNetworks
{
    // The coupling network behind the B preamps' second triode.
    inline constexpr double m800PostSecondTubeDen[] = { 1.0, 0.0209009, 2.284106e-6 };
    inline constexpr double m800PostSecondTubeNum[] = { 0.0, 0.01034, 2.284106e-6 };
    // The coupling network behind the C drive preamp's first triode.
    inline constexpr double m900PostFirstTubeDen[] = { 1.0, 0.0032484, 4.84e-8 };
    inline constexpr double m900PostFirstTubeNum[] = { 0.0, 0.0022, 0.0 };
}

using M800PostSecondTubeStage = BrandoleFixedStage<SZBase2s, BrandoleNetworks::m800PostSecondTubeDen,
                                                   BrandoleNetworks::m800PostSecondTubeNum>;
using M900DrivePostFirstTubeStage = BrandoleFixedStage<SZBase2s, BrandoleNetworks::m900PostFirstTubeDen,
                                                       BrandoleNetworks::m900PostFirstTubeNum>;
