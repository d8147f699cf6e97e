#pragma once

// The compressors' side chains take exponentials of a pair of lanes at a
// time (a channel's two diodes, or the two channels of a stereo step).
// PairMath::exp computes both in one packed register: the argument split
// as k ln 2 + r (|r| <= ln 2 / 2, ln 2 in two parts so k ln 2 is exact),
// exp (r) by its Taylor polynomial of degree 13 (remainder below 4e-18
// relative) in Estrin's order, and 2^k added to the exponent bits. The
// result is within 5e-16 of the true value, relative (about two units in
// the last place; it may differ from the library's in those bits). A lane beyond |y| = 700,
// where 2^k would leave the normal range, or NaN takes the library's exp,
// that lane alone: each lane's result depends on its own argument only, so
// a channel gives the same bits in a pair with any other.

#include <cmath>

namespace PairMath
{
#if defined(__GNUC__) || defined(__clang__)
    typedef double Pair __attribute__ ((vector_size (16)));

    inline Pair exp (Pair y) noexcept
    {
        typedef unsigned long long Bits __attribute__ ((vector_size (16)));
        constexpr double log2e = 1.4426950408889634, shifter = 6755399441055744.0; // 1.5 * 2^52
        constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
        const Pair kShifted = y * log2e + shifter; // k in the low mantissa bits
        const Pair k = kShifted - shifter;
        const Pair r = (y - k * ln2High) - k * ln2Low;
        const Pair r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
        const Pair p0 = 1.0 + r, p1 = (1.0 / 2.0) + r * (1.0 / 6.0);
        const Pair p2 = (1.0 / 24.0) + r * (1.0 / 120.0), p3 = (1.0 / 720.0) + r * (1.0 / 5040.0);
        const Pair p4 = (1.0 / 40320.0) + r * (1.0 / 362880.0), p5 = (1.0 / 3628800.0) + r * (1.0 / 39916800.0);
        const Pair p6 = (1.0 / 479001600.0) + r * (1.0 / 6227020800.0);
        const Pair e = ((p0 + r2 * p1) + r4 * (p2 + r2 * p3)) + r8 * ((p4 + r2 * p5) + r4 * p6);
        Pair out = (Pair) ((Bits) e + ((Bits) kShifted << 52));
        for (int i = 0; i < 2; ++i)
            if (! (std::abs (y[i]) <= 700.0))
                out[i] = std::exp (y[i]);
        return out;
    }
#else
    struct Pair
    {
        double v[2];
        double operator[] (int i) const noexcept { return v[i]; }
    };

    inline Pair exp (Pair y) noexcept { return Pair { { std::exp (y[0]), std::exp (y[1]) } }; }
#endif
} // namespace PairMath
