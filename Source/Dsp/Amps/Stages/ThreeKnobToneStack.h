#pragma once

// The three-knob tone stack of a guitar preamp: treble, middle and bass
// controls fed through a treble capacitor and a slope resistor.
//
// The input drives the treble capacitor C1 to the top T of the treble pot
// and the slope resistor R4 to a node N; from N one capacitor C goes to the
// bottom B of the treble pot and another C to the middle pot's wiper W.
// Between B and W lie the bass pot RL (a variable resistor) and the middle
// pot's upper part MB; its lower part MA goes from W to ground. The treble
// pot is split by its wiper O into HB (T..O) and HA (O..B). The output is O,
// unloaded (the Lattora-line stacks) or loaded by a divider VB (O..out) and
// VA (out..ground): the master pot that follows the stack, or a fixed
// divider.
//
// The transfer function is the nodal solution multiplied by the product of
// the network's resistances, written with T = HA + HB and S = RL + MB (the
// bass pot and the middle pot's upper part only ever occur as their sum).
// Unloaded (a0 = 1, b0 = 0):
//   a1 = C1 T + (C1 + 2C) MA + (C1 + C) S + 2 C R4
//   a2 = 2 C1 C T MA + C1 C T S + (C^2 + C1 C) MA S + 2 C1 C R4 (T + MA) + (C^2 + 2 C1 C) R4 S
//   a3 = C1 C^2 T MA S + C1 C^2 R4 (T + MA) S
//   b1 = C1 HA + (C1 + 2C) MA + (C1 + C) S
//   b2 = 2 C1 C T MA + C1 C T S + (C^2 + C1 C) MA S + 2 C1 C R4 (HA + MA + S)
//   b3 = C1 C^2 T MA S + C1 C^2 R4 (HA + MA) S
// Loaded, with V = VA + VB: a_k' = V a_k + E_k, b_k' = VA b_k, where
//   E0 = HA + MA + S
//   E1 = C1 HB (HA + MA + S) + 2 C HA MA + C HA S + C MA S + 2 C R4 (HA + MA + S)
//   E2 = 2 C1 C HA HB MA + C1 C HA HB S + C^2 HA MA S + C1 C HB MA S
//        + 2 C1 C R4 HB (HA + MA + S) + C^2 R4 (HA + MA) S
//   E3 = C1 C^2 HA HB MA S + C1 C^2 R4 HB (HA + MA) S
//
// Element values. Lattora-line stacks: linear treble and middle pots and a
// cubic bass law, every element computed in single precision:
//   HA = Rt High, HB = Rt (1 - High), MA = Rm Mid, MB = Rm (1 - Mid), RL = Low^3 RLmax.
// Brandole-line stacks: tapers in single precision, elements in double:
//   HA = High Rt, HB = Rt - HA, MA = Mid Rm, MB = Rm - MA, RL = 1 MΩ (81^Low - 1) 0.0125,
//   master pot VA = 1 MΩ t(Master), VB = 1 MΩ - VA with t the 81:1 (JTM45) or
//   16:1 (M800) log law.
// Glaivor-line stacks: the same elements with RL = RLmax (81^Low - 1) 0.0125;
//   A unloaded, its middle pot a variable resistor (MB = 0, so S = RL); B
//   and C loaded by a 500 kΩ or 1 MΩ master pot whose first-channel law is
//   the 81:1 law applied twice, each step in single precision.
//
// Knob positions are stored as given (no clamping) in lock-free controls; a
// setter may run on any thread and only asks for a new design, which the
// audio thread makes at the start of its next block (startCoefficientRamp).

#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

#include <type_traits>

struct ThreeKnobToneStackComponents
{
    double c1;        // treble capacitor (F)
    double c;         // the two capacitors from N (F)
    double r4;        // slope resistor (ohms)
    double treblePot; // Rt
    double middlePot; // Rm
    double bassPot;   // RLmax
};

struct ThreeKnobToneStackElements
{
    double ha, hb; // treble pot: wiper..bottom, top..wiper
    double ma, mb; // middle pot: wiper..ground, upper part
    double rl;     // bass pot
};

