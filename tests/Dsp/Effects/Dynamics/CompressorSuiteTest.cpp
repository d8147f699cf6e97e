// The three feedback compressors (FET, VCA, opto) on the controls they
// share, one table of each one's side-chain probe: the static curve rises
// with the input at every Compressor setting and bends below unity slope
// over the top decade; LinkOn ties the right side chain to a loud left
// channel while unlinked the quiet one stays relaxed; a mono input ignores
// LinkOn; Level is linear from silence at 0 and keeps the signal's phase.
// (Each circuit's own laws are in its own test file.)

#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float fs = 48000.0f;

    // What differs: the side chain's state by channel, and how far apart a
    // quiet channel's stays from a loud one's when unlinked (FET and opto:
    // the resistance of the quiet one at least ten times higher; VCA: its
    // control current at least 1.5 times).
    template <class Engine>
    struct Probe;
    template <>
    struct Probe<OS2Compressor>
    {
        static constexpr const char* name = "FET";
        static double sideChain (const OS2Compressor& e, int channel) { return e.getFetResistance (channel); }
        static constexpr double unlinkedRatio = 10.0;
    };
    template <>
    struct Probe<BossCompressor>
    {
        static constexpr const char* name = "VCA";
        static double sideChain (const BossCompressor& e, int channel) { return e.getControlCurrent (channel); }
        static constexpr double unlinkedRatio = 1.5;
    };
    template <>
    struct Probe<DODCompressor>
    {
        static constexpr const char* name = "opto";
        static double sideChain (const DODCompressor& e, int channel) { return e.getLdrResistance (channel); }
        static constexpr double unlinkedRatio = 10.0;
    };

    std::vector<float> tone (double amplitude, double hz, size_t n) { return EffectTest::tone (amplitude, hz, fs, n); }

    template <class Engine>
    void processMono (Engine& e, std::vector<float>& v)
    {
        std::vector<float> spare (v.size());
        e.process (v.data(), spare.data(), (int) v.size());
    }

    // The peak of the settled output (its RMS over the last half times root
    // two) of half a second of a 1 kHz tone.
    template <class Engine>
    double settledPeak (float compressorKnob, double amplitude)
    {
        Engine e;
        e.setParameter (Engine::compressor, compressorKnob);
        EffectTest::prepare (e, fs, 1);
        auto v = tone (amplitude, 1000.0, 24000);
        processMono (e, v);
        double sum = 0.0;
        for (size_t i = 12000; i < v.size(); ++i)
            sum += (double) v[i] * v[i];
        return std::sqrt (2.0 * sum / 12000.0);
    }

    template <class Engine>
    class Compressors : public ::testing::Test
    {
    };

    using Engines = ::testing::Types<OS2Compressor, BossCompressor, DODCompressor>;
    struct EngineNames
    {
        template <class Engine>
        static std::string GetName (int)
        {
            return Probe<Engine>::name;
        }
    };
    TYPED_TEST_SUITE (Compressors, Engines, EngineNames);

    TYPED_TEST (Compressors, StaticCurveRisesAndBendsBelowUnitySlope)
    {
        for (float knob : { 0.0f, 0.2f, 1.0f })
        {
            std::vector<double> outs;
            for (double a : { 0.003, 0.01, 0.03, 0.1, 0.3, 1.0, 2.0 })
                outs.push_back (settledPeak<TypeParam> (knob, a));
            for (size_t i = 1; i < outs.size(); ++i)
                EXPECT_GT (outs[i], outs[i - 1]) << knob << " " << i;
            // dB per dB from 0.1 to 1.0, and less gain at 2.0 than at 0.01.
            const double slope = std::log10 (outs[5] / outs[3]);
            EXPECT_LT (slope, 1.0) << knob;
            EXPECT_LT (outs[6] / 2.0, outs[1] / 0.01) << knob;
            std::printf ("%s compressor %.1f: top-decade slope %.3f\n", Probe<TypeParam>::name, knob, slope);
        }
    }

    TYPED_TEST (Compressors, LinkOnTiesTheSideChainsToTheLoudChannel)
    {
        for (bool link : { false, true })
        {
            TypeParam e;
            e.setParameter (TypeParam::linkOn, link ? 1.0f : 0.0f);
            EffectTest::prepare (e, fs, 2);
            auto l = tone (1.0, 1000.0, 24000), r = tone (0.001, 1000.0, 24000);
            e.process (l.data(), r.data(), (int) l.size());
            const double loud = Probe<TypeParam>::sideChain (e, 0), quiet = Probe<TypeParam>::sideChain (e, 1);
            if (link)
                EXPECT_NEAR (quiet, loud, 1.0e-6 * std::abs (loud));
            else
                EXPECT_GT (quiet, Probe<TypeParam>::unlinkedRatio * loud);
        }
    }

    TYPED_TEST (Compressors, AMonoInputIgnoresLinkOn)
    {
        std::vector<float> out[2];
        for (int link = 0; link < 2; ++link)
        {
            TypeParam e;
            e.setParameter (TypeParam::linkOn, (float) link);
            EffectTest::prepare (e, fs, 1);
            out[link] = tone (0.5, 300.0, 4800);
            processMono (e, out[link]);
        }
        EXPECT_EQ (out[0], out[1]);
    }

    // Level 0 is silence, one half gives half of full, and the output stays in
    // phase with a quiet input (an inverting stage is inverted back).
    TYPED_TEST (Compressors, LevelIsLinearFromSilenceAndKeepsThePhase)
    {
        std::vector<float> outs[3];
        const float levels[3] = { 0.0f, 0.5f, 1.0f };
        for (int k = 0; k < 3; ++k)
        {
            TypeParam e;
            e.setParameter (TypeParam::level, levels[k]);
            EffectTest::prepare (e, fs, 1);
            outs[k] = tone (0.01, 1000.0, 9600);
            processMono (e, outs[k]);
        }
        const auto input = tone (0.01, 1000.0, 9600);
        double correlation = 0.0;
        for (size_t i = 4800; i < 9600; ++i)
        {
            ASSERT_EQ (outs[0][i], 0.0f) << i;
            ASSERT_NEAR (outs[1][i], 0.5f * outs[2][i], 1e-6f) << i;
            correlation += (double) outs[2][i] * input[i];
        }
        EXPECT_GT (correlation, 0.0);
    }
} // namespace
