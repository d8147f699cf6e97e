#pragma once

// The one-pole high-pass over lanes (Lanes<N>: one mono, two stereo). The
// filter keeps a left and a right state; its processMono / processStereo
// forms are the low-pass, so chains that want the high-pass of the same
// filter call this instead of `through`.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"

template <int N>
inline void highpassLanes (OnePole& filter, Lanes<N> x) noexcept
{
    static_assert (N == 1 || N == 2, "a one-pole keeps two channel states");
    if constexpr (N == 1)
        filter.highpassMono (x[0]);
    else
        filter.highpassStereo (x[0], x[1]);
}