namespace ThreeKnobToneStackNetwork
{
    // den, num: 4 doubles each, ascending powers of s.
    inline void unloaded (const ThreeKnobToneStackComponents& k, const ThreeKnobToneStackElements& e, double* den,
                          double* num) noexcept
    {
        const double C1 = k.c1, C = k.c, R4 = k.r4;
        const double HA = e.ha, MA = e.ma;
        const double T = e.ha + e.hb, S = e.rl + e.mb;

        den[0] = 1.0;
        den[1] = C1 * T + (C1 + 2.0 * C) * MA + (C1 + C) * S + 2.0 * C * R4;
        den[2] = 2.0 * C1 * C * T * MA + C1 * C * T * S + (C * C + C1 * C) * MA * S + 2.0 * C1 * C * R4 * (T + MA)
                 + (C * C + 2.0 * C1 * C) * R4 * S;
        den[3] = C1 * C * C * T * MA * S + C1 * C * C * R4 * (T + MA) * S;

        num[0] = 0.0;
        num[1] = C1 * HA + (C1 + 2.0 * C) * MA + (C1 + C) * S;
        num[2] = 2.0 * C1 * C * T * MA + C1 * C * T * S + (C * C + C1 * C) * MA * S + 2.0 * C1 * C * R4 * (HA + MA + S);
        num[3] = C1 * C * C * T * MA * S + C1 * C * C * R4 * (HA + MA) * S;
    }

    // The output divided by VB (wiper to output) and VA (output to ground).
    inline void loaded (const ThreeKnobToneStackComponents& k, const ThreeKnobToneStackElements& e, double va,
                        double vb, double* den, double* num) noexcept
    {
        unloaded (k, e, den, num);

        const double C1 = k.c1, C = k.c, R4 = k.r4;
        const double HA = e.ha, HB = e.hb, MA = e.ma;
        const double S = e.rl + e.mb;
        const double wiperToGround = HA + MA + S;
        const double V = va + vb;

        const double E[4] = {
            wiperToGround,
            C1 * HB * wiperToGround + 2.0 * C * HA * MA + C * HA * S + C * MA * S + 2.0 * C * R4 * wiperToGround,
            2.0 * C1 * C * HA * HB * MA + C1 * C * HA * HB * S + C * C * HA * MA * S + C1 * C * HB * MA * S
                + 2.0 * C1 * C * R4 * HB * wiperToGround + C * C * R4 * (HA + MA) * S,
            C1 * C * C * HA * HB * MA * S + C1 * C * C * R4 * HB * (HA + MA) * S
        };

        for (int i = 0; i < 4; ++i)
        {
            den[i] = V * den[i] + E[i];
            num[i] = va * num[i];
        }
    }
}

//==============================================================================
// Lattora-line stack: Low, Mid, High (0.5 each), unloaded output.
template <class Base, const ThreeKnobToneStackComponents& Components>
class ThreeKnobToneStack : public Base
    , public LowMidHighControls<ThreeKnobToneStack<Base, Components>>
{
    using Controls = LowMidHighControls<ThreeKnobToneStack>;

    static_assert (Base::order == 3, "the three-knob tone stack is a third-order network");

public:
    ThreeKnobToneStack() : Controls (0.5) { this->reset(); }

    ThreeKnobToneStackElements getElements() const noexcept
    {
        const float lo = this->getLow(), mi = this->getMid(), hi = this->getHigh();
        const auto rt = (float) Components.treblePot, rm = (float) Components.middlePot;
        const auto rlMax = (float) Components.bassPot;
        const float ha = rt * hi;
        const float hb = rt * (1.0f - hi);
        const float ma = rm * mi;
        const float mb = rm * (1.0f - mi);
        const float cube = lo * lo * lo;
        const float rl = cube * rlMax;
        return { ha, hb, ma, mb, rl };
    }

    // The analog transfer function at the stored positions: 4 doubles each.
    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        ThreeKnobToneStackNetwork::unloaded (Components, getElements(), den, num);
    }

    void update() override
    {
        double den[4], num[4];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }
};

//==============================================================================
// Brandole- and Glaivor-line stack: Low, High, Mid and, with a master pot,
// Master (0 each), the output loaded by the master pot or by a fixed
// divider, or left unloaded.
enum class ToneStackLoad
{
    masterPot81,      // master pot, 81:1 log law
    masterPot16,      // master pot, 16:1 log law
    masterPot81Twice, // master pot, the 81:1 law applied to its own result (a very slow start)
    divider,          // fixed divider
    none              // unloaded output
};

