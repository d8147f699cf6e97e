// The three feedback compressors (FET, VCA, opto) on the controls they
// share, one table of each one's side-chain probe: the static curve rises
// with the input at every Compressor setting and bends below unity slope
// over the top decade; LinkOn ties the right side chain to a loud left
// channel while unlinked the quiet one stays relaxed; a mono input ignores
// LinkOn; Level is linear from silence at 0 and keeps the signal's phase;
// a knob written at once never takes the level past the louder of the two
// settings it joins. (Each circuit's own laws are in its own test file.)

#include "Dsp/Blocks/CpuFeatures.h"
#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>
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

    struct Played
    {
        std::vector<float> left, right; // right empty on a mono input
    };

    // A steady 220 Hz tone of the given peak (on a stereo input, a 330 Hz
    // one on the right) through a fresh engine in blocks of blockSize, the
    // knob at `from` as it is prepared; at `at` (a block start) the knob is
    // written to `to` as a panel writes it.
    template <class Engine>
    Played play (int knob, float from, float to, double amplitude, int at, int length, int inputs = 1,
                 int blockSize = 64)
    {
        Engine e;
        e.setParameter (knob, from);
        EffectTest::prepare (e, fs, inputs, blockSize);
        Played p { tone (amplitude, 220.0, (size_t) length), {} };
        std::vector<float> right = inputs == 2 ? tone (amplitude, 330.0, (size_t) length) : std::vector<float> ((size_t) length);
        for (int i = 0; i < length; i += blockSize)
        {
            if (i == at && to != from)
                EffectTest::change (e, knob, to);
            e.process (p.left.data() + i, right.data() + i, std::min (blockSize, length - i));
        }
        if (inputs == 2)
            p.right = right;
        return p;
    }

    // The level of each 5 ms window from `from` on, in dB (both channels).
    std::vector<double> windowLevels (const Played& p, int from)
    {
        constexpr int window = 240;
        std::vector<double> out;
        for (int w = from; w + window <= (int) p.left.size(); w += window)
        {
            double sum = 0.0;
            for (int i = w; i < w + window; ++i)
            {
                sum += (double) p.left[(size_t) i] * p.left[(size_t) i];
                if (! p.right.empty())
                    sum += (double) p.right[(size_t) i] * p.right[(size_t) i];
            }
            out.push_back (10.0 * std::log10 (sum / window + 1e-30));
        }
        return out;
    }

    // How far a moved render's windows stand above the louder of two held
    // ones at the same windows: the worst excess (dB) and its window.
    std::pair<double, int> excessOverLouder (const std::vector<double>& moved, const std::vector<double>& a,
                                             const std::vector<double>& b)
    {
        std::pair<double, int> worst { -1000.0, 0 };
        for (size_t w = 0; w < moved.size(); ++w)
            worst = std::max (worst, { moved[w] - std::max (a[w], b[w]), (int) w });
        return worst;
    }

    // Compressor and Release written at once, up and down, at a quiet, a
    // medium and a full-scale tone. Whatever the circuit's loop does on its
    // way to the new setting, no 5 ms window of the 0.4 s after the write may
    // stand more than 3 dB above the louder of the two settings held still
    // (a dip on the way is the loop's release, and allowed).
    TYPED_TEST (Compressors, KnobWrittenAtOnceStaysWithinTheHeldLevels)
    {
        constexpr int at = 24000, length = at + 19200;
        struct Move
        {
            int knob;
            float from, to;
        };
        const Move moves[] = { { TypeParam::compressor, 0.0f, 1.0f }, { TypeParam::compressor, 1.0f, 0.0f }, { TypeParam::compressor, 0.2f, 0.6f }, { TypeParam::compressor, 0.6f, 0.2f }, { TypeParam::releaseTime, 0.0f, 1.0f }, { TypeParam::releaseTime, 1.0f, 0.0f } };
        std::map<std::tuple<int, float, double>, std::vector<double>> held;
        auto heldAt = [&] (int knob, float value, double amplitude) -> const std::vector<double>& {
            auto& levels = held[{ knob, value, amplitude }];
            if (levels.empty())
                levels = windowLevels (play<TypeParam> (knob, value, value, amplitude, at, length), at);
            return levels;
        };
        for (double amplitude : { 0.02, 0.25, 1.0 })
            for (const Move& m : moves)
            {
                const auto moved = windowLevels (play<TypeParam> (m.knob, m.from, m.to, amplitude, at, length), at);
                const auto [worst, window] = excessOverLouder (moved, heldAt (m.knob, m.from, amplitude),
                                                               heldAt (m.knob, m.to, amplitude));
                char what[160];
                std::snprintf (what, sizeof (what),
                               "%s %.1f -> %.1f at peak %.2f: %+.1f dB over the louder held setting %d ms after the write",
                               m.knob == TypeParam::compressor ? "Compressor" : "Release", m.from, m.to, amplitude, worst,
                               window * 5);
                EXPECT_LE (worst, 3.0) << what;
            }
    }

    // Switched on mid-tone (mono, and stereo), from a bypass long enough to
    // have left the circuit at rest: a fade may dip, never bump. No 5 ms
    // window of the 0.4 s after the switch stands more than 3 dB above the
    // louder of the switch held off (the dry tone) and held on. From rest,
    // the circuits' gain reduction builds over their attack, which the 4.5 ms
    // fade does not cover: the tone came in up to 5 dB too loud.
    TYPED_TEST (Compressors, SwitchedOnMidToneComesInWithoutABump)
    {
        constexpr int at = 24000, length = at + 19200;
        for (int inputs : { 1, 2 })
            for (double amplitude : { 0.02, 0.1, 0.25, 1.0 })
            {
                const auto off = windowLevels (play<TypeParam> (TypeParam::onBypass, 0.0f, 0.0f, amplitude, at, length, inputs), at);
                const auto on = windowLevels (play<TypeParam> (TypeParam::onBypass, 1.0f, 1.0f, amplitude, at, length, inputs), at);
                const auto switched = windowLevels (play<TypeParam> (TypeParam::onBypass, 0.0f, 1.0f, amplitude, at, length, inputs), at);
                const auto [worst, window] = excessOverLouder (switched, off, on);
                char what[120];
                std::snprintf (what, sizeof (what), "%d input(s), peak %.2f: %+.1f dB over the louder held %d ms after the switch",
                               inputs, amplitude, worst, window * 5);
                EXPECT_LE (worst, 3.0) << what;
            }
    }

    // The switch-on's priming goes sample by sample: blocks of any length
    // give the same samples (the switch at the same block start).
    TYPED_TEST (Compressors, SwitchOnSoundsTheSameAtAnyBlockSize)
    {
        constexpr int at = 24000, length = at + 9600;
        const auto reference = play<TypeParam> (TypeParam::onBypass, 0.0f, 1.0f, 0.5, at, length, 2, 1);
        for (int blockSize : { 64, 96, 160 })
        {
            const auto p = play<TypeParam> (TypeParam::onBypass, 0.0f, 1.0f, 0.5, at, length, 2, blockSize);
            EXPECT_EQ (p.left, reference.left) << blockSize;
            EXPECT_EQ (p.right, reference.right) << blockSize;
        }
    }

    // The loop built for AVX (taken where the processor has it) against the
    // baseline form, bit for bit: mono and stereo, at four rates, through a
    // switch-off and a primed switch-on, knob moves and blocks of uneven
    // lengths. Where the processor has no AVX, both runs are the baseline.
    template <class Engine>
    std::vector<float> formRender (bool wide, float rate, int inputs)
    {
        Engine e;
        e.allowWideLanes (wide);
        e.setParameter (Engine::linkOn, 1.0f);
        EffectTest::prepare (e, rate, inputs, 512);
        EXPECT_EQ (e.usesWideLanes(), wide && CpuFeatures::hasWideLanes());
        const int n = (int) (0.6f * rate);
        auto l = tone (0.8, 220.0, (size_t) n);
        const auto noise = EffectTest::noise ((size_t) n, 3);
        std::vector<float> r ((size_t) n);
        for (int i = 0; i < n; ++i)
            r[(size_t) i] = inputs == 2 ? noise[(size_t) i] : 0.0f;
        const int blocks[] = { 128, 37, 512, 1, 300, 64 };
        for (int start = 0, j = 0; start < n; ++j)
        {
            const int m = std::min (blocks[j % 6], n - start);
            if (j == 20)
                EffectTest::change (e, Engine::compressor, 0.9f);
            if (j == 40)
                EffectTest::change (e, Engine::onBypass, 0.0f);
            if (j == 60)
                EffectTest::change (e, Engine::onBypass, 1.0f);
            if (j == 80)
                EffectTest::change (e, Engine::releaseTime, 0.0f);
            e.process (l.data() + start, r.data() + start, m);
            start += m;
        }
        l.insert (l.end(), r.begin(), r.end());
        return l;
    }

    TYPED_TEST (Compressors, WideFormIsTheBaselineFormBitForBit)
    {
        for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (int inputs : { 1, 2 })
                EXPECT_EQ (formRender<TypeParam> (true, rate, inputs), formRender<TypeParam> (false, rate, inputs))
                    << rate << " Hz, " << inputs << " input(s)";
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
