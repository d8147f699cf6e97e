// The Pistrel engines on the tube-table frame: their tables loaded in order
// (A and B from the same files, C from its own), silence and no chain run
// when one is missing, and the BrightOn switch. (Sound, bounds, the
// click-free crossfade and the thread test run for every amp in
// AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/AmpTestSupport.h"
#include "Dsp/Amps/PistrelEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;

    std::unique_ptr<TubeTableAmpEngine> make (ModuleId id)
    {
        switch (id)
        {
            case 109: return std::make_unique<FT>();
            case 110: return std::make_unique<FS>();
            default: return std::make_unique<FV>();
        }
    }

    int chainRuns (const TubeTableAmpEngine& e)
    {
        int runs = 0;
        for (int c = 0; c < e.getNumChannels(); ++c)
            runs += e.getChannel (c)->getChainRuns();
        return runs;
    }

    double energy (const std::vector<float>& x, size_t from = 0)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return sum;
    }

    struct LoadCase
    {
        const char* missing;
        std::vector<ModuleId> failing;
        int tablesBeforeFailure;
    };

    const LoadCase loadCases[] = {
        { "PST01T3.meta", { 109, 110 }, 2 }, // only the Vibrato preamp reads it, yet both channels go
        { "PST2T1.meta", { 111 }, 0 },
        { "PST2TPOutput.dat", { 111 }, 4 },
    };

TEST (PistrelEngines, AllTablesLoadInOrder)
{
    for (ModuleId id : { 109, 110, 111 })
    {
        auto e = make (id);
        EXPECT_TRUE (e->areTablesLoaded()) << id;
        EXPECT_EQ (e->getNumTablesLoaded(), 5) << id;
    }
}

// One file missing: the amps that read it stop there and are silent in both
// channels, on or off, and nothing runs their chains (knobs, channel and
// oversampling changes, update, clear and the timer included); the others sound.
TEST (PistrelEngines, AMissingTableSilencesItsAmpsAndRunsNoChain)
{
    const auto input = AmpTest::sine (220.0, 0.3, 48000.0, 2048);
    for (const auto& c : loadCases)
    {
        LibraryTables::Removed removed (c.missing);
        for (ModuleId id : { 109, 110, 111 })
        {
            auto e = make (id);
            if (std::find (c.failing.begin(), c.failing.end(), id) == c.failing.end())
            {
                ASSERT_TRUE (e->areTablesLoaded()) << c.missing << " " << id;
                AmpTest::prepare (*e, {});
                EXPECT_GT (energy (AmpTest::run (*e, input, 128), 1024), 1.0e-4) << c.missing << " " << id;
                continue;
            }

            EXPECT_FALSE (e->areTablesLoaded()) << c.missing << " " << id;
            EXPECT_EQ (e->getNumTablesLoaded(), c.tablesBeforeFailure) << c.missing << " " << id;
            for (bool on : { true, false })
                for (int channel : { 0, 1 })
                {
                    AmpTest::Settings s;
                    s.on = on;
                    s.channel = channel;
                    AmpTest::prepare (*e, s);
                    auto y = AmpTest::run (*e, input, 128, [&] (int start) {
                        if (start == 256)
                            change (*e, PistrelLayout::channelParameter, channel == 0 ? 1.0f : 0.0f);
                        if (start == 512)
                            change (*e, PistrelLayout::volumeParameter, 0.9f);
                        if (start == 640)
                            change (*e, PistrelLayout::brightParameter, 1.0f);
                        if (start == 768)
                            change (*e, PistrelLayout::oversamplingParameter, 1.0f);
                        if (start == 1024)
                            change (*e, PistrelLayout::onBypassParameter, on ? 0.0f : 1.0f);
                        if (start == 1280)
                        {
                            e->update();
                            e->clear();
                        }
                        e->timerCallback();
                    });
                    EXPECT_EQ (energy (y), 0.0) << c.missing << " " << id << " on " << on << " channel " << channel;
                }
            EXPECT_EQ (chainRuns (*e), 0) << c.missing << " " << id;
        }
    }
}

// BrightOn is a switch: on only above 0.5, in the target channel's tone stack.
TEST (PistrelEngines, BrightOnCountsAsOnAboveOneHalf)
{
    struct Case
    {
        float value;
        bool on;
    };
    for (const auto& c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 0.5001f, true }, Case { 1.0f, true } })
    {
        FV e;
        AmpTest::prepare (e, {});
        std::vector<float> l (128, 0.0f), r (l);
        change (e, PistrelLayout::brightParameter, c.value);
        e.process (l.data(), r.data(), 128);
        EXPECT_EQ (e.channelOf<0>().getPreAmp().getToneStack().getSetting().bright, c.on) << c.value;
    }
}

// The bright capacitor lies across the upper part of the volume pot: at
// Volume 0.5 it lifts a quiet treble tone against a quiet bass one, at
// Volume 1 that part is gone and the switch changes nothing.
TEST (PistrelEngines, BrightLiftsTheTrebleBelowFullVolumeOnly)
{
    const auto treble = AmpTest::sine (5000.0, 0.003, 48000.0, 9600);
    const auto bass = AmpTest::sine (150.0, 0.003, 48000.0, 9600);
    for (ModuleId id : { 109, 110, 111 })
        for (int channel : { 0, 1 })
        {
            auto render = [&] (float volume, bool bright, const std::vector<float>& input) {
                auto e = make (id);
                AmpTest::Settings s;
                s.channel = channel;
                AmpTest::prepare (*e, s);
                change (*e, PistrelLayout::volumeParameter, volume);
                change (*e, PistrelLayout::brightParameter, bright ? 1.0f : 0.0f);
                return AmpTest::run (*e, input, 128);
            };
            const double lift = energy (render (0.5f, true, treble), 4800) / energy (render (0.5f, false, treble), 4800);
            const double bassLift = energy (render (0.5f, true, bass), 4800) / energy (render (0.5f, false, bass), 4800);
            EXPECT_GT (lift, 1.26 * bassLift) << id << " channel " << channel; // at least 1 dB more on the treble

            const auto off = render (1.0f, false, treble), on = render (1.0f, true, treble);
            for (size_t i = 0; i < off.size(); ++i)
                ASSERT_NEAR (on[i], off[i], 1.0e-6 * (1.0 + std::abs (off[i]))) << id << " channel " << channel << " " << i;
        }
}
}
