// The spring reverb: its spring line's taps, the noise table against the
// generator written here, the lengths and bands at the published rates, its
// laws, its modes, and the tail against the loop law of its springs.

#include "Dsp/Effects/Reverb/SpringReverb.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"
#include "support/ReverbDecay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    // Blocks of 256.
    void prepare (ModuleModel& e, float fs, int inputs) { EffectTest::prepare (e, fs, inputs, 256); }
    void run (ModuleModel& e, std::vector<float>& left, std::vector<float>* right) { EffectTest::run (e, left, right, 256); }

    using EffectTest::noise;

    TEST (SpringReverb, LineTapsAndPlainDelay)
    {
        ChirpDelayLine line;
        line.setLength (2557, 5.0689654f);
        EXPECT_EQ (line.getEcho(), 521);
        EXPECT_EQ (line.getRipple(), 5);
        EXPECT_EQ (line.getMain(), 2039);

        // No taps, no wander: a plain delay of L.
        line.setEchoGain (0.0f);
        line.setRippleGain (0.0f);
        line.setNoiseDepth (0.0f);
        line.setLength (100, 5.0f);
        line.clearState();
        for (int i = 0; i < 300; ++i)
        {
            double x = i == 7 ? 1.0 : 0.0;
            line.processMono (x);
            ASSERT_EQ (x, i == 107 ? 1.0 : 0.0) << i;
        }
        // An LFO value of 0.5 with depth 13 reads 6.5 samples further, halfway.
        line.setModulationDepth (13.0f);
        line.clearState();
        std::vector<double> y;
        for (int i = 0; i < 300; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            line.processModulated (Lanes<1>::of (x), 0.5f);
            y.push_back (x);
        }
        EXPECT_DOUBLE_EQ (y[106], 0.5);
        EXPECT_DOUBLE_EQ (y[107], 0.5);
    }

    // The lines' floor of a read position is std::floor bit for bit: whole
    // and fractional positions, the float just below a whole one, zero of
    // either sign, negatives, the edge of exact integers, infinity and NaN.
    TEST (SpringReverb, LineFloorIsStdFloor)
    {
        const float cases[] = { 0.0f,
                                -0.0f,
                                1.0f,
                                3.5f,
                                std::nextafter (4.0f, 0.0f),
                                1e-30f,
                                0.999999f,
                                2911.75f,
                                -0.25f,
                                -3.0f,
                                -2911.75f,
                                16777215.0f,
                                16777216.0f,
                                3.0e9f,
                                -3.0e9f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
        for (float x : cases)
        {
            const float a = ChirpDelayLine::floorOf (x), b = std::floor (x);
            EXPECT_EQ (std::signbit (a), std::signbit (b)) << x;
            EXPECT_EQ (a, b) << x;
        }
        EXPECT_TRUE (std::isnan (ChirpDelayLine::floorOf (std::numeric_limits<float>::quiet_NaN())));
        std::mt19937 random (3);
        std::uniform_real_distribution<float> positions (0.0f, 40000.0f);
        for (int i = 0; i < 10000; ++i)
        {
            const float x = positions (random);
            ASSERT_EQ (ChirpDelayLine::floorOf (x), std::floor (x)) << x;
        }
    }

    // A line run in two passes (the taps and reads of a run, then its inputs)
    // gives what it gives step by step, for runs up to its limit, with the taps,
    // the noise and an LFO sweeping its whole range.
    TEST (SpringReverb, LineRunsStepAsSteps)
    {
        std::vector<float> table (ChirpDelayLine::noiseTableSize);
        std::mt19937 random (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (auto& v : table)
            v = unit (random);
        ChirpDelayLine runs, steps;
        for (ChirpDelayLine* line : { &runs, &steps })
        {
            line->setNoiseTable (table.data(), 1234);
            line->setModulationDepth (14.0f);
            line->setNoiseDepth (10.0f);
            line->setEchoGain (0.3f);
            line->setRippleGain (0.4f);
            line->setLength (211, 5.0f);
            line->clearState();
        }
        const int limit = runs.runLimit();
        EXPECT_GE (limit, 150);
        EXPECT_LE (limit, runs.getMain());
        std::uniform_real_distribution<double> d (-1.0, 1.0);
        int step = 0;
        for (int r = 0; r < 80; ++r)
        {
            const int length = r % 4 == 0 ? limit : 1 + (r * 53) % limit;
            double in[2][256], out[2][256];
            float lfo[256];
            for (int k = 0; k < length; ++k, ++step)
            {
                in[0][k] = d (random);
                in[1][k] = d (random);
                lfo[k] = (float) std::sin (0.013 * step);
            }
            runs.readRun (LaneBlock<2> { { out[0], out[1] }, length }, lfo);
            runs.writeRun (LaneBlock<2> { { in[0], in[1] }, length });
            for (int k = 0; k < length; ++k)
            {
                double x[2] = { in[0][k], in[1][k] };
                steps.processModulated (Lanes<2>::over (x), lfo[k]);
                ASSERT_EQ (out[0][k], x[0]) << "run " << r << " step " << k;
                ASSERT_EQ (out[1][k], x[1]) << "run " << r << " step " << k;
            }
        }
    }

    // Blocks of any length (shorter and longer than a run, not dividing it)
    // give the same samples, at a plain rate and an upsampled one, in every mode.
    TEST (SpringReverb, BlockLengthChangesNothing)
    {
        const auto l = noise (9000, 4), r = noise (9000, 5);
        for (float fs : { 44100.0f, 48000.0f })
            for (int mode = 0; mode < 3; ++mode)
            {
                SCOPED_TRACE (std::to_string (fs) + " Hz, mode " + std::to_string (mode));
                const int inputs = mode == 0 ? 1 : 2;
                auto ready = [&] (SpringReverb& e) {
                    e.setParameter (SpringReverb::stereoOnParameter, mode == 2 ? 1.0f : 0.0f);
                    e.setParameter (SpringReverb::reverb, 0.9f);
                    prepare (e, fs, inputs);
                };
                ASSERT_NO_FATAL_FAILURE (EffectTest::expectBlockLengthChangesNothing<SpringReverb> (ready, inputs, l, r));
            }
    }

    TEST (SpringReverb, NoiseTableFromItsSeed)
    {
        SpringReverb a, b;
        uint32_t state = 5778;
        auto draw = [&] {
            state = state * 214013u + 2531011u;
            return (state >> 16) & 0x7fffu;
        };
        const auto& table = a.getNoiseTable();
        ASSERT_EQ (table.size(), 65536u);
        for (size_t j = 0; j < table.size(); ++j)
            ASSERT_EQ (table[j], (float) draw() / 32767.0f) << j;
        for (int line = 0; line < 4; ++line)
        {
            const int start = std::clamp ((int) ((float) draw() / 32767.0f * 65535.0f), 0, 65535);
            EXPECT_EQ (a.getNoiseStart (line), start);
            EXPECT_EQ (b.getNoiseStart (line), start);
        }
        EXPECT_EQ (a.getNoiseTable(), b.getNoiseTable());
    }

    TEST (SpringReverb, LengthsAndBands)
    {
        struct Case
        {
            float rate;
            std::vector<int> lengths; // L_A, L_B, L_hA, L_hB, wide taps; M, H
            bool upsampled;
        };
        const Case cases[] = {
            { 44100.0f, { 2557, 2927, 1117, 1277, 2579, 2939, 499, 563, 5, 2 }, false },
            { 48000.0f, { 2789, 3181, 1213, 1399, 2797, 3191, 541, 617, 11, 2 }, true },
            { 96000.0f, { 5569, 6361, 2423, 2767, 5591, 6379, 1069, 1223, 11, 4 }, false },
            { 32000.0f, {}, false },
            { 192000.0f, {}, false },
            { 384000.0f, {}, false },
        };
        for (const auto& c : cases)
        {
            SpringReverb e;
            prepare (e, c.rate, 1);
            const auto l = e.getLengths();
            if (! c.lengths.empty())
            {
                EXPECT_EQ ((std::vector<int> { l.lowA, l.lowB, l.highA, l.highB, l.wideA, l.wideB, l.wideHighA, l.wideHighB, l.M, l.H }), c.lengths)
                    << c.rate;
                EXPECT_EQ (l.upsampled, c.upsampled);
            }
            // Every tap and read position inside its ring, at every rate.
            for (int line = 0; line < 4; ++line)
            {
                const auto& ln = e.getLine (line);
                EXPECT_LT ((float) ln.getLength() + ln.getNoiseDepth() + ln.getModulationDepth() + 2.0f, (float) ln.getCapacity()) << c.rate;
            }
            EXPECT_LT (std::max (l.wideA, l.wideB), e.getLine (0).getCapacity()) << c.rate;
        }
        SpringReverb low;
        prepare (low, 32000.0f, 1);
        EXPECT_EQ (low.getLengths().M, 3);
        EXPECT_EQ (low.getLengths().H, 1);
    }

    TEST (SpringReverb, Laws)
    {
        const float xs[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
        const double r[] = { 0.0, 0.69, 0.85, 0.94, 1.0 };
        const double t[] = { 0.0, 0.44, 0.69, 0.87, 1.0 };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR (SpringReverb::reverbLaw (xs[i]), r[i], 0.01);
            EXPECT_NEAR (SpringReverb::toneLaw (xs[i]), t[i], 0.01);
            EXPECT_NEAR (SpringReverb::reverbLaw (xs[i]), std::log (1 + 80.0 * xs[i]) / std::log (81.0), 1e-6);
        }
        SpringReverb e;
        e.setParameter (SpringReverb::reverb, 1.0f);
        EXPECT_FLOAT_EQ (e.getFeedbackGain(), -0.815f);
        e.setParameter (SpringReverb::reverb, 0.0f);
        EXPECT_EQ (e.getFeedbackGain(), 0.0f);
    }

    TEST (SpringReverb, ModesAndLevels)
    {
        for (float fs : { 44100.0f, 48000.0f })
        {
            // Silence in, silence out.
            {
                SpringReverb e;
                prepare (e, fs, 2);
                std::vector<float> l (8192, 0.0f), r (8192, 0.0f);
                run (e, l, &r);
                for (size_t i = 0; i < l.size(); ++i)
                    ASSERT_TRUE (l[i] == 0.0f && r[i] == 0.0f) << i;
            }
            // Dual mono: identical sides, each the mono path; wide: different sides.
            for (bool wide : { false, true })
            {
                SpringReverb e;
                e.setParameter (SpringReverb::stereoOnParameter, wide ? 1.0f : 0.0f);
                prepare (e, fs, 2);
                auto l = noise (12000, 2), r = l, mono = l;
                run (e, l, &r);
                EXPECT_EQ (l == r, ! wide) << fs;
                if (! wide)
                {
                    SpringReverb m;
                    prepare (m, fs, 1);
                    run (m, mono, nullptr);
                    EXPECT_EQ (mono, l) << fs;
                }
            }
            // Wet 0: the input unchanged.
            SpringReverb e;
            e.setParameter (SpringReverb::wetLevel, 0.0f);
            prepare (e, fs, 1);
            auto x = noise (6000, 3), in = x;
            run (e, x, nullptr);
            EXPECT_EQ (x, in);
        }
    }

    // The tail against the loop law: a trip round a spring's low band takes its
    // line (L plus the mean noise and LFO excursions) and the chirp's group delay
    // at 250 Hz (100 sections run every M-th sample), and multiplies by |g| and
    // the line's in-phase echo tap (1 + echoGain, the ripple tap being 5 samples
    // away). The wet signal is both springs' sum, so the measured time lies
    // between theirs; 12 % covers that mix and the decimation filters' delay.
    TEST (SpringReverb, DecayFollowsTheLoopLaw)
    {
        const double fs = 44100.0, w = 2 * pi * 250.0 / fs;
        const int M = 5;
        for (float reverbValue : { 0.25f, 0.5f })
        {
            const double g = 0.815 * std::log (1 + 80.0 * reverbValue) / std::log (81.0);
            struct Spring
            {
                double L, a, echoGain, rippleGain, noise, mod;
            };
            const Spring springs[2] = { { 2557, 0.7, 0.096875, 0.086249, 6, 13 }, { 2927, 0.777, 0.090625, 0.095833, 10, 9 } };
            double expected = 0.0;
            for (const auto& s : springs)
            {
                const double chirp = M * 100 * (1 - s.a * s.a) / (1 + 2 * s.a * std::cos (w * M) + s.a * s.a);
                const double loop = s.L + s.noise / 2 + s.mod / 2 + chirp;
                const double gain = g * std::abs (1.0 + s.echoGain * std::polar (1.0, w * 5) * (1.0 + s.rippleGain * std::polar (1.0, w * s.L / 5)));
                expected += 0.5 * 60.0 / (-20.0 * std::log10 (gain)) * loop / fs;
            }

            SpringReverb e;
            e.setParameter (SpringReverb::reverb, reverbValue);
            e.setParameter (SpringReverb::tone, 1.0f);
            e.setParameter (SpringReverb::dryLevel, 0.0f);
            prepare (e, (float) fs, 1);
            std::vector<float> x ((size_t) (fs * 3.0), 0.0f);
            x[0] = 1.0f;
            run (e, x, nullptr);

            const double measured = ReverbDecay::rt60At250Hz (x, fs);
            EXPECT_NEAR (measured, expected, 0.12 * expected) << "Reverb " << reverbValue;
        }
    }
} // namespace
