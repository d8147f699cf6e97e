#pragma once

// Run forms of the fixed filters around the bucket-brigade lines: a run of a
// LaneBlock at a time instead of a call per sample. Over a run the filter's
// coefficients and histories are locals (registers), not the filter's
// members read and written through memory every sample, and the two lanes
// of a stereo run are packed side by side (StereoLanes, one SSE2 register),
// so one packed product serves both channels.
//
// Per lane and sample the arithmetic is the sample form's (directFormI of
// BilinearDesign.h), products and sums in the same order, with one change
// in the guarded forms: the 1e-20 guard joins before the recursive term,
//     ((p - 1e-20) - c0 y[n-1]) + 1e-20   instead of   ((p - c0 y[n-1]) - 1e-20) + 1e-20,
// so the path from one output to the next is one product, one difference
// and one sum. Results above about 1e-4 are the same bit for bit; a section
// whose output would sink below about 1e-36 still gives exactly 0. A mono
// run leaves the right lane's histories as they are, as processMono does.

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/StereoLanes.h"

#include <cmath>
#include <type_traits>

namespace BbdRuns
{
    // One lane as double, two packed.
    template <int N>
    using LaneValue = std::conditional_t<N == 1, double, StereoLanes>;

    template <int N>
    FDEK_FILTER_INLINE LaneValue<N> pack (const double* left, const double* right, int k) noexcept
    {
        if constexpr (N == 1)
            return left[k];
        else
            return StereoLanes::of (left[k], right[k]);
    }

    template <int N>
    FDEK_FILTER_INLINE void unpack (LaneValue<N> v, double* left, double* right, int k) noexcept
    {
        if constexpr (N == 1)
            left[k] = v;
        else
        {
            left[k] = v.left();
            right[k] = v.right();
        }
    }

    // Lane by lane what the one-pole detectors and high-passes do with a
    // double, so that a stereo pair goes through one packed register: |x|,
    // "x >= bound ? x : bound" and "x <= bound ? x : bound" (a NaN gets the
    // bound, as the scalar selects give it), x / y, and the guarded one-pole step
    // ((b0 x + 1e-20) + (-a1) s) - 1e-20 of OnePole::Recursion. Each lane's
    // result is the double form's, bit for bit.
    FDEK_FILTER_INLINE double magnitude (double x) noexcept { return std::abs (x); }
    FDEK_FILTER_INLINE double quotient (double x, double y) noexcept { return x / y; }
    FDEK_FILTER_INLINE double atLeast (double x, double bound) noexcept { return x >= bound ? x : bound; }
    FDEK_FILTER_INLINE double atMost (double x, double bound) noexcept { return x <= bound ? x : bound; }

#if defined(__GNUC__) || defined(__clang__)
    namespace LaneBits
    {
        typedef long long Mask __attribute__ ((vector_size (16)));

        FDEK_FILTER_INLINE StereoLanes choose (Mask m, StereoLanes::Vector a, StereoLanes::Vector b) noexcept
        {
            return { (StereoLanes::Vector) (((Mask) a & m) | ((Mask) b & ~m)) };
        }
    }

    FDEK_FILTER_INLINE StereoLanes quotient (StereoLanes x, StereoLanes y) noexcept { return { x.v / y.v }; }
    FDEK_FILTER_INLINE StereoLanes magnitude (StereoLanes x) noexcept
    {
        const LaneBits::Mask signless = { 0x7fffffffffffffffLL, 0x7fffffffffffffffLL };
        return { (StereoLanes::Vector) ((LaneBits::Mask) x.v & signless) };
    }
    FDEK_FILTER_INLINE StereoLanes atLeast (StereoLanes x, double bound) noexcept
    {
        const StereoLanes b = StereoLanes::splat (bound);
        return LaneBits::choose ((LaneBits::Mask) (x.v >= b.v), x.v, b.v);
    }
    FDEK_FILTER_INLINE StereoLanes atMost (StereoLanes x, double bound) noexcept
    {
        const StereoLanes b = StereoLanes::splat (bound);
        return LaneBits::choose ((LaneBits::Mask) (x.v <= b.v), x.v, b.v);
    }
#else
    inline StereoLanes quotient (StereoLanes x, StereoLanes y) noexcept
    {
        return StereoLanes::of (x.left() / y.left(), x.right() / y.right());
    }
    inline StereoLanes magnitude (StereoLanes x) noexcept
    {
        return StereoLanes::of (std::abs (x.left()), std::abs (x.right()));
    }
    inline StereoLanes atLeast (StereoLanes x, double bound) noexcept
    {
        return StereoLanes::of (atLeast (x.left(), bound), atLeast (x.right(), bound));
    }
    inline StereoLanes atMost (StereoLanes x, double bound) noexcept
    {
        return StereoLanes::of (atMost (x.left(), bound), atMost (x.right(), bound));
    }
#endif

    // A one-pole's recursion in every lane: coefficients b0 and -a1.
    template <class L>
    struct OnePoleLanes
    {
        L b0, minusA1;

        FDEK_FILTER_INLINE L operator() (L input, L state) const noexcept
        {
            const L tiny = LaneMath::splat<L> (1e-20);
            return ((b0 * input + tiny) + minusA1 * state) - tiny;
        }
    };

