/*
 * Times SmoothVolumeFx on stereo blocks, either with one fixed target gain or with a new target
 * before each block.
 */
#include <benchmark/benchmark.h>
#include "Dsp/Base/SmoothVolume.h"

#include <vector>

// A gain smoother over a 128-sample stereo block at 48 kHz, steady and ramping.
static void BM_SmoothVolumeFxStereo (benchmark::State& state)
{
    SmoothVolumeFx gain;
    gain.setSampleRate (48000.0f);
    std::vector<float> left (128, 0.5f), right (128, 0.5f);
    const bool ramping = state.range (0) != 0;
    float target = 1.0f;
    gain.setTargetGain (target);
    for (auto _ : state)
    {
        if (ramping)
        {
            // Starting from 1.0, the blocks get 0.5, 1.0, 0.5 and so on, so each call sets a
            // target different from the last.
            target = target > 0.9f ? 0.5f : 1.0f;
            gain.setTargetGain (target);
        }
        gain.processStereo (left.data(), right.data(), 128);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * 128);
}
BENCHMARK (BM_SmoothVolumeFxStereo)->Arg (0)->Arg (1);
