// The amp-style spring: the equaliser against its transfer function
// (stretched delays written out here), the chain's derived delay line, the
// block's taps, levels, rates and reproducibility, and the module engine's
// tail against the loop law of its springs.

#include "Dsp/Effects/Reverb/CinnabrixSpringReverb.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"
#include "support/ReverbDecay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;
    using Complex = std::complex<double>;

    Complex responseAt (const std::vector<double>& h, double w)
    {
        Complex sum = 0.0;
        for (size_t i = 0; i < h.size(); ++i)
            sum += h[i] * std::polar (1.0, -w * (double) i);
        return sum;
    }

    void setUp (ChirpEq& eq, float fs, float f, float peak, float bandwidth)
    {
        eq.setSampleRate (fs);
        eq.setFrequency (f);
        eq.setSecondParameter (peak);
        eq.setThirdParameter (bandwidth);
        eq.update();
    }

    TEST (SpringBlocks, EqualiserMatchesItsStretchedResonator)
    {
        const double fs = 44100.0;
        ChirpEq eq;
        setUp (eq, (float) fs, 4350.0f, 135.0f, 1500.0f);
        EXPECT_NEAR (eq.getK(), 5.0689655, 1e-6);
        EXPECT_EQ (eq.getKint(), 4);
        EXPECT_NEAR (eq.getC(), -0.0333, 1e-4);

        // H = g0 (1 - Z^2) / (1 + a1 Z + a2 Z^2), Z = K samples: Kint - 1 whole
        // samples, one more and the all-pass for the fraction d.
        const double K = fs * 0.5 / 4350.0, R = 1 - pi * 1500.0 * K / fs;
        const double a1 = -(1 + R * R) * std::cos (2 * pi * 135.0 * K / fs), a2 = R * R, g0 = (1 - R * R) / 2;
        const int kint = (int) std::nearbyint (K) - 1;
        const double d = K - kint, c = (1 - d) / (1 + d);
        auto expected = [&] (double hz) {
            const Complex z1 = std::polar (1.0, -2 * pi * hz / fs);
            const Complex Z = std::pow (z1, kint) * (c + z1) / (1.0 + c * z1);
            return g0 * (1.0 - Z * Z) / (1.0 + a1 * Z + a2 * Z * Z);
        };

        std::vector<double> h (20000);
        for (size_t i = 0; i < h.size(); ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            eq.processMono (x);
            h[i] = x;
        }
        double peak = -1e9;
        for (double hz = 10.0; hz < 20000.0; hz += 37.0)
        {
            const double measured = 20 * std::log10 (std::abs (responseAt (h, 2 * pi * hz / fs)));
            const double law = 20 * std::log10 (std::abs (expected (hz)));
            if (law > -80.0)
            {
                EXPECT_NEAR (measured, law, 0.01) << hz; // single-precision coefficients
            }
            peak = std::max (peak, measured);
        }
        EXPECT_LE (peak, 0.01);
        EXPECT_NEAR (20 * std::log10 (std::abs (responseAt (h, 2 * pi * 135.0 / fs))), 0.0, 0.1);
        EXPECT_LT (20 * std::log10 (std::abs (responseAt (h, 2 * pi * 4350.0 / fs))), -30.0);

        // A constant: nothing through the resonator; unchanged by the one-pole
        // that stands in below 34.05 kHz; the mode follows the rate.
        for (float rate : { 44100.0f, 32000.0f, 48000.0f })
        {
            ChirpEq e;
            setUp (e, rate, 4350.0f, 135.0f, 1500.0f);
            double y = 0.0;
            for (int i = 0; i < 20000; ++i)
            {
                y = 0.5;
                e.processMono (y);
            }
            EXPECT_EQ (e.isLowRate(), rate < 34050.0f);
            EXPECT_NEAR (y, rate < 34050.0f ? 0.5 : 0.0, 1e-9) << rate;
        }
    }

    TEST (SpringBlocks, ChainDelayLine)
    {
        ChirpLowDSOld chain;
        chain.setSampleRate (44100.0f);
        chain.setFrequency (5500.0f);
        chain.setNumStages (50.0f);
        chain.setCoefficient (0.7f);
        chain.setDelayTime (0.06f);
        EXPECT_EQ (chain.getDecimation(), 4);
        EXPECT_EQ (chain.getCascadeDelay(), 70);
        EXPECT_EQ (chain.getLength(), 2576);
        EXPECT_EQ (chain.getEcho(), 515);
        EXPECT_NEAR (chain.getK(), 4.009091, 1e-5);
        EXPECT_EQ (chain.getRipple(), 4);
        EXPECT_EQ (chain.getMain(), 2057);

        chain.setNumStages (0.0f);
        EXPECT_EQ (chain.getCascadeDelay(), 0);
        EXPECT_EQ (chain.getLength(), 2646);

        // The decimation by band, and rings long enough for the longest loop at
        // every rate the processor accepts.
        struct Case
        {
            float rate;
            int m;
        };
        for (const auto& c : { Case { 32000.0f, 2 }, Case { 48000.0f, 4 }, Case { 96000.0f, 8 }, Case { 192000.0f, 16 }, Case { 384000.0f, 16 } })
        {
            ChirpLowDSOld s;
            s.setSampleRate (c.rate);
            s.setFrequency (5500.0f);
            s.setNumStages (54.0f);
            s.setCoefficient (0.75f);
            s.setNoiseDepth (20);
            s.setDelayTime (0.0727f);
            EXPECT_EQ (s.getDecimation(), c.m) << c.rate;
            EXPECT_EQ (s.getLength(), (int) std::nearbyint (0.0727f * c.rate - (float) s.getCascadeDelay())) << c.rate;
            EXPECT_LT (s.getLength() + 2 * 20 + 1, s.getRingSize()) << c.rate;
            EXPECT_EQ (s.getRingSize(), c.rate <= 192000.0f ? 16384 : 32768) << c.rate;
        }
    }

    // Blocks of 256.
    void prepare (ModuleModel& e, float fs, int inputs) { EffectTest::prepare (e, fs, inputs, 256); }
    void run (ModuleModel& e, std::vector<float>& left, std::vector<float>* right) { EffectTest::run (e, left, right, 256); }

    // A chain run over runs of steps gives what it gives step by step: runs of
    // every length up to the longest, mono runs between stereo ones, and a line
    // too short for a whole run (the run then goes step by step). Two chains
    // run as a pair give what each gives alone: stage counts either way round,
    // one line too short, and chains a step apart (their cascades then take
    // different steps).
    TEST (SpringBlocks, ChainRunsStepAsSteps)
    {
        struct Case
        {
            bool pair;
            float stages[2], time[2];
            int offset; // steps the second chain takes before the runs
        };
        const Case cases[] = {
            { false, { 55.0f, 0.0f }, { 0.06f, 0.0f }, 0 },
            { false, { 55.0f, 0.0f }, { 0.0021f, 0.0f }, 0 },
            { true, { 50.0f, 55.0f }, { 0.06f, 0.0677f }, 0 },
            { true, { 54.0f, 49.0f }, { 0.0727f, 0.065f }, 0 },
            { true, { 55.0f, 55.0f }, { 0.06f, 0.0021f }, 0 },
            { true, { 50.0f, 55.0f }, { 0.06f, 0.0677f }, 1 },
            { true, { 50.0f, 55.0f }, { 0.06f, 0.0677f }, 4 },
        };
        for (const Case& c : cases)
        {
            const int chains = c.pair ? 2 : 1;
            ChirpLowDSOld runs[2], steps[2];
            for (int j = 0; j < chains; ++j)
                for (ChirpLowDSOld* chain : { &runs[j], &steps[j] })
                {
                    chain->setSampleRate (48000.0f);
                    chain->setFrequency (5500.0f);
                    chain->setNumStages (c.stages[j]);
                    chain->setCoefficient (j == 0 ? 0.75f : 0.7f);
                    chain->setDelayTime (c.time[j]);
                    chain->setNoiseDepth (5);
                    chain->setFeedbackGain (-0.7f);
                    chain->clearState();
                }
            for (int k = 0; k < c.offset; ++k)
                for (ChirpLowDSOld* chain : { &runs[1], &steps[1] })
                {
                    double impulse = k == 0 ? 0.5 : 0.0;
                    chain->processMono (impulse);
                }
            if (c.time[0] > 0.01f)
                EXPECT_GE (runs[0].runLimit(), ChirpLowDSOld::maxRun);
            else
                EXPECT_LT (runs[0].runLimit(), ChirpLowDSOld::maxRun);
            std::mt19937 random (9);
            std::uniform_real_distribution<double> d (-1.0, 1.0);
            for (int r = 0; r < 120; ++r)
            {
                const int length = r < 8 ? r + 1 : 1 + (r * 41) % ChirpLowDSOld::maxRun;
                const bool stereo = r % 3 != 1;
                double x[2][2][ChirpLowDSOld::maxRun], y[2][2][ChirpLowDSOld::maxRun];
                for (int j = 0; j < chains; ++j)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int k = 0; k < length; ++k)
                            y[j][ch][k] = x[j][ch][k] = r < 40 && k > 0 ? 0.0 : d (random);
                    for (int k = 0; k < length; ++k)
                    {
                        if (stereo)
                            steps[j].processStereo (y[j][0][k], y[j][1][k]);
                        else
                            steps[j].processMono (y[j][0][k]);
                    }
                }
                const auto block2 = [&] (int j) { return LaneBlock<2> { { x[j][0], x[j][1] }, length }; };
                const auto block1 = [&] (int j) { return LaneBlock<1> { { x[j][0] }, length }; };
                if (c.pair && stereo)
                    ChirpLowDSOld::processRunPair (runs[0], block2 (0), runs[1], block2 (1));
                else if (c.pair)
                    ChirpLowDSOld::processRunPair (runs[0], block1 (0), runs[1], block1 (1));
                else if (stereo)
                    runs[0].processRun (block2 (0));
                else
                    runs[0].processRun (block1 (0));
                for (int j = 0; j < chains; ++j)
                    for (int ch = 0; ch < (stereo ? 2 : 1); ++ch)
                        for (int k = 0; k < length; ++k)
                            ASSERT_EQ (x[j][ch][k], y[j][ch][k])
                                << c.stages[0] << "/" << c.stages[1] << " offset " << c.offset << " chain " << j << " run " << r << " step " << k;
            }
        }
    }

    // Blocks of any length give the same samples in every mode.
    TEST (SpringBlocks, BlockLengthChangesNothing)
    {
        std::mt19937 random (4);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        std::vector<float> l (9000), r (9000);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = d (random);
            r[i] = d (random);
        }
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode));
            const int inputs = mode == 0 ? 1 : 2;
            auto ready = [&] (CinnabrixSpringReverb& e) {
                e.setParameter (CinnabrixSpringReverb::stereoOnParameter, mode == 2 ? 1.0f : 0.0f);
                prepare (e, 48000.0f, inputs);
            };
            ASSERT_NO_FATAL_FAILURE (EffectTest::expectBlockLengthChangesNothing<CinnabrixSpringReverb> (ready, inputs, l, r));
        }
    }

    TEST (SpringBlocks, AmpSpringTapsLevelsAndRates)
    {
        // Wet 0, dry unity: the input unchanged.
        {
            CinnabrixSpringReverb e;
            e.setParameter (CinnabrixSpringReverb::wetLevel, 0.0f);
            prepare (e, 44100.0f, 1);
            std::mt19937 rng (1);
            std::uniform_real_distribution<float> d (-0.5f, 0.5f);
            std::vector<float> x (8000), in;
            for (auto& v : x)
                v = d (rng);
            in = x;
            run (e, x, nullptr);
            EXPECT_EQ (x, in);
        }

        // Nothing wet before tap 1; two fresh engines give the same tail (each
        // chain's noise comes from its own seeded generator), and so does the
        // first one reset and prepared again (the generators start over).
        std::vector<float> first;
        CinnabrixSpringReverb reused;
        for (int pass = 0; pass < 3; ++pass)
        {
            CinnabrixSpringReverb fresh;
            CinnabrixSpringReverb& e = pass == 1 ? fresh : reused;
            e.setParameter (CinnabrixSpringReverb::dryLevel, 0.0f);
            prepare (e, 44100.0f, 1);
            EXPECT_EQ (e.getSpring().getTapDelay (0), 1580);
            EXPECT_EQ (e.getSpring().getTapDelay (1), 1867);
            std::vector<float> x (22050, 0.0f);
            x[0] = 1.0f;
            run (e, x, nullptr);
            for (int i = 0; i < 1580; ++i)
                ASSERT_EQ (x[(size_t) i], 0.0f) << i;
            double energy = 0.0;
            for (float v : x)
                energy += (double) v * v;
            EXPECT_GT (energy, 1e-4);
            if (pass == 0)
                first = x;
            else
                EXPECT_EQ (x, first);
        }

        // Noise depths and decimation by band.
        struct Case
        {
            float rate;
            int m, depthA, depthB;
        };
        for (const auto& c : { Case { 32000.0f, 2, 2, 3 }, Case { 44100.0f, 4, 4, 5 }, Case { 96000.0f, 8, 8, 10 }, Case { 192000.0f, 16, 16, 20 } })
        {
            CinnabrixSpring s;
            s.setSampleRate (c.rate);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ (s.getSpring (k).getDecimation(), c.m) << c.rate;
                EXPECT_EQ (s.getSpring (k).getNoiseDepth(), k % 2 == 0 ? c.depthA : c.depthB) << c.rate << " " << k;
            }
        }
        CinnabrixSpring high;
        high.setSampleRate (384000.0f);
        EXPECT_GT (high.getInputRingSize(), high.getTapDelay (1));
    }

    TEST (SpringBlocks, StereoOnRunsTheRightSpringsOnTheirOwn)
    {
        for (bool on : { false, true })
        {
            CinnabrixSpringReverb e;
            e.setParameter (CinnabrixSpringReverb::stereoOnParameter, on ? 1.0f : 0.0f);
            e.setParameter (CinnabrixSpringReverb::dryLevel, 0.0f);
            prepare (e, 48000.0f, 2);
            std::vector<float> l (24000, 0.0f), r;
            l[0] = 1.0f;
            r = l;
            run (e, l, &r);
            // Off: the same springs wandering alike, so the same output; on: the
            // right side's own springs (other lengths), far apart.
            double diff = 0.0, energy = 0.0;
            for (size_t i = 0; i < l.size(); ++i)
            {
                diff += ((double) l[i] - r[i]) * ((double) l[i] - r[i]);
                energy += (double) l[i] * l[i];
            }
            EXPECT_GT (energy, 0.0);
            if (on)
                EXPECT_GT (diff, 0.5 * energy);
            else
                EXPECT_EQ (diff, 0.0);
        }
    }

    // The tail against the loop law: each trip round a spring takes its loop
    // time T and multiplies by |g| and by the line's two inner taps. Every
    // sample is added, rippleGain times, into the one echo samples older, and
    // that sum, echoGain times, into the one ripple samples older, so the line
    // passes (1 + echoGain z^ripple)(1 + rippleGain z^echo): a gain that depends
    // on the frequency. The expected curve is the mean over the octave around
    // 250 Hz of each frequency's exponential decay, both springs summed,
    // integrated backwards and fitted from -5 to -25 dB as the measured
    // response; 12 % covers the wandering read position and the filters' delay.
    TEST (SpringBlocks, AmpSpringDecayFollowsTheLoopLaw)
    {
        const double fs = 44100.0;
        struct Spring
        {
            double g, T, echoGain, rippleGain, ripple, echo;
        };
        // Ripple 2 K q truncated, echo L / 5 truncated (L = T fs less the cascade's delay).
        const Spring springs[2] = { { 0.71354, 0.06, 0.096875, 0.081249, 4, 515 }, { 0.71354, 0.0677, 0.090625, 0.095833, 4, 581 } };
        const size_t samples = (size_t) (fs * 3.0);
        std::vector<double> predicted (samples, 0.0);
        for (const auto& s : springs)
            for (int k = 0; k < 100; ++k)
            {
                const double wk = 2 * pi * (177.0 + 177.0 * (k + 0.5) / 100) / fs;
                const double gain = s.g * std::abs ((1.0 + s.echoGain * std::polar (1.0, wk * s.ripple)) * (1.0 + s.rippleGain * std::polar (1.0, wk * s.echo)));
                const double rate = 2.0 * std::log (gain) / (s.T * fs);
                for (size_t i = 0; i < samples; ++i)
                    predicted[i] += std::exp (rate * (double) i);
            }
        const double expected = ReverbDecay::rt60OfCurve (predicted, fs);

        CinnabrixSpringReverb e;
        e.setParameter (CinnabrixSpringReverb::dryLevel, 0.0f);
        e.setParameter (CinnabrixSpringReverb::wetLevel, 1.0f);
        prepare (e, (float) fs, 1);
        std::vector<float> x (samples, 0.0f);
        x[0] = 1.0f;
        run (e, x, nullptr);

        const double measured = ReverbDecay::rt60At250Hz (x, fs);
        EXPECT_NEAR (measured, expected, 0.12 * expected);
    }
} // namespace
