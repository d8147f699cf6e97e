#pragma once

// Pot tapers of the circuit stages: a knob position x (0..1) becomes the
// fraction of a pot's track between its wiper and one end. The curves are
// evaluated step by step in single precision (the power, then the
// subtraction of 1, then the scaling), as the component values of the
// stages are derived from them; callers widen the result to double.

#include <cmath>

namespace StageTapers
{
    // (base^x - 1) / divisor, in single precision step by step.
    inline float divided (float base, float divisor, float x) noexcept
    {
        const float power = std::pow (base, x);
        const float above = power - 1.0f;
        return above / divisor;
    }

    // (base^x - 1) * scale, in single precision step by step.
    inline float scaled (float base, float scale, float x) noexcept
    {
        const float power = std::pow (base, x);
        const float above = power - 1.0f;
        return above * scale;
    }

    // Log ("audio") taper of an 81:1 law: 0, 0.1 and 1 at 0, 0.5 and 1.
    inline float audio81 (float x) noexcept { return scaled (81.0f, 0.0125f, x); }

    // Log taper of a 16:1 law: 0, 0.2 and 1 at 0, 0.5 and 1.
    inline float audio16 (float x) noexcept { return divided (16.0f, 15.0f, x); }

    // Log taper of a 5.445:1 law: 0, 0.299989 and 1 at 0, 0.5 and 1.
    inline float audioA (float x) noexcept { return divided (5.445f, 4.445f, x); }

    // Log taper of a 32:1 law: 0, 0.150221 and 1 at 0, 0.5 and 1.
    inline float audio32 (float x) noexcept { return divided (32.0f, 31.0f, x); }

    // Log taper of a 9:1 law: 0, 0.25 and 1 at 0, 0.5 and 1.
    inline float audio9 (float x) noexcept { return scaled (9.0f, 0.125f, x); }

    // The part of a reversed pot of `total` ohms left in circuit (full travel
    // shorts it) under the law divided (base, divisor): the law runs on
    // 1 - position and its complement, in single precision, widens to double.
    inline double reversedPart (float base, float divisor, float position, double total) noexcept
    {
        const float wiper = 1.0f - divided (base, divisor, 1.0f - position);
        return total * (1.0 - (double) wiper);
    }

    // The 81:1 law applied to its own result, each step in single precision:
    // 0, 0.00689807 and 1 at 0, 0.5 and 1.
    inline float audio81Twice (float x) noexcept { return audio81 (audio81 (x)); }

    // The 32:1 law of the 5.445:1 law's result: 0, 0.0589781 and 1 at 0, 0.5 and 1.
    inline float audio32OfA (float x) noexcept { return audio32 (audioA (x)); }
}
