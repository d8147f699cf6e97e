// The channel-stage amps (Lattora, Cinnabrix, Hydrane) as the floor runs
// them: a stereo block of 128 samples at 48 kHz through the module (input
// gain, one channel core or whole-amp chain, output gain). range(0) is the
// oversampling exponent (1x, 2x, 4x, 8x), range(1) the channel (Lattora:
// 0 Clean, 1 Lead, 2 LeadBoost; Cinnabrix: 0 Clean, 1 Lead; the Hydrane bass
// amps have none: 0 with the compressor off, 1 with it on), range(2) the
// inputs used (1 mono, 2 stereo). The "ns/sample" counter is the time per
// input sample (frame).

#include <benchmark/benchmark.h>
#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpLattoraModels.h"

#include <cmath>
#include <vector>

namespace
{
    int parameterIndex (ModuleModel& m, const char* name)
    {
        for (int i = 0; i < m.getNumParameters(); ++i)
            if (juce::String (m.getParameterName (i)) == name)
                return i;
        return -1;
    }

    template <class Module>
    void runAmp (benchmark::State& state)
    {
        Module amp;
        amp.reset();
        amp.setSampleRate (48000.0f);
        amp.setBlockSize (128, true);
        if (amp.getNumChannels() > 1)
            amp.setParameter (parameterIndex (amp, "Channel"),
                              (float) state.range (1) / (float) (amp.getNumChannels() - 1));
        else
            amp.setParameter (parameterIndex (amp, "CompressorOn"), (float) state.range (1));
        amp.setParameter (parameterIndex (amp, "Oversampling"), (float) state.range (0) / 3.0f);
        amp.prepare();
        amp.setNumInputsUsed ((int) state.range (2));

        // A guitar-like input: a few harmonics at a playing level.
        std::vector<float> sourceL (128 * 64), sourceR (128 * 64), left (128), right (128);
        for (size_t i = 0; i < sourceL.size(); ++i)
        {
            const double t = (double) i / 48000.0;
            sourceL[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 110.0 * t)
                                  + 0.1 * std::sin (2.0 * 3.141592653589793 * 330.0 * t));
            sourceR[i] = (float) (0.2 * std::sin (2.0 * 3.141592653589793 * 146.8 * t));
        }

        size_t offset = 0;
        for (auto _ : state)
        {
            std::copy_n (sourceL.begin() + (long) offset, 128, left.begin());
            std::copy_n (sourceR.begin() + (long) offset, 128, right.begin());
            offset = (offset + 128) % sourceL.size();
            amp.process (left.data(), right.data(), 128);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * 128);
        state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * 128.0 * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void BM_LattoraAmpI (benchmark::State& state) { runAmp<ModuleAmpLattoraIModel> (state); }
static void BM_LattoraAmpII (benchmark::State& state) { runAmp<ModuleAmpLattoraIIModel> (state); }
static void BM_LattoraAmpIII (benchmark::State& state) { runAmp<ModuleAmpLattoraIIIModel> (state); }
static void BM_CinnabrixAmpA (benchmark::State& state) { runAmp<ModuleAmpCinnabrixAModel> (state); }
static void BM_CinnabrixAmpB (benchmark::State& state) { runAmp<ModuleAmpCinnabrixBModel> (state); }
static void BM_CinnabrixAmpC (benchmark::State& state) { runAmp<ModuleAmpCinnabrixCModel> (state); }
static void BM_HydraneBassAmpValve (benchmark::State& state) { runAmp<ModuleAmpHydraneValveModel> (state); }
static void BM_HydraneBassAmpFet (benchmark::State& state) { runAmp<ModuleAmpHydraneFetModel> (state); }
static void BM_HydraneBassAmpDrive (benchmark::State& state) { runAmp<ModuleAmpHydraneDriveModel> (state); }

BENCHMARK (BM_LattoraAmpI)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 }, { 1, 2 } });
BENCHMARK (BM_LattoraAmpII)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 }, { 1, 2 } });
BENCHMARK (BM_LattoraAmpIII)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 }, { 1, 2 } });
BENCHMARK (BM_CinnabrixAmpA)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (BM_CinnabrixAmpB)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (BM_CinnabrixAmpC)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (BM_HydraneBassAmpValve)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (BM_HydraneBassAmpFet)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (BM_HydraneBassAmpDrive)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 1, 2 } });
