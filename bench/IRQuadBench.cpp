// IRQuad as the floor runs it: stereo input, StereoOn, at 48 and 96 kHz
// (the low and the high engine set), blocks of 128; "ns/sample" is the time
// per stereo input sample. The module has no oversampling. The convolution's
// cost does not depend on the response, so the default dry slot serves.
// BM_IRQuadBuild times one full build in routing 4 (three 16384-point FFT
// convolutions per channel), which runs on the message thread.

#include <benchmark/benchmark.h>

#include "Modules/ModuleFxIRQuadModel.h"

#include <random>
#include <vector>

namespace
{
    std::unique_ptr<ModuleFxIRQuadModel> makeIRQuad (float rate, int blockSize)
    {
        auto m = std::make_unique<ModuleFxIRQuadModel>();
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setParameter (ModuleFxIRQuadModel::stereoOn, 1.0f);
        m->setNumInputsUsed (2);
        m->prepare();
        return m;
    }

    void BM_IRQuad (benchmark::State& state)
    {
        const float rate = (float) state.range (0);
        constexpr int blockSize = 128;
        auto m = makeIRQuad (rate, blockSize);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> unit (-0.3f, 0.3f);
        std::vector<float> in ((size_t) blockSize * 64);
        for (auto& v : in)
            v = unit (random);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        size_t at = 0;
        for (auto _ : state)
        {
            std::copy (in.begin() + (long) at, in.begin() + (long) at + blockSize, left.begin());
            std::copy (in.begin() + (long) at, in.begin() + (long) at + blockSize, right.begin());
            m->process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            at = (at + blockSize) % in.size();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    BENCHMARK (BM_IRQuad)->Arg (48000)->Arg (96000);

    void BM_IRQuadBuild (benchmark::State& state)
    {
        auto m = makeIRQuad ((float) state.range (0), 128);
        for (int s = 0; s < 4; ++s)
            m->setParameter (ModuleFxIRQuadModel::slotBase (s) + ModuleFxIRQuadModel::slotOn, 1.0f);
        m->setText (1, "dry signal");
        m->setText (2, "dry signal");
        m->setText (3, "dry signal");
        m->setParameter (ModuleFxIRQuadModel::irType, 1.0f);
        std::vector<float> left (128), right (128);
        for (auto _ : state)
        {
            m->update();
            m->process (left.data(), right.data(), 128); // takes the build over
        }
    }
    BENCHMARK (BM_IRQuadBuild)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
}
