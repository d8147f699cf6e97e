// Benchmark entry point. A JUCE message manager exists, as in the program.
// Run: build/bench/fdek_bench [--benchmark_filter=<regex>]

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

void registerAmpBenchmarks();
void registerDriveBenchmarks();
void registerEffectBenchmarks();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
#ifdef FDEK_BENCH_DATA_LIBRARY
    // The tube-table amps play on the tables this build computed (an
    // installation's folder when the variable names one).
    setenv ("FERROCANTO_COMMON_DATA_DIR", FDEK_BENCH_DATA_LIBRARY, 0);
#endif
    registerAmpBenchmarks();
    registerDriveBenchmarks();
    registerEffectBenchmarks();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
