#pragma once

// The Diodrum preamp and power-amp networks (amps A, B, C: MBDRC1, MBDRC2,
// MBDRC3).
//
//   A preamps   a four-knob tone stack that carries the Gain pot (Low, Mid,
//               High, Gain; the Cln and Pus variants differ in one
//               capacitor), a presence-and-master network at the preamp's end
//               (third order Cln, fourth order Pus) and two fixed inter-tube
//               filters
//   B, C        two gain networks (Raw; Vin and Mod), a fixed filter after
//               the third triode, and tone stacks at the preamp's end that
//               carry Master (B Raw and C Mod also Presence): fourth order in
//               B (Vin/Mod is Raw with its presence pot taken out), fifth in C
//   power amps  the send/return and output coupling networks, A's feedback
//               high-pass, and the presence networks: on the feedback path
//               (B Vin, C Raw/Vin) or in the forward path (B Mod)
//
// Pots follow the tapers of each circuit in single precision (81:1 and 16:1
// audio laws, a 361:1 law for Master and B's Gain, reversed for the power
// amps' presence); element values are formed from them in double. Some pots
// keep 1 ohm at their end (B and C's bass and master, B's presence), so
// those networks never go quite silent. The networks are kept as term tables
// in their elements (CircuitTermStage.h): the tone stacks' are expanded from
// their circuits by tools/CircuitTerms/expand_diodrum_tone_stacks.py
// (DiodrumToneStackTerms.h), the others' are written out in DiodrumStages.cpp.
// Knob positions start at 0.

#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Amps/Stages/CircuitTermStage.h"
#include "Dsp/Amps/Stages/NamedPots.h"

namespace DiodrumNetworks
{
    // Elements of A's tone stack.
    enum ToneStackAElement
    {
        aHighTop,
        aHighBottom,
        aLow,
        aMid,
        aGainTop,
        aGainBottom
    };
    // Elements of A's presence-and-master network.
    enum PresenceMasterElement
    {
        pmPresence,
        pmMasterTop,
        pmMasterBottom
    };
    // Elements of the gain networks.
    enum GainElement
    {
        gainTop,
        gainBottom
    };
    // Elements of B's and C's tone stacks (RP only where a presence pot is).
    enum ToneStackElement
    {
        highTop,
        highBottom,
        low,
        mid,
        masterTop,
        masterBottom,
        presence
    };
    // The presence pot of the power amps.
    enum PresenceElement
    {
        presencePart
    };

    // Taper of a 361:1 law: (361^x - 1) / 360, in single precision.
    float taper361 (float x) noexcept;

    void toneStackA (const float* positions, double* elements) noexcept;      // Low, Mid, High, Gain
    void presenceMasterA (const float* positions, double* elements) noexcept; // Presence, Master
    void gainB (const float* positions, double* elements) noexcept;           // Gain
    void toneStackB (const float* positions, double* elements) noexcept;      // Low, Mid, High, Master, Presence
    void toneStackC (const float* positions, double* elements) noexcept;      // Low, Mid, High, Master, Presence
    void presence250k (const float* positions, double* elements) noexcept;    // Presence, reversed
    void presence100k (const float* positions, double* elements) noexcept;    // Presence, reversed

    extern const CircuitTermTable<4> c1ClnToneStack, c1PusToneStack, c1PusPresenceMaster, c2RawToneStack, c2VinModToneStack;
    extern const CircuitTermTable<3> c1ClnPresenceMaster, rawGain, vinModGain;
    extern const CircuitTermTable<5> c3RawVinToneStack, c3ModToneStack;
    extern const CircuitTermTable<2> feedbackPresence, modPresence;

    // The fixed networks.
    inline constexpr double c1ClnPostSecondTubeDen[] = { 1.0, 0.21141421, 0.006937023076137, 1.7614936548e-7 };
    inline constexpr double c1ClnPostSecondTubeNum[] = { 0.0, 0.01551, 0.000622396137, 7.984548e-8 };
    inline constexpr double c1PusPostSecondTubeDen[] = { 23630000.0, 3549355.854, 2137.44200274 };
    inline constexpr double c1PusPostSecondTubeNum[] = { 0.0, 310200.0, 2087.24274 };
    inline constexpr double postThirdTubeDen[] = { 1.0, 0.00703, 6.6e-7 };
    inline constexpr double postThirdTubeNum[] = { 0.0, 0.0066, 0.0 };
    inline constexpr double sendReturnDen[] = { 1.0, 0.0053942306 };
    inline constexpr double sendReturnNum[] = { 0.0, 0.0009942306 };
    inline constexpr double outputDen[] = { 1.0, 0.01177724825, 1.823804244375e-7 };
    inline constexpr double outputNum[] = { 0.0, 1.175e-5, 3.201669375e-10 };
    inline constexpr double feedbackPowerDen[] = { 1.0, 0.105339456, 0.0005034755216 };
    inline constexpr double feedbackPowerNum[] = { 0.0, 0.0, 3.19728e-5 };
}

// A's tone stack with its Gain pot.
template <const CircuitTermTable<4>& Terms>
class DiodrumGainToneStack final
    : public NamedPots<ZeroedCircuitTermStage<ModSZBase4c, 4, 6>, Pot::low, Pot::mid, Pot::high, Pot::gain>
{
public:
    DiodrumGainToneStack() noexcept : NamedPots (Terms, &DiodrumNetworks::toneStackA) { }
};

