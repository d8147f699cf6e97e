// Benchmark entry point. A JUCE message manager exists, as in the program.
// Run: build/bench/fdek_bench [--benchmark_filter=<regex>]
// FDEK_BENCH_SAMPLE_AT_A_TIME=1 runs the tube-table chains a sample at a time
// throughout (their other form), to compare the two in one build.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "Dsp/Amps/Frame/TubeTableChain.h"

#include <cstdlib>

void registerAmpBenchmarks();
void registerDriveBenchmarks();
void registerEffectBenchmarks();
void registerReverbBenchmarks();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
#ifdef FDEK_BENCH_DATA_LIBRARY
    // The tube-table amps play on the tables this build computed (an
    // installation's folder when the variable names one).
    setenv ("FERROCANTO_COMMON_DATA_DIR", FDEK_BENCH_DATA_LIBRARY, 0);
#endif
    if (const char* v = std::getenv ("FDEK_BENCH_SAMPLE_AT_A_TIME"); v != nullptr && *v != '\0' && *v != '0')
        TubeTableChainForms::stageByStage = false;
    registerAmpBenchmarks();
    registerDriveBenchmarks();
    registerEffectBenchmarks();
    registerReverbBenchmarks();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
