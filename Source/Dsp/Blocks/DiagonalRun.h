#pragma once

// A cascade of recursive stages over a run of steps, with the stages'
// recursions overlapping. Step by step, every stage waits on the one before
// it in the same step, so a step costs the latency of the whole chain; over
// a run, stage g's step t depends only on stage g - 1's step t and its own
// step t - 1, so G stages can advance along the diagonal: at iteration i
// stage g takes step i - g, and the G recursions are independent of each
// other within an iteration. Each stage does its steps in order with the
// same arithmetic, so the result is that of stepping the cascade.
//
//   diagonalRun<G> (row, T, step)   row[0 .. T-1]: the first stage's inputs
//                                   on entry, the last stage's outputs on
//                                   return; step (g, in) advances stage g by
//                                   one step and returns its output.

#include "Dsp/Blocks/StereoLanes.h"

template <int G, class Value, class Step>
FDEK_FILTER_INLINE void diagonalRun (Value* row, int T, Step&& step) noexcept
{
    static_assert (G >= 1, "at least one stage");
    Value latest[G];
    for (int i = 0; i < T + G - 1; ++i)
    {
        // Downward, so that stage g reads stage g - 1's output of the last iteration.
        FDEK_UNROLL
        for (int g = G - 1; g >= 0; --g)
        {
            const int t = i - g;
            if (t < 0 || t >= T)
                continue;
            const Value out = step (g, g == 0 ? row[t] : latest[g - 1]);
            latest[g] = out;
            if (g == G - 1)
                row[t] = out;
        }
    }
}
