#include <benchmark/benchmark.h>
#include "Processor/Plugin/PluginProcessor.h"

#include <cmath>
#include <memory>

// The processor's processBlock with an empty floor: 128 samples stereo at
// 48 kHz, the limiter off and on ("ns/sample": per stereo sample, as the
// limiter's own benchmark counts).
static void BM_ProcessBlockEmptyFloor (benchmark::State& state)
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    auto p = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    p->setParameterValue (1, 1.0f); // stereo
    p->setParameterValue (4, state.range (0) != 0 ? 1.0f : 0.0f);
    p->setPlayConfigDetails (2, 2, 48000.0, 128);
    p->prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> source (2, 128), buffer (2, 128);
    for (int i = 0; i < 128; ++i)
    {
        source.setSample (0, i, 0.8f * std::sin (0.05f * (float) i));
        source.setSample (1, i, 0.8f * std::cos (0.07f * (float) i));
    }
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 128);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * 128.0 * 1.0e-9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ProcessBlockEmptyFloor)->ArgName ("limiter")->Arg (0)->Arg (1);
