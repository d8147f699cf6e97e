#pragma once

// The Glaivor gain and master networks (their tone stacks are rows of
// ThreeKnobToneStack.h). Two circuit forms, one component row per stage.
//
// Gain network: the driven node IN, an optional source resistor RS to Q, the
// coupling capacitor CA from Q to P, a resistor RL and an optional capacitor
// CX from P to ground, the gain pot from P to ground with its wiper W as the
// output (RG' = P..W, RG = W..ground = pot t(Gain)), and an optional bright
// capacitor CB across RG'. The voltage ratio, in the nodal form multiplied
// by every resistance of the network:
//   a0 = RL + RG + RG'
//   a1 = CA (RS (RL + RG + RG') + RL (RG + RG')) + CB RG' (RL + RG) + CX RL (RG + RG')
//   a2 = CA CB RG' (RS (RL + RG) + RL RG) + CA CX RS RL (RG + RG') + CB CX RL RG RG'
//   a3 = CA CB CX RS RL RG RG'
//   b1 = CA RL RG,  b2 = CA CB RL RG RG',  b0 = b3 = 0
// A stage of order N takes a0..aN; the missing parts make the rest 0.
//
// Master network: IN, the input coupling capacitor CA to P, the master pot
// from P to ground (RV' = P..W, RV = W..ground = 1 MΩ t(Master)), the output
// coupling capacitor CC from W to the output Q and RL from Q to ground:
//   a = 1, CA (RV + RV') + CC (RV + RL), CA CC (RV (RV' + RL) + RV' RL)
//   b = 0, 0, CA CC RV RL
//
// Glaivor A's Ch1 gain network takes the matched design at 44.1 and 48 kHz
// (SZBase::useMatchedDesignAtBaseRates): its bright capacitor lifts it to
// full level at the top, and the bilinear image of that lift, hot near half
// the rate, reached the phase inverter through the second triode and the
// unloaded tone stack; after a hard pick its grid conducted on the excess
// and the amp sat 7 dB low for 20 ms against 8x.
//
// The master networks glide on the integrator chain (ModSZChain.h): they sit
// behind the phase inverter, whose output carries its plate's DC, and their
// chain's states are the coupling capacitors' charges. Gliding their digital
// coefficients, Master turned up from 0 (a design of silence, every
// coefficient 0) or swept through its first tenth swelled 12 to 18 dB over
// both ends. ORRV's third-order gain network glides there too (a cascade's
// glide blends two factorings where a knob hands a root between sections).
//
// t is the pot's taper in single precision (StageTapers.h); the products with
// the track, the complement and the coefficients are double. Positions start
// at 0 (silence until the first design) and are stored as given in
// lock-free controls; a setter asks for a design the audio thread makes at
// the start of its next block.

#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

struct GlaivorGainNetwork
{
    double rs, ca, rl, cx; // 0: the part is absent
    double pot;
    float (*taper) (float);
    double cb;
};

struct GlaivorMasterNetwork
{
    double rl;
    float (*taper) (float);
};

namespace GlaivorNetworks
{
    // den, num: 4 doubles each (gain) or 3 (master), ascending powers of s.
    void gain (const GlaivorGainNetwork& n, float position, double* den, double* num) noexcept;
    void master (const GlaivorMasterNetwork& n, float position, double* den, double* num) noexcept;

