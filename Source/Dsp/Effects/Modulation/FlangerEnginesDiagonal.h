#pragma once

// A mono chain's first two second-order sections side by side in one packed
// register (StereoLanes), the second section two samples behind the first:
// lane 0 steps section 1 at sample k while lane 1 steps section 2 at sample
// k - 2, so one packed product serves both and the pair costs about one
// section's operations. Two samples, not one: the second section's input
// joins its sum before two more terms, so with one sample between the lanes
// the path from one step to the next would be longer than a section's own
// recursion. Each lane's arithmetic is the sample form's (directFormI of
// BbdFilterSetsRuns.h, unguarded), in its order: the outputs are the same
// bit for bit.

#include "Dsp/Effects/Modulation/BbdFilterSetsRuns.h"

namespace FlangerDiagonal
{
    template <int Order>
    using Steps = BbdRuns::FilterSteps<Order, false, 1>;

    template <int Order>
    struct Pair
    {
        static_assert (Order >= 2, "second-order sections");

        explicit Pair (const Steps<Order>& s) noexcept : Pair (s.c, s.h, s.c + 5, s.h + 4) { }

        // Any two second-order sections (coefficients, histories), the
        // first's output into the second.
        Pair (const double* c0, const double* h0, const double* c1, const double* h1) noexcept
        {
            for (int i = 0; i < 5; ++i)
                c[i] = StereoLanes::of (c0[i], c1[i]);
            for (int i = 0; i < 4; ++i)
                h[i] = StereoLanes::of (h0[i], h1[i]);
        }

        void keep (Steps<Order>& s) const noexcept { keep (s.h, s.h + 4); }

        void keep (double* h0, double* h1) const noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                h0[i] = h[i].left();
                h1[i] = h[i].right();
            }
        }

        // Both lanes one step, each as the section's own step
        // (directFormI's layout: one section per lane).
        FDEK_FILTER_INLINE StereoLanes operator() (StereoLanes x) noexcept
        {
            return BbdRuns::directFormI<2, false> (c, h, x);
        }

        // One lane stepped alone (a span's first and last samples): the
        // other lane's histories stay as they were.
        template <int Lane>
        FDEK_FILTER_INLINE double stepOnly (double x) noexcept
        {
            StereoLanes kept[4];
            for (int i = 0; i < 4; ++i)
                kept[i] = h[i];
            const StereoLanes v = (*this) (Lane == 0 ? StereoLanes::of (x, 0.0) : StereoLanes::of (0.0, x));
            for (int i = 0; i < 4; ++i)
                h[i] = Lane == 0 ? StereoLanes::of (h[i].left(), kept[i].right())
                                 : StereoLanes::of (kept[i].left(), h[i].right());
            return Lane == 0 ? v.left() : v.right();
        }

        StereoLanes c[5], h[4];
    };

    // The sections after the first two, as directFormI steps them: the
    // chain from its third section on, in the same layout.
    template <int Order>
    FDEK_FILTER_INLINE double afterTwoSections (Steps<Order>& steps, double x) noexcept
    {
        static_assert (Order >= 4, "the first two sections are the pair's");
        return BbdRuns::directFormI<Order - 4, false> (steps.c + 10, steps.h + 8, x);
    }

    // m samples (none for m <= 0) through the first two sections: secondOut (j, v)
    // takes section 2's output of sample j, j = 0 .. m - 1 in order, so
    // the caller can take the rest of the chain (afterTwoSections) and what
    // follows it from there.
    template <int Order, class SecondOut>
    FDEK_FILTER_INLINE void run (Steps<Order>& steps, const double* in, int m, SecondOut&& secondOut) noexcept
    {
        Pair<Order> pair (steps);
        run (pair, in, m, secondOut);
        pair.keep (steps);
    }

    // The same over a pair of the caller's (keep () is the caller's), with
    // a stage between the two sections: between (v) takes the first
    // section's output of each sample, in order, and gives the second
    // section's input (a recursion of its own, say a first-order section:
    // its path from one sample to the next lies beside the pair's, and the
    // two samples' lag covers its way from one lane to the other).
    template <int Order, class Between, class SecondOut>
    FDEK_FILTER_INLINE void run (Pair<Order>& pair, const double* in, int m, Between&& between,
                                 SecondOut&& secondOut) noexcept
    {
        if (m <= 0)
            return;
        if (m == 1)
            secondOut (0, pair.template stepOnly<1> (between (pair.template stepOnly<0> (in[0]))));
        else
        {
            double older = between (pair.template stepOnly<0> (in[0]));
            double newer = between (pair.template stepOnly<0> (in[1]));
            for (int k = 2; k < m; ++k)
            {
                const StereoLanes v = pair (StereoLanes::of (in[k], older));
                older = newer;
                newer = between (v.left());
                secondOut (k - 2, v.right());
            }
            secondOut (m - 2, pair.template stepOnly<1> (older));
            secondOut (m - 1, pair.template stepOnly<1> (newer));
        }
    }

    // The pair's sections straight in series.
    template <int Order, class SecondOut>
    FDEK_FILTER_INLINE void run (Pair<Order>& pair, const double* in, int m, SecondOut&& secondOut) noexcept
    {
        run (
            pair, in, m, [] (double v) { return v; }, secondOut);
    }
}
