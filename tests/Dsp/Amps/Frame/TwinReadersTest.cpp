// Readers that are twins (one lent table, one signal) run once and their
// results are copied. A chain whose second twin reads an equal copy of the
// table runs both; it must give the same samples bit for bit, mono and
// stereo, at 1x and 4x, on curved tables driven into their bends (the
// output pairs on linear ones: see below).

#include <gtest/gtest.h>

#include "Dsp/Amps/Brandole/BrandoleChains.h"
#include "Dsp/Amps/Diodrum/DiodrumChains.h"
#include "Dsp/Amps/Tollwick/TollwickChains.h"
#include "Dsp/Amps/Frame/TubeTableTestTables.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float rate = 48000.0f;
    constexpr int blockSize = 128, numBlocks = 40;

    void setKnobs (JTM45DrivePreAmp& c)
    {
        c.setGain (0.8f);
        c.setLow (0.4f);
        c.setMid (0.6f);
        c.setHigh (0.7f);
        c.setMaster (0.7f);
    }
    template <const auto& Model>
    void setKnobs (TollwickPreamp<Model>& c)
    {
        c.setNormalVolume (0.7f);
        c.setBoostVolume (0.8f);
        c.setBoostLow (0.4f);
        c.setBoostHigh (0.6f);
    }
    template <class Presence, const DiodrumPowerAmpCircuit& Circuit>
    void setKnobs (DiodrumPowerAmp<Presence, Circuit>& c)
    {
        c.setPresence (0.4f);
        c.setBias (0.6f);
        c.setSag (0.7f);
    }

    // The twin's memory after a render: it rests at 0 where it was not run.
    double twinMemory (JTM45DrivePreAmp& c) { return c.tube1B.getLeftState(); }
    template <const auto& Model>
    double twinMemory (TollwickPreamp<Model>& c)
    {
        return c.tube1B.getLeftState();
    }
    template <class Presence, const DiodrumPowerAmpCircuit& Circuit>
    double twinMemory (DiodrumPowerAmp<Presence, Circuit>& c)
    {
        return c.powerTubesB.getEnvelope();
    }

    template <class Chain>
    void lendTwin (Chain& c, const TubeTableTest::Tables& t)
    {
        if constexpr (TubeTableTest::Has_tube1B<Chain>::value)
            t.lend (c.tube1B);
        else
            t.lend (c.powerTubesB);
    }

    template <class Chain>
    std::vector<float> render (int exponent, int channels, const TubeTableTest::Tables& tables,
                               const TubeTableTest::Tables& twinTable, double& twin)
    {
        auto chain = std::make_unique<Chain>();
        chain->setSampleRate (rate);
        setKnobs (*chain);
        chain->setOversampling (exponent);
        TubeTableTest::lendAll (*chain, tables);
        lendTwin (*chain, twinTable);
        chain->restart();

        std::vector<float> out;
        std::vector<float> left (blockSize), right (blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double) (b * blockSize + i) / (double) rate;
                left[(size_t) i] = (float) (6.0 * std::sin (2.0 * 3.141592653589793 * (80.0 + 3000.0 * t) * t));
                right[(size_t) i] = (float) (9.0 * std::sin (2.0 * 3.141592653589793 * 197.0 * t));
            }
            if (channels == 1)
                chain->processMono (left.data(), blockSize);
            else
                chain->processStereo (left.data(), right.data(), blockSize);
            out.insert (out.end(), left.begin(), left.end());
            if (channels == 2)
                out.insert (out.end(), right.begin(), right.end());
        }
        twin = twinMemory (*chain);
        return out;
    }

    // The output pairs idle at -54 V, where the curved test table is flat:
    // they read the linear one.
    template <class Chain>
    void expectTwinsCopied (bool curved = true)
    {
        const auto tables = TubeTableTest::Tables::make (curved);
        const auto copy = tables; // equal values, another table
        for (int exponent : { 0, 2 })
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << "exponent " << exponent << ", channels " << channels);
                double restingTwin = 0.0, runningTwin = 0.0;
                const auto shared = render<Chain> (exponent, channels, tables, tables, restingTwin);
                const auto separate = render<Chain> (exponent, channels, tables, copy, runningTwin);
                EXPECT_EQ (restingTwin, 0.0) << "the twin of one table is not run";
                EXPECT_NE (runningTwin, 0.0) << "a twin of another table runs";
                ASSERT_EQ (shared.size(), separate.size());
                float peak = 0.0f;
                for (size_t i = 0; i < shared.size(); ++i)
                {
                    ASSERT_EQ (shared[i], separate[i]) << "sample " << i;
                    peak = std::max (peak, std::abs (shared[i]));
                }
                EXPECT_GT (peak, 1.0e-5f) << "the render is not silent";
            }
    }

    TEST (TwinReaders, BrandoleDriveFirstTriodes) { expectTwinsCopied<JTM45DrivePreAmp>(); }
    TEST (TwinReaders, TollwickFirstTriodesWhereBothChannelsTakeTheInput)
    {
        expectTwinsCopied<AC30LEPreamp>();
        expectTwinsCopied<AC30RVPreamp>();
    }
    TEST (TwinReaders, DiodrumOutputPairs) { expectTwinsCopied<MBDRC1PowerAmp> (false); }
}
