#pragma once

// The Tressa preamp and power-amp networks (A, B and C amps, three channels
// each): the gain networks around each channel's gain pot, the tone stack
// with the master pot behind it, the presence-and-resonance network on the
// power amps' feedback path and the fixed inter-tube filters.
//
// Every network is a passive RC circuit (with a tube's plate or cathode
// resistance folded in) whose voltage ratio is written in ascending powers of
// s with its pot parts as element values:
//
//   gain networks       a 1 MΩ (C: 250 kΩ) pot split by its wiper into RA
//                       (wiper side) and RB, one closed form per channel
//   tone stacks         one passive network for every channel: treble
//                       capacitor into the treble pot, slope resistor into
//                       the bass and middle capacitors, bass pot wired as a
//                       variable resistor (with a ground resistor in A and
//                       B Ch3), middle pot whose wiper takes the middle
//                       capacitor, master pot and its load behind the treble
//                       wiper (B Ch3: a resistor from the wiper to ground).
//                       Its nodal solution is kept as term tables
//                       (TressaToneStackTerms.h, expanded offline); the
//                       channels differ in parts and tapers only.
//   presence-resonance  the feedback network: the presence pot (RP, shorted
//                       at full presence) and the resonance pot (RR)
//   fixed stages        constant polynomials, some with a0 != 1 (the design
//                       divides by it)
//
// Tapers are single precision, evaluated step by step as the circuit gives
// them; the element values and everything after them are double. Positions
// start at 0 and are stored as given (no clamping) in lock-free controls: a
// setter may run on any thread and asks for a new design, which the audio
// thread makes at the start of its next block. Until their first design the
// knob stages are silent.

#include "Dsp/Amps/Stages/NamedPots.h"
#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Amps/Stages/StageTapers.h"
#include "Dsp/Amps/Stages/CircuitTermTable.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/SZBase.h"

#include <cmath>

namespace TressaNetworks
{
    // Gain networks: position 0 is Gain.
    void mark1Ch1Gain (const float* p, double* den, double* num);
    void mark1Ch2Gain (const float* p, double* den, double* num);
    void mark1Ch3Gain (const float* p, double* den, double* num);
    void mark2Ch1Gain (const float* p, double* den, double* num);
    void mark2Ch2Gain (const float* p, double* den, double* num);
    void mark2Ch3Gain (const float* p, double* den, double* num);
    void mark3Ch1Gain (const float* p, double* den, double* num);
    void mark3Ch2Gain (const float* p, double* den, double* num);
    void mark3Ch3Gain (const float* p, double* den, double* num);

    // Tone stacks: positions Low, Mid, High, Master.
    enum ToneStackPosition
    {
        lowPosition,
        midPosition,
        highPosition,
        masterPosition
    };
    void mark1ToneStack (const float* p, double* den, double* num);
    void mark2Ch1ToneStack (const float* p, double* den, double* num);
    void mark2Ch2ToneStack (const float* p, double* den, double* num);
    void mark2Ch3ToneStack (const float* p, double* den, double* num);
    void mark3Ch1ToneStack (const float* p, double* den, double* num);
    void mark3Ch2ToneStack (const float* p, double* den, double* num);
    void mark3Ch3ToneStack (const float* p, double* den, double* num);

    // The element values of a tone stack (TressaToneStackTerms::Element order).
    void mark1ToneStackElements (const float* p, double* elements);
    void mark2Ch1ToneStackElements (const float* p, double* elements);
    void mark2Ch2ToneStackElements (const float* p, double* elements);
    void mark2Ch3ToneStackElements (const float* p, double* elements);
    void mark3Ch1ToneStackElements (const float* p, double* elements);
    void mark3Ch2ToneStackElements (const float* p, double* elements);
    void mark3Ch3ToneStackElements (const float* p, double* elements);

    // Presence and resonance: positions Presence, Resonance.
    void mark12PresenceResonance (const float* p, double* den, double* num);
    void mark3PresenceResonance (const float* p, double* den, double* num);

    // The presence pot's part (ohms): 10000 at Presence 0, 0 at Presence 1.
    double presenceResistance (float presence) noexcept;
}

// One gain network per channel.
template <class Base, int Model>
class TressaGainStage final : public PotNetworkStage<Base, 1>
{
public:
    TressaGainStage() noexcept : PotNetworkStage<Base, 1> (lawOf()) { }
    void setGain (float value) noexcept { this->setPosition (0, value); }

private:
    static typename PotNetworkStage<Base, 1>::Law lawOf() noexcept
    {
        using namespace TressaNetworks;
        constexpr typename PotNetworkStage<Base, 1>::Law laws[] = { &mark1Ch1Gain, &mark1Ch2Gain, &mark1Ch3Gain,
                                                                    &mark2Ch1Gain, &mark2Ch2Gain, &mark2Ch3Gain,
                                                                    &mark3Ch1Gain, &mark3Ch2Gain, &mark3Ch3Gain };
        return laws[Model];
    }
};

