// Every built amp of the catalogue as the floor runs it: a block of 128
// samples at 48 kHz through the module (input gain, the channel core or
// whole-amp chain, output gain). Registered from the catalogue rows, so an amp
// joins by its row:
//   "BM_Amp/<display name>/<oversampling exponent>/<variant>/<inputs used>",
// the exponent 0..3 for 1x, 2x, 4x, 8x; the variant is the channel (0..N) of
// an amp with channels, else 0 with the defaults and 1 with every switch on
// (a bass amp's compressor and boosts); inputs used 1 (mono) or 2 (stereo).
// The "ns/sample" counter is the time per input sample (frame).

#include <benchmark/benchmark.h>
#include "ModuleBlockBench.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"
#include "Processor/Module/ModuleCatalogue.h"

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

    // The variants of an amp: its channels, or defaults and every switch on.
    int numVariants (ModuleModel& m)
    {
        const auto* channel = m.getParameterSpec (parameterIndex (m, "Channel"));
        return channel != nullptr ? channel->steps + 1 : 2;
    }

    void setVariant (ModuleModel& m, int variant)
    {
        const int channel = parameterIndex (m, "Channel");
        if (const auto* spec = m.getParameterSpec (channel))
        {
            m.setParameter (channel, (float) variant / (float) spec->steps);
            return;
        }
        for (int p = 0; p < m.getNumParameters(); ++p)
            if (m.getParameterSpec (p)->kind == ParameterKind::toggle)
                m.setParameter (p, variant == 1 ? 1.0f : m.getDefaultValue (p));
    }

    void runAmp (benchmark::State& state, ModuleId id)
    {
        auto amp = createModule (id);
        amp->reset();
        amp->setSampleRate (48000.0f);
        amp->setBlockSize (ModuleBlockBench::blockSize, true);
        setVariant (*amp, (int) state.range (1));
        amp->setParameter (parameterIndex (*amp, "Oversampling"), (float) state.range (0) / 3.0f);
        amp->prepare();
        amp->setNumInputsUsed ((int) state.range (2));
        if (auto* tubeAmp = dynamic_cast<TubeTableAmpEngine*> (amp.get()); tubeAmp != nullptr && ! tubeAmp->areTablesLoaded())
        {
            state.SkipWithError ("device tables missing: the amp would measure silence");
            return;
        }

        ModuleBlockBench::run (state, *amp);
    }

}

// Called by main once JUCE is up (the probe modules need it).
void registerAmpBenchmarks()
{
    for (const auto& row : ModuleCatalogue::entries())
    {
        if (! ModuleCatalogue::isAmp (row.id) || ! ModuleCatalogue::isBuilt (row.id))
            continue;
        auto probe = createModule (row.id);
        std::vector<int64_t> variants;
        for (int v = 0; v < numVariants (*probe); ++v)
            variants.push_back (v);
        benchmark::RegisterBenchmark ((std::string ("BM_Amp/") + row.displayName).c_str(), runAmp, row.id)
            ->ArgsProduct ({ { 0, 1, 2, 3 }, variants, { 1, 2 } });
    }
}
