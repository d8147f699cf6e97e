#pragma once

// Circuit stages of the Cinnabrix C channel cores (JC cores), the same in
// both channels.
//
//   JCInput             the fixed fourth-order input network; it blocks DC
//                       with a double zero at s = 0.
//   JCGain              the gain control, a resonant boost of second order:
//                       H(s) = 1 + 0.47 s / (a0 + a1 s + a2 s^2) with RG, the
//                       part of a 50 kΩ pot that is turned off (RG = 50 kΩ
//                       (1 - Gain)); the boost's height and centre both fall
//                       as RG grows (about 48 times near 734 Hz at Gain 1,
//                       1.92 times near 103 Hz at Gain 0).
//   JCTSPresenceMaster  the tone stack with the presence and master controls
//                       in one fourth-order network: a 250 kΩ linear bass pot
//                       RL, a 10 kΩ middle pot RM, a 250 kΩ treble pot
//                       RH1/RH2, the 1 MΩ presence pot's turned-off part RP
//                       and a 1 MΩ master pot RV1/RV2 (RV2 with 100 kΩ in
//                       series). Master 0 (RV1 = 0) zeroes every numerator
//                       term.
//
// Every element value, compound ones included, is computed in single
// precision from the positions and widened to double; the knob networks are
// kept as term tables in their elements (CircuitTermStage.h).

#include "Dsp/Amps/Stages/CircuitTermStage.h"
#include "Dsp/Amps/Stages/NamedPots.h"
#include "Dsp/Amps/Stages/NetworkLawStages.h"

namespace CinnabrixNetworks
{
    // The input network: den and num in ascending powers of s.
    inline constexpr double jcInputDen[] = { 39000.0, 6403.2813, 262.8484503606, 0.00126146987226, 1.2325092e-10 };
    inline constexpr double jcInputNum[] = { 0.0, 0.0, 934.636, 0.0012325092, 0.0 };
}

using JCInput = FixedNetworkStage<SZBase4s, CinnabrixNetworks::jcInputDen, CinnabrixNetworks::jcInputNum>;

class JCGain final : public NamedPots<CircuitTermStage<ModSZBase2yTII, 1, 1>, Pot::gain>
{
public:
    enum Element
    {
        gain
    };

    JCGain() noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};

class JCTSPresenceMaster final : public NamedPots<CircuitTermStage<ModSZBase4cD, 5, 7>, Pot::low, Pot::mid, Pot::high, Pot::presence, Pot::master>
{
public:
    enum Element
    {
        low,
        middle,
        highTop,
        highBottom,
        presence,
        masterTop,
        masterBottom
    };

    JCTSPresenceMaster() noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};
