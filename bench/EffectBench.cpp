// Every built effect and utility module (ids 300..2103) as the floor runs it:
// a stereo input at 48 kHz in blocks of 32, 128 and 1024 samples, at the
// "other" setting a user would reach (every knob away from its middle).
// "ns/sample" is the time per stereo input sample; the budget is 208 ns at
// block 128 (1 % of a core), and a longer block must not cost more per
// sample. BM_EffectDefaults and BM_EffectDefaultsMono time each module at
// its defaults, with two inputs and with one. BM_EffectFrame times the
// effect frame alone around an engine that does nothing: Active (the frame
// must add nothing) and fading (the switch turned every block, so every
// sample is mixed with the dry copy).
// "worst ns/sample" is the slowest single block seen, per sample: the
// compressors' Newton solves take more steps on a loud attack than on a
// steady signal, and a host's deadline is per block.

#include <benchmark/benchmark.h>

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    void perSample (benchmark::State& state, int blockSize)
    {
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    struct Source
    {
        std::vector<float> left, right;
        explicit Source (size_t n) : left (n), right (n)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const double t = (double) i / 48000.0;
                left[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * t));
                right[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 146.8 * t));
            }
        }
    };

    template <typename BeforeBlock>
    void runBlocks (benchmark::State& state, ModuleModel& m, int blockSize, BeforeBlock&& before)
    {
        const Source source (48000);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        size_t offset = 0;
        double worst = 0.0;
        for (auto _ : state)
        {
            if (offset + (size_t) blockSize > source.left.size())
                offset = 0;
            std::copy_n (source.left.begin() + (long) offset, blockSize, left.begin());
            std::copy_n (source.right.begin() + (long) offset, blockSize, right.begin());
            offset += (size_t) blockSize;
            before();
            const auto start = std::chrono::steady_clock::now();
            m.process (left.data(), right.data(), blockSize);
            worst = std::max (worst, std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        perSample (state, blockSize);
        state.counters["worst ns/sample"] = worst / blockSize;
    }

    void prepare (ModuleModel& m, int blockSize)
    {
        m.reset();
        m.setSampleRate (48000.0f);
        m.setBlockSize (blockSize, true);
        m.setTempo (120.0f);
        m.prepare();
        m.setNumInputsUsed (2);
    }

    void runEffect (benchmark::State& state, ModuleId id, bool stereoOff)
    {
        const int blockSize = (int) state.range (0);
        auto m = createModule (id);
        // Away from the middle, on, with the switches flipped (StereoOn
        // back off where asked: the modulation modules' other costly mode).
        for (int p = 0; p < m->getNumParameters(); ++p)
        {
            const auto* spec = m->getParameterSpec (p);
            float v = 0.7f;
            if (spec != nullptr && spec->kind == ParameterKind::toggle)
                v = juce::String (spec->name) == "OnBypass" ? 1.0f : (spec->defaultValue > 0.5f ? 0.0f : 1.0f);
            if (stereoOff && spec != nullptr && juce::String (spec->name) == "StereoOn")
                v = 0.0f;
            m->setParameter (p, v);
        }
        prepare (*m, blockSize);
        runBlocks (state, *m, blockSize, [] {});
    }

    // A module at its defaults (the harmonizer's voices silent there: they
    // rest and cost nothing), fed one input (mono) or two.
    void runDefaults (benchmark::State& state, ModuleId id, int inputs)
    {
        const int blockSize = (int) state.range (0);
        auto m = createModule (id);
        prepare (*m, blockSize);
        m->setNumInputsUsed (inputs);
        runBlocks (state, *m, blockSize, [] {});
    }

    // A compressor's worst block: a full-scale square wave hitting the
    // circuit at rest, the longest Newton solves it meets.
    void runAttack (benchmark::State& state, ModuleId id)
    {
        const int blockSize = (int) state.range (0);
        auto m = createModule (id);
        prepare (*m, blockSize);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        for (auto _ : state)
        {
            state.PauseTiming();
            m->clearState();
            for (int i = 0; i < blockSize; ++i)
                left[(size_t) i] = right[(size_t) i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
            state.ResumeTiming();
            m->process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
        }
        perSample (state, blockSize);
    }

    // The frame around a body that does nothing.
    class EmptyEffect : public EffectEngine
    {
    public:
        static constexpr ParameterSpec parameters[] = { { "OnBypass", ParameterKind::toggle, 0, 1.0f } };
        EmptyEffect() : EffectEngine ("EmptyEffect", { parameters, 1, 0, -1 }, Frame {}) { initialiseEngine(); }
        void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override { }

    protected:
        void processBody (float*, float*, int) override { }
    };

    void runFrame (benchmark::State& state, bool fading)
    {
        const int blockSize = (int) state.range (0);
        EmptyEffect e;
        prepare (e, blockSize);
        float on = 1.0f;
        runBlocks (state, e, blockSize, [&] {
            if (! fading)
                return;
            on = 1.0f - on;
            e.setParameter (0, on);
            e.parameterChanged (0);
        });
    }
} // namespace

void registerDelayBenchmarks(); // DelayBench.cpp

// Called by main once JUCE is up.
void registerEffectBenchmarks()
{
    for (const auto& row : ModuleCatalogue::entries())
    {
        if (row.id < 300 || row.id > 2103 || ! ModuleCatalogue::isBuilt (row.id))
            continue;
        auto* b = benchmark::RegisterBenchmark ((std::string ("BM_Effect/") + row.displayName).c_str(), runEffect, row.id,
                                                false)
                      ->Arg (32)
                      ->Arg (128)
                      ->Arg (1024);
        // The phase vocoders' frames fall unevenly over small blocks.
        if (row.id == 1800 || row.id == 1801)
            b->Arg (64);
        auto* defaults = benchmark::RegisterBenchmark ((std::string ("BM_EffectDefaults/") + row.displayName).c_str(),
                                                       runDefaults, row.id, 2);
        if (row.id == 1801)
            defaults->Arg (32)->Arg (64)->Arg (1024);
        defaults->Arg (128);
        benchmark::RegisterBenchmark ((std::string ("BM_EffectDefaultsMono/") + row.displayName).c_str(), runDefaults,
                                      row.id, 1)
            ->Arg (128);
        if (row.id >= 1200 && row.id <= 1502)
            benchmark::RegisterBenchmark ((std::string ("BM_EffectStereoOff/") + row.displayName).c_str(), runEffect,
                                          row.id, true)
                ->Arg (32)
                ->Arg (128)
                ->Arg (1024);
    }
    for (ModuleId id : { 800, 801, 802 })
        if (ModuleCatalogue::isBuilt (id))
            benchmark::RegisterBenchmark ((std::string ("BM_CompressorAttack/") + ModuleCatalogue::findById (id)->displayName).c_str(),
                                          runAttack, id)
                ->Arg (128);
    registerDelayBenchmarks();
    benchmark::RegisterBenchmark ("BM_EffectFrame/Active", runFrame, false)->Arg (32)->Arg (128)->Arg (1024);
    benchmark::RegisterBenchmark ("BM_EffectFrame/Fading", runFrame, true)->Arg (32)->Arg (128)->Arg (1024);
}
