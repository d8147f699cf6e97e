// The Cinnabrix channel cores: the routing of each knob to the network that
// carries it, the BKVG master ramp, the oversampling rebuild without
// reinitialisation, and each core's constants. (What every core owes its
// engine: ChannelCoreSuiteTest.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixChannelCores.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    // A core set up as its engine sets it up: knobs, rate, reinitialise.
    template <class Core>
    void setUp (Core& core, float rate, int exponent, float gain = 0.5f)
    {
        AmpTest::setUpCore<CinnabrixKnob> (core, rate, exponent, gain);
    }

    using AmpTest::runCoreMono;

    // Where a knob lands in a core: its update entry point (knobs of one group
    // share it) and the stored position it sets.
    struct Route
    {
        int knob;
        int group;
        std::function<double()> position;
    };

    // Gain's route, then Low, Mid and High (knobs 1-3) all on the stack t of
    // one group, then the routes of the knobs after them.
    template <class Stack>
    std::vector<Route> withBands (Route gain, const Stack& t, int group, const std::vector<Route>& after)
    {
        std::vector<Route> routes { std::move (gain),
                                    { 1, group, [&t] { return (double) t.getLow(); } },
                                    { 2, group, [&t] { return (double) t.getMid(); } },
                                    { 3, group, [&t] { return (double) t.getHigh(); } } };
        routes.insert (routes.end(), after.begin(), after.end());
        return routes;
    }

    template <class Core>
    void checkRoutes (const char* name, const std::function<std::vector<Route> (Core&)>& routesOf)
    {
        for (int changed = 0; changed < knobNumber (CinnabrixKnob::count); ++changed)
        {
            Core core;
            setUp (core, 48000.0f, 0);
            const auto routes = routesOf (core);
            ASSERT_EQ (routes.size(), (size_t) knobNumber (CinnabrixKnob::count)) << name;

            for (int k = 0; k < knobNumber (CinnabrixKnob::count); ++k)
                core.setKnob (k, 0.1f + 0.1f * (float) k);
            for (const auto& r : routes)
                EXPECT_EQ (r.position(), 0.5) << name << ": knob " << r.knob << " stored only";

            core.updateKnob (changed);
            const int group = routes[(size_t) changed].group;
            for (const auto& r : routes)
            {
                const double expected = r.group == group ? (double) (0.1f + 0.1f * (float) r.knob) : 0.5;
                EXPECT_EQ (r.position(), expected) << name << ": update of knob " << changed << ", knob " << r.knob;
            }
        }
    }

    // Each knob's update sets the network that carries it and the knobs that
    // share that network, nothing else: the MV clean core's gain and tone knobs
    // share one network, the MV lead core has a gain network, a tone stack and
    // the presence and master network; the BKVG cores' Master is the smoother's
    // target; the JC cores carry every knob but Gain in one network.
    TEST (CinnabrixCores, EachKnobUpdatesTheNetworkThatCarriesIt)
    {
        checkRoutes<MVAmpCleanV2> ("MVAmpCleanV2", [] (MVAmpCleanV2& c) {
            auto& g = c.getGainToneNetwork();
            auto& m = c.getMasterPresence();
            return withBands ({ 0, 0, [&g] { return (double) g.getGain(); } }, g, 0,
                              { { 4, 1, [&m] { return (double) m.getPresence(); } },
                                { 5, 1, [&m] { return (double) m.getMaster(); } } });
        });
        checkRoutes<MVAmpLeadV2> ("MVAmpLeadV2", [] (MVAmpLeadV2& c) {
            auto& g = c.getGainNetwork();
            auto& m = c.getMasterPresence();
            return withBands ({ 0, 0, [&g] { return (double) g.getGain(); } }, c.getToneStack(), 1,
                              { { 4, 2, [&m] { return (double) m.getPresence(); } },
                                { 5, 2, [&m] { return (double) m.getMaster(); } } });
        });
        auto bkvg = [] (auto& c) {
            auto& g = c.getGainNetwork();
            auto& p = c.getPresenceNetwork();
            auto& m = c.getMasterSmoother();
            return withBands ({ 0, 0, [&g] { return (double) g.getGain(); } }, c.getToneStack(), 1,
                              { { 4, 2, [&p] { return (double) p.getPresence(); } },
                                { 5, 3, [&m] { return m.getTargetGain(); } } });
        };
        checkRoutes<BKVGAmpCleanV2> ("BKVGAmpCleanV2", bkvg);
        checkRoutes<BKVGAmpLeadV2> ("BKVGAmpLeadV2", bkvg);
        auto jc = [] (auto& c) {
            auto& g = c.getGainNetwork();
            auto& t = c.getToneNetwork();
            return withBands ({ 0, 0, [&g] { return (double) g.getGain(); } }, t, 1,
                              { { 4, 1, [&t] { return (double) t.getPresence(); } },
                                { 5, 1, [&t] { return (double) t.getMaster(); } } });
        };
        checkRoutes<JCAmpCleanV2> ("JCAmpCleanV2", jc);
        checkRoutes<JCAmpLeadV2> ("JCAmpLeadV2", jc);
    }

    // The tanh stages' steps at the oversampled rate: g = (1 - exp (-2 pi fc / fs)) R.
    TEST (CinnabrixCores, TanhStageCutoffs)
    {
        auto g = [] (double fc, double fs) { return (1.0 - std::exp (-2.0 * AmpTest::pi * fc / fs)) * TanhStage::R; };
        const float rate = 44100.0f;
        for (int exponent = 0; exponent <= 3; ++exponent)
        {
            const double fs = rate * (double) (1 << exponent);
            MVAmpCleanV2 mvClean;
            MVAmpLeadV2 mvLead;
            BKVGAmpCleanV2 bkvgClean;
            BKVGAmpLeadV2 bkvgLead;
            JCAmpCleanV2 jcClean;
            JCAmpLeadV2 jcLead;
            setUp (mvClean, rate, exponent);
            setUp (mvLead, rate, exponent);
            setUp (bkvgClean, rate, exponent);
            setUp (bkvgLead, rate, exponent);
            setUp (jcClean, rate, exponent);
            setUp (jcLead, rate, exponent);
            EXPECT_DOUBLE_EQ (mvClean.getTanhStage().g, g (15000.0, fs));
            EXPECT_DOUBLE_EQ (mvLead.getTanhStage().g, g (10000.0, fs));
            EXPECT_DOUBLE_EQ (bkvgClean.getTanhStage().g, g (22050.0, fs));
            EXPECT_DOUBLE_EQ (bkvgLead.getTanhStage().g, g (10000.0, fs));
            EXPECT_DOUBLE_EQ (jcClean.getTanhStage().g, g (22000.0, fs));
            EXPECT_DOUBLE_EQ (jcLead.getFirstTanhStage().g, g (10000.0, fs)) << "the JC lead core's two stages";
            EXPECT_DOUBLE_EQ (jcLead.getTanhStage().g, g (7560.0, fs));
        }

        // Their levels are their own.
        JCAmpLeadV2 lead;
        setUp (lead, rate, 0);
        runCoreMono (lead, AmpTest::sine (440.0, 0.3, rate, 500));
        EXPECT_NE (lead.getFirstTanhStage().level[0], lead.getTanhStage().level[0]);
    }

    //==============================================================================
    // The BKVG master: a linear gain after everything else, equal to the Master
    // knob. Halving it halves the output exactly; at 0 the channel is silent.
    TEST (CinnabrixCores, BKVGMasterIsTheLastLinearGain)
    {
        const auto x = AmpTest::sweep (80.0, 4000.0, 0.5, 48000.0, 6000);
        auto check = [&] (auto tag) {
            using Core = decltype (tag);
            auto outputAt = [&] (float master) {
                Core core;
                setUp (core, 48000.0f, 1, 0.8f);
                core.setKnob (CinnabrixKnob::master, master);
                core.reinitialise();
                return runCoreMono (core, x);
            };
            const auto full = outputAt (1.0f);
            auto half = full, quarter = full;
            for (auto& v : half)
                v *= 0.5f;
            for (auto& v : quarter)
                v *= 0.25f;
            EXPECT_EQ (outputAt (0.5f), half);
            EXPECT_EQ (outputAt (0.25f), quarter);
            EXPECT_EQ (AmpTest::peak (outputAt (0.0f)), 0.0);
            EXPECT_GT (AmpTest::peak (full), 0.01);
        };
        check (BKVGAmpCleanV2());
        check (BKVGAmpLeadV2());
    }

    // After reinitialise the master gain is the Master value from the first
    // sub-sample; a Master change moves nothing until updateMaster, which ramps
    // to it over the band's length at the oversampled rate (96 kHz: 4096
    // sub-samples, 2048 samples at 2x).
    TEST (CinnabrixCores, BKVGMasterRamp)
    {
        BKVGAmpLeadV2 core;
        setUp (core, 48000.0f, 1);
        const SmoothVolume& master = core.getMasterSmoother();
        EXPECT_DOUBLE_EQ (master.getCurrentGain(), 0.5);

        const auto x = AmpTest::sine (220.0, 0.2, 48000.0, 2048);
        core.setKnob (CinnabrixKnob::master, 0.2f);
        runCoreMono (core, std::vector<float> (x.begin(), x.begin() + 256), 128);
        EXPECT_DOUBLE_EQ (master.getCurrentGain(), 0.5) << "stored only";

        core.updateKnob (CinnabrixKnob::master);
        runCoreMono (core, std::vector<float> (x.begin(), x.begin() + 2047), 128);
        EXPECT_NE (master.getCurrentGain(), (double) 0.2f);
        EXPECT_GT (master.getCurrentGain(), (double) 0.2f);
        runCoreMono (core, std::vector<float> (1, 0.0f), 1);
        EXPECT_EQ (master.getCurrentGain(), (double) 0.2f);
    }

    // A rebuild of the oversampling filters alone (prepareFilters without
    // reinitialise): the BKVG tone stack takes its design for the new rate at
    // once, the gain and presence networks glide to theirs from the next block.
    TEST (CinnabrixCores, BKVGRebuildWithoutReinitialise)
    {
        BKVGAmpCleanV2 core;
        setUp (core, 48000.0f, 0);
        runCoreMono (core, AmpTest::sine (220.0, 0.2, 48000.0, 512));

        core.setOversampling (1);
        core.prepareFilters();
        runCoreMono (core, AmpTest::sine (220.0, 0.2, 48000.0, 64), 64);

        auto onTarget = [] (const auto& stage) {
            const int n = std::decay_t<decltype (stage)>::numCoefficients;
            return std::equal (stage.getCurrentCoefficients(), stage.getCurrentCoefficients() + n,
                               stage.getTargetCoefficients());
        };
        EXPECT_TRUE (onTarget (core.getToneStack()));
        EXPECT_FALSE (onTarget (core.getGainNetwork()));
        EXPECT_FALSE (onTarget (core.getPresenceNetwork()));

        // Reinitialised instead, every network starts on its design.
        core.reinitialise();
        runCoreMono (core, AmpTest::sine (220.0, 0.2, 48000.0, 64), 64);
        EXPECT_TRUE (onTarget (core.getToneStack()));
        EXPECT_TRUE (onTarget (core.getGainNetwork()));
        EXPECT_TRUE (onTarget (core.getPresenceNetwork()));
    }
}
