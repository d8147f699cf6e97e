// What every channel core and whole-amp chain owes its engine, checked on
// each of them through the ChannelCore interface: stereo against mono, knob
// hand-over (stored, then taken up by its update as if set from the start),
// silence, the oversampling request, the block name. One row per core.

#include "Dsp/Amps/Frame/AmpTestSupport.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixChannelCores.h"
#include "Dsp/Amps/Hydrane/HydraneChain.h"
#include "Dsp/Amps/Lattora/LattoraChannelCores.h"
#include "Dsp/Amps/Veltra/VeltraChannelChain.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    // Where a knob starts: off the middle, where some equaliser knobs are
    // flat and their frequency knobs would change nothing.
    constexpr float defaultStart = 0.3f;

    struct CoreRow
    {
        const char* testName;
        const char* blockName;
        int numKnobs;
        std::function<std::unique_ptr<ChannelCore>()> make;
        // Knobs that start elsewhere, so that a change of each is heard.
        std::vector<std::pair<int, float>> starts {};
        // What the core adds of its own to any input (0: nothing, so that
        // stereo is exactly mono per lane and silence stays silent).
        double noiseFloor = 0.0;
    };

    template <class Core>
    CoreRow row (const char* testName, const char* blockName)
    {
        return { testName, blockName, knobNumber (Core::Knob::count), [] { return std::make_unique<Core>(); } };
    }

    // The Hydrane chains: the compressor on and compressing the test tone
    // (threshold 0.048 at 0.9), so that its switch and amount are heard; the
    // pre-amps' dither (about 1e-6 at the input, drawn lane after lane, up to
    // 100 times amplified) is their floor.
    template <class Chain>
    CoreRow hydraneRow (const char* testName, const char* blockName)
    {
        auto r = row<Chain> (testName, blockName);
        r.starts = { { knobNumber (HydraneKnob::compressorOn), 1.0f }, { knobNumber (HydraneKnob::compressor), 0.9f } };
        r.noiseFloor = 1.0e-4;
        return r;
    }

    const CoreRow cores[] = {
        row<AZAmpCleanV2> ("AZAmpClean", "AZAmpCleanV2"),
        row<AZAmpLeadV2> ("AZAmpLead", "FxModuleBase"),
        row<AZAmpLeadBoostV2> ("AZAmpLeadBoost", "FxModuleBase"),
        row<CRVAmpCleanV2> ("CRVAmpClean", "FxModuleBase"),
        row<CRVAmpLeadV2> ("CRVAmpLead", "CRVAmpLeadV2"),
        row<CRVAmpLeadBoostV2> ("CRVAmpLeadBoost", "CRVAmpLeadBoostV2"),
        row<KRKAmpCleanV2> ("KRKAmpClean", "FxModuleBase"),
        row<KRKAmpLeadV2> ("KRKAmpLead", "FxModuleBase"),
        row<KRKAmpLeadBoostV2> ("KRKAmpLeadBoost", "FxModuleBase"),
        row<MVAmpCleanV2> ("MVAmpClean", "FxModuleBase"),
        row<MVAmpLeadV2> ("MVAmpLead", "FxModuleBase"),
        row<BKVGAmpCleanV2> ("BKVGAmpClean", "FxModuleBase"),
        row<BKVGAmpLeadV2> ("BKVGAmpLead", "FxModuleBase"),
        row<JCAmpCleanV2> ("JCAmpClean", "FxModuleBase"),
        row<JCAmpLeadV2> ("JCAmpLead", "FxModuleBase"),
        hydraneRow<HydraneAmp1V2> ("HydraneValve", "Hydrane Amp 1"),
        hydraneRow<HydraneAmp2V2> ("HydraneFet", "Hydrane Amp 2"),
        hydraneRow<HydraneAmp3V2> ("HydraneDrive", "Hydrane Amp 3"),
        row<VeltraAmpClean> ("VeltraClean", "VeltraAmpClean"),
        row<VeltraAmpCrunch> ("VeltraCrunch", "VeltraAmpCrunch"),
        row<VeltraAmpLead> ("VeltraLead", "VeltraAmpLead"),
    };

    float startOf (const CoreRow& r, int knob)
    {
        for (const auto& [k, v] : r.starts)
            if (k == knob)
                return v;
        return defaultStart;
    }

    // A core set up as its engine sets it up: knobs, rate, exponent, reinitialise.
    std::unique_ptr<ChannelCore> setUp (const CoreRow& r, float rate, int exponent,
                                        const std::function<void (ChannelCore&)>& knobs = {}, bool rowStarts = true)
    {
        auto core = r.make();
        for (int k = 0; k < r.numKnobs; ++k)
            core->setKnob (k, rowStarts ? startOf (r, k) : defaultStart);
        if (knobs)
            knobs (*core);
        core->setSampleRate (rate);
        core->setOversampling (exponent);
        core->setMaxBlockSize (512);
        core->reinitialise();
        return core;
    }

    std::vector<float> runMono (ChannelCore& core, std::vector<float> x, int block = 128)
    {
        for (size_t i = 0; i < x.size(); i += (size_t) block)
            core.processMono (x.data() + i, (int) std::min ((size_t) block, x.size() - i));
        return x;
    }

    double maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0, size_t offset = 0)
    {
        double d = 0.0;
        for (size_t i = from; i < a.size(); ++i)
            d = std::max (d, (double) std::abs (a[i] - b[i + offset]));
        return d;
    }

    class ChannelCores : public ::testing::TestWithParam<CoreRow>
    {
    };

    INSTANTIATE_TEST_SUITE_P (Every, ChannelCores, ::testing::ValuesIn (cores),
                              [] (const auto& info) { return std::string (info.param.testName); });

    // The two channels of a stereo block are independent: each is what the mono
    // form makes of it (exactly, but for a core's own noise), at every factor.
    // (Every knob at its default start: the Hydrane compressor, whose detector
    // is linked across the lanes, is off.)
    TEST_P (ChannelCores, StereoChannelsAreEachTheMonoChain)
    {
        const auto left = AmpTest::sine (220.0, 0.3, 48000.0, 1500);
        const auto right = AmpTest::sweep (100.0, 3000.0, 0.5, 48000.0, 1500);
        for (int exponent = 0; exponent <= 3; ++exponent)
        {
            auto stereo = setUp (GetParam(), 48000.0f, exponent, {}, false);
            auto monoLeft = setUp (GetParam(), 48000.0f, exponent, {}, false);
            auto monoRight = setUp (GetParam(), 48000.0f, exponent, {}, false);

            std::vector<float> l (left), r (right);
            for (size_t i = 0; i < l.size(); i += 100)
                stereo->processStereo (l.data() + i, r.data() + i, 100);
            if (GetParam().noiseFloor == 0.0)
            {
                EXPECT_EQ (l, runMono (*monoLeft, left, 100)) << exponent;
                EXPECT_EQ (r, runMono (*monoRight, right, 100)) << exponent;
            }
            else
            {
                EXPECT_LE (maxDifference (l, runMono (*monoLeft, left, 100)), GetParam().noiseFloor) << exponent;
                EXPECT_LE (maxDifference (r, runMono (*monoRight, right, 100)), GetParam().noiseFloor) << exponent;
            }
        }
    }

    // Each knob on its own: stored by setKnob it changes nothing; its update
    // makes it heard; once the ramps are over, the core sounds as one set up with
    // that value from the start, within 1 % of its peak (what the high-gain
    // chains still remember of the old setting 8000 samples on is about 0.15 %;
    // an update that forgets its ramp changes nothing, and one that applies the
    // knob otherwise than the rebuild does is off by tens of percent).
    TEST_P (ChannelCores, EachKnobIsStoredThenTakenUpByItsUpdate)
    {
        const auto& r = GetParam();
        const float rate = 48000.0f;
        const int length = 24000, changeAt = 4096, settled = 16384;
        const auto x = AmpTest::sine (220.0, 0.1, rate, length);
        const std::vector<float> before (x.begin(), x.begin() + changeAt);
        const std::vector<float> stored (x.begin() + changeAt, x.begin() + 2 * changeAt);
        const std::vector<float> after (x.begin() + 2 * changeAt, x.end());

        auto untouched = setUp (r, rate, 0);
        const auto ref = runMono (*untouched, x);
        const std::vector<float> refStored (ref.begin() + changeAt, ref.begin() + 2 * changeAt);
        const std::vector<float> refAfter (ref.begin() + 2 * changeAt, ref.end());

        for (int knob = 0; knob < r.numKnobs; ++knob)
        {
            const float changed = startOf (r, knob) < 0.5f ? 0.9f : 0.1f;
            auto core = setUp (r, rate, 0);
            runMono (*core, before);
            core->setKnob (knob, changed);
            EXPECT_EQ (runMono (*core, stored), refStored) << "stored only, knob " << knob;

            core->updateKnob (knob);
            const auto y = runMono (*core, after);
            EXPECT_NE (y, refAfter) << "taken up by the update, knob " << knob;

            auto fromStart = setUp (r, rate, 0, [&] (ChannelCore& c) { c.setKnob (knob, changed); });
            const auto z = runMono (*fromStart, x);
            const double difference = maxDifference (y, z, (size_t) (settled - 2 * changeAt), 2 * (size_t) changeAt);
            EXPECT_LE (difference, 0.01 * AmpTest::peak (z, (size_t) settled) + r.noiseFloor)
                << "settled as if set from the start, knob " << knob;
        }
    }

    // Silence in, silence out: every curve is 0 at 0 and every filter starts cleared.
    TEST_P (ChannelCores, SilenceGivesSilence)
    {
        auto core = setUp (GetParam(), 48000.0f, 2, [] (ChannelCore& c) { c.setKnob (0, 1.0f); });
        EXPECT_LE (AmpTest::peak (runMono (*core, std::vector<float> (1024, 0.0f))), GetParam().noiseFloor);
    }

    // The requested factor takes effect only at prepareFilters, capped by the rate.
    TEST_P (ChannelCores, OversamplingTakesEffectAtPrepareFilters)
    {
        auto core = setUp (GetParam(), 96000.0f, 1);
        EXPECT_EQ (core->getOversamplingFactor(), 2);
        core->setOversampling (3);
        EXPECT_EQ (core->getOversamplingFactor(), 2) << "stored only";
        core->prepareFilters();
        EXPECT_EQ (core->getOversamplingFactor(), 4) << "8x capped to 4x at 96 kHz";
        EXPECT_EQ (core->getOversampledRate(), 384000.0f);
    }

    TEST_P (ChannelCores, BlockName)
    {
        EXPECT_STREQ (GetParam().make()->getName(), GetParam().blockName);
    }
}
