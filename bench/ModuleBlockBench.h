#pragma once

// What the module benchmarks share: a module run as the floor runs it, one
// block per iteration from a looped input, so that every block is fresh input
// rather than the last block's output; counted per input sample (frame):
// items processed and the "ns/sample" counter. The amps and drives play a
// guitar-like input (a few harmonics at a playing level) in stereo blocks of
// 128 at 48 kHz.

#include <benchmark/benchmark.h>
#include "Dsp/Base/ModuleModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ModuleBlockBench
{
    constexpr int blockSize = 128;

    // What runs before each block (the block's number): nothing, or a knob
    // turned as a host's automation turns it.
    struct NothingBeforeBlocks
    {
        void operator() (size_t) const noexcept { }
    };

    // The loop every module benchmark shares: each iteration copies the next
    // block of the looped source (starting over where a whole block no longer
    // fits), runs beforeBlock with the block's number, then process on the
    // block. Counted per input sample (frame).
    template <class Process, class BeforeBlock = NothingBeforeBlocks>
    void loop (benchmark::State& state, int size, const std::vector<float>& sourceL, const std::vector<float>& sourceR,
               Process process, BeforeBlock beforeBlock = {})
    {
        std::vector<float> left ((size_t) size), right ((size_t) size);
        size_t offset = 0, block = 0;
        for (auto _ : state)
        {
            beforeBlock (block++);
            if (offset + (size_t) size > sourceL.size())
                offset = 0;
            std::copy_n (sourceL.begin() + (long) offset, size, left.begin());
            std::copy_n (sourceR.begin() + (long) offset, size, right.begin());
            offset += (size_t) size;
            process (left.data(), right.data(), size);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * size);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * size * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // A 110 Hz tone at -14 dBFS, one second long: the delays' and reverbs'
    // input (both channels the same).
    inline std::vector<float> plainTone()
    {
        std::vector<float> source (48000);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * (double) i / 48000.0));
        return source;
    }

    // The amp and drive loop over a module already prepared for 48 kHz and
    // blocks of blockSize.
    template <class BeforeBlock = NothingBeforeBlocks>
    void run (benchmark::State& state, ModuleModel& module, BeforeBlock beforeBlock = {})
    {
        std::vector<float> sourceL (blockSize * 64), sourceR (blockSize * 64);
        for (size_t i = 0; i < sourceL.size(); ++i)
        {
            const double t = (double) i / 48000.0;
            sourceL[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * t)
                                  + 0.1 * std::sin (2.0 * 3.141592653589793 * 330.0 * t));
            sourceR[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 146.8 * t));
        }
        loop (
            state, blockSize, sourceL, sourceR, [&module] (float* l, float* r, int n) { module.process (l, r, n); }, beforeBlock);
    }
}
