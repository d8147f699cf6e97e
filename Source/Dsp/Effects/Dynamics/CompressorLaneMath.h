#pragma once

// The compressors' side chains take exponentials (and logarithms) of a pair
// of lanes at a time (a channel's two diodes, or the two channels of a
// stereo step).
// PairMath::exp computes both in one packed register: the argument split
// as k ln 2 + r (|r| <= ln 2 / 2, ln 2 in two parts so k ln 2 is exact),
// exp (r) by its Taylor polynomial of degree 13 (remainder below 4e-18
// relative) in Estrin's order, and 2^k added to the exponent bits. The
// result is within 5e-16 of the true value, relative (about two units in
// the last place; it may differ from the library's in those bits). A lane beyond |y| = 700,
// where 2^k would leave the normal range, or NaN takes the library's exp,
// that lane alone: each lane's result depends on its own argument only, so
// a channel gives the same bits in a pair with any other.

//
// The lane helpers (a mask per lane from a comparison, a choice by mask,
// whether any lane's mask is set) let a solve run both lanes in one register
// and still stop each lane on its own rule.

#include "Dsp/Blocks/StereoLanes.h" // FDEK_FILTER_INLINE

#include <algorithm>
#include <cmath>

// On a rare path of a per-sample loop (a fallback, a solve that needs more
// than its usual step): kept out of the loop's code, so the loop that runs
// sample after sample stays small in the processor's instruction caches.
#if defined(__GNUC__) || defined(__clang__)
#define FDEK_RARE_PATH __attribute__ ((noinline, cold))
#else
#define FDEK_RARE_PATH
#endif

namespace PairMath
{
    // The library's function of each lane where `lanes` is set, out
    // elsewhere (P, M: the Pair and Mask below).
    template <double (*f) (double), typename P, typename M>
    FDEK_RARE_PATH P byLibrary (P x, P out, M lanes) noexcept
    {
        for (int i = 0; i < 2; ++i)
            if (lanes[i] != 0)
                out[i] = f (x[i]);
        return out;
    }
    inline double libraryExp (double x) noexcept { return std::exp (x); }
    inline double libraryLog1p (double x) noexcept { return std::log1p (x); }

#if defined(__GNUC__) || defined(__clang__)
    typedef double Pair __attribute__ ((vector_size (16)));
    typedef long long Mask __attribute__ ((vector_size (16))); // all ones or zero, per lane

    inline Pair splat (double x) noexcept { return Pair { x, x }; }
    inline Mask atMost (Pair a, Pair b) noexcept { return a <= b; }
    inline Mask below (Pair a, Pair b) noexcept { return a < b; }
    inline Mask isFinite (Pair x) noexcept { return (x - x) == 0.0; } // NaN for infinity and NaN
    inline Pair select (Mask m, Pair a, Pair b) noexcept { return (Pair) ((m & (Mask) a) | (~m & (Mask) b)); }
    // x where the mask is set, +0 elsewhere (so that y + only (m, x) is y + x
    // or y itself).
    inline Pair only (Mask m, Pair x) noexcept { return (Pair) (m & (Mask) x); }
    inline bool any (Mask m) noexcept { return (m[0] | m[1]) != 0; }
    inline Mask allLanes() noexcept { return Mask { -1, -1 }; }
    inline Pair abs (Pair x) noexcept { return (Pair) ((Mask) x & Mask { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL }); }
    // The larger lane by lane (b where a is NaN).
    inline Pair max (Pair a, Pair b) noexcept { return select (a > b, a, b); }
    // std::clamp lane by lane, in its order (below lo, lo; above hi, hi;
    // else v, NaN too).
    inline Pair clamp (Pair v, double lo, double hi) noexcept
    {
        return select (v < splat (lo), splat (lo), select (splat (hi) < v, splat (hi), v));
    }

    // Four lanes (two pairs) in one register where the processor has
    // 256-bit lanes (the AVX twin of a loop), else in two: the same
    // operations lane by lane either way.
    typedef double Quad __attribute__ ((vector_size (32)));

    FDEK_FILTER_INLINE Pair exp (Pair y) noexcept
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
        const Pair out = (Pair) ((Bits) e + ((Bits) kShifted << 52));
        const Mask far = ~atMost (abs (y), splat (700.0));
        return any (far) ? byLibrary<libraryExp> (y, out, far) : out;
    }

    // log (1 + u). For |u| <= 0.02 by its own series u - u^2 / 2 + ... +
    // u^11 / 11 (remainder below 2e-20 relative), no division on the way;
    // for |u| <= 0.2 as 2 atanh (s), s = u / (2 + u) (|s| <= 1/9), by the
    // series 2 s (1 + s^2 / 3 + ... + s^16 / 17) (remainder below 4e-19
    // relative). Both in Estrin's order, within 8e-16 of the true value,
    // relative (the rounding of the terms and of the sum). A lane beyond
    // takes the library's log1p. Each lane's form is chosen by its own
    // argument alone (a pair of mixed lanes computes both forms).
    FDEK_FILTER_INLINE Pair log1pNear (Pair u) noexcept
    {
        const Pair u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        const Pair c01 = 1.0 - u * (1.0 / 2.0), c23 = (1.0 / 3.0) - u * (1.0 / 4.0);
        const Pair c45 = (1.0 / 5.0) - u * (1.0 / 6.0), c67 = (1.0 / 7.0) - u * (1.0 / 8.0);
        const Pair c89 = (1.0 / 9.0) - u * (1.0 / 10.0);
        const Pair p = ((c01 + u2 * c23) + u4 * (c45 + u2 * c67)) + u8 * (c89 + u2 * (1.0 / 11.0));
        return u * p;
    }
    FDEK_FILTER_INLINE Pair log1pFar (Pair u) noexcept
    {
        const Pair s = u / (2.0 + u);
        const Pair z = s * s, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
        const Pair q0 = 1.0 + z * (1.0 / 3.0), q1 = (1.0 / 5.0) + z * (1.0 / 7.0);
        const Pair q2 = (1.0 / 9.0) + z * (1.0 / 11.0), q3 = (1.0 / 13.0) + z * (1.0 / 15.0);
        const Pair p = ((q0 + z2 * q1) + z4 * (q2 + z2 * q3)) + z8 * (1.0 / 17.0);
        return (s + s) * p;
    }
    FDEK_FILTER_INLINE Pair log1p (Pair u) noexcept
    {
        const Mask near = atMost (abs (u), splat (0.02));
        Pair out;
        if (near[0] & near[1])
            out = log1pNear (u);
        else if ((near[0] | near[1]) == 0)
            out = log1pFar (u);
        else
            out = select (near, log1pNear (u), log1pFar (u));
        const Mask far = ~atMost (abs (u), splat (0.2));
        return any (far) ? byLibrary<libraryLog1p> (u, out, far) : out;
    }
