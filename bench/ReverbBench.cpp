// The reverb modules in each of their modes at 48 kHz, blocks of 32, 128 and
// 1024: mono (one channel in), dual mono (two in, StereoOn off) and wide
// stereo (two in, StereoOn on). "ns/sample" is the time per input sample
// (stereo pair in the two-channel modes); the budget is 625 ns at block 128
// (3 % of a core) in every mode, and a longer block must not cost more per
// sample.

#include <benchmark/benchmark.h>

#include "ModuleBlockBench.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    enum Mode
    {
        mono,
        dualMono,
        wide
    };

    void runReverbAt (benchmark::State& state, ModuleId id, Mode mode, float rate)
    {
        const int blockSize = (int) state.range (0);
        auto m = createModule (id);
        m->setParameter (1, mode == wide ? 1.0f : 0.0f); // StereoOn
        m->setParameter (2, 0.75f);                      // a long tail
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setTempo (120.0f);
        m->prepare();
        m->setNumInputsUsed (mode == mono ? 1 : 2);

        const auto source = ModuleBlockBench::plainTone();
        ModuleBlockBench::loop (state, blockSize, source, source, [&m, mode] (float* l, float* r, int n) {
            if (mode == mono)
                m->processMono (l, n);
            else
                m->processStereo (l, r, n);
        });
    }

    void runReverb (benchmark::State& state, ModuleId id, Mode mode) { runReverbAt (state, id, mode, 48000.0f); }
} // namespace

// Called by main once JUCE is up.
void registerReverbBenchmarks()
{
    const char* modeNames[] = { "mono", "dual mono", "wide" };
    for (ModuleId id = 2000; id <= 2005; ++id)
    {
        if (! ModuleCatalogue::isBuilt (id))
            continue;
        for (int mode = mono; mode <= wide; ++mode)
            benchmark::RegisterBenchmark ((std::string ("BM_Reverb/") + ModuleCatalogue::findById (id)->displayName + "/" + modeNames[mode]).c_str(),
                                          runReverb, id, (Mode) mode)
                ->Arg (32)
                ->Arg (128)
                ->Arg (1024);
    }
    // The springs where their chains change: 44.1 kHz (plain), 48 kHz (the
    // upsampled low band of the spring reverb), 96 kHz.
    for (ModuleId id : { 2003, 2005 })
    {
        if (! ModuleCatalogue::isBuilt (id))
            continue;
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (int mode = mono; mode <= wide; ++mode)
                benchmark::RegisterBenchmark ((std::string ("BM_SpringRate/") + ModuleCatalogue::findById (id)->displayName + "/"
                                               + std::to_string ((int) rate) + "/" + modeNames[mode])
                                                  .c_str(),
                                              runReverbAt, id, (Mode) mode, rate)
                    ->Arg (128);
    }
}
