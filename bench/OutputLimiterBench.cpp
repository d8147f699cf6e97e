#include <benchmark/benchmark.h>
#include "Processor/Plugin/OutputLimiter.h"

#include <cmath>
#include <vector>

// The output limiter, fully on, over a 128-sample stereo block at 48 and
// 96 kHz: a quiet signal (no gain reduction) and a loud one (limiting all the
// time). The "ns/sample" counter is the time per stereo sample.
static void BM_OutputLimiterStereo (benchmark::State& state)
{
    OutputLimiter limiter;
    limiter.setSampleRate ((float) state.range (1));
    limiter.reset();
    limiter.setOn (1.0f);
    limiter.jumpToTarget();

    const float amplitude = state.range (0) != 0 ? 4.0f : 0.3f;
    std::vector<float> sourceL (128), sourceR (128), left (128), right (128);
    for (int i = 0; i < 128; ++i)
    {
        sourceL[(size_t) i] = amplitude * std::sin (0.05f * (float) i);
        sourceR[(size_t) i] = amplitude * std::cos (0.07f * (float) i);
    }
    for (auto _ : state)
    {
        left = sourceL;
        right = sourceR;
        limiter.processStereo (left.data(), right.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * 128);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * 128.0 * 1.0e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OutputLimiterStereo)->ArgNames ({ "loud", "fs" })->ArgsProduct ({ { 0, 1 }, { 48000, 96000 } });