    //                                            RS        CA       RL        CX       pot      taper                      CB
    inline constexpr GlaivorGainNetwork orad140Ch1 { 0.0, 4.7e-9, 470000.0, 0.0, 250000.0, &StageTapers::audio81, 1.0e-10 };
    inline constexpr GlaivorGainNetwork orad140Ch2 { 0.0, 2.2e-9, 470000.0, 0.0, 250000.0, &StageTapers::audio81, 0.0 };
    inline constexpr GlaivorGainNetwork ortv1 { 220000.0, 1.0e-9, 470000.0, 0.0, 1.0e6, &StageTapers::audio32, 1.0e-10 };
    inline constexpr GlaivorGainNetwork ortv2 { 220000.0, 2.2e-9, 470000.0, 0.0, 1.0e6, &StageTapers::audio32, 0.0 };
    inline constexpr GlaivorGainNetwork orrv1 { 220000.0, 1.0e-9, 220000.0, 4.7e-10, 1.0e6, &StageTapers::audio16, 1.0e-10 };
    inline constexpr GlaivorGainNetwork orrv2 { 220000.0, 2.2e-9, 470000.0, 0.0, 1.0e6, &StageTapers::audio16, 0.0 };

    inline constexpr GlaivorMasterNetwork orad140Master { 100000.0, &StageTapers::audio81 };
    inline constexpr GlaivorMasterNetwork ortvMaster { 220000.0, &StageTapers::audio81 };
    inline constexpr GlaivorMasterNetwork orrvMaster { 220000.0, &StageTapers::audio32OfA };

    inline constexpr double masterCoupling = 1.0e-7; // CA and CC
    inline constexpr double masterPot = 1.0e6;
}

// One pot's network: Law fills the full set, the stage keeps its order's part.
template <class Base, int Terms, class Network, const Network& Row,
          void (*Law) (const Network&, float, double*, double*) noexcept>
class GlaivorKnobStage : public Base
{
    static_assert (Base::order < Terms, "the network has no terms above its form");

public:
    GlaivorKnobStage() noexcept { this->reset(); }

    float getPosition() const noexcept { return (float) position.get(); }

    // The analog ratio at the stored position: order + 1 doubles each.
    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        double d[Terms], n[Terms];
        Law (Row, getPosition(), d, n);
        for (int k = 0; k <= Base::order; ++k)
        {
            den[k] = d[k];
            num[k] = n[k];
        }
    }

    void update() override
    {
        double den[Base::order + 1], num[Base::order + 1];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

protected:
    void setPosition (float value) noexcept
    {
        position.set (value);
        this->requestUpdate();
    }

private:
    StageControl position { 0.0 };
};

template <class Base, const GlaivorGainNetwork& Row, bool MatchedAtBaseRates = false>
class GlaivorGainStage final : public GlaivorKnobStage<Base, 4, GlaivorGainNetwork, Row, &GlaivorNetworks::gain>
{
public:
    GlaivorGainStage() noexcept
    {
        if constexpr (MatchedAtBaseRates)
            this->useMatchedDesignAtBaseRates();
    }
    void setGain (float value) noexcept { this->setPosition (value); }
};

template <const GlaivorMasterNetwork& Row>
class GlaivorMasterStage final
    : public GlaivorKnobStage<ModSZBase2c, 3, GlaivorMasterNetwork, Row, &GlaivorNetworks::master>
{
public:
    void setMaster (float value) noexcept { this->setPosition (value); }
};

using ORAD140Ch1GainStage = GlaivorGainStage<ModSZBase2y, GlaivorNetworks::orad140Ch1, true>;
using ORAD140Ch2GainStage = GlaivorGainStage<ModSZBase1y, GlaivorNetworks::orad140Ch2>;
using ORTVGainStage1 = GlaivorGainStage<ModSZBase2y, GlaivorNetworks::ortv1>;
using ORTVGainStage2 = GlaivorGainStage<ModSZBase1y, GlaivorNetworks::ortv2>;
using ORRVGainStage1 = GlaivorGainStage<ModSZBase3c, GlaivorNetworks::orrv1>;
using ORRVGainStage2 = GlaivorGainStage<ModSZBase1y, GlaivorNetworks::orrv2>;
using ORAD140MasterStage = GlaivorMasterStage<GlaivorNetworks::orad140Master>;
using ORTVMasterStage = GlaivorMasterStage<GlaivorNetworks::ortvMaster>;
using ORRVMasterStage = GlaivorMasterStage<GlaivorNetworks::orrvMaster>;
