#pragma once

// Four lanes of doubles in one register for the choruses' line filters and
// expanders, in the functions built for such registers (CpuFeatures.h):
// where a chorus has more than two lanes of the same kind of stage (the
// tribunal's six voices, the dimension's four lines), one loop of four
// lanes does what two loops of packed pairs did. Each lane is any lane of
// any filter of the design (its coefficients in its lane); a lane left
// unused runs on zeros and is handed back to no one.
//
// Per lane, every product and sum is the pair form's (BbdRuns::directFormI,
// the expander's guarded one-pole step, the same selects), in the same
// order, with no fused multiply-add: a lane's output is the pair form's
// bit for bit. Everything here is inlined into the wide functions; nothing
// of it is called across a function boundary.
//
// The steps the wide functions inline are not built for AVX (directFormI
// is the pair form's own). A four-double value passed to or returned from
// them would cross between two calling conventions, which clang refuses,
// so the steps work on the lanes in place, by reference: no WideLanes value
// is an argument or a result of a call between code built with and without
// AVX.

#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"

#if FDEK_WIDE_LANES

// Every function here is inlined into the wide functions, so no value of
// these types crosses a call between code built with and without AVX: the
// compilers' note on that calling convention (between two helpers, both
// built without AVX) does not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// A bare vector type, not a struct around one: a struct's layout is fixed
// for the baseline build, where four doubles have no register, and would
// keep every value of it in memory.
typedef double WideLanes __attribute__ ((vector_size (32)));
typedef long long WideMask __attribute__ ((vector_size (32)));

namespace LaneMath
{
    template <>
    FDEK_FILTER_INLINE WideLanes splat<WideLanes> (double value) noexcept
    {
        return WideLanes {} + value;
    }
}

