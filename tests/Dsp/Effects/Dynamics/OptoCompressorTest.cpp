// The opto compressor: the gain stage's closed forms (unity at DC, the
// treble gain 1 + 0.15 R3 / h at half the doubled rate), the LDR law's dark
// and saturated ends, the side chain at rest, attack within milliseconds
// and release by the knob. (The static curve, LinkOn and Level run for
// every compressor in CompressorSuiteTest.cpp.)

#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using EffectTest::prepare;

    TEST (OptoCompressor, GainStageClosedForms)
    {
        struct Case
        {
            float knob;
            double r3;
        };
        for (const Case c : { Case { 0.0f, 3e6 }, Case { 0.2f, 3e6 }, Case { 1.0f, 9000.0 }, Case { 0.5f, 30000.0 } })
        {
            // Each measurement on a fresh stage at the knob, its glide done.
            auto settle = [&c] (DODGainStageMK3& stage) {
                stage.setSampleRate (96000.0f);
                stage.setCompression (c.knob);
                stage.snapGlide();
            };
            DODGainStageMK3 s;
            settle (s);
            double y = 0.0;
            for (int i = 0; i < 200000; ++i)
            {
                y = 0.3;
                s.processSample (y, c.r3);
            }
            EXPECT_NEAR (y, 0.3, 1e-6) << c.knob; // unity at DC

            const double rg = DODGainStageMK3::taper (1.0f - c.knob) * 500000.0 + 22000.0;
            const double h = c.r3 * 5e-8 * rg + 0.15 * rg;
            DODGainStageMK3 t;
            settle (t);
            double peak = 0.0;
            for (int i = 0; i < 400000; ++i)
            {
                double u = i % 2 == 0 ? 0.01 : -0.01;
                t.processSample (u, c.r3);
                if (i > 390000)
                    peak = std::max (peak, std::abs (u));
            }
            EXPECT_NEAR (peak / 0.01, 1.0 + 0.15 * c.r3 / h, 1e-3 * (1.0 + 0.15 * c.r3 / h)) << c.knob;
        }
    }

    TEST (OptoCompressor, LdrLawAndSideChainAtRest)
    {
        EXPECT_NEAR (DODRectifierLDR::ldrLaw (1.175e-13), 999837.0, 1.0);
        EXPECT_NEAR (DODRectifierLDR::ldrLaw (1.6338e-3), 2963.0, 5.0);
        EXPECT_GT (DODRectifierLDR::ldrLaw (1e-5), DODRectifierLDR::ldrLaw (1e-4));

        DODRectifierLDR rect;
        rect.setSampleRate (96000.0f);
        rect.initialise();
        rect.setRelease (0.2f);
        rect.update();
        rect.clearState();
        double r = 0.0;
        for (int i = 0; i < 96000; ++i)
            r = rect.processSample (0.0);
        EXPECT_NEAR (r, 999837.0, 200.0);
        EXPECT_NEAR (rect.ledCurrent (0.0), 1.175e-13, 0.1e-13);
        EXPECT_NEAR (rect.ledCurrent (2.0), 1.6338e-3, 0.001e-3);
    }

    // A loud tone brightens the LDR within milliseconds; after it stops the LDR
    // darkens at the release time's pace.
    TEST (OptoCompressor, AttackAndReleaseOfTheLdr)
    {
        auto recovery = [] (float releaseKnob) {
            DODCompressor e;
            e.setParameter (DODCompressor::releaseTime, releaseKnob);
            prepare (e, 48000.0f, 1);
            std::vector<float> l (48), r (48);
            int brightAfter = -1;
            for (int block = 0; block < 200; ++block)
            {
                for (size_t i = 0; i < l.size(); ++i)
                    l[i] = (float) std::sin (2 * 3.14159265 * 1000.0 * (double) (block * 48 + (int) i) / 48000.0);
                e.process (l.data(), r.data(), 48);
                if (brightAfter < 0 && e.getLdrResistance (0) < 20000.0)
                    brightAfter = block;
            }
            EXPECT_GE (brightAfter, 0);
            EXPECT_LT (brightAfter, 50) << "not bright within 50 ms (3.5 ms attack, 100 Hz smoothing, the loop)";
            int darkAfter = -1;
            for (int block = 0; block < 20000 && darkAfter < 0; ++block)
            {
                std::fill (l.begin(), l.end(), 0.0f);
                e.process (l.data(), r.data(), 48);
                if (e.getLdrResistance (0) > 500000.0)
                    darkAfter = block;
            }
            return darkAfter;
        };
        const int fast = recovery (0.0f), slow = recovery (1.0f);
        EXPECT_GT (fast, 0);
        EXPECT_GT (slow, 8 * fast); // 100 ms against 1500 ms
    }

    // The LED driver's table (1 MB) is read-only: a second compressor, at
    // another rate, reads the first one's copy and holds none of its own.
    TEST (OptoCompressor, ASecondInstanceCostsNoTableMemory)
    {
        DODCompressor first, second;
        prepare (first, 48000.0f, 128);
        prepare (second, 96000.0f, 64);
        const NL1TableReaderB& a = first.getRectifier().getTable();
        const NL1TableReaderB& b = second.getRectifier().getTable();
        ASSERT_NE (a.getCurrentTable(), nullptr);
        EXPECT_EQ (a.getCurrentTable(), b.getCurrentTable());
        EXPECT_EQ (a.getOwnedBytes(), 0u);
        EXPECT_EQ (b.getOwnedBytes(), 0u);
        EXPECT_EQ (a.getGeometry().count, 513 * 513);
    }

} // namespace
