#pragma once

// The one-pot gain stages of the Cinnabrix A lead and B cores, rows of one
// frame (SplitGainStage): the pot split at its wiper into RG1 above and RG2
// below, on the terms of each circuit (exported by CinnabrixAStages.cpp and
// CinnabrixBStages.cpp).

#include "Dsp/Amps/Stages/CircuitTermStage.h"

namespace CinnabrixTerms
{
    extern const CircuitTermTable<3> mvLeadGain;
    extern const CircuitTermTable<2> bkvgGain;
}

using MVLeadGain = SplitGainStage<ModSZBase3cD, 1000000, CinnabrixTerms::mvLeadGain>;
using BKVGGain = SplitGainStage<ModSZBase2yTII, 10000, CinnabrixTerms::bkvgGain>;