using Mark1Ch1GainStage = TressaGainStage<ModSZBase5c, 0>;
using Mark1Ch2GainStage = TressaGainStage<ModSZBase4c, 1>;
using Mark1Ch3GainStage = TressaGainStage<ModSZBase3c, 2>;
using Mark2Ch1GainStage = TressaGainStage<ModSZBase2y, 3>;
using Mark2Ch2GainStage = TressaGainStage<ModSZBase3c, 4>;
using Mark2Ch3GainStage = TressaGainStage<ModSZBase3c, 5>;
using Mark3Ch1GainStage = TressaGainStage<ModSZBase2y, 6>;
using Mark3Ch2GainStage = TressaGainStage<ModSZBase1y, 7>;
using Mark3Ch3GainStage = TressaGainStage<ModSZBase2y, 8>;

// One tone stack per channel (the three A classes share their law and stay
// distinct types: each chain names its own).
template <int Model>
class TressaToneStackStage final
    : public NamedPots<PotNetworkStage<ModSZBase3c, 4>, Pot::low, Pot::mid, Pot::high, Pot::master>
{
public:
    TressaToneStackStage() noexcept : NamedPots (lawOf()) { }

private:
    static Law lawOf() noexcept
    {
        using namespace TressaNetworks;
        constexpr Law laws[] = { &mark1ToneStack, &mark1ToneStack, &mark1ToneStack,
                                 &mark2Ch1ToneStack, &mark2Ch2ToneStack, &mark2Ch3ToneStack,
                                 &mark3Ch1ToneStack, &mark3Ch2ToneStack, &mark3Ch3ToneStack };
        return laws[Model];
    }
};

using Mark1Ch1ToneStackMasterStage = TressaToneStackStage<0>;
using Mark1Ch2ToneStackMasterStage = TressaToneStackStage<1>;
using Mark1Ch3ToneStackMasterStage = TressaToneStackStage<2>;
using Mark2Ch1ToneStackMasterStage = TressaToneStackStage<3>;
using Mark2Ch2ToneStackMasterStage = TressaToneStackStage<4>;
using Mark2Ch3ToneStackMasterStage = TressaToneStackStage<5>;
using Mark3Ch1ToneStackMasterStage = TressaToneStackStage<6>;
using Mark3Ch2ToneStackMasterStage = TressaToneStackStage<7>;
using Mark3Ch3ToneStackMasterStage = TressaToneStackStage<8>;

// The feedback network of the power amps. A and B share one circuit (and so
// one law) but each amp names its own class.
template <int Model>
class TressaPresenceResonanceStage final : public PotNetworkStage<ModSZBase3c, 2>
{
public:
    TressaPresenceResonanceStage() noexcept
        : PotNetworkStage (Model == 2 ? &TressaNetworks::mark3PresenceResonance
                                      : &TressaNetworks::mark12PresenceResonance)
    {
    }
    void setPresence (float value) noexcept { setPosition (0, value); }
    void setResonance (float value) noexcept { setPosition (1, value); }
};

using Mark1PresenceResonanceStage = TressaPresenceResonanceStage<0>;
using Mark2PresenceResonanceStage = TressaPresenceResonanceStage<1>;
using Mark3PresenceResonanceStage = TressaPresenceResonanceStage<2>;

//==============================================================================
// The fixed networks: den and num in ascending powers of s.
namespace TressaNetworks
{
    // Tressa A
    inline constexpr double mark1PostTube2Den[] = { 1.0, 0.01431 };
    inline constexpr double mark1PostTube2Num[] = { 0.0, 0.000225 };
    inline constexpr double mark1Ch3PostTube2Den[] = { 1.0, 0.0324 };
    inline constexpr double mark1Ch3PostTube2Num[] = { 0.0, 0.00125 };
    inline constexpr double mark1PostTube4Den[] = { 1.0, 0.0242 };
    inline constexpr double mark1PostTube4Num[] = { 0.0, 0.0022 };
    inline constexpr double mark1PostTube5Den[] = { 1.0, 0.3399 };
    inline constexpr double mark1PostTube5Num[] = { 0.0, 0.012 };
    inline constexpr double mark1PreToneStackDen[] = { 1.0, 0.011866, 8.61322e-6 };
    inline constexpr double mark1PreToneStackNum[] = { 0.0, 0.000726, 3.4122e-7 };
    inline constexpr double mark1PreTube7Den[] = { 1.0, 1.085, 0.05165 };
    inline constexpr double mark1PreTube7Num[] = { 0.0, 0.0, 0.05 };
    inline constexpr double mark1PostTube7Den[] = { 1.0, 0.638817, 4.0596e-6 };
    inline constexpr double mark1PostTube7Num[] = { 0.0, 0.2388, 4.0596e-6 };