// What follows the stack, and two wiring variants of the stack itself.
struct LoadedToneStackOutput
{
    ToneStackLoad load;
    double va, vb;                 // the fixed divider's resistors (ohms)
    double masterPot = 1000000.0;  // the master pot's track (ohms)
    bool middleRheostat = false;   // the middle pot wired as a variable resistor: MB = 0
    double coefficientScale = 1.0; // every coefficient times this (a common factor of the nodal form)
};

template <class Base, const ThreeKnobToneStackComponents& Components, const LoadedToneStackOutput& Output>
class LoadedThreeKnobToneStack : public Base
    , public LowMidHighControls<LoadedThreeKnobToneStack<Base, Components, Output>>
{
    using Controls = LowMidHighControls<LoadedThreeKnobToneStack>;

    static_assert (Base::order == 3, "the three-knob tone stack is a third-order network");
    static constexpr bool hasMaster = Output.load != ToneStackLoad::divider && Output.load != ToneStackLoad::none;
    static constexpr double masterPot = Output.masterPot;

public:
    LoadedThreeKnobToneStack() : Controls (0.0) { this->reset(); }

    template <bool Enabled = hasMaster, std::enable_if_t<Enabled, int> = 0>
    void setMaster (float position) noexcept
    {
        master.set (position);
        this->requestUpdate();
    }

    ThreeKnobToneStackElements getElements() const noexcept
    {
        const double rt = Components.treblePot, rm = Components.middlePot;
        const double ha = roundToFloat (this->high.get()) * rt;
        const double ma = roundToFloat (this->mid.get()) * rm;
        const double rl = Components.bassPot * (double) StageTapers::audio81 ((float) this->low.get());
        return { ha, rt - ha, ma, Output.middleRheostat ? 0.0 : rm - ma, rl };
    }

    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        if constexpr (Output.load == ToneStackLoad::none)
        {
            ThreeKnobToneStackNetwork::unloaded (Components, getElements(), den, num);
        }
        else
        {
            double va = Output.va, vb = Output.vb;
            if constexpr (hasMaster)
            {
                const float position = (float) master.get();
                float taper = 0.0f;
                if constexpr (Output.load == ToneStackLoad::masterPot81)
                    taper = StageTapers::audio81 (position);
                else if constexpr (Output.load == ToneStackLoad::masterPot16)
                    taper = StageTapers::audio16 (position);
                else
                    taper = StageTapers::audio81 (StageTapers::audio81 (position));
                va = masterPot * (double) taper;
                vb = masterPot - va;
            }
            ThreeKnobToneStackNetwork::loaded (Components, getElements(), va, vb, den, num);
        }
        if constexpr (Output.coefficientScale != 1.0)
            for (int i = 0; i < 4; ++i)
            {
                den[i] *= Output.coefficientScale;
                num[i] *= Output.coefficientScale;
            }
    }

    void update() override
    {
        double den[4], num[4];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

private:
    StageControl master { 0.0 };
};

//==============================================================================
// Component values per model.
namespace ToneStackComponents
{
    //                                                    C1       C       R4      Rt       Rm      RLmax
    inline constexpr ThreeKnobToneStackComponents azCleanLead { 5.6e-11, 2.2e-8, 150000, 1000000, 20000, 250000 };
    inline constexpr ThreeKnobToneStackComponents azLeadBoost { 5.6e-11, 2.2e-8, 150000, 1000000, 20000, 1000000 };
    inline constexpr ThreeKnobToneStackComponents krkClean { 4.7e-10, 2.2e-8, 100000, 250000, 25000, 1000000 };
    inline constexpr ThreeKnobToneStackComponents krkLead { 5.6e-10, 2.2e-8, 150000, 250000, 25000, 250000 };
    inline constexpr ThreeKnobToneStackComponents krkLeadBoost { 4.7e-10, 2.2e-8, 150000, 250000, 25000, 1000000 };
    inline constexpr ThreeKnobToneStackComponents jtm45 { 2.7e-10, 2.2e-8, 56000, 250000, 25000, 1000000 };
    inline constexpr ThreeKnobToneStackComponents m800 { 4.7e-10, 2.2e-8, 33000, 250000, 22000, 1000000 };
    inline constexpr ThreeKnobToneStackComponents m900 { 4.7e-10, 2.2e-8, 33000, 220000, 22000, 1000000 };

