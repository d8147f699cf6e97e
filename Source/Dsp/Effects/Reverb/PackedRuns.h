#pragma once

// A sample of two runs of one length as one packed value, and back, for the
// packed runs of the reverbs' filters and chirp cascades (two owners' paths
// through the same recursion side by side):
//   two mono runs     one StereoLanes (the first run's sample on the left)
//   two stereo runs   one four-lane value (the first run's left and right,
//                     then the second's)

// First: it turns off a note the four-lane values draw (QuadLanes.h).
#include "Dsp/Effects/Reverb/QuadLanes.h"

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/StereoLanes.h"

namespace PackedRuns
{
    FDEK_FILTER_INLINE StereoLanes read (const LaneBlock<1>* x, int t) noexcept
    {
        return StereoLanes::of (x[0].v[0][t], x[1].v[0][t]);
    }

    FDEK_FILTER_INLINE void write (const LaneBlock<1>* x, int t, const StereoLanes& v) noexcept
    {
        x[0].v[0][t] = v.left();
        x[1].v[0][t] = v.right();
    }

#if FDEK_REVERB_QUADS
    FDEK_FILTER_INLINE QuadLanes::Vector read (const LaneBlock<2>* x, int t) noexcept
    {
        return QuadLanes::Vector { x[0].v[0][t], x[0].v[1][t], x[1].v[0][t], x[1].v[1][t] };
    }

    FDEK_FILTER_INLINE void write (const LaneBlock<2>* x, int t, const QuadLanes::Vector& v) noexcept
    {
        x[0].v[0][t] = v[0];
        x[0].v[1][t] = v[1];
        x[1].v[0][t] = v[2];
        x[1].v[1][t] = v[3];
    }
#endif
}