#else
    // Lane by lane where the compiler has no vector types.
    struct Pair
    {
        double v[2];
        double operator[] (int i) const noexcept { return v[i]; }
        double& operator[] (int i) noexcept { return v[i]; }
    };
    struct Mask
    {
        bool v[2];
        bool operator[] (int i) const noexcept { return v[i]; }
    };

    inline Pair splat (double x) noexcept { return Pair { { x, x } }; }
    template <class F>
    inline Pair lanes (Pair a, Pair b, F f) noexcept
    {
        return Pair { { f (a.v[0], b.v[0]), f (a.v[1], b.v[1]) } };
    }
    inline Pair operator+ (Pair a, Pair b) noexcept
    {
        return lanes (a, b, [] (double x, double y) { return x + y; });
    }
    inline Pair operator- (Pair a, Pair b) noexcept
    {
        return lanes (a, b, [] (double x, double y) { return x - y; });
    }
    inline Pair operator* (Pair a, Pair b) noexcept
    {
        return lanes (a, b, [] (double x, double y) { return x * y; });
    }
    inline Pair operator/ (Pair a, Pair b) noexcept
    {
        return lanes (a, b, [] (double x, double y) { return x / y; });
    }
    inline Pair operator+ (Pair a, double b) noexcept { return a + splat (b); }
    inline Pair operator- (Pair a, double b) noexcept { return a - splat (b); }
    inline Pair operator* (Pair a, double b) noexcept { return a * splat (b); }
    inline Pair operator/ (Pair a, double b) noexcept { return a / splat (b); }
    inline Pair operator+ (double a, Pair b) noexcept { return splat (a) + b; }
    inline Pair operator- (double a, Pair b) noexcept { return splat (a) - b; }
    inline Pair operator* (double a, Pair b) noexcept { return splat (a) * b; }
    inline Pair operator/ (double a, Pair b) noexcept { return splat (a) / b; }
    inline Pair operator- (Pair a) noexcept { return Pair { { -a.v[0], -a.v[1] } }; }
    inline Pair& operator*= (Pair& a, Pair b) noexcept { return a = a * b; }
    inline Mask operator& (Mask a, Mask b) noexcept { return Mask { { a.v[0] && b.v[0], a.v[1] && b.v[1] } }; }
    inline Mask operator~(Mask a) noexcept { return Mask { { ! a.v[0], ! a.v[1] } }; }

    inline Mask atMost (Pair a, Pair b) noexcept { return Mask { { a.v[0] <= b.v[0], a.v[1] <= b.v[1] } }; }
    inline Mask below (Pair a, Pair b) noexcept { return Mask { { a.v[0] < b.v[0], a.v[1] < b.v[1] } }; }
    inline Mask isFinite (Pair x) noexcept { return Mask { { std::isfinite (x.v[0]), std::isfinite (x.v[1]) } }; }
    inline Pair select (Mask m, Pair a, Pair b) noexcept { return Pair { { m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1] } }; }
    inline Pair only (Mask m, Pair x) noexcept { return Pair { { m.v[0] ? x.v[0] : 0.0, m.v[1] ? x.v[1] : 0.0 } }; }
    inline bool any (Mask m) noexcept { return m.v[0] || m.v[1]; }
    inline Mask allLanes() noexcept { return Mask { { true, true } }; }
    inline Pair abs (Pair x) noexcept { return Pair { { std::abs (x.v[0]), std::abs (x.v[1]) } }; }
    inline Pair max (Pair a, Pair b) noexcept { return Pair { { a.v[0] > b.v[0] ? a.v[0] : b.v[0], a.v[1] > b.v[1] ? a.v[1] : b.v[1] } }; }
    inline Pair clamp (Pair v, double lo, double hi) noexcept
    {
        return Pair { { std::clamp (v.v[0], lo, hi), std::clamp (v.v[1], lo, hi) } };
    }

    inline Pair exp (Pair y) noexcept { return Pair { { std::exp (y[0]), std::exp (y[1]) } }; }
    inline Pair log1p (Pair u) noexcept { return Pair { { std::log1p (u[0]), std::log1p (u[1]) } }; }
#endif
} // namespace PairMath
