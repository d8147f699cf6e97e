// The delay modules in each of their four stereo loops (ping-pong x stereo
// modulation) and in mono, at 48 kHz in blocks of 32, 128 and 1024 samples,
// with the LFO moving the line (Depth up) and the echoes regenerating.
// "ns/sample" is the time per input sample (a stereo pair in the stereo
// loops); the budget is 208 ns at block 128 (1 % of a core), and a longer
// block must not cost more per sample.

#include <benchmark/benchmark.h>

#include "Dsp/Effects/Delay/DelayEngine.h"
#include "ModuleBlockBench.h"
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

        const auto source = ModuleBlockBench::plainTone();
        ModuleBlockBench::loop (state, blockSize, source, source, [&m] (float* l, float* r, int n) { m->process (l, r, n); });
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