template <class Base, const CircuitTermTable<Base::order>& Terms>
class DiodrumPresenceMaster final : public NamedPots<ZeroedCircuitTermStage<Base, 2, 3>, Pot::presence, Pot::master>
{
    using Pots = NamedPots<ZeroedCircuitTermStage<Base, 2, 3>, Pot::presence, Pot::master>;

public:
    DiodrumPresenceMaster() noexcept : Pots (Terms, &DiodrumNetworks::presenceMasterA) { }
};

// B's and C's gain networks still rise at 20 kHz (their bright capacitor):
// at the base rates the bilinear transform put them 6 dB hot at 18 kHz and
// 8.6 dB at 20 kHz, where the second triode's grid conducts on a hard pick's
// attack; they take the matched design there (SZBase::useMatchedDesignAtBaseRates).
template <const CircuitTermTable<3>& Terms>
class DiodrumGainStage final : public NamedPots<ZeroedCircuitTermStage<ModSZBase3c, 1, 2>, Pot::gain>
{
public:
    DiodrumGainStage() noexcept : NamedPots (Terms, &DiodrumNetworks::gainB) { this->useMatchedDesignAtBaseRates(); }
};

// B's and C's tone stacks with Master; WithPresence names position 4, the
// Presence pot (without it the stage has no Presence setter).
template <class Base, bool WithPresence>
using DiodrumMasterToneStackPots = std::conditional_t<WithPresence,
                                                      NamedPots<ZeroedCircuitTermStage<Base, 5, 7>, Pot::low, Pot::mid, Pot::high, Pot::master, Pot::presence>,
                                                      NamedPots<ZeroedCircuitTermStage<Base, 5, 7>, Pot::low, Pot::mid, Pot::high, Pot::master>>;

template <class Base, const CircuitTermTable<Base::order>& Terms, auto Law, bool WithPresence>
class DiodrumMasterToneStack final : public DiodrumMasterToneStackPots<Base, WithPresence>
{
public:
    DiodrumMasterToneStack() noexcept : DiodrumMasterToneStackPots<Base, WithPresence> (Terms, Law) { }
};

template <const CircuitTermTable<2>& Terms, auto Law>
class DiodrumPresenceStage final : public NamedPots<ZeroedCircuitTermStage<ModSZBase2y, 1, 1>, Pot::presence>
{
public:
    DiodrumPresenceStage() noexcept : NamedPots (Terms, Law) { }
};

// Diodrum A preamps
using MBDRC1ClnToneStackStage = DiodrumGainToneStack<DiodrumNetworks::c1ClnToneStack>;
using MBDRC1PusToneStackStage = DiodrumGainToneStack<DiodrumNetworks::c1PusToneStack>;
using MBDRC1ClnPresenceMasterStage = DiodrumPresenceMaster<ModSZBase3c, DiodrumNetworks::c1ClnPresenceMaster>;
using MBDRC1PusPresenceMasterStage = DiodrumPresenceMaster<ModSZBase4c, DiodrumNetworks::c1PusPresenceMaster>;
using MBDRC1ClnPostSecondTubeStage = FixedNetworkStage<SZBase3s, DiodrumNetworks::c1ClnPostSecondTubeDen, DiodrumNetworks::c1ClnPostSecondTubeNum>;
using MBDRC1PusPostSecondTubeStage = FixedNetworkStage<SZBase2s, DiodrumNetworks::c1PusPostSecondTubeDen, DiodrumNetworks::c1PusPostSecondTubeNum>;

// Diodrum B and C preamps
using MBDRC2C3RawGainStage = DiodrumGainStage<DiodrumNetworks::rawGain>;
using MBDRC2C3VinModGainStage = DiodrumGainStage<DiodrumNetworks::vinModGain>;
using MBDRC2C3PostThirdTubeStage = FixedNetworkStage<SZBase2s, DiodrumNetworks::postThirdTubeDen, DiodrumNetworks::postThirdTubeNum>;
using MBDRC2RawToneStackStage = DiodrumMasterToneStack<ModSZBase4c, DiodrumNetworks::c2RawToneStack, &DiodrumNetworks::toneStackB, true>;
using MBDRC2VinModToneStackStage = DiodrumMasterToneStack<ModSZBase4c, DiodrumNetworks::c2VinModToneStack, &DiodrumNetworks::toneStackB, false>;
using MBDRC3RawVinToneStackStage = DiodrumMasterToneStack<ModSZBase5c, DiodrumNetworks::c3RawVinToneStack, &DiodrumNetworks::toneStackC, false>;
using MBDRC3ModToneStackStage = DiodrumMasterToneStack<ModSZBase5c, DiodrumNetworks::c3ModToneStack, &DiodrumNetworks::toneStackC, true>;

// Diodrum power amps
using MBDRSendReturnStage = FixedNetworkStage<SZBase1s, DiodrumNetworks::sendReturnDen, DiodrumNetworks::sendReturnNum>;
using MBDROutputStage = FixedNetworkStage<SZBase2s, DiodrumNetworks::outputDen, DiodrumNetworks::outputNum>;
using MBDRC1FeedbackPowerStage = FixedNetworkStage<SZBase2s, DiodrumNetworks::feedbackPowerDen, DiodrumNetworks::feedbackPowerNum>;
using MBDRC2VinPresenceStage = DiodrumPresenceStage<DiodrumNetworks::feedbackPresence, &DiodrumNetworks::presence250k>;
using MBDRC2ModPresenceStage = DiodrumPresenceStage<DiodrumNetworks::modPresence, &DiodrumNetworks::presence250k>;
using MBDRC3RawVinPresenceStage = DiodrumPresenceStage<DiodrumNetworks::feedbackPresence, &DiodrumNetworks::presence100k>;
