#pragma once

// A one-pole control smoother with its corner at 100 Hz: each step moves the
// state toward the target, s = m + b (s - m) with m = g t + 1e-20 (the offset
// keeps a state that settles on zero out of subnormal numbers). Before the
// first setSampleRate b is 0 and the state follows its target at once.

#include <cmath>

struct ParamSmoother
{
    float b = 0.0f;
    float s = 1.0e-20f;
    float g = 1.0f;

    void setSampleRate (float fs) noexcept { b = std::exp (-6.2831855f / (0.01f * fs)); }
    void clearState() noexcept { s = 1.0e-20f; }
    void snap (float target) noexcept { s = g * target + 1.0e-20f; }

    // Whether a step toward `target` leaves the state as it is (on the target,
    // or so near it that the step rounds away): then every further step
    // returns it unchanged.
    bool holds (float target) const noexcept
    {
        const float m = g * target + 1.0e-20f;
        return m + b * (s - m) == s;
    }

    float step (float target) noexcept
    {
        const float m = g * target + 1.0e-20f;
        s = m + b * (s - m);
        return s;
    }
};
