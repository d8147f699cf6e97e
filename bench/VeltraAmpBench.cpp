// The Veltra amp as the floor runs it: a stereo block of 128 samples at
// 48 kHz through the module (input gain, one whole-amp chain). range(0) is
// the oversampling exponent (1x, 2x, 4x, 8x), range(1) the channel (0 Clean,
// 1 Crunch, 2 Lead), range(2) the inputs used (1 mono, 2 stereo). The
// "ns/sample" counter is the time per input sample (frame).

#include <benchmark/benchmark.h>
#include "Modules/ModuleAmpVeltraModel.h"

#include <cmath>
#include <vector>

static void BM_VeltraAmp (benchmark::State& state)
{
    ModuleAmpVeltraModel amp;
    amp.reset();
    amp.setSampleRate (48000.0f);
    amp.setBlockSize (128, true);
    amp.setParameter (VeltraLayout::channelParameter, 0.5f * (float) state.range (1));
    amp.setParameter (VeltraLayout::oversamplingParameter, (float) state.range (0) / 3.0f);
    amp.prepare();
    amp.setNumInputsUsed ((int) state.range (2));

    // A guitar-like input: a few harmonics at a playing level.
    std::vector<float> sourceL (128 * 64), sourceR (128 * 64), left (128), right (128);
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
        std::copy_n (sourceL.begin() + (long) offset, 128, left.begin());
        std::copy_n (sourceR.begin() + (long) offset, 128, right.begin());
        offset = (offset + 128) % sourceL.size();
        amp.process (left.data(), right.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * 128);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * 128.0 * 1.0e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_VeltraAmp)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 }, { 1, 2 } });
