#pragma once

// Pot tapers of the circuit stages: a knob position x (0..1) becomes the
// fraction of a pot's track between its wiper and one end. The curves are
// evaluated step by step in single precision (the power, then the
// subtraction of 1, then the scaling), as the component values of the
// stages are derived from them; callers widen the result to double.

#include <cmath>

namespace StageTapers
{
    // Log ("audio") taper of an 81:1 law: 0, 0.1 and 1 at 0, 0.5 and 1.
    inline float audio81 (float x) noexcept
    {
        const float power = std::pow (81.0f, x);
        const float above = power - 1.0f;
        return above * 0.0125f;
    }

    // Log taper of a 16:1 law: 0, 0.2 and 1 at 0, 0.5 and 1.
    inline float audio16 (float x) noexcept
    {
        const float power = std::pow (16.0f, x);
        const float above = power - 1.0f;
        return above / 15.0f;
    }

    // Log taper of a 5.445:1 law: 0, 0.299989 and 1 at 0, 0.5 and 1.
    inline float audioA (float x) noexcept
    {
        const float power = std::pow (5.445f, x);
        const float above = power - 1.0f;
        return above / 4.445f;
    }

    // Log taper of a 32:1 law: 0, 0.150221 and 1 at 0, 0.5 and 1.
    inline float audio32 (float x) noexcept
    {
        const float power = std::pow (32.0f, x);
        const float above = power - 1.0f;
        return above / 31.0f;
    }

    // Log taper of a 9:1 law: 0, 0.25 and 1 at 0, 0.5 and 1.
    inline float audio9 (float x) noexcept
    {
        const float power = std::pow (9.0f, x);
        const float above = power - 1.0f;
        return above * 0.125f;
    }

    // The 81:1 law applied to its own result, each step in single precision:
    // 0, 0.00689807 and 1 at 0, 0.5 and 1.
    inline float audio81Twice (float x) noexcept { return audio81 (audio81 (x)); }

    // The 32:1 law of the 5.445:1 law's result: 0, 0.0589781 and 1 at 0, 0.5 and 1.
    inline float audio32OfA (float x) noexcept { return audio32 (audioA (x)); }
}
