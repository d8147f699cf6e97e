#pragma once

// Circuit stages of the Cinnabrix A channel cores (MV cores).
//
//   MVCleanGainTS     the clean channel's gain pot and tone stack as one
//                     sixth-order network: a 1 MΩ gain pot split RG1/RG2, a
//                     250 kΩ bass pot RL with a cubic law, a 25 kΩ middle
//                     pot RM and a 250 kΩ treble pot split RH1/RH2 (its
//                     wiper held 0.01 % short of the top, so RH2 never
//                     reaches 0).
//   MVLeadGain        the lead channel's 1 MΩ gain pot, RG1/RG2, third order
//                     (CinnabrixGainStages.h).
//   MVLeadTS          the lead channel's tone stack, third order: a 250 kΩ
//                     treble pot RH1/RH2, a 25 kΩ middle pot RM, and RLM, the
//                     1 MΩ cubic-law bass pot in series with the middle pot's
//                     upper part.
//   MVMasterPresence  presence and master of both channels, second order: a
//                     250 kΩ master pot RV1/RV2 and a 150 kΩ presence pot
//                     RP1/RP2.
//
// Every element value, compound ones included, is computed in single
// precision from the positions and widened to double; the networks are kept
// as term tables in their elements (CircuitTermStage.h). Gain 0 (RG1 = 0) or
// Master 0 (RV1 = 0) zeroes every numerator term: the network then passes
// nothing.

#include "Dsp/Amps/Cinnabrix/CinnabrixGainStages.h"
#include "Dsp/Amps/Stages/CircuitTermStage.h"
#include "Dsp/Amps/Stages/NamedPots.h"

class MVCleanGainTS final : public NamedPots<CircuitTermStage<ModSZBase6cD, 4, 6>, Pot::gain, Pot::low, Pot::mid, Pot::high>
{
public:
    enum Element
    {
        gainTop,
        gainBottom,
        low,
        middle,
        highTop,
        highBottom
    };

    MVCleanGainTS() noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};

class MVLeadTS final : public NamedPots<CircuitTermStage<ModSZBase3cD, 3, 4>, Pot::low, Pot::mid, Pot::high>
{
public:
    enum Element
    {
        lowMiddle,
        middle,
        highTop,
        highBottom
    };

    MVLeadTS() noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};

class MVMasterPresence final : public NamedPots<CircuitTermStage<ModSZBase2yTII, 2, 4>, Pot::presence, Pot::master>
{
public:
    enum Element
    {
        masterTop,
        masterBottom,
        presenceTop,
        presenceBottom
    };

    MVMasterPresence() noexcept;

    static void elementsAt (const float* positions, double* elements) noexcept;
};
