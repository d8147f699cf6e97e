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

#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"

#if FDEK_WIDE_LANES

struct WideLanes
{
    typedef double Vector __attribute__ ((vector_size (32)));
    typedef long long Mask __attribute__ ((vector_size (32)));
    Vector v;

    static FDEK_FILTER_INLINE WideLanes of (double a, double b, double c, double d) noexcept
    {
        return { Vector { a, b, c, d } };
    }
    static FDEK_FILTER_INLINE WideLanes splat (double x) noexcept { return { Vector {} + x }; }
    friend FDEK_FILTER_INLINE WideLanes operator+ (WideLanes a, WideLanes b) noexcept { return { a.v + b.v }; }
    friend FDEK_FILTER_INLINE WideLanes operator- (WideLanes a, WideLanes b) noexcept { return { a.v - b.v }; }
    friend FDEK_FILTER_INLINE WideLanes operator* (WideLanes a, WideLanes b) noexcept { return { a.v * b.v }; }
};

namespace LaneMath
{
    template <>
    FDEK_FILTER_INLINE WideLanes splat<WideLanes> (double value) noexcept
    {
        return WideLanes::splat (value);
    }
}

namespace BbdWide
{
    // A lane of a run: the four lanes' samples at k, and back.
    FDEK_FILTER_INLINE WideLanes pack (double* const (&lanes)[4], int k) noexcept
    {
        return WideLanes::of (lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k]);
    }

    FDEK_FILTER_INLINE void unpack (WideLanes x, double* const (&lanes)[4], int k) noexcept
    {
        for (int i = 0; i < 4; ++i)
            lanes[i][k] = x.v[i];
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

        explicit FilterSteps (const LaneOf<Filter> (&lanes)[4]) noexcept
        {
            for (int slot = 0; slot < 4; ++slot)
            {
                const auto& at = lanes[slot];
                for (int i = 0; i < numCoefficients; ++i)
                    c[i].v[slot] = at.stage != nullptr ? at.stage->laneCoefficients()[i] : 0.0;
                for (int i = 0; i < 2 * Order; ++i)
                    h[i].v[slot] = at.stage != nullptr ? at.stage->laneHistory (at.lane)[i] : 0.0;
            }
        }

        FDEK_FILTER_INLINE WideLanes operator() (WideLanes x) noexcept
        {
            return BbdRuns::directFormI<Order, Guard> (c, h, x);
        }

        void keep (const LaneOf<Filter> (&lanes)[4]) const noexcept
        {
            for (int slot = 0; slot < 4; ++slot)
                if (lanes[slot].stage != nullptr)
                    for (int i = 0; i < 2 * Order; ++i)
                        lanes[slot].stage->laneHistory (lanes[slot].lane)[i] = h[i].v[slot];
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
            for (int slot = 0; slot < 4; ++slot)
            {
                const auto* e = lanes[slot].stage;
                const auto& d = e != nullptr ? e->getDetector() : lanes[0].stage->getDetector();
                b0.v[slot] = d.getB0();
                minusA1.v[slot] = -d.getA1();
                s.v[slot] = e == nullptr ? 0.0 : lanes[slot].lane == 0 ? d.getLeftState()
                                                                       : d.getRightState();
            }
        }

        FDEK_FILTER_INLINE WideLanes operator() (WideLanes x) noexcept
        {
            const WideLanes::Mask signless = WideLanes::Mask {} + 0x7fffffffffffffffLL;
            const WideLanes::Vector e = (WideLanes::Vector) ((WideLanes::Mask) x.v & signless);
            const WideLanes::Vector ceiling = WideLanes::Vector {} + BbdCompanderDetail::levelCeiling;
            const WideLanes::Mask within = (WideLanes::Mask) (e <= ceiling);
            const WideLanes level { (WideLanes::Vector) (((WideLanes::Mask) e & within)
                                                         | ((WideLanes::Mask) ceiling & ~within)) };
            const WideLanes tiny = WideLanes::splat (1e-20);
            s = ((b0 * level + tiny) + minusA1 * s) - tiny;
            return x * s;
        }

        void keep (const LaneOf<Expander251> (&lanes)[4]) const noexcept
        {
            for (int slot = 0; slot < 4; ++slot)
                if (lanes[slot].stage != nullptr)
                    lanes[slot].stage->keepLane (lanes[slot].lane, s.v[slot]);
        }
    };
}

#endif
