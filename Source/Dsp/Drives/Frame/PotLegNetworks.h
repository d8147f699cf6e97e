#pragma once

// The pot-leg high-pass of the bass drives' gain controls: a capacitor C
// into a pot of value R on a log taper, the output taken across the wiper
// leg Rb = R u (the other leg Ra = R (1 - u)). With the whole network
// scaled by k and a pass-band gain g on the leg:
//
//   D = k + k C (Ra + Rb) s,   N = k g C Rb s
//
// a first-order high-pass at 1 / (2 pi R C) whose pass band is g u: silent
// at the knob's 0, g at its 1. The pot and capacitor are single precision,
// as the circuits' values were fitted; k and g are exact, so the products
// round as each circuit's own figures did.

#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"

struct PotLegRow
{
    float pot, taperBase, capacitor;
    double scale, passGain;
};

template <const PotLegRow& row>
struct PotLegHighPass : PedalNetwork<1, 1>
{
    enum Knob
    {
        gain
    };
    static void design (const float* k, double* a, double* b) noexcept
    {
        const float t = PedalTaper::log (row.taperBase, k[gain]);
        const auto [rb, ra] = PedalTaper::legs (row.pot, t);
        const double c = (double) row.capacitor;
        a[0] = row.scale;
        a[1] = row.scale * c * (ra + rb);
        b[0] = 0.0;
        b[1] = row.scale * row.passGain * c * rb;
    }
};
