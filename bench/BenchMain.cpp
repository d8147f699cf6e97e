// Benchmark entry point. A JUCE message manager exists, as in the program.
// Run: build/bench/fdek_bench [--benchmark_filter=<regex>]

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

void registerAmpBenchmarks();
void registerEffectBenchmarks();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    registerAmpBenchmarks();
    registerEffectBenchmarks();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