    // Tressa B
    inline constexpr double mark2PreTube1Den[] = { 1.0, 0.10100039, 3.9e-8 };
    inline constexpr double mark2PreTube1Num[] = { 0.0, 0.1, 0.0 };
    inline constexpr double mark2Ch1PreGainDen[] = { 1492000.0, 13938.7806, 21.01543093152, 4.943777344e-5 };
    inline constexpr double mark2Ch1PreGainNum[] = { 0.0, 484.0, 0.3307172, 4.943777344e-5 };
    inline constexpr double mark2Ch1PostTube2Den[] = { 1.0, 0.01518 };
    inline constexpr double mark2Ch1PostTube2Num[] = { 0.0, 0.00484 };
    inline constexpr double mark2Ch1PreToneStackDen[] = { 43000.0, 1917.333, 5.519158722, 0.000727806761352 };
    inline constexpr double mark2Ch1PreToneStackNum[] = { 0.0, 108.9, 0.30258954, 2.139401484e-5 };
    inline constexpr double mark2Ch2PreToneStackDen[] = { 1.0, 0.042405, 6.115824e-6 };
    inline constexpr double mark2Ch2PreToneStackNum[] = { 0.0, 0.0033, 2.3958e-7 };
    inline constexpr double mark2Ch3PostTube2Den[] = { 1.0, 0.00147 };
    inline constexpr double mark2Ch3PostTube2Num[] = { 0.0, 0.001 };
    inline constexpr double mark2Ch3PostTube5Den[] = { 1.0, 0.022891 };
    inline constexpr double mark2Ch3PostTube5Num[] = { 0.0, 0.000891 };
    inline constexpr double mark2Ch3PreToneStackDen[] = { 1.0, 0.012174, 8.61322e-6 };
    inline constexpr double mark2Ch3PreToneStackNum[] = { 0.0, 0.001034, 3.4122e-7 };
    inline constexpr double mark2PreTube7Den[] = { 1.0, 3.4177, 0.1585122 };
    inline constexpr double mark2PreTube7Num[] = { 0.0, 0.0, 0.1551 };
    inline constexpr double mark2PostTube7Den[] = { 1.0, 1.585017, 9.945e-6 };
    inline constexpr double mark2PostTube7Num[] = { 0.0, 0.585, 9.945e-6 };

    // Tressa C
    inline constexpr double mark3Ch1PostTube2Den[] = { 190000.0, 759.0 };
    inline constexpr double mark3Ch1PostTube2Num[] = { 0.0, 18.0 };
    inline constexpr double mark3Ch12PostTube3Den[] = { 1.0, 0.001881 };
    inline constexpr double mark3Ch12PostTube3Num[] = { 0.0, 0.000594 };
    inline constexpr double mark3Ch12PostTube4Den[] = { 1010000.0, 54868.0 };
    inline constexpr double mark3Ch12PostTube4Num[] = { 580000.0, 14190.0 };
    inline constexpr double mark3Ch2PostTube2Den[] = { 900000.0, 1881.0 };
    inline constexpr double mark3Ch2PostTube2Num[] = { 0.0, 594.0 };
    inline constexpr double mark3Ch2PreToneStackDen[] = { 1.0, 0.00086 };
    inline constexpr double mark3Ch2PreToneStackNum[] = { 1.0, 0.00043 };
    inline constexpr double mark3Ch3PreGainDen[] = { 1.00083e-6, 2.3904e-10 };
    inline constexpr double mark3Ch3PreGainNum[] = { 1e-6, 5.644e-11 };
    inline constexpr double mark3Ch3PostTube2Den[] = { 1.0, 0.001285 };
    inline constexpr double mark3Ch3PostTube2Num[] = { 0.0, 0.00048 };
    inline constexpr double mark3Ch3PostTube4Den[] = { 1.0, 0.0253 };
    inline constexpr double mark3Ch3PostTube4Num[] = { 0.0, 0.0033 };
    inline constexpr double mark3Ch3PostTube5Den[] = { 1.0, 0.044 };
    inline constexpr double mark3Ch3PostTube5Num[] = { 0.0, 0.022 };
    inline constexpr double mark3Ch3PostTube6Den[] = { 1158000.0, 58816.153 };
    inline constexpr double mark3Ch3PostTube6Num[] = { 552000.0, 14867.215 };
    inline constexpr double mark3Ch3PreToneStackDen[] = { 1.0, 0.00076 };
    inline constexpr double mark3Ch3PreToneStackNum[] = { 1.0, 0.00033 };
}

