#pragma once

// Circuit stages of the Cinnabrix B channel cores (BKVG cores), the same in
// both channels.
//
//   BKVGGain      the 10 kΩ gain pot RG1/RG2, second order
//                 (CinnabrixGainStages.h).
//   BKVGTS        the tone stack, an inverting sixth-order active network with
//                 gain (numerator negative, -1 MΩ over a0 at DC): 47 kΩ bass
//                 pot with its lower part RL2 and, in RLM, its upper part in
//                 series with the middle pot's upper part and 200 Ω; the
//                 middle pot's lower part with 200 Ω, RM1; a 47 kΩ treble pot
//                 RH1/RH2. Whenever Low equals High, a0 is 65 kΩ and the low-
//                 frequency gain -1 MΩ / 65 kΩ.
//   BKVGPresence  the presence control, first order: a 5 kΩ pot RP1/RP2 whose
//                 travel is limited to 90 %, a shelf with a gain of 21 at low
//                 frequencies rising towards 1 + 100 kΩ / RP2.
//
// Every element value, compound ones included, is computed in single
// precision from the positions and widened to double; the networks are kept
// as term tables in their elements (CircuitTermStage.h).

#include "Dsp/Amps/Cinnabrix/CinnabrixGainStages.h"
#include "Dsp/Amps/Stages/CircuitTermStage.h"
#include "Dsp/Amps/Stages/NamedPots.h"

class BKVGTS final : public NamedPots<CircuitTermStage<ModSZBase6cD, 3, 5>, Pot::low, Pot::mid, Pot::high>
{
public:
    enum Element
    {
        lowBottom,
        lowMiddle,
        middle,
        highTop,
        highBottom
    };

    BKVGTS()
    noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};

class BKVGPresence final : public NamedPots<CircuitTermStage<ModSZBase1yTII, 1, 2>, Pot::presence>
{
public:
    enum Element
    {
        presenceTop,
        presenceBottom
    };

    BKVGPresence() noexcept;

    // The stored position stays as given; the network sees 90 % of it.
    static void elementsAt (const float* positions, double* elements) noexcept;
};
