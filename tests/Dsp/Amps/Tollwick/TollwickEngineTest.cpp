// The Tollwick engines: the tube-table engine in its one-channel form. The
// parameter table and its routing, an engine that is Active after prepare
// with no crossfade state, and the sound of the generated library (finite
// and bounded at every factor, harmonics rising with BoostVolume). (Its
// four 2-D tables loaded, a missing one silencing its amp:
// TubeTableEngineSuiteTest.cpp; thread safety: AmpEngineSuiteTest.cpp.)

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Tollwick/TollwickEngines.h"
#include "support/LibraryTables.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using AmpTest::change;
    using namespace TollwickLayout;
    static_assert (AmpRows::present ({ indices.master, indices.bias, indices.sag }), "the knobs these tests move");

    constexpr auto make = &AmpTest::familyEngine<115, AC30C2, AC30LE, AC30RV>;

    TEST (TollwickEngines, ParametersDefaultsAndTheOneChannelForm)
    {
        const char* names[] = { "OnBypass", "NormalVolume", "BoostVolume", "BoostLow", "BoostHigh",
                                "ToneCut", "Master", "Bias", "Sag", "Oversampling" };
        const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f };
        for (ModuleId id : { 115, 116, 117 })
        {
            auto e = make (id);
            EXPECT_TRUE (e->areTablesLoaded()) << id;
            EXPECT_EQ (e->getNumTablesLoaded(), 4) << id;
            ASSERT_EQ (e->getNumParameters(), 10);
            for (int p = 0; p < 10; ++p)
            {
                EXPECT_STREQ (e->getParameterName (p), names[p]) << id;
                EXPECT_EQ (e->getParameter (p), defaults[p]) << id << " " << names[p];
                EXPECT_EQ (e->getDefaultValue (p), defaults[p]) << id << " " << names[p];
            }
            EXPECT_STREQ (e->getParameterName (10), "");
            EXPECT_EQ (e->getDefaultValue (10), 0.0f);
            e->setParameter (10, 1.0f);
            e->setParameter (-1, 1.0f);
            for (int p = 0; p < 10; ++p)
                EXPECT_EQ (e->getParameter (p), defaults[p]);

            // Index 1 is a knob, never a channel.
            change (*e, normalVolumeParameter, 1.0f);
            EXPECT_EQ (e->getChannelRequested(), 0);
            EXPECT_EQ (e->getNumChannels(), 1);

            AmpTest::prepare (*e, {});
            EXPECT_EQ (e->getFadeState(), BypassFadeState::active) << "no ramp after prepare";
            EXPECT_EQ (e->getChannel (0)->getOversamplingFactor(), 1);
            EXPECT_FALSE (e->hasCrossfadeBuffers());
            EXPECT_FALSE (e->isCrossfading());
            std::vector<float> l (256, 0.1f), r (l);
            e->process (l.data(), r.data(), 256);
            EXPECT_FALSE (e->isCrossfading());
            EXPECT_EQ (e->getChannelSounding(), 0);
        }
    }

    // Each knob lands in the stage behind it: the preamp's four, the power amp's
    // four (Bias and Sag with no design).
    TEST (TollwickEngines, KnobsReachTheirChains)
    {
        AC30C2 e;
        AmpTest::prepare (e, {});
        change (e, normalVolumeParameter, 0.2f);
        change (e, boostLowParameter, 0.3f);
        change (e, boostHighParameter, 0.9f);
        change (e, toneCutParameter, 0.1f);
        change (e, indices.master, 0.8f);
        change (e, indices.bias, 0.7f);
        std::vector<float> l (128, 0.0f), r (l);
        e.process (l.data(), r.data(), 128);

        auto& channel = e.channelOf<0>();
        EXPECT_EQ (channel.getPreAmp().getNormalVolumeStage().getPosition (0), 0.2f);
        EXPECT_EQ (channel.getPreAmp().getToneStack().getPosition (0), 0.3f);
        EXPECT_EQ (channel.getPreAmp().getToneStack().getPosition (1), 0.9f);
        EXPECT_EQ (channel.getPowerAmp().getToneCutMasterStage().getPosition (0), 0.1f);
        EXPECT_EQ (channel.getPowerAmp().getToneCutMasterStage().getPosition (1), 0.8f);
        EXPECT_FLOAT_EQ (channel.getPowerAmp().powerTubes.biasTerm(), 0.7f * 20.0f - 10.0f);
    }

    // The generated library: a loud sweep at every factor, BoostVolume and
    // BoostLow/High turned up, stays finite and bounded and passes. (Every
    // knob at full on a 0.8 sweep: the bound allows the level rule's output
    // level plus the headroom those knobs add, about +6 dBFS at most.)
    TEST (TollwickEngines, SweepIsFiniteAndBoundedAtEveryFactor)
    {
        const auto input = AmpTest::sweep (100.0, 5000.0, 0.8, 48000.0, 12000);
        for (ModuleId id : { 115, 116, 117 })
            for (int exponent = 0; exponent <= 3; ++exponent)
            {
                AmpTest::Settings s;
                s.oversampling = exponent;
                auto e = make (id);
                e->setParameter (boostVolumeParameter, 1.0f);
                e->setParameter (normalVolumeParameter, 1.0f);
                e->setParameter (indices.master, 1.0f);
                e->setParameter (indices.sag, 1.0f);
                AmpTest::prepare (*e, s);
                ASSERT_EQ (e->getChannel (0)->getOversamplingFactor(), 1 << exponent);
                const auto y = AmpTest::run (*e, input, 128);
                EXPECT_TRUE (AmpTest::allFinite (y)) << id << " x" << (1 << exponent);
                const double p = AmpTest::peak (y);
                EXPECT_LT (p, 3.0) << id << " x" << (1 << exponent);
                EXPECT_GT (p, 0.01) << id << " x" << (1 << exponent);
            }
    }

    // The boost channel's volume sits between its two triodes: turning it up
    // drives the second one harder. (The normal channel is turned down.)
    TEST (TollwickEngines, HarmonicsRiseWithBoostVolume)
    {
        const double rate = 48000.0, freq = 250.0;
        for (ModuleId id : { 115, 116, 117 })
            for (int exponent = 0; exponent <= 3; ++exponent)
            {
                if (! SanitizerBudget::plays (id, exponent))
                    continue;
                const auto input = AmpTest::sine (freq, 0.05, rate, 16000);
                double previous = 0.0;
                for (float boost : { 0.3f, 0.6f, 0.9f })
                {
                    AmpTest::Settings s;
                    s.oversampling = exponent;
                    auto e = make (id);
                    e->setParameter (normalVolumeParameter, 0.0f);
                    e->setParameter (boostVolumeParameter, boost);
                    AmpTest::prepare (*e, s);
                    const auto y = AmpTest::run (*e, input, 128);
                    const double ratio = AmpTest::harmonicRatio (y, 8000, 8000, freq, rate);
                    EXPECT_GT (ratio, 1.5 * previous) << id << " x" << (1 << exponent) << " boost " << boost;
                    previous = ratio;
                }
            }
    }
}
