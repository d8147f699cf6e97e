#pragma once

// What the amp and drive benchmarks share: a module run as the floor runs it,
// a stereo block of 128 samples at 48 kHz per iteration, from a guitar-like
// input (a few harmonics at a playing level) 64 blocks long, looped so that
// every block is fresh input rather than the last block's output. Counted
// per input sample (frame): items processed and the "ns/sample" counter.

#include <benchmark/benchmark.h>
#include "Dsp/Base/ModuleModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ModuleBlockBench
{
    constexpr int blockSize = 128;

    // The benchmark's loop over a module already prepared for 48 kHz and
    // blocks of blockSize.
    inline void run (benchmark::State& state, ModuleModel& module)
    {
        std::vector<float> sourceL (blockSize * 64), sourceR (blockSize * 64), left (blockSize), right (blockSize);
        for (size_t i = 0; i < sourceL.size(); ++i)
        {
            const double t = (double) i / 48000.0;
            sourceL[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * t)
                                  + 0.1 * std::sin (2.0 * 3.141592653589793 * 330.0 * t));
            sourceR[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 146.8 * t));
        }

        size_t offset = 0;
        for (auto _ : state)
        {
            std::copy_n (sourceL.begin() + (long) offset, blockSize, left.begin());
            std::copy_n (sourceR.begin() + (long) offset, blockSize, right.begin());
            offset = (offset + blockSize) % sourceL.size();
            module.process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
