// The Glaivor engines on the tube-table frame: A's power-tube table lent to
// both power amps, and where each knob lands. (Tables loaded, each amp its
// own files, a missing one silencing its amp: TubeTableEngineSuiteTest.cpp;
// sound, bounds, the click-free crossfade and the thread test:
// AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using AmpTest::energy;
    namespace L = GlaivorLayout;
    static_assert (AmpRows::present ({ L::indices.gain, L::indices.low, L::indices.mid, L::indices.high, L::indices.master, L::indices.bias, L::indices.sag }), "the knobs these tests move");

    constexpr auto make = &AmpTest::familyEngine<112, ORAD140, ORTV, ORRV>;

    // Glaivor A's one power-tube table is one array lent to both power amps
    // (the engine frees it once; the sanitizer builds watch that).
    TEST (GlaivorEngines, GlaivorAPowerTubeTableIsLentTwice)
    {
        ORAD140 e;
        ASSERT_TRUE (e.areTablesLoaded());
        const auto& ch1 = e.channelOf<0>().getPowerAmp().powerTubes;
        const auto& ch2 = e.channelOf<1>().getPowerAmp().powerTubes;
        EXPECT_EQ (ch1.getTable(), ch2.getTable());
        EXPECT_NE (ch1.getTable(), nullptr);
    }

    // Master lands where each circuit has it: A on its power amp's master
    // network only, B and C on the preamp's tone stack (their Ch1 power amp has
    // no master network). Gain reaches the preamp, Bias and Sag the power amp
    // without a design. (The other channel takes the stored knobs when it is
    // prepared; the suite's channel tests hear that.)
    template <class Engine>
    void expectRouting (bool masterOnPowerAmps)
    {
        Engine e;
        AmpTest::prepare (e, {});
        change (e, L::indices.master, 0.3f);
        change (e, L::indices.gain, 0.8f);
        change (e, L::indices.bias, 0.2f);
        change (e, L::indices.sag, 0.6f);
        std::vector<float> l (128, 0.0f), r (l);
        e.process (l.data(), r.data(), 128);
        auto& ch1 = e.template channelOf<0>();
        EXPECT_EQ (ch1.getPreAmp().getGainStagePosition(), 0.8f);
        EXPECT_EQ (ch1.getPowerAmp().powerTubes.getBiasKnob(), 0.2f);
        EXPECT_EQ (ch1.getPowerAmp().powerTubes.getSagAmount(), 0.6f);
        if (masterOnPowerAmps)
        {
            EXPECT_EQ (ch1.getPowerAmp().getMasterStagePosition(), 0.3f);
            EXPECT_EQ (ch1.getPreAmp().getMasterPotPosition(), -1.0f);
        }
        else
        {
            EXPECT_EQ (ch1.getPowerAmp().getMasterStagePosition(), -1.0f);
            EXPECT_EQ (ch1.getPreAmp().getMasterPotPosition(), 0.3f);
        }
    }

    TEST (GlaivorEngines, KnobsLandWhereTheCircuitHasThem)
    {
        expectRouting<ORAD140> (true);
        expectRouting<ORTV> (false);
        expectRouting<ORRV> (false);
    }

    // Master is heard in the channel that sounds: lower Master, lower level, in
    // both channels of each amp.
    TEST (GlaivorEngines, MasterLowersTheLevelInEveryChannel)
    {
        const auto input = AmpTest::sine (330.0, 0.1, 48000.0, 12000);
        for (ModuleId id : { 112, 113, 114 })
            for (int channel : { 0, 1 })
            {
                double levels[2] = {};
                int i = 0;
                for (float master : { 0.8f, 0.3f })
                {
                    auto e = make (id);
                    AmpTest::Settings s;
                    s.channel = channel;
                    AmpTest::prepare (*e, s);
                    change (*e, L::indices.master, master);
                    levels[i++] = energy (AmpTest::run (*e, input, 128), 6000);
                }
                EXPECT_LT (levels[1], 0.5 * levels[0]) << id << " channel " << channel;
            }
    }

    // The level of x in consecutive windows from `from` on.
    std::vector<double> windowLevels (const std::vector<float>& x, size_t from, size_t window)
    {
        std::vector<double> levels;
        for (size_t start = from; start + window <= x.size(); start += window)
        {
            const std::vector<float> part (x.begin() + (long) start, x.begin() + (long) (start + window));
            levels.push_back (std::sqrt (energy (part) / (double) window));
        }
        return levels;
    }

    struct BlockingCase
    {
        ModuleId id;
        int channel;
        float gain, knobs; // knobs: Low, Mid, High, Bias and Sag
    };

    // Blocking: a 0 dBFS burst at Master 1 drives the preamp's coupled stages far
    // past their tables, then a quiet tone follows. A grid that conducts clamps
    // how far its coupling capacitor charges, so the stage recovers in the
    // coupling's RC time (tens of ms): from 100 ms after the burst on, the tone
    // is within 1 dB of the same engine's tone after silence. (The capacitor
    // once took the whole overshoot beyond the table's edge and held the stage
    // cut off: B's Ch1 silent for 1.5 s, C's Ch2 left 5.6 dB low for good.)
    TEST (GlaivorEngines, ABurstAtFullMasterBlocksOnlyForTheCouplingTime)
    {
        const double rate = 48000.0;
        const int burst = 24000, after = 24000, window = 480, settle = 4800;
        const BlockingCase cases[] = { { 113, 0, 1.0f, 1.0f }, { 113, 1, 1.0f, 1.0f }, { 114, 1, 1.0f, 0.5f }, { 114, 0, 1.0f, 1.0f }, { 112, 1, 1.0f, 1.0f } };
        for (const auto& c : cases)
            for (double freq : { 82.0, 440.0 })
            {
                const auto quiet = AmpTest::sine (330.0, 0.01, rate, after);
                auto loud = AmpTest::sine (freq, 1.0, rate, burst);
                std::vector<float> silence ((size_t) burst, 0.0f);
                loud.insert (loud.end(), quiet.begin(), quiet.end());
                silence.insert (silence.end(), quiet.begin(), quiet.end());

                std::vector<double> levels[2];
                int k = 0;
                for (const auto* input : { &loud, &silence })
                {
                    auto e = make (c.id);
                    AmpTest::Settings s;
                    s.channel = c.channel;
                    s.gain = c.gain;
                    AmpTest::prepare (*e, s);
                    for (int p : { L::indices.low, L::indices.mid, L::indices.high, L::indices.bias, L::indices.sag })
                        change (*e, p, c.knobs);
                    change (*e, L::indices.master, 1.0f);
                    levels[k++] = windowLevels (AmpTest::run (*e, *input, 128), (size_t) (burst + settle), (size_t) window);
                }
                ASSERT_GT (levels[1].front(), 1.0e-3) << c.id << " the tone is heard";
                double worst = 0.0;
                for (size_t i = 0; i < levels[0].size(); ++i)
                    worst = std::max (worst, std::abs (20.0 * std::log10 (levels[0][i] / levels[1][i])));
                EXPECT_LT (worst, 1.0) << c.id << " channel " << c.channel << " burst at " << freq << " Hz";
            }
    }
}