    template <class L>
    OnePoleLanes<L> onePoleLanes (double b0, double a1) noexcept
    {
        return { LaneMath::splat<L> (b0), LaneMath::splat<L> (-a1) };
    }

    // One sample through the sections (coefficients c, histories h, both in
    // directFormI's layout). The wide forms (BbdFilterSetsWide.h) take it
    // with four-double vectors, always inlined into functions built for
    // them: no such value crosses a call, and the compiler's note on their
    // calling convention does not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
    template <int Order, bool Guard, class L>
    FDEK_FILTER_INLINE L directFormI (const L* c, L* h, L x) noexcept
    {
        const L guard = LaneMath::splat<L> (BilinearKernels::guardConstant);
        FDEK_UNROLL
        for (int s = 0; s < Order / 2; ++s)
        {
            const L* cs = c + 5 * s;
            L* hs = h + 4 * s;
            const L p = cs[4] * hs[1] + cs[3] * hs[0] + cs[2] * x - cs[1] * hs[3];
            L v;
            if constexpr (Guard)
                v = ((p - guard) - cs[0] * hs[2]) + guard;
            else
                v = p - cs[0] * hs[2];
            hs[1] = hs[0];
            hs[0] = x;
            hs[3] = hs[2];
            hs[2] = v;
            x = v;
        }
        if constexpr (Order % 2 != 0)
        {
            const L* cs = c + 5 * (Order / 2);
            L* hs = h + 4 * (Order / 2);
            const L p = cs[2] * hs[0] + cs[1] * x;
            L v;
            if constexpr (Guard)
                v = ((p - guard) - cs[0] * hs[1]) + guard;
            else
                v = p - cs[0] * hs[1];
            hs[0] = x;
            hs[1] = v;
            x = v;
        }
        return x;
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

    // The same sections with the new input joining last, for feedback loops
    // closed sample by sample through several filters: what comes from the
    // histories is summed first, off the loop's path, so the path through
    // a section is one product and one sum (with the guard, one more sum:
    // ((r - 1e-20) + b0 x) + 1e-20, which still rounds a decaying output
    // to exactly 0 below about 1e-36). The sums are in another order than
    // directFormI's, so results agree to double rounding, not to the bit.
    template <int Order, bool Guard, class L>
    FDEK_FILTER_INLINE L directFormIInputLast (const L* c, L* h, L x) noexcept
    {
        const L guard = LaneMath::splat<L> (BilinearKernels::guardConstant);
        FDEK_UNROLL
        for (int s = 0; s < Order / 2; ++s)
        {
            const L* cs = c + 5 * s;
            L* hs = h + 4 * s;
            const L r = cs[4] * hs[1] + cs[3] * hs[0] - cs[1] * hs[3] - cs[0] * hs[2];
            L v;
            if constexpr (Guard)
                v = ((r - guard) + cs[2] * x) + guard;
            else
                v = r + cs[2] * x;
            hs[1] = hs[0];
            hs[0] = x;
            hs[3] = hs[2];
            hs[2] = v;
            x = v;
        }
        if constexpr (Order % 2 != 0)
        {
            const L* cs = c + 5 * (Order / 2);
            L* hs = h + 4 * (Order / 2);
            const L r = cs[2] * hs[0] - cs[0] * hs[1];
            L v;
            if constexpr (Guard)
                v = ((r - guard) + cs[1] * x) + guard;
            else
                v = r + cs[1] * x;
            hs[0] = x;
            hs[1] = v;
            x = v;
        }
        return x;
    }

    // A filter's steps over a run: its coefficients and histories copied
    // into this local object (the compiler keeps them in registers), one
    // call per sample, and keep () to hand the histories back. Several such
    // objects stepped in one loop let the stages' recursions overlap.
    template <int Order, bool Guard, int N>
    struct FilterSteps
    {
        using L = LaneValue<N>;
        static constexpr int numCoefficients = BilinearDesign::numCoefficients (Order);

        FilterSteps (const double* coefficients, const double* left, const double* right) noexcept
        {
            for (int i = 0; i < numCoefficients; ++i)
                c[i] = LaneMath::splat<L> (coefficients[i]);
            for (int i = 0; i < 2 * Order; ++i)
                h[i] = pack<N> (left, right, i);
        }

        FDEK_FILTER_INLINE L operator() (L x) noexcept { return directFormI<Order, Guard> (c, h, x); }
        // One sample with the input joining last (directFormIInputLast).
        FDEK_FILTER_INLINE L inputLast (L x) noexcept { return directFormIInputLast<Order, Guard> (c, h, x); }

        void keep (double* left, double* right) const noexcept
        {
            for (int i = 0; i < 2 * Order; ++i)
                unpack<N> (h[i], left, right, i);
        }

        L c[numCoefficients], h[2 * Order];
    };

    // A stage's steps over a LaneBlock, in place.
    template <int N, class Steps>
    FDEK_FILTER_INLINE void over (LaneBlock<N> x, Steps& steps) noexcept
    {
        double* const out0 = x.v[0];
        double* const out1 = x.v[N - 1];
        for (int k = 0; k < x.length; ++k)
            unpack<N> (steps (pack<N> (out0, out1, k)), out0, out1, k);
    }
}
