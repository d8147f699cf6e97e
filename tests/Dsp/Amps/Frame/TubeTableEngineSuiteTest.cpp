// What every tube-table amp engine does with its tables, over one table of
// the six families: each amp reads all its tables and every channel sounds;
// a file missing from the library stops the amps that read it at that file,
// and they are then silent in every channel, on or off, mono or stereo,
// while nothing runs their chains (knob, channel and oversampling changes,
// update, clear and the timer included); the amps that do not read it
// still sound. (A family's own loading facts stay in its engine test.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Brandole/BrandoleEngines.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"
#include "Dsp/Amps/Pistrel/PistrelEngines.h"
#include "Dsp/Amps/Tollwick/TollwickEngines.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::energy;
    using Engine = std::unique_ptr<TubeTableAmpEngine>;
    static_assert (AmpRows::present ({ BrandoleLayout::indices.channel, BrandoleLayout::indices.gain, PistrelLayout::indices.channel, GlaivorLayout::indices.channel, GlaivorLayout::indices.gain, GlaivorLayout::indices.master, DiodrumLayout::indices.channel, DiodrumLayout::indices.presence, TressaLayout::indices.channel }), "the knobs these tests move");

    // A knob turned while a table is missing: at block `start`, to a value
    // that may depend on the run's on/off state and channel.
    struct Turn
    {
        int start;
        int parameter;
        std::function<float (bool on, int channel)> value;
    };

    std::function<float (bool, int)> to (float v)
    {
        return [v] (bool, int) { return v; };
    }
    float otherChannel (bool, int channel) { return channel == 0 ? 1.0f : 0.0f; }
    float toggledBypass (bool on, int) { return on ? 0.0f : 1.0f; }

    struct Missing
    {
        std::vector<juce::String> files; // taken out of the library
        std::vector<ModuleId> failing;   // the amps that read them
        int tablesBeforeFailure;         // what those read before stopping
    };

    struct Family
    {
        std::string name;
        std::vector<ModuleId> ids;
        std::function<Engine (ModuleId)> make;
        std::vector<int> tables; // tables each amp reads, by ids
        double level;            // the test sine's peak
        double soundFloor;       // the energy a sounding amp exceeds after 1024 samples
        std::vector<Missing> missing;
        std::vector<Turn> turns; // played while a table is missing
        std::vector<bool> ons { true, false };
        std::vector<int> channels { 0, 1 };
    };

    // A family's three amps, by consecutive ids from `first`.
    template <class A, class B, class C>
    std::function<Engine (ModuleId)> makers (ModuleId first)
    {
        return [first] (ModuleId id) -> Engine {
            if (id == first)
                return std::make_unique<A>();
            if (id == first + 1)
                return std::make_unique<B>();
            return std::make_unique<C>();
        };
    }

    std::vector<juce::String> glaivorBFiles()
    {
        std::vector<juce::String> names;
        for (const auto& f : GlaivorB::files)
            if (f.kind == DeviceTableKind::curve)
                names.push_back (juce::String (f.name) + "Output.dat");
            else
            {
                names.push_back (juce::String (f.name) + ".meta");
                names.push_back (juce::String (f.name) + ".dat");
            }
        return names;
    }

    const std::vector<Family>& families()
    {
        static const std::vector<Family> table {
            { "Brandole", { 106, 107, 108 }, makers<JTM45, JCM800, JCM900> (106), { 4, 5, 6 }, 0.3, 1.0e-3, {
                                                                                                                { { "BRD1T3Output.dat" }, { 107 }, 2 }, // a table only B's channels share, after Tube1 and Tube2
                                                                                                                { { "BRD2D1Output.dat" }, { 108 }, 1 }, // C stops after Tube1: no later file is opened
                                                                                                                { { "BRD0T1.meta" }, { 106 }, 0 },
                                                                                                                { { "BRD0TPOutput.dat" }, { 106 }, 3 },
                                                                                                            },
              {
                  { 256, BrandoleLayout::indices.channel, otherChannel },
                  { 512, BrandoleLayout::indices.gain, to (0.9f) },
                  { 768, BrandoleLayout::indices.oversampling, to (1.0f) },
                  { 1024, BrandoleLayout::indices.onBypass, toggledBypass },
              } },
            { "Pistrel", { 109, 110, 111 }, makers<FT, FS, FV> (109), { 5, 5, 5 }, 0.3, 1.0e-4, {
                                                                                                    { { "PST01T3.meta" }, { 109, 110 }, 2 }, // only the Vibrato preamp reads it, yet both channels go
                                                                                                    { { "PST2T1.meta" }, { 111 }, 0 },
                                                                                                    { { "PST2TPOutput.dat" }, { 111 }, 4 },
                                                                                                },
              {
                  { 256, PistrelLayout::indices.channel, otherChannel },
                  { 512, PistrelLayout::volumeParameter, to (0.9f) },
                  { 640, PistrelLayout::brightParameter, to (1.0f) },
                  { 768, PistrelLayout::indices.oversampling, to (1.0f) },
                  { 1024, PistrelLayout::indices.onBypass, toggledBypass },
              } },
            { "Glaivor", { 112, 113, 114 }, makers<ORAD140, ORTV, ORRV> (112), { 7, 10, 12 }, 0.3, 1.0e-4, {
                                                                                                               { { "GLV00TPAOutput.dat" }, { 112 }, 6 }, // the shared last file: both channels go
                                                                                                               { { "GLV01TP1.meta" }, { 112 }, 1 },
                                                                                                               { { "GLV11TPAOutput.dat" }, { 113 }, 9 }, // Ch2's last file: Ch1 goes too
                                                                                                               { glaivorBFiles(), { 113 }, 0 },          // all eighteen: A and C play on
                                                                                                               { { "GLV21TP4.dat" }, { 114 }, 9 },
                                                                                                           },
              {
                  { 256, GlaivorLayout::indices.channel, otherChannel },
                  { 512, GlaivorLayout::indices.gain, to (0.9f) },
                  { 640, GlaivorLayout::indices.master, to (0.2f) },
                  { 768, GlaivorLayout::indices.oversampling, to (1.0f) },
                  { 1024, GlaivorLayout::indices.onBypass, toggledBypass },
              } },
            // One channel. Without TP2 the C2 reads TP1 only; TPI and TPA are never read.
            { "Tollwick", { 115, 116, 117 }, makers<AC30C2, AC30LE, AC30RV> (115), { 4, 4, 4 }, 0.3, 1.0e-6, { { { "TWK00TP2.dat" }, { 115 }, 1 } }, {
                                                                                                                                                         { 256, TollwickLayout::boostVolumeParameter, to (0.9f) },
                                                                                                                                                         { 512, TollwickLayout::indices.oversampling, to (1.0f) },
                                                                                                                                                         { 768, TollwickLayout::indices.onBypass, toggledBypass },
                                                                                                                                                     },
              { true, false },
              { 0 } },
            // "DDR10TP4.dat" belongs to B and C only: both stop after Tube1..Tube3.
            { "Diodrum", { 118, 119, 120 }, makers<MBDRC1, MBDRC2, MBDRC3> (118), { 6, 7, 7 }, 0.1, 0.0, { { { "DDR10TP4.dat" }, { 119, 120 }, 3 } }, {
                                                                                                                                                          { 256, DiodrumLayout::indices.channel, otherChannel },
                                                                                                                                                          { 512, DiodrumLayout::indices.presence, to (0.9f) },
                                                                                                                                                          { 768, DiodrumLayout::indices.oversampling, to (1.0f) },
                                                                                                                                                      },
              { true, false },
              { 0, 1, 2 } },
            // Without the diode curve C reads the nine files before it (six tables), none after.
            { "Tressa", { 121, 122, 123 }, makers<Mark1Amp, Mark2Amp, Mark3Amp> (121), { 10, 11, 14 }, 0.1, 1.0e-9, { { { "Tressa21ZP1.dat" }, { 123 }, 6 } }, { { 512, TressaLayout::indices.channel, to (0.5f) } }, { true, false }, { 0, 1, 2 } },
        };
        return table;
    }

    int chainRuns (const TubeTableAmpEngine& e)
    {
        int runs = 0;
        for (int c = 0; c < e.getNumChannels(); ++c)
            runs += e.getChannel (c)->getChainRuns();
        return runs;
    }

    // Sounding after the first 1024 samples of a 220 Hz sine.
    void expectSounds (TubeTableAmpEngine& e, const Family& f, const AmpTest::Settings& s, const std::string& where)
    {
        AmpTest::prepare (e, s);
        const auto input = AmpTest::sine (220.0, f.level, 48000.0, 2048);
        EXPECT_GT (energy (AmpTest::run (e, input, 128), 1024), f.soundFloor) << where;
    }

    class TubeTableEngines : public ::testing::TestWithParam<size_t>
    {
    protected:
        const Family& family() const { return families()[GetParam()]; }
    };

    TEST_P (TubeTableEngines, AllTablesLoadAndEveryChannelSounds)
    {
        const auto& f = family();
        ASSERT_EQ (f.tables.size(), f.ids.size());
        for (size_t k = 0; k < f.ids.size(); ++k)
        {
            auto e = f.make (f.ids[k]);
            ASSERT_NE (e, nullptr) << f.ids[k];
            EXPECT_TRUE (e->areTablesLoaded()) << f.ids[k];
            EXPECT_EQ (e->getNumTablesLoaded(), f.tables[k]) << f.ids[k];
            for (int channel = 0; channel < e->getNumChannels(); ++channel)
            {
                AmpTest::Settings s;
                s.channel = channel;
                expectSounds (*e, f, s, std::to_string (f.ids[k]) + " channel " + std::to_string (channel));
            }
        }
    }

    TEST_P (TubeTableEngines, AMissingTableSilencesTheAmpsThatReadItAndRunsNoChain)
    {
        const auto& f = family();
        for (const auto& c : f.missing)
        {
            std::vector<std::unique_ptr<LibraryTables::Removed>> removed;
            for (const auto& name : c.files)
                removed.push_back (std::make_unique<LibraryTables::Removed> (name));
            const std::string what = c.files.front().toStdString() + (c.files.size() > 1 ? " and more" : "");
            const auto input = AmpTest::sine (220.0, f.level, 48000.0, 2048);
            for (ModuleId id : f.ids)
            {
                auto e = f.make (id);
                const auto where = what + ", " + std::to_string (id);
                if (std::find (c.failing.begin(), c.failing.end(), id) == c.failing.end())
                {
                    ASSERT_TRUE (e->areTablesLoaded()) << where;
                    expectSounds (*e, f, {}, where);
                    continue;
                }

                EXPECT_FALSE (e->areTablesLoaded()) << where;
                EXPECT_EQ (e->getNumTablesLoaded(), c.tablesBeforeFailure) << where;
                for (bool on : f.ons)
                    for (int channel : f.channels)
                    {
                        AmpTest::Settings s;
                        s.on = on;
                        s.channel = channel;
                        AmpTest::prepare (*e, s);
                        auto y = AmpTest::run (*e, input, 128, [&] (int start) {
                            for (const auto& t : f.turns)
                                if (start == t.start)
                                    AmpTest::change (*e, t.parameter, t.value (on, channel));
                            if (start == 1280)
                            {
                                e->update();
                                e->clear();
                            }
                            e->timerCallback();
                        });
                        const auto run = where + " on " + std::to_string (on) + " channel " + std::to_string (channel);
                        EXPECT_EQ (energy (y), 0.0) << run;
                        std::vector<float> mono (input);
                        e->processMono (mono.data(), (int) mono.size());
                        EXPECT_EQ (energy (mono), 0.0) << run << ", mono";
                    }
                EXPECT_EQ (chainRuns (*e), 0) << where;
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Every, TubeTableEngines, ::testing::Range<size_t> (0, families().size()),
                              [] (const auto& info) { return families()[info.param].name; });

    TEST (TubeTableEngineTable, GlaivorBReadsEighteenFiles)
    {
        EXPECT_EQ (glaivorBFiles().size(), 18u);
    }
}