#define TRESSA_FIXED_STAGE(Name, Base, Constants) \
    using Name = FixedNetworkStage<Base, TressaNetworks::Constants##Den, TressaNetworks::Constants##Num>;

TRESSA_FIXED_STAGE (Mark1PostTube2Stage, SZBase1s, mark1PostTube2)
TRESSA_FIXED_STAGE (Mark1Ch3PostTube2Stage, SZBase1s, mark1Ch3PostTube2)
TRESSA_FIXED_STAGE (Mark1PostTube4Stage, SZBase1s, mark1PostTube4)
TRESSA_FIXED_STAGE (Mark1PostTube5Stage, SZBase1s, mark1PostTube5)
TRESSA_FIXED_STAGE (Mark1PreToneStackStage, SZBase2s, mark1PreToneStack)
TRESSA_FIXED_STAGE (Mark1PreTube7Stage, SZBase2s, mark1PreTube7)
TRESSA_FIXED_STAGE (Mark1PostTube7Stage, SZBase2s, mark1PostTube7)

TRESSA_FIXED_STAGE (Mark2PreTube1Stage, SZBase2s, mark2PreTube1)
// B Ch1's input coupling still rises at 20 kHz (to unit gain above the band),
// where the second triode's grid conducts on a hard pick's attack: the
// bilinear transform put it 7 dB hot there at 48 kHz. It takes the matched
// design at the base rates, on the chain form, which matches networks of
// third order (SZBase::useMatchedDesignAtBaseRates); at rest, without a pot,
// it is the cascade of its design.
using Mark2Ch1PreGainStage = FixedNetworkStage<ModSZBase3cD, TressaNetworks::mark2Ch1PreGainDen, TressaNetworks::mark2Ch1PreGainNum, true>;
TRESSA_FIXED_STAGE (Mark2Ch1PostTube2Stage, SZBase1s, mark2Ch1PostTube2)
TRESSA_FIXED_STAGE (Mark2Ch1PreToneStackStage, SZBase3s, mark2Ch1PreToneStack)
TRESSA_FIXED_STAGE (Mark2Ch2PreToneStackStage, SZBase2s, mark2Ch2PreToneStack)
TRESSA_FIXED_STAGE (Mark2Ch3PostTube2Stage, SZBase1s, mark2Ch3PostTube2)
TRESSA_FIXED_STAGE (Mark2Ch3PostTube4Stage, SZBase1s, mark1PostTube4) // the A amp's network
TRESSA_FIXED_STAGE (Mark2Ch3PostTube5Stage, SZBase1s, mark2Ch3PostTube5)
TRESSA_FIXED_STAGE (Mark2Ch3PreToneStackStage, SZBase2s, mark2Ch3PreToneStack)
TRESSA_FIXED_STAGE (Mark2PreTube7Stage, SZBase2s, mark2PreTube7)
TRESSA_FIXED_STAGE (Mark2PostTube7Stage, SZBase2s, mark2PostTube7)

TRESSA_FIXED_STAGE (Mark3Ch1PostTube2Stage, SZBase1s, mark3Ch1PostTube2)
TRESSA_FIXED_STAGE (Mark3Ch12PostTube3Stage, SZBase1s, mark3Ch12PostTube3)
TRESSA_FIXED_STAGE (Mark3Ch12PostTube4Stage, SZBase1s, mark3Ch12PostTube4)
TRESSA_FIXED_STAGE (Mark3Ch2PostTube2Stage, SZBase1s, mark3Ch2PostTube2)
TRESSA_FIXED_STAGE (Mark3Ch2PreToneStackStage, SZBase1s, mark3Ch2PreToneStack)
TRESSA_FIXED_STAGE (Mark3Ch3PreGainStage, SZBase1s, mark3Ch3PreGain)
TRESSA_FIXED_STAGE (Mark3Ch3PostTube2Stage, SZBase1s, mark3Ch3PostTube2)
TRESSA_FIXED_STAGE (Mark3Ch3PostTube4Stage, SZBase1s, mark3Ch3PostTube4)
TRESSA_FIXED_STAGE (Mark3Ch3PostTube5Stage, SZBase1s, mark3Ch3PostTube5)
TRESSA_FIXED_STAGE (Mark3Ch3PostTube6Stage, SZBase1s, mark3Ch3PostTube6)
TRESSA_FIXED_STAGE (Mark3Ch3PreToneStackStage, SZBase1s, mark3Ch3PreToneStack)

#undef TRESSA_FIXED_STAGE
