// The Diodrum engines: their tables lent to every channel (one array per
// table, both power-tube pairs on the same one), each engine's routing table
// (where Gain and Presence land by channel), the channel steps, channel
// changes at every oversampling factor within the click bound, the driver
// seeing the physical output network, and A's clean channel clean at its
// defaults. (Tables loaded, a missing one silencing the amps that read it:
// TubeTableEngineSuiteTest.cpp; sound, bounds, harmonics and the thread
// test: AmpEngineSuiteTest.cpp.)

#include "DataLibrary/Catalogue.h"
#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using namespace DiodrumLayout;
    static_assert (AmpRows::present ({ indices.channel, indices.gain, indices.presence }), "the knobs these tests move");

    constexpr auto make = &AmpTest::familyEngine<118, MBDRC1, MBDRC2, MBDRC3>;

    TEST (DiodrumEngines, TablesLoadAndOneArrayServesEveryChannel)
    {
        for (ModuleId id : { 118, 119, 120 })
        {
            auto e = make (id);
            EXPECT_TRUE (e->areTablesLoaded()) << id;
            EXPECT_EQ (e->getNumTablesLoaded(), id == 118 ? 6 : 7) << id;
            EXPECT_EQ (e->getNumChannels(), 3);
        }

        MBDRC2 b;
        const float* power = b.channelOf<0>().getPowerAmp().powerTubes.getTable();
        const float* tube3 = b.channelOf<0>().getPreAmp().tube3.getTable();
        ASSERT_NE (power, nullptr);
        EXPECT_EQ (b.channelOf<0>().getPowerAmp().powerTubesB.getTable(), power);
        EXPECT_EQ (b.channelOf<1>().getPowerAmp().powerTubes.getTable(), power);
        EXPECT_EQ (b.channelOf<2>().getPowerAmp().powerTubesB.getTable(), power);
        EXPECT_EQ (b.channelOf<1>().getPreAmp().tube3.getTable(), tube3);
        EXPECT_EQ (b.channelOf<2>().getPreAmp().tube3.getTable(), tube3);
        MBDRC2 other;
        EXPECT_EQ (other.channelOf<0>().getPowerAmp().powerTubes.getTable(), power)
            << "every engine of the process reads one shared copy";
    }

    // Where Presence and Gain are designed, by engine and channel: a knob is
    // stored in every chain that carries it and designed only in the sounding
    // channel.
    TEST (DiodrumEngines, RoutingTablesPutEachKnobWhereItsChannelHasIt)
    {
        {
            // B: Presence in the Raw preamp's tone stack, the Vin and Mod power amps.
            MBDRC2 e;
            std::vector<float> l (128, 0.0f), r (l);
            AmpTest::prepareAndChange (e, {}, { { indices.presence, 0.2f }, { indices.gain, 0.9f } }, l, r);
            EXPECT_EQ (e.channelOf<0>().getPreAmp().getToneStack().getPosition (4), 0.2f);
            EXPECT_EQ (e.channelOf<0>().getPreAmp().getGainStage().getPosition (0), 0.9f);
            for (int c : { 0, 1, 2 })
                EXPECT_EQ (e.getChannel (c)->getKnob (AmpRows::knobOf (rows, "Presence")), 0.2f) << c;
            // The idle channels take it when they come into play.
            EXPECT_EQ (e.channelOf<1>().getPreAmp().getGainStage().getPosition (0), 0.5f);

            AmpTest::switchChannel (e, indices.channel, 1.0f, l, r);
            EXPECT_EQ (e.getChannelTarget(), 2);
            EXPECT_EQ (e.channelOf<2>().getPreAmp().getGainStage().getPosition (0), 0.9f);
        }
        {
            // A: Gain is part of the tone stack; Presence and Master a network of their own.
            MBDRC1 e;
            std::vector<float> l (128, 0.0f), r (l);
            AmpTest::prepareAndChange (e, {}, { { indices.gain, 0.25f }, { indices.presence, 0.75f } }, l, r);
            EXPECT_EQ (e.channelOf<0>().getPreAmp().getToneStack().getPosition (3), 0.25f);
            EXPECT_EQ (e.channelOf<0>().getPreAmp().getPresenceMasterStage().getPosition (0), 0.75f);
        }
        {
            // C: Presence in the Mod preamp's tone stack.
            MBDRC3 e;
            AmpTest::Settings s;
            s.channel = 2;
            std::vector<float> l (128, 0.0f), r (l);
            AmpTest::prepareAndChange (e, s, { { indices.presence, 0.3f } }, l, r);
            EXPECT_EQ (e.channelOf<2>().getPreAmp().getToneStack().getPosition (4), 0.3f);
        }
    }

    // Channel = round (2 value), halves to even: 0.25 the first, 0.5 the second,
    // 0.75 the third.
    TEST (DiodrumEngines, ChannelSteps)
    {
        const std::pair<float, int> steps[] = { { 0.0f, 0 }, { 0.25f, 0 }, { 0.26f, 1 }, { 0.5f, 1 }, { 0.75f, 2 }, { 1.0f, 2 } };
        for (const auto& [value, channel] : steps)
        {
            MBDRC1 e;
            e.setParameter (indices.channel, value);
            EXPECT_EQ (e.getChannelRequested(), channel) << value;
        }
    }

    // A channel change at every factor: no step in the output beyond what the
    // two channels themselves make, plus the fade's own slope.
    TEST (DiodrumEngines, ChannelChangesAtEveryFactorStayWithinTheClickBound)
    {
        const float rate = 48000.0f;
        const int length = ChannelAmpEngine::channelCrossfadeLength (rate);
        const size_t changeAt = 1024, at = changeAt + 64;
        const auto input = AmpTest::sine (110.0, 0.05, rate, (int) at + length + 256);
        for (ModuleId id : { 118, 119, 120 })
            for (int exponent = 0; exponent <= 3; ++exponent)
            {
                if (! SanitizerBudget::plays (id, exponent))
                    continue;
                AmpTest::Settings s;
                s.blockSize = 64;
                s.oversampling = exponent;
                auto m = make (id), stay = make (id), fresh = make (id);
                AmpTest::prepare (*m, s);
                AmpTest::prepare (*stay, s);
                s.channel = 2;
                AmpTest::prepare (*fresh, s);
                const auto y = AmpTest::run (*m, input, 64, [&] (int start) {
                    if (start == (int) changeAt)
                        change (*m, indices.channel, 1.0f);
                    if (start == (int) at)
                        m->timerCallback();
                });
                const auto a = AmpTest::run (*stay, input, 64);
                const auto b = AmpTest::run (*fresh, AmpTest::tail (input, at), 64);
                for (size_t i = at + 1; i < at + (size_t) length; ++i)
                {
                    const double da = std::abs (a[i] - a[i - 1]);
                    const double db = std::abs (b[i - at] - b[i - at - 1]);
                    const double bound = std::max (da, db) + (std::abs (a[i - 1]) + std::abs (b[i - at - 1])) / length + 1.0e-6;
                    ASSERT_LE (std::abs (y[i] - y[i - 1]), bound) << id << " x" << (1 << exponent) << " at " << i - at;
                }
                EXPECT_EQ (m->getChannelSounding(), 2) << id;
            }
    }

    // The driver reaches the phase inverter through the output network,
    // which the chain holds as its circuit's shape; the driver table's scale
    // makes it the circuit's own. That network is passive: its gain, times
    // the scale, stays at most 1 at every frequency and reaches 1 where its
    // capacitors pass everything. A scale that made it a gain (1.76 at the
    // top, the driver read in millivolts) overdrove every Diodrum power amp.
    TEST (DiodrumEngines, DriverSeesThePassiveOutputNetwork)
    {
        const auto* driver = DataLibrary::findRow ("DDR00TP5");
        ASSERT_NE (driver, nullptr);
        auto gainAt = [&] (double hz) {
            using namespace DiodrumNetworks;
            const std::complex<double> s (0.0, 2.0 * AmpTest::pi * hz);
            const auto num = outputNum[0] + s * (outputNum[1] + s * outputNum[2]);
            const auto den = outputDen[0] + s * (outputDen[1] + s * outputDen[2]);
            return std::abs (driver->scale * num / den);
        };
        double largest = 0.0;
        for (double hz = 5.0; hz < 1.0e7; hz *= 1.02)
            largest = std::max (largest, gainAt (hz));
        EXPECT_LE (largest, 1.0 + 1.0e-9);
        EXPECT_NEAR (gainAt (1.0e8), 1.0, 1.0e-4);
        EXPECT_LT (driver->scale, 0.0) << "an amp stage's table holds the negated plate swing";
    }

    // A's first channel is its clean one. At its defaults a -20 dBFS tone (a
    // firmly picked note) stays under 10 % THD, as a push-pull power stage
    // short of its limits does (this one's class-AB crossover alone gives a
    // quiet tone 2-3 %); at its limits a tone passes 10 % fast, as the
    // driven channels do here (50-70 %). It also keeps a quarter or less of
    // either driven channel's THD. Its power amp once clipped this tone
    // (22 %, the driven channels 72 and 89 %).
    TEST (DiodrumEngines, CleanChannelStaysCleanAtItsDefaults)
    {
        const double rate = 48000.0, freq = 220.0;
        const auto input = AmpTest::sine (freq, 0.1, rate, 48000);
        for (int exponent : { 0, 3 })
        {
            if (! SanitizerBudget::plays (118, exponent))
                continue;
            double thd[3] = {};
            for (int channel = 0; channel < 3; ++channel)
            {
                AmpTest::Settings s;
                s.channel = channel;
                s.oversampling = exponent;
                MBDRC1 e;
                AmpTest::prepare (e, s);
                const auto y = AmpTest::run (e, input, 128);
                // 0.5 s from 0.5 s on: a whole number of periods.
                thd[channel] = std::sqrt (AmpTest::harmonicRatio (y, 24000, 24000, freq, rate));
            }
            EXPECT_LT (thd[0], 0.1) << "x" << (1 << exponent);
            EXPECT_LT (4.0 * thd[0], std::min (thd[1], thd[2])) << "x" << (1 << exponent) << ": " << thd[0] << " "
                                                                << thd[1] << " " << thd[2];
        }
    }
}
