// What every amp engine must do, run over a row per amp model: parameter
// changes from another thread while the audio thread plays; a loud sweep
// through every channel at every oversampling factor stays finite, bounded
// and audible; distortion grows with Gain; a channel change crossfades
// without a click and ends exactly on the new channel. A row holds what sets a model
// apart: its output bound (derived per family below), and what the thread
// test sends last and waits for.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Modules/ModuleAmpHydraneModels.h"
#include "Modules/ModuleAmpTollwickModels.h"
#include "support/CatalogueRows.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using AmpTest::firstExactFrom;
    using AmpTest::tail;

    // The settings the thread test sends last, and how to see they arrived.
    struct Final
    {
        const char* parameter;
        float value;
        bool (*arrived) (ChannelAmpEngine&);
    };

    template <int channel>
    bool soundsChannel (ChannelAmpEngine& m)
    {
        return m.getChannelSounding() == channel;
    }

    // The one-channel Tollwick amps: the tone-cut pot of their only channel.
    template <class Model>
    bool toneCutAtAQuarter (ChannelAmpEngine& m)
    {
        return dynamic_cast<Model&> (m).template channelOf<0>().getPowerAmp().getToneCutMasterStage().getPosition (0)
               == 0.25f;
    }

    template <class Model>
    bool hydraneLowAtAQuarter (ChannelAmpEngine& m)
    {
        return dynamic_cast<Model&> (m).getChain().getLowHigh().getKnobPosition (0) == 0.25;
    }

    struct Engine
    {
        ModuleId id;
        const char* name;
        // Bound on |output| for a loud input, per channel.
        //
        // Lattora: the last nonlinear stage of every core is a triode table
        // whose output lies within [-2.84, 1] (clean, FLLUT1) or [-1.47, 1]
        // (lead, FLLUT3); its one-pole high-pass can at most double a swing;
        // the cores then scale by at most 5 (KRK lead), the master by at most
        // 1 and the engine by 0.5. So |y| <= 2.84 (clean) and 7.35 (lead); 8
        // bounds every channel with a little room for the decimation filter.
        //
        // Cinnabrix: the last nonlinear stage of every core is a triode on
        // FCLUT1, whose output lies within [-1.468, 1]; its one-pole high-pass
        // keeps it within the curve's span, 2.47. After it come at most:
        // Cinnabrix A x2 (lead), Cinnabrix B the presence shelf of the lead
        // core (at Presence 0.5 a gain of 21 at low and 37.4 at high
        // frequencies, an impulse response of absolute sum 37.4 + 16.4) and
        // x0.1, Cinnabrix C x1.2 (lead); the engine halves. So |y| <= 2.47
        // (A), 6.6 (B), 1.48 (C); half as much again leaves room for the
        // decimation filter's overshoot (3.7, 9.9, 2.2). Changed from
        // another thread, 20 bounds them all.
        //
        // Veltra: 11, 4 and 2 by channel; Hydrane: 2.5 (their engine tests
        // derive them).
        double bound[3];
        double threadBound;
        double minimumPeak; // of the sweep: the amp passes it
        double threadStep;  // phase step of the thread test's tone
        unsigned seed;
        int changes;
        Final final;
        // The channels settle before they are heard: a channel change is
        // prepared by the timer and crossfades from the block after its tick.
        bool switchesAfterTimer = false;
        // The level of the harmonics test's tone per channel (0: -50 dBFS;
        // below 0: a channel the test does not describe, see its row).
        double toneLevel[3] = {};
        // The knob whose rise brings the harmonics.
        const char* gainKnob = "Gain";
    };

    const Engine engines[] = {
        { 100, "LattoraI", { 8.0, 8.0, 8.0 }, 8.0, 0.01, 0.02, 7, 400, { "Channel", 1.0f, &soundsChannel<2> } },
        { 101, "LattoraII", { 8.0, 8.0, 8.0 }, 8.0, 0.01, 0.02, 7, 400, { "Channel", 1.0f, &soundsChannel<2> } },
        { 102, "LattoraIII", { 8.0, 8.0, 8.0 }, 8.0, 0.01, 0.02, 7, 400, { "Channel", 1.0f, &soundsChannel<2> } },
        { 103, "CinnabrixA", { 3.7, 3.7, 0.0 }, 20.0, 0.01, 0.02, 11, 300, { "Channel", 1.0f, &soundsChannel<1> } },
        { 104, "CinnabrixB", { 9.9, 9.9, 0.0 }, 20.0, 0.01, 0.02, 11, 300, { "Channel", 1.0f, &soundsChannel<1> } },
        { 105, "CinnabrixC", { 2.2, 2.2, 0.0 }, 20.0, 0.01, 0.02, 11, 300, { "Channel", 1.0f, &soundsChannel<1> } },
        // Tollwick: one channel; its sound is checked in TollwickEngineTest.cpp.
        { 115, "TollwickA", { 1.5, 0.0, 0.0 }, 1.5, 0.01, 0.02, 29, 150, { "ToneCut", 0.25f, &toneCutAtAQuarter<ModuleAmpTollwickAModel> }, true },
        { 116, "TollwickB", { 1.5, 0.0, 0.0 }, 1.5, 0.01, 0.02, 31, 150, { "ToneCut", 0.25f, &toneCutAtAQuarter<ModuleAmpTollwickBModel> }, true },
        { 117, "TollwickC", { 1.5, 0.0, 0.0 }, 1.5, 0.01, 0.02, 37, 150, { "ToneCut", 0.25f, &toneCutAtAQuarter<ModuleAmpTollwickCModel> }, true },
        { 124, "HydraneValve", { 2.5, 0.0, 0.0 }, 2.5, 0.01, 0.01, 13, 200, { "Low", 0.25f, &hydraneLowAtAQuarter<ModuleAmpHydraneValveModel> } },
        { 125, "HydraneFet", { 2.5, 0.0, 0.0 }, 2.5, 0.01, 0.01, 13, 200, { "Low", 0.25f, &hydraneLowAtAQuarter<ModuleAmpHydraneFetModel> } },
        { 126, "HydraneDrive", { 2.5, 0.0, 0.0 }, 2.5, 0.01, 0.01, 13, 200, { "Low", 0.25f, &hydraneLowAtAQuarter<ModuleAmpHydraneDriveModel> } },
        { 127, "Veltra", { 11.0, 4.0, 2.0 }, 11.0, 0.05, 0.02, 11, 200, { "Channel", 0.5f, &soundsChannel<1> } },
        // Brandole: the power amps' push-pull tables and make-up gains put a
        // full-Gain sweep near 0 dBFS (0.86 at most, measured); 1.2 leaves
        // room for the decimation filter. Their channels settle before they
        // are heard, and a quiet tone stays clean in the Clean channels, so
        // the harmonics test plays those at -20 dBFS (C's Drive, which
        // saturates early, at -70 dBFS).
        { 106, "BrandoleA", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 17, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.1, 0.003 } },
        { 107, "BrandoleB", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 19, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.1, 0.003 } },
        { 108, "BrandoleC", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 23, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.1, 0.0003 } },
        // Pistrel: no Gain knob; Volume drives the Vibrato channel's second
        // and third triodes. The Normal channel stays clean up to Volume 0.9
        // at any tone level: its little distortion comes from the first
        // triode, ahead of the volume pot, so the ratio falls as Volume
        // raises the fundamental. Its harmonics are not checked here.
        { 109, "PistrelA", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 29, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { -1.0, 0.03 }, "Volume" },
        { 110, "PistrelB", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 31, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { -1.0, 0.03 }, "Volume" },
        { 111, "PistrelC", { 1.2, 1.2, 0.0 }, 1.2, 0.01, 0.02, 37, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { -1.0, 0.03 }, "Volume" },
        // Glaivor: Gain drives both channels of every amp. At their default
        // Master a full-Gain sweep stays within 1.2; the thread test turns
        // every knob up to 1, where the push-pull pair saturates: its output
        // then spans the power table's range times the make-up gain (A Ch2
        // 615.8 x 0.0031 = 1.91, B Ch2 797.2 x 0.002 = 1.59, C Ch2
        // 395.1 x 0.0039 = 1.54), and the transformer and the decimation
        // filter overshoot that clipped wave by up to 40 % (peaks measured
        // A 2.7, B 2.3, C 2.2). 3 bounds the family changed from anywhere.
        { 112, "GlaivorA", { 1.2, 1.2, 0.0 }, 3.0, 0.01, 0.02, 41, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.003, 0.003 } },
        { 113, "GlaivorB", { 1.2, 1.2, 0.0 }, 3.0, 0.01, 0.02, 43, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.003, 0.003 } },
        { 114, "GlaivorC", { 1.2, 1.2, 0.0 }, 3.0, 0.01, 0.02, 47, 150, { "Channel", 1.0f, &soundsChannel<1> }, true, { 0.003, 0.003 } },
        // Diodrum: three channels; a full-Gain sweep stays within 1.5. The
        // push-pull pairs idle in class AB: a -50 dBFS tone in A's channels
        // and B's first is distorted mostly by their crossover, whose share
        // falls as Gain raises the tone, so those channels play the harmonics
        // test louder: A's first two at -20 dBFS, A's third and B's first at
        // -40 dBFS (louder, B's Raw channel already saturates at Gain 0.6).
        { 118, "DiodrumA", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 53, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.1, 0.1, 0.01 } },
        { 119, "DiodrumB", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 59, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.01, 0.003, 0.003 } },
        { 120, "DiodrumC", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 61, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.01, 0.003, 0.003 } },
        // Tressa: three channels on the same frame; 1.5 bounds a full-Gain
        // sweep with room for the decimation filter. The six-tube lead
        // channels (A and B Ch3, C Ch3) and C's Ch2 already clip a -50 dBFS
        // tone at Gain 0.6, so they play it at -70 dBFS (C Ch2 at -90); at
        // -50 dBFS B's Ch1 shows only its first triode's distortion, which
        // lies ahead of the Gain pot and does not move with it; at -20 dBFS
        // the tone reaches the bend of the later triodes.
        { 121, "TressaA", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 29, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.01, 0.003, 0.0003 } },
        { 122, "TressaB", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 31, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.1, 0.003, 0.0003 } },
        { 123, "TressaC", { 1.5, 1.5, 1.5 }, 1.5, 0.01, 0.02, 37, 150, { "Channel", 1.0f, &soundsChannel<2> }, true, { 0.1, 0.00003, 0.0003 } },
    };

    // The models whose sound the channel-amp checks below describe (the bass
    // amps have their own in HydraneEngineTest.cpp: one channel, a low E).
    std::vector<Engine> channelAmps()
    {
        std::vector<Engine> out;
        for (const auto& e : engines)
            if (e.bound[1] > 0.0)
                out.push_back (e);
        return out;
    }

    class AmpEngines : public CatalogueRows::BuiltRowTest<Engine>
    {
    };

    class ChannelAmpSound : public CatalogueRows::BuiltRowTest<Engine>
    {
    };

    std::string nameOf (const ::testing::TestParamInfo<Engine>& info) { return info.param.name; }

    // Every amp the catalogue builds has its row.
    TEST (AmpEngineTable, CoversEveryBuiltAmp)
    {
        for (const auto& e : ModuleCatalogue::entries())
        {
            if (e.create == nullptr || e.create()->getCategory() != "Amp")
                continue;
            bool found = false;
            for (const auto& row : engines)
                found = found || row.id == e.id;
            EXPECT_TRUE (found) << e.displayName << " has no row in AmpEngineSuiteTest.cpp";
        }
    }

    // Parameter changes from the message thread while the audio thread runs:
    // every block stays finite and bounded, and the engine ends where it was
    // sent. (Run under the thread sanitizer, this is the race check.)
    TEST_P (AmpEngines, ChangesFromAnotherThreadWhileProcessing)
    {
        const auto& row = GetParam();
        auto m = AmpTest::makePrepared (row.id, {});
        ASSERT_NE (m, nullptr);
        std::atomic<bool> stop { false }, bad { false };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&] {
            std::vector<float> l (128), r (128);
            int n = 0;
            while (! stop.load())
            {
                for (int i = 0; i < 128; ++i, ++n)
                    l[(size_t) i] = r[(size_t) i] = (float) (0.5 * std::sin (row.threadStep * n));
                m->process (l.data(), r.data(), 128);
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (l[(size_t) i]) || std::abs (l[(size_t) i]) > row.threadBound)
                        bad.store (true);
                blocks.fetch_add (1);
            }
        });

        std::mt19937 random (row.seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> parameter (0, m->getNumParameters() - 1);
        for (int i = 0; i < row.changes; ++i)
        {
            change (*m, parameter (random), unit (random));
            if (i % 20 == 0)
                m->timerCallback();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        change (*m, AmpTest::parameterIndex (*m, "OnBypass"), 1.0f);
        change (*m, AmpTest::parameterIndex (*m, row.final.parameter), row.final.value);
        // Let a pending switch finish: the timer runs until the engine is playing.
        // The fade needs the audio thread's blocks, which a loaded machine (and
        // more so a sanitized build) hands out slowly: one sanitized run needed
        // over 2 s. The limit is that of a hang; the wait ends when it is done.
        // Done means settled over several blocks: an oversampling change asked
        // for while an earlier rebuild ran starts its own fade only at the
        // block after that rebuild's fade-in, so one look at "playing and
        // arrived" can fall between the two rebuilds.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (SanitizerBudget::thinned ? 60 : 20);
        constexpr int settledBlocks = 4;
        int settledSince = -1;
        while (std::chrono::steady_clock::now() < limit)
        {
            const int seen = blocks.load();
            if (m->getFadeState() == BypassFadeState::active && row.final.arrived (*m))
            {
                if (settledSince < 0)
                    settledSince = seen;
                else if (seen - settledSince >= settledBlocks)
                    break;
            }
            else
                settledSince = -1;
            m->timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        stop.store (true);
        audio.join();

        EXPECT_FALSE (bad.load());
        EXPECT_GT (blocks.load(), 10);
        EXPECT_EQ (m->getFadeState(), BypassFadeState::active);
        EXPECT_TRUE (row.final.arrived (*m)) << row.final.parameter << " " << row.final.value;
    }

    // A loud sweep at full Gain through every channel at every factor: finite,
    // within the row's bound, and loud enough to show the amp passes it.
    TEST_P (ChannelAmpSound, SweepGivesFiniteBoundedOutputAtEveryFactorAndChannel)
    {
        const auto& row = GetParam();
        const double rate = 48000.0;
        const auto input = AmpTest::sweep (100.0, 5000.0, 0.8, rate, 12000);
        auto probe = AmpTest::makePrepared (row.id, {});
        for (int exponent = 0; exponent <= 3; ++exponent)
            for (int channel = 0; channel < probe->getNumChannels(); ++channel)
            {
                if (! SanitizerBudget::plays (exponent, channel))
                    continue;
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                s.gain = 1.0f;
                auto m = AmpTest::makePrepared (row.id, s);
                ASSERT_EQ (m->getCore (channel)->getOversamplingFactor(), 1 << exponent);

                const auto y = AmpTest::run (*m, input, 128);
                EXPECT_TRUE (AmpTest::allFinite (y)) << "exponent " << exponent << " channel " << channel;
                const double p = AmpTest::peak (y);
                EXPECT_LT (p, row.bound[channel]) << "exponent " << exponent << " channel " << channel;
                EXPECT_GT (p, row.minimumPeak) << "the amp passes the sweep; exponent " << exponent << " channel " << channel;
            }
    }

    // A quiet 250 Hz tone (-50 dBFS) at Gain 0.3, 0.6 and 0.9: the energy of
    // harmonics 2..10 relative to the fundamental grows at least 1.5-fold per
    // step in every channel at every factor.
    TEST_P (ChannelAmpSound, HarmonicsRiseWithGain)
    {
        const auto& row = GetParam();
        const double rate = 48000.0, freq = 250.0;
        auto probe = AmpTest::makePrepared (row.id, {});
        for (int exponent = 0; exponent <= 3; ++exponent)
            for (int channel = 0; channel < probe->getNumChannels(); ++channel)
            {
                if (row.toneLevel[channel] < 0.0 || ! SanitizerBudget::plays (exponent, channel))
                    continue;
                const double level = row.toneLevel[channel] > 0.0 ? row.toneLevel[channel] : 0.003;
                const auto input = AmpTest::sine (freq, level, rate, 16000);
                double previous = 0.0;
                for (float gain : { 0.3f, 0.6f, 0.9f })
                {
                    AmpTest::Settings s;
                    s.channel = channel;
                    s.oversampling = exponent;
                    s.gain = gain;
                    s.gainKnob = row.gainKnob;
                    auto m = AmpTest::makePrepared (row.id, s);
                    const auto y = AmpTest::run (*m, input, 128);
                    const double ratio = AmpTest::harmonicRatio (y, 8000, 8000, freq, rate);
                    EXPECT_GT (ratio, 1.5 * previous)
                        << "exponent " << exponent << " channel " << channel << " gain " << gain;
                    previous = ratio;
                }
            }
    }

    // No click at a channel change. During the crossfade y = o a + n b with
    // o + n = 1, a the sounding channel's output, b the new channel's, and the
    // gains moving by 1/L per sample, so
    //   |y[i] - y[i-1]| <= max (|a[i] - a[i-1]|, |b[i] - b[i-1]|) + (|a[i-1]| + |b[i-1]|) / L.
    // a and b are measured on their own (an engine that stays on the old
    // channel, and a fresh engine on the new channel fed from the change on), and
    // the bound is checked sample by sample, for every change between two
    // channels; a gain that jumped, a core started from a stale state or a
    // missing crossfade breaks it. From the crossfade's end on, the output is
    // exactly the new channel's.
    TEST_P (ChannelAmpSound, ChannelChangeCrossfadesWithoutAClick)
    {
        const auto& row = GetParam();
        const float rate = 48000.0f;
        const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
        const size_t changeAt = 1024;
        const auto input = AmpTest::sine (110.0, 0.25, rate, (int) changeAt + 64 + length + 512);
        const int channels = AmpTest::makePrepared (row.id, {})->getNumChannels();

        for (int from = 0; from < channels; ++from)
            for (int to = 0; to < channels; ++to)
            {
                if (from == to)
                    continue;
                AmpTest::Settings s;
                s.blockSize = 64;
                s.channel = from;
                auto m = AmpTest::makePrepared (row.id, s);
                auto stay = AmpTest::makePrepared (row.id, s);
                s.channel = to;
                auto fresh = AmpTest::makePrepared (row.id, s);

                // Where the crossfade starts: at the change, or a block later
                // when the timer makes the channel ready in between.
                const size_t at = row.switchesAfterTimer ? changeAt + 64 : changeAt;
                const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
                    if (start == (int) changeAt)
                        AmpTest::change (*m, AmpTest::parameterIndex (*m, "Channel"), AmpTest::channelValue (*m, to));
                    if (start == (int) at && row.switchesAfterTimer)
                    {
                        EXPECT_EQ (m->getChannelTarget(), from) << "the request waits for the incoming channel";
                        m->timerCallback();
                    }
                });
                const auto a = AmpTest::run (*stay, input, 64);
                const auto b = AmpTest::run (*fresh, tail (input, at), 64);

                double worst = 0.0;
                for (size_t i = at + 1; i < at + (size_t) length + 2; ++i)
                {
                    const double da = std::abs (a[i] - a[i - 1]);
                    const double db = std::abs (b[i - at] - b[i - at - 1]);
                    const double bound = std::max (da, db) + (std::abs (a[i - 1]) + std::abs (b[i - at - 1])) / length + 1.0e-6;
                    const double jump = std::abs (y[i] - y[i - 1]);
                    worst = std::max (worst, jump / bound);
                    ASSERT_LE (jump, bound) << from << " -> " << to << " at " << i - at;
                }
                EXPECT_GT (worst, 0.0);
                EXPECT_EQ (m->getChannelSounding(), to);
                EXPECT_EQ (firstExactFrom (y, b, at) - at, (size_t) length) << from << " -> " << to;
            }
    }

    // What a value of "Channel" or "Oversampling" selects, and what is stored.
    struct StepCase
    {
        int parameter;
        float value;
        int channel, exponent;
        float stored;
    };

    struct StepFamily
    {
        const char* name;
        ModuleId id;
        std::vector<StepCase> cases;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();

    const StepFamily stepFamilies[] = {
        { "Lattora", 100, {
                              { 1, 0.25f, 0, 0, 0.25f }, // 0.5 -> 0 (even)
                              { 1, 0.5f, 1, 0, 0.5f },
                              { 1, 0.75f, 2, 0, 0.75f }, // 1.5 -> 2 (even)
                              { 1, 7.0f, 2, 0, 1.0f },   // out of range: the last channel
                              { 1, -3.0f, 0, 0, 0.0f },
                              { 1, nan, 0, 0, 0.0f },                // NaN: the default
                              { 7, 1.0f / 6.0f, 0, 0, 1.0f / 6.0f }, // 0.5 -> 0
                              { 7, 1.0f / 3.0f, 0, 1, 1.0f / 3.0f },
                              { 7, 0.5f, 0, 2, 0.5f }, // 1.5 -> 2
                              { 7, 2.0f / 3.0f, 0, 2, 2.0f / 3.0f },
                              { 7, 1.0f, 0, 3, 1.0f },
                              { 7, 40.0f, 0, 3, 1.0f },
                              { 7, -1.0f, 0, 0, 0.0f },
                          } },
        { "Tollwick", 115, {
                               { 9, 1.0f / 6.0f, 0, 0, 1.0f / 6.0f }, // 0.5 -> 0
                               { 9, 0.17f, 0, 1, 0.17f },
                               { 9, 0.5f, 0, 2, 0.5f }, // 1.5 -> 2
                               { 9, 1.0f, 0, 3, 1.0f },
                               { 9, 40.0f, 0, 3, 1.0f },
                               { 1, 1.0f, 0, 0, 1.0f }, // NormalVolume: no channel
                           } },
        { "Cinnabrix", 103, {
                                { 1, 0.25f, 0, 0, 0.25f },
                                { 1, 0.5f, 0, 0, 0.5f }, // 0.5 -> 0 (even)
                                { 1, std::nextafter (0.5f, 1.0f), 1, 0, std::nextafter (0.5f, 1.0f) },
                                { 1, 0.75f, 1, 0, 0.75f },
                                { 1, 1.0f, 1, 0, 1.0f },
                                { 1, 7.0f, 1, 0, 1.0f },
                                { 1, -3.0f, 0, 0, 0.0f },
                                { 1, nan, 0, 0, 0.0f },
                                { 8, 1.0f / 6.0f, 0, 0, 1.0f / 6.0f }, // 0.5 -> 0
                                { 8, 0.5f, 0, 2, 0.5f },               // 1.5 -> 2
                                { 8, 1.0f, 0, 3, 1.0f },
                                { 8, 40.0f, 0, 3, 1.0f },
                            } },
    };

    class AmpSteps : public CatalogueRows::BuiltRowTest<StepFamily>
    {
    };

    // Channel and Oversampling steps: the single-precision product value x N
    // taken to the nearest integer, ties to even; values outside 0..1 are
    // limited and NaN gives the default, so no channel or factor that does not
    // exist is ever selected. The cores run at the factor asked for; there is no
    // core past the last channel. A switch is on only above 0.5, and a parameter
    // index past the table is ignored.
    TEST_P (AmpSteps, StepsRoundHalfToEvenAndValuesAreClamped)
    {
        const auto& family = GetParam();
        for (const auto& c : family.cases)
        {
            auto made = createModule (family.id); // a new engine, as built
            auto* m = dynamic_cast<ChannelAmpEngine*> (made.get());
            ASSERT_NE (m, nullptr);
            m->setParameter (c.parameter, c.value);
            EXPECT_EQ (m->getChannelRequested(), c.channel) << c.parameter << " " << c.value;
            EXPECT_EQ (m->getOversamplingExponent(), c.exponent) << c.parameter << " " << c.value;
            EXPECT_EQ (m->getParameter (c.parameter), c.stored) << c.parameter << " " << c.value;
            for (int channel = 0; channel < m->getNumChannels(); ++channel)
            {
                m->getCore (channel)->prepareFilters();
                EXPECT_EQ (m->getCore (channel)->getOversamplingFactor(), 1 << c.exponent);
            }
            EXPECT_EQ (m->getCore (m->getNumChannels()), nullptr);
        }

        auto made = createModule (family.id);
        auto& m = dynamic_cast<ChannelAmpEngine&> (*made);
        m.setParameter (0, 0.5f);
        m.setParameter (99, 1.0f); // ignored
        m.parameterChanged (99);
        EXPECT_EQ (m.getParameter (0), 0.5f);
        m.setSampleRate (48000.0f);
        m.setBlockSize (64, true);
        m.prepare();
        EXPECT_EQ (m.getFadeState(), BypassFadeState::bypassed) << "a switch is on only above 0.5";
    }

    INSTANTIATE_TEST_SUITE_P (Amps, AmpSteps, ::testing::ValuesIn (stepFamilies),
                              [] (const ::testing::TestParamInfo<StepFamily>& info) { return std::string (info.param.name); });
    INSTANTIATE_TEST_SUITE_P (Amps, AmpEngines, ::testing::ValuesIn (engines), nameOf);
    INSTANTIATE_TEST_SUITE_P (Amps, ChannelAmpSound, ::testing::ValuesIn (channelAmps()), nameOf);
}
