#pragma once

// Pot tapers of the drive pedals. A knob position x (0..1) becomes the
// fraction u of the pot's track on one side of the wiper; a pot of value R
// then enters a network as its two legs R u and R (1 - u).
//
//   linear          u = x
//   log, base b     u = (b^x - 1) / (b - 1)   (the audio taper; base 81 is the
//                   common one, computed as (81^x - 1) * 0.0125)
//   reverse log     u = 1 - log_b (1 - x)
//   S taper         a 12-entry curve read linearly at 10 x (the S-shaped
//                   tone pots: slow at both ends, fast in the middle)
//
// Everything is single precision, as the pots were measured. Positions are
// limited to 0..1 and NaN counts as 0, so no taper reads outside its curve
// whatever a preset or a host hands over.

#include <cmath>

namespace PedalTaper
{
    inline float position (float x) noexcept
    {
        if (! (x > 0.0f))
            return 0.0f; // also NaN
        return x < 1.0f ? x : 1.0f;
    }

    inline float linear (float x) noexcept { return position (x); }

    inline float log (float base, float x) noexcept
    {
        const float p = position (x);
        if (base == 81.0f)
            return (std::pow (81.0f, p) - 1.0f) * 0.0125f;
        return (std::pow (base, p) - 1.0f) / (base - 1.0f);
    }

    inline float reverseLog (float base, float x) noexcept { return 1.0f - log (base, 1.0f - position (x)); }

    inline float sCurve (float x) noexcept
    {
        static constexpr float curve[12] = { 0.0f, 1.0f / 30.0f, 2.0f / 30.0f, 0.1f, 0.2f, 0.5f,
                                             0.8f, 0.9f, 28.0f / 30.0f, 29.0f / 30.0f, 1.0f, 1.0f };
        const float p = 10.0f * position (x);
        int i = (int) std::floor (p);
        if (i > 10)
            i = 10;
        const float f = p - (float) i;
        return (1.0f - f) * curve[i] + f * curve[i + 1];
    }

    // A pot of value R at track fraction u as its two legs, R u and
    // R (1 - u): worked out in single precision like the tapers, then widened
    // for the network's polynomials.
    struct Legs
    {
        double atU, rest;
    };

    inline Legs legs (float pot, float u) noexcept { return { (double) (pot * u), (double) (pot * (1.0f - u)) }; }
}
