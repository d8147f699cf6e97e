#pragma once

// The per-bin phase arithmetic of the phase vocoder without library calls:
// plain float arithmetic and selects, the same work for every bin, so a
// frame's loop over its bins has no calls and no data-dependent branches.
// Their errors (bounded in the tests) are far below what the float phases
// carry anyway: a bin's phase advance reaches about 1600 rad at the largest
// frames and ratios, where one float step is 1.2e-4 rad, and an error in a
// measured phase is not accumulated (the next frame's difference cancels it).
// The wrap is exact: it gives the floats of the library form.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace PhaseArithmetic
{
    // x rounded to the nearest integer, for |x| < 2^22 (ties to even).
    inline float nearestInteger (float x) noexcept
    {
        constexpr float magic = 12582912.0f; // 1.5 * 2^23
        return (x + magic) - magic;
    }

    // x where c holds, else y, by masking bits: both sides are computed
    // before the choice, so a frame's loop over its bins has no branches
    // (the compiler would otherwise move an arithmetic side into a branch
    // and, as floating point may trap, not vectorise the loop).
    inline float choose (bool c, float x, float y) noexcept
    {
        std::uint32_t xi = 0, yi = 0;
        std::memcpy (&xi, &x, sizeof x);
        std::memcpy (&yi, &y, sizeof y);
        const std::uint32_t mask = 0u - (std::uint32_t) c;
        const std::uint32_t r = (xi & mask) | (yi & ~mask);
        float f = 0.0f;
        std::memcpy (&f, &r, sizeof f);
        return f;
    }

    // The principal value of a phase with exactly the floats of the library
    // form fmod (d + pi, 2 pi) - pi (d < 0: pi - fmod (pi - d, 2 pi)), 2 pi
    // and pi being the float constants, for |d| < 2^24 - 4 (a frame's phases
    // stay below 2000), without a division. The sum pi + |d| rounds as in the
    // library form; its remainder is exact in double (the quotient has at
    // most 22 bits), and a quotient estimated one off is put right by one
    // exact step. Keeping those floats matters: where a bin's deviation lies
    // within rounding of +-pi, another choice of branch gives that bin
    // another phase for good (2 pi r apart), a valid but different output.
    inline float wrap (float d) noexcept
    {
        constexpr float pi = 3.1415927f, twoPi = 6.2831855f;
        constexpr double period = (double) twoPi;
        const double s = (double) (pi + std::abs (d));
        const double safe = s < 16777216.0 ? s : 0.0; // NaN -> 0 too
        const double n = (double) (int) (safe * (1.0 / period));
        const double r0 = s - n * period;
        const double r1 = r0 + (r0 < 0.0 ? period : 0.0);
        const float remainder = (float) (r1 - (r1 >= period ? period : 0.0));
        return choose (d < 0.0f, pi - remainder, remainder - pi);
    }

    // The largest |d| wrapNear takes: pi + |d| below 4096 periods.
    constexpr float wrapNearLimit = 25000.0f;

    // wrap in single precision alone, for |d| <= wrapNearLimit: the same
    // floats, in float arithmetic only (no conversions to double, which keep
    // the loop from vectorising at full width). The remainder s - n 2 pi is
    // taken in two exact steps, with 2 pi split into a head of 12 significant
    // bits (so n head is exact for n < 4096) and a tail of -37 2^-21 (so
    // n tail is exact too); both partial differences are multiples of 2^-21
    // below 8 in magnitude and hence exact in float. A quotient estimated one
    // off is put right by one exact step, as in wrap.
    inline float wrapNear (float d) noexcept
    {
        constexpr float pi = 3.1415927f, twoPi = 6.2831855f;
        constexpr float head = 6.283203125f;            // 3217 / 512
        constexpr float tail = -1.7642974853515625e-5f; // twoPi - head = -37 / 2^21
        const float s = pi + std::abs (d);
        const float n = (float) (int) (s * (1.0f / twoPi));
        const float r0 = (s - n * head) - n * tail;
        const float r1 = r0 + choose (r0 < 0.0f, twoPi, 0.0f);
        const float remainder = r1 - choose (r1 >= twoPi, twoPi, 0.0f);
        return choose (d < 0.0f, pi - remainder, remainder - pi);
    }

    // sqrt (re^2 + im^2) without the library's sqrt (its errno path keeps the
    // loop from vectorising): a first guess of 1 / sqrt from the exponent
    // bits, three Newton steps. Within 3e-7 relative while re^2 + im^2 is a
    // normal float (magnitudes above 1.1e-19); below that, 380 dB under a
    // full-scale bin, only within a factor of 3; 0 at (0, 0).
    inline float magnitude (float re, float im) noexcept
    {
        const float x = re * re + im * im;
        std::uint32_t i = 0;
        std::memcpy (&i, &x, sizeof x);
        i = 0x5f3759dfu - (i >> 1);
        float y = 0.0f;
        std::memcpy (&y, &i, sizeof y);
        for (int k = 0; k < 3; ++k)
            y = y * (1.5f - 0.5f * x * y * y);
        return x * y;
    }

    // atan2 (y, x): folded onto [0, 1] by octant, an odd polynomial of
    // degree 11 there; within 2e-6 rad of the true angle, 0 at (0, 0).
    inline float atan2 (float y, float x) noexcept
    {
        const float ax = std::abs (x), ay = std::abs (y);
        const bool steep = ay > ax;
        const float hi = steep ? ay : ax, lo = steep ? ax : ay;
        const float t = lo / (hi > 1.0e-30f ? hi : 1.0e-30f); // 0 at (0, 0)
        const float s = t * t;
        const float a = t * (0.99997726f + s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f + s * -0.01172120f)))));
        const float b = choose (steep, 1.5707964f - a, a);
        const float c = choose (x < 0.0f, 3.1415927f - b, b);
        return y < 0.0f ? -c : c;
    }

    // sin and cos of q (|q| < 4096): reduced by the nearest multiple of
    // pi / 2 to within pi / 4, Taylor polynomials of degree 9 and 8 there;
    // within 2e-7 of the true values.
    inline void sinCos (float q, float& sine, float& cosine) noexcept
    {
        const float k = nearestInteger (q * 0.63661977f);
        const float x = (q - k * 1.5703125f) - k * 4.8382679e-4f;
        const float x2 = x * x;
        const float sp = x + x * x2 * (-0.16666667f + x2 * (8.3333333e-3f + x2 * (-1.9841270e-4f + x2 * 2.7557319e-6f)));
        const float cp = 1.0f + x2 * (-0.5f + x2 * (4.1666667e-2f + x2 * (-1.3888889e-3f + x2 * 2.4801587e-5f)));
        // The quadrant, k mod 4, as j = k - 4 round (k / 4) in -2 .. 2.
        const float j = k - 4.0f * nearestInteger (k * 0.25f);
        const bool odd = std::abs (j) == 1.0f;
        const float ss = odd ? cp : sp, cc = odd ? sp : cp;
        sine = (j < -0.5f) != (j > 1.5f) ? -ss : ss;
        cosine = (j > 0.5f) != (j < -1.5f) ? -cc : cc;
    }
}
