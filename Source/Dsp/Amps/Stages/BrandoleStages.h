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

#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Amps/Stages/StageTapers.h"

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

    // The one-pot laws: p[0] is the pot's position.
    void jtm45Drive (const float* p, double* den, double* num) noexcept;
    void jtm45Clean (const float* p, double* den, double* num) noexcept;
    void m800Gain (const float* p, double* den, double* num) noexcept;
    void m900Clean (const float* p, double* den, double* num) noexcept;
    void m900Drive (const float* p, double* den, double* num) noexcept;
    void m900Master (const float* p, double* den, double* num) noexcept;
    void presence (const float* p, double* den, double* num) noexcept;

    // The presence pot's part in the feedback network (ohms).
    double presenceResistance (float position) noexcept;
}

// The gain networks: one pot, Gain, on a law of the model's.
template <class Base, typename PotNetworkStage<Base, 1>::Law GainLaw>
class BrandoleGainStage final : public PotNetworkStage<Base, 1>
{
public:
    BrandoleGainStage() noexcept : PotNetworkStage<Base, 1> (GainLaw) { }
    void setGain (float value) noexcept { this->setPosition (0, value); }
};

using JTM45GainStageDrive = BrandoleGainStage<ModSZBase3c, &BrandoleNetworks::jtm45Drive>;
using JTM45GainStageClean = BrandoleGainStage<ModSZBase1y, &BrandoleNetworks::jtm45Clean>;
using M800GainStage = BrandoleGainStage<ModSZBase3c, &BrandoleNetworks::m800Gain>;
using M900CleanGainStage = BrandoleGainStage<ModSZBase2y, &BrandoleNetworks::m900Clean>;
using M900DriveGainStage = BrandoleGainStage<ModSZBase3c, &BrandoleNetworks::m900Drive>;

class M900MasterStage final : public PotNetworkStage<ModSZBase2y, 1>
{
public:
    M900MasterStage() noexcept : PotNetworkStage (&BrandoleNetworks::m900Master) { }
    void setMaster (float value) noexcept { setPosition (0, value); }
};

// The three amps share one presence network; each power amp names its own.
template <int Model>
class BrandolePresenceStage final : public PotNetworkStage<ModSZBase1y, 1>
{
public:
    BrandolePresenceStage() noexcept : PotNetworkStage (&BrandoleNetworks::presence) { }
    void setPresence (float value) noexcept { setPosition (0, value); }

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

namespace BrandoleNetworks
{
    // The coupling network behind the B preamps' second triode.
    inline constexpr double m800PostSecondTubeDen[] = { 1.0, 0.0209009, 2.284106e-6 };
    inline constexpr double m800PostSecondTubeNum[] = { 0.0, 0.01034, 2.284106e-6 };
    // The coupling network behind the C drive preamp's first triode.
    inline constexpr double m900PostFirstTubeDen[] = { 1.0, 0.0032484, 4.84e-8 };
    inline constexpr double m900PostFirstTubeNum[] = { 0.0, 0.0022, 0.0 };
}

using M800PostSecondTubeStage = FixedNetworkStage<SZBase2s, BrandoleNetworks::m800PostSecondTubeDen,
                                                  BrandoleNetworks::m800PostSecondTubeNum>;
using M900DrivePostFirstTubeStage = FixedNetworkStage<SZBase2s, BrandoleNetworks::m900PostFirstTubeDen,
                                                      BrandoleNetworks::m900PostFirstTubeNum>;