namespace BbdWide
{
    // A lane of a run: the four lanes' samples at k, and back. Built for AVX
    // as the wide functions that call them are. (Filled in place instead,
    // the register took the new samples into the old value, one half at a
    // time: each sample then waited for the one before it.)
    FDEK_WIDE_TARGET FDEK_FILTER_INLINE WideLanes pack (double* const (&lanes)[4], int k) noexcept
    {
        return WideLanes { lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k] };
    }

    FDEK_WIDE_TARGET FDEK_FILTER_INLINE void unpack (WideLanes x, double* const (&lanes)[4], int k) noexcept
    {
        for (int i = 0; i < 4; ++i)
            lanes[i][k] = x[i];
    }

    // Where a filter's or expander's lane sits in the four: the stage (null:
    // a lane unused) and its lane (0 left, 1 right).
    template <class Stage>
    struct LaneOf
    {
        Stage* stage;
        int lane;
    };

    // A fixed filter's steps over four lanes (FixedBbdFilter's design).
    template <class Filter, int Order, bool Guard>
    struct FilterSteps
    {
        static constexpr int numCoefficients = BilinearDesign::numCoefficients (Order);
        WideLanes c[numCoefficients], h[2 * Order];

        // Whole registers in and out only (lanes by constant index): a
        // lane written by a variable index would keep the steps in memory
        // through the loop.
        explicit FilterSteps (const LaneOf<Filter> (&lanes)[4]) noexcept
        {
            const auto coefficient = [&lanes] (int slot, int i) {
                return lanes[slot].stage != nullptr ? lanes[slot].stage->laneCoefficients()[i] : 0.0;
            };
            const auto history = [&lanes] (int slot, int i) {
                return lanes[slot].stage != nullptr ? lanes[slot].stage->laneHistory (lanes[slot].lane)[i] : 0.0;
            };
            for (int i = 0; i < numCoefficients; ++i)
                c[i] = WideLanes { coefficient (0, i), coefficient (1, i), coefficient (2, i), coefficient (3, i) };
            for (int i = 0; i < 2 * Order; ++i)
                h[i] = WideLanes { history (0, i), history (1, i), history (2, i), history (3, i) };
        }

        // One sample of the four lanes, in place.
        FDEK_FILTER_INLINE void operator() (WideLanes& x) noexcept { x = BbdRuns::directFormI<Order, Guard> (c, h, x); }

        void keep (const LaneOf<Filter> (&lanes)[4]) const noexcept
        {
            for (int i = 0; i < 2 * Order; ++i)
            {
                const double v[4] = { h[i][0], h[i][1], h[i][2], h[i][3] };
                for (int slot = 0; slot < 4; ++slot)
                    if (lanes[slot].stage != nullptr)
                        lanes[slot].stage->laneHistory (lanes[slot].lane)[i] = v[slot];
            }
        }
    };

    template <class Filter>
    auto filterSteps (const LaneOf<Filter> (&lanes)[4]) noexcept
    {
        using Base = typename Filter::BaseType;
        constexpr bool guarded = ! std::is_base_of_v<SZBaseFlushed<Base::order>, Base>;
        return FilterSteps<Filter, Base::order, guarded> (lanes);
    }

    // The expander's steps over four lanes (Expander251::Steps, lane by
    // lane): |x| by the sign mask, min (|x|, ceiling) by a select (a NaN
    // takes the ceiling), the guarded one-pole step, the product.
    struct ExpanderSteps
    {
        WideLanes b0, minusA1, s;

        explicit ExpanderSteps (const LaneOf<Expander251> (&lanes)[4]) noexcept
        {
            const auto detector = [&lanes] (int slot) -> const OnePole& {
                return (lanes[slot].stage != nullptr ? lanes[slot].stage : lanes[0].stage)->getDetector();
            };
            const auto state = [&lanes] (int slot) {
                const auto* e = lanes[slot].stage;
                if (e == nullptr)
                    return 0.0;
                return lanes[slot].lane == 0 ? e->getDetector().getLeftState() : e->getDetector().getRightState();
            };
            b0 = WideLanes { detector (0).getB0(), detector (1).getB0(), detector (2).getB0(), detector (3).getB0() };
            minusA1 = WideLanes { -detector (0).getA1(), -detector (1).getA1(), -detector (2).getA1(), -detector (3).getA1() };
            s = WideLanes { state (0), state (1), state (2), state (3) };
        }

        // One sample of the four lanes, in place.
        FDEK_FILTER_INLINE void operator() (WideLanes& x) noexcept
        {
            const WideMask signless = WideMask {} + 0x7fffffffffffffffLL;
            const WideLanes e = (WideLanes) ((WideMask) x & signless);
            const WideLanes ceiling = WideLanes {} + BbdCompanderDetail::levelCeiling;
            const WideMask within = (WideMask) (e <= ceiling);
            const WideLanes level = (WideLanes) (((WideMask) e & within) | ((WideMask) ceiling & ~within));
            const WideLanes tiny = WideLanes {} + 1e-20;
            s = ((b0 * level + tiny) + minusA1 * s) - tiny;
            x = x * s;
        }

        void keep (const LaneOf<Expander251> (&lanes)[4]) const noexcept
        {
            const double v[4] = { s[0], s[1], s[2], s[3] };
            for (int slot = 0; slot < 4; ++slot)
                if (lanes[slot].stage != nullptr)
                    lanes[slot].stage->keepLane (lanes[slot].lane, v[slot]);
        }
    };

    // Four lanes of a run in place through their reconstruction filters,
    // then their expanders: a function built for AVX of its own, called
    // once per run (the steps' values never pass through the baseline
    // code). The filters and the expanders go in loops of their own:
    // together their histories would not stay in registers.
    template <class Filter>
    FDEK_WIDE_TARGET void rebuildAndExpand (const LaneOf<Filter> (&filters)[4],
                                            const LaneOf<Expander251> (&expanders)[4], double* const (&lanes)[4],
                                            int n) noexcept
    {
        auto rebuild = filterSteps (filters);
        ExpanderSteps expand (expanders);
        for (int k = 0; k < n; ++k)
        {
            WideLanes x = pack (lanes, k);
            rebuild (x);
            unpack (x, lanes, k);
        }
        for (int k = 0; k < n; ++k)
        {
            WideLanes x = pack (lanes, k);
            expand (x);
            unpack (x, lanes, k);
        }
        rebuild.keep (filters);
        expand.keep (expanders);
    }
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#endif