    inline constexpr LoadedToneStackOutput jtm45Output { ToneStackLoad::masterPot81, 0.0, 0.0 };
    inline constexpr LoadedToneStackOutput m800Output { ToneStackLoad::masterPot16, 0.0, 0.0 };
    inline constexpr LoadedToneStackOutput m900Output { ToneStackLoad::divider, 47000.0, 470000.0 };

    // Glaivor: A unloaded with the middle pot as a variable resistor; B and
    // C loaded by their master pots. C's first channel has two 470 pF treble
    // capacitors in series (235 pF); its nodal form carries their sum.
    inline constexpr ThreeKnobToneStackComponents orad140Ch1 { 1.5e-10, 2.2e-8, 91000, 250000, 25000, 250000 };
    inline constexpr ThreeKnobToneStackComponents orad140Ch2 { 2.5e-10, 2.2e-8, 68000, 250000, 25000, 250000 };
    inline constexpr ThreeKnobToneStackComponents ortvCh1 { 4.7e-10, 2.2e-8, 22000, 250000, 25000, 500000 };
    inline constexpr ThreeKnobToneStackComponents ortvCh2 { 5.6e-10, 2.2e-8, 22000, 250000, 25000, 500000 };
    inline constexpr ThreeKnobToneStackComponents orrvCh1 { 2.35e-10, 2.2e-8, 47000, 250000, 25000, 500000 };
    inline constexpr ThreeKnobToneStackComponents orrvCh2 { 5.6e-10, 2.2e-8, 39000, 250000, 25000, 500000 };

    inline constexpr LoadedToneStackOutput orad140Output { ToneStackLoad::none, 0.0, 0.0, 0.0, true };
    inline constexpr LoadedToneStackOutput glaivorCh1Output { ToneStackLoad::masterPot81Twice, 0.0, 0.0, 500000.0 };
    inline constexpr LoadedToneStackOutput glaivorCh2Output { ToneStackLoad::masterPot81, 0.0, 0.0, 500000.0 };
    inline constexpr LoadedToneStackOutput orrvCh1Output { ToneStackLoad::masterPot81Twice, 0.0, 0.0, 1000000.0,
                                                           false, 9.4e-10 };
}

// Lattora I (clean and lead cores; lead-boost core).
class AZCleanLeadTS final : public ThreeKnobToneStack<ModSZBase3cD, ToneStackComponents::azCleanLead>
{ };
class AZLeadBoostTS final : public ThreeKnobToneStack<ModSZBase3cD, ToneStackComponents::azLeadBoost>
{ };

// Lattora III (clean core with the long accumulating ramp; lead and lead-boost cores).
class KRKCleanTS final : public ThreeKnobToneStack<ModSZBase3x, ToneStackComponents::krkClean>
{ };
class KRKLeadTS final : public ThreeKnobToneStack<ModSZBase3cD, ToneStackComponents::krkLead>
{ };
class KRKLeadBoostTS final : public ThreeKnobToneStack<ModSZBase3cD, ToneStackComponents::krkLeadBoost>
{ };

// Brandole preamps: the master pot (JTM45, M800) or a fixed divider (M900) loads the stack.
class JTM45ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::jtm45, ToneStackComponents::jtm45Output>
{ };
class M800ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::m800, ToneStackComponents::m800Output>
{ };
class M900ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::m900, ToneStackComponents::m900Output>
{ };

// Glaivor preamps (Low, High, Mid and, in B and C, Master).
class ORAD140Ch1ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::orad140Ch1, ToneStackComponents::orad140Output>
{ };
class ORAD140Ch2ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::orad140Ch2, ToneStackComponents::orad140Output>
{ };
class ORTVCh1ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::ortvCh1, ToneStackComponents::glaivorCh1Output>
{ };
class ORTVCh2ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::ortvCh2, ToneStackComponents::glaivorCh2Output>
{ };
class ORRVCh1ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::orrvCh1, ToneStackComponents::orrvCh1Output>
{ };
class ORRVCh2ToneStackStage final
    : public LoadedThreeKnobToneStack<ModSZBase3c, ToneStackComponents::orrvCh2, ToneStackComponents::glaivorCh2Output>
{ };
