// The delay modules in each of their four stereo loops (ping-pong x stereo
// modulation) and in mono, at 48 kHz in blocks of 32, 128 and 1024 samples,
// with the LFO moving the line (Depth up) and the echoes regenerating.
// "ns/sample" is the time per input sample (a stereo pair in the stereo
// loops); the budget is 208 ns at block 128 (1 % of a core), and a longer
// block must not cost more per sample.

#include <benchmark/benchmark.h>

#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    struct Variant
    {
        const char* name;
        int inputs;
        bool pingpong, stereoMod;
    };

    const Variant variants[] = {
        { "mono", 1, false, false },
        { "stereo", 2, false, false },
        { "stereo-mod", 2, false, true },
        { "pingpong", 2, true, false },
        { "pingpong-stereo-mod", 2, true, true },
    };

    void runDelay (benchmark::State& state, ModuleId id, Variant v)
    {
        const int blockSize = (int) state.range (0);
        auto m = createModule (id);
        m->setParameter (DelayEngine::pingpongOn, v.pingpong ? 1.0f : 0.0f);
        m->setParameter (DelayEngine::stereoModOn, v.stereoMod ? 1.0f : 0.0f);
        m->setParameter (DelayEngine::depth, 0.7f);
        m->setParameter (DelayEngine::feedback, 0.7f);
        m->reset();
        m->setSampleRate (48000.0f);
        m->setBlockSize (blockSize, true);
        m->setTempo (120.0f);
        m->prepare();
        m->setNumInputsUsed (v.inputs);

        std::vector<float> source (48000), left ((size_t) blockSize), right ((size_t) blockSize);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * (double) i / 48000.0));
        size_t offset = 0;
        for (auto _ : state)
        {
            if (offset + (size_t) blockSize > source.size())
                offset = 0;
            std::copy_n (source.begin() + (long) offset, blockSize, left.begin());
            std::copy_n (source.begin() + (long) offset, blockSize, right.begin());
            offset += (size_t) blockSize;
            m->process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
} // namespace

void registerDelayBenchmarks()
{
    for (ModuleId id = 1900; id <= 1904; ++id)
    {
        if (! ModuleCatalogue::isBuilt (id))
            continue;
        for (const auto& v : variants)
            benchmark::RegisterBenchmark ((std::string ("BM_Delay/") + ModuleCatalogue::findById (id)->displayName + "/" + v.name).c_str(),
                                          runDelay, id, v)
                ->Arg (32)
                ->Arg (128)
                ->Arg (1024);
    }
}
