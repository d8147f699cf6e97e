// Every built overdrive, distortion, fuzz, preamp and booster pedal as the floor runs it: a stereo
// block of 128 samples at 48 kHz through the module (input gain, dry path,
// the circuit with its oversampled diode stages, the mix), at each
// oversampling factor:
//   "BM_Drive/<display name>/<oversampling exponent>"
// The pedals read the diode tables of the data library the build computes.
// The "ns/sample" counter is the time per stereo sample (frame).
// "BM_DriveWarmUp/<display name>/<exponent>" times one warm-up of the
// booster's or a bass preamp's circuit at 48 kHz (0.35 s of silence; the
// message thread's work after a rebuild or a fade to bypass).

#include <benchmark/benchmark.h>
#include "ModuleBlockBench.h"
#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "Dsp/Drives/Frame/DriveEngine.h"
#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"
#include "Processor/Module/ModuleCatalogue.h"

#include <cstdlib>

namespace
{
    void runDrive (benchmark::State& state, ModuleId id)
    {
        auto pedal = createModule (id);
        auto* drive = dynamic_cast<DriveEngine*> (pedal.get());
        auto* booster = dynamic_cast<TollwickTrebleBooster*> (pedal.get());
        if ((drive == nullptr || drive->hasMissingData()) && (booster == nullptr || booster->hasMissingData()))
        {
            state.SkipWithError ("the pedal's device table is not installed");
            return;
        }
        pedal->reset();
        pedal->setSampleRate (48000.0f);
        pedal->setBlockSize (ModuleBlockBench::blockSize, true);
        pedal->setParameter (drive != nullptr ? drive->oversamplingIndex() : (int) TollwickTrebleBooster::oversampling,
                             (float) state.range (0) / 3.0f);
        pedal->prepare();
        pedal->setNumInputsUsed (2);

        ModuleBlockBench::run (state, *pedal);
    }
}

namespace
{
    void runBoosterWarmUp (benchmark::State& state)
    {
        DallasRangemaster chain;
        if (! chain.isLoaded())
        {
            state.SkipWithError ("the booster's curve is not installed");
            return;
        }
        chain.setSampleRate (48000.0f);
        chain.setOversampling ((int) state.range (0));
        chain.updateOversampling();
        for (auto _ : state)
        {
            chain.clearState();
            chain.warmUp (TollwickTrebleBooster::warmUpLength (48000.0f));
            benchmark::ClobberMemory();
        }
    }
}

namespace
{
    template <class Circuit>
    void runCircuitWarmUp (benchmark::State& state)
    {
        Circuit circuit;
        if (! circuit.isLoaded())
        {
            state.SkipWithError ("the preamp's tables are not installed");
            return;
        }
        circuit.setSampleRate (48000.0f);
        for (int k = 0; k < Circuit::numKnobs; ++k)
            circuit.setKnob (k, 0.5f);
        circuit.setOversampling ((int) state.range (0));
        circuit.updateOversampling();
        for (auto _ : state)
        {
            circuit.clearState();
            circuit.warmUp (WarmUpGate::length (48000.0f));
            benchmark::ClobberMemory();
        }
    }
}

void registerDriveBenchmarks()
{
#ifdef FDEK_BENCH_DATA_LIBRARY
    setenv ("FERROCANTO_COMMON_DATA_DIR", FDEK_BENCH_DATA_LIBRARY, 0);
#endif
    for (const auto& row : ModuleCatalogue::entries())
    {
        const juce::String category (row.category);
        if ((category != "Overdrive" && category != "Distortion" && category != "Fuzz" && category != "Booster"
             && category != "Preamp")
            || ! ModuleCatalogue::isBuilt (row.id))
            continue;
        benchmark::RegisterBenchmark ((std::string ("BM_Drive/") + row.displayName).c_str(), runDrive, row.id)
            ->Arg (0)
            ->Arg (1)
            ->Arg (2)
            ->Arg (3);
    }
    if (ModuleCatalogue::isBuilt (700))
        benchmark::RegisterBenchmark ("BM_DriveWarmUp/T-Treble Booster", runBoosterWarmUp)
            ->Arg (0)
            ->Arg (3)
            ->Unit (benchmark::kMillisecond);
    if (ModuleCatalogue::isBuilt (600))
        benchmark::RegisterBenchmark ("BM_DriveWarmUp/Bass Gritmore Preamp", runCircuitWarmUp<EBSValveAllStages>)
            ->Arg (0)
            ->Arg (3)
            ->Unit (benchmark::kMillisecond);
    if (ModuleCatalogue::isBuilt (601))
        benchmark::RegisterBenchmark ("BM_DriveWarmUp/Bass Thrumbel Preamp", runCircuitWarmUp<SansBDLateAllStages>)
            ->Arg (0)
            ->Arg (3)
            ->Unit (benchmark::kMillisecond);
}
