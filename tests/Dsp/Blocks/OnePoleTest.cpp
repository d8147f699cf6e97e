#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleTopMatched.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    using namespace SignalMeasure;

    template <typename Filter>
    void prepare (Filter& f, float rate, float cutoff)
    {
        f.setSampleRate (rate);
        f.setCutoff (cutoff);
        f.update();
    }

    TEST (OnePole, CoefficientsFollowTheImpulseInvariantPole)
    {
        OnePole f;
        prepare (f, 44100.0f, 10.0f);
        const double x = std::exp (-2.0 * pi * 10.0 / 44100.0);
        EXPECT_NEAR (f.getB0(), 1.0 - x, 1e-15);
        EXPECT_NEAR (f.getA1(), -x, 1e-15);
    }

    // A unit step into the low-pass reaches 1 - exp(-t / tau) with tau = 1 / (2 pi fc):
    // after one time constant 1 - 1/e, after five 1 - exp(-5), sample by sample.
    TEST (OnePole, StepResponseFollowsTheTimeConstant)
    {
        struct Case
        {
            float rate, cutoff;
        };
        for (auto c : { Case { 44100.0f, 10.0f }, Case { 48000.0f, 1000.0f }, Case { 384000.0f, 5.0f } })
        {
            OnePole f;
            prepare (f, c.rate, c.cutoff);
            const double tauSamples = (double) c.rate / (2.0 * pi * (double) c.cutoff);
            const int n = (int) std::lround (5.0 * tauSamples);
            double y = 0.0;
            double worst = 0.0;
            for (int i = 1; i <= n; ++i)
            {
                y = 1.0;
                f.processMono (y);
                worst = std::max (worst, std::abs (y - (1.0 - std::exp (-(double) i / tauSamples))));
            }
            EXPECT_LT (worst, 1e-9) << c.rate << " Hz, fc " << c.cutoff;
        }
    }

    TEST (OnePole, HighpassIsInputMinusLowpassAndBlocksDc)
    {
        OnePole lp, hp;
        prepare (lp, 48000.0f, 200.0f);
        prepare (hp, 48000.0f, 200.0f);
        double lastHp = 1.0;
        for (int i = 0; i < 20000; ++i)
        {
            const double x = 0.7 + 0.2 * std::sin (0.01 * i);
            double l = x, r = -x, hl = x, hr = -x;
            lp.lowpassStereo (l, r);
            hp.highpassStereo (hl, hr);
            EXPECT_NEAR (hl, x - l, 1e-15);
            EXPECT_NEAR (hr, -x - r, 1e-15);
            lastHp = hl;
        }
        // 0.2 sin at 76 Hz through a 200 Hz high-pass stays below 0.2; the DC is gone.
        EXPECT_LT (std::abs (lastHp), 0.2);
        for (int i = 0; i < 20000; ++i)
        {
            double h = 0.7;
            hp.highpassMono (h);
            lastHp = h;
        }
        EXPECT_NEAR (lastHp, 0.0, 1e-12);
    }

    TEST (OnePole, ZeroCutoffHoldsTheLowpassAndPassesTheHighpass)
    {
        OnePole f;
        prepare (f, 44100.0f, 1000.0f);
        double s = 1.0;
        f.lowpassMono (s);
        const double held = f.getLeftState();
        f.setCutoff (0.0f);
        f.update();
        EXPECT_EQ (f.getB0(), 0.0);
        for (double x : { 0.5, -3.0, 2.0 })
        {
            double l = x;
            f.lowpassMono (l);
            EXPECT_EQ (l, held);
            double h = x;
            f.highpassMono (h);
            EXPECT_EQ (h, x - held);
        }
    }

    TEST (OnePole, UnpreparedAndUnchangedUntilUpdate)
    {
        OnePole f;
        double l = 0.8, h = 0.8;
        f.processMono (l);
        EXPECT_EQ (l, 0.0); // low-pass outputs 0 before the first update
        f.highpassMono (h);
        EXPECT_EQ (h, 0.8); // high-pass passes its input

        prepare (f, 44100.0f, 100.0f);
        const double b0 = f.getB0();
        f.setCutoff (5000.0f);
        f.setSampleRate (96000.0f);
        EXPECT_EQ (f.getB0(), b0);
        EXPECT_EQ (f.getCutoff(), 5000.0f);
    }

    TEST (OnePole, FloatFormsKeepTheStateInDouble)
    {
        OnePole f, g;
        prepare (f, 44100.0f, 3000.0f);
        prepare (g, 44100.0f, 3000.0f);
        for (int i = 0; i < 100; ++i)
        {
            const float x = (float) std::sin (0.3 * i);
            float l = x, r = 0.5f * x;
            f.lowpassStereoFloat (l, r);
            double dl = x, dr = 0.5f * x;
            g.lowpassStereo (dl, dr);
            EXPECT_EQ (l, (float) dl);
            EXPECT_EQ (r, (float) dr);
            EXPECT_EQ (f.getLeftState(), dl);
        }
    }

    TEST (OnePole, NegativeCutoffStaysStable)
    {
        OnePole f;
        prepare (f, 44100.0f, -500.0f);
        double y = 0.0;
        for (int i = 0; i < 10000; ++i)
        {
            y = 1.0;
            f.processMono (y);
        }
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_LE (std::abs (y), 1.0);
    }

    TEST (OnePoleV2, ClearStateReturnsToTheSnapshot)
    {
        OnePoleV2 f;
        double pass = 0.37;
        f.processMono (pass);
        EXPECT_EQ (pass, 0.37); // constructed as a pass-through

        prepare (f, 48000.0f, 50.0f);
        f.setState (0.3, -0.2);
        f.saveState();
        for (int i = 0; i < 1000; ++i)
        {
            double l = 1.0, r = 1.0;
            f.processStereo (l, r);
        }
        EXPECT_NE (f.getLeftState(), 0.3);
        f.clearState();
        EXPECT_EQ (f.getLeftState(), 0.3);
        EXPECT_EQ (f.getRightState(), -0.2);

        // reset = clearState (snapshot) + initialise (pass-through, cutoff 0).
        f.reset();
        EXPECT_EQ (f.getLeftState(), 0.3);
        EXPECT_EQ (f.getCutoff(), 0.0f);
        double x = -0.9;
        f.processMono (x);
        EXPECT_EQ (x, -0.9);
    }

    TEST (OnePoleV2, SameFilterAsOnePole)
    {
        OnePole a;
        OnePoleV2 b;
        prepare (a, 44100.0f, 440.0f);
        prepare (b, 44100.0f, 440.0f);
        for (int i = 0; i < 500; ++i)
        {
            double x = std::sin (0.05 * i), y = x;
            a.highpassMono (x);
            b.highpassMono (y);
            EXPECT_EQ (x, y);
        }
    }

    // The trapezoidal one-pole is the bilinear transform of 1 / (1 + s/wc) with the
    // cutoff pre-warped, so its response equals the analog one at the warped
    // frequency: -3.0103 dB exactly at fc, and H(f) = 1 / (1 + j tan(pi f / fs) / g).
    TEST (OnePoleTrapezoidal, ResponseMatchesThePrewarpedAnalogPrototype)
    {
        struct Case
        {
            float rate, cutoff;
            double probe;
        };
        for (auto c : { Case { 44100.0f, 1000.0f, 1000.0 }, Case { 48000.0f, 12000.0f, 12000.0 },
                        Case { 96000.0f, 200.0f, 3000.0 }, Case { 22050.0f, 5000.0f, 9000.0 } })
        {
            OnePoleLowpass lp;
            OnePoleHighpass hp;
            prepare (lp, c.rate, c.cutoff);
            prepare (hp, c.rate, c.cutoff);
            const double g = std::tan (pi * c.cutoff / c.rate);
            const std::complex<double> jw (0.0, std::tan (pi * c.probe / c.rate) / g);
            const std::complex<double> expectLp = 1.0 / (1.0 + jw), expectHp = jw / (1.0 + jw);

            auto gotLp = complexGain ([&] (double x) { lp.processMono (x); return x; }, c.probe, c.rate, 20000);
            auto gotHp = complexGain ([&] (double x) { hp.processMono (x); return x; }, c.probe, c.rate, 20000);
            EXPECT_NEAR (toDb (std::abs (gotLp)), toDb (std::abs (expectLp)), 0.001) << c.rate << " " << c.cutoff;
            EXPECT_NEAR (toDb (std::abs (gotHp)), toDb (std::abs (expectHp)), 0.001) << c.rate << " " << c.cutoff;
            if (c.probe == c.cutoff)
            {
                EXPECT_NEAR (toDb (std::abs (gotLp)), -3.0103, 0.001);
            }
        }
    }

    TEST (OnePoleTrapezoidal, QuarterRateCoefficientsAndSettledConstants)
    {
        OnePoleLowpass lp;
        OnePoleHighpass hp;
        prepare (lp, 48000.0f, 12000.0f);
        prepare (hp, 48000.0f, 12000.0f);
        EXPECT_NEAR (lp.getG(), 1.0, 1e-7);
        EXPECT_NEAR (lp.getK(), 0.5, 1e-7);
        double l = 0.0, h = 0.0;
        for (int i = 0; i < 100; ++i)
        {
            l = 0.6;
            h = 0.6;
            lp.processMono (l);
            hp.processMono (h);
        }
        EXPECT_NEAR (l, 0.6, 1e-12);
        EXPECT_NEAR (h, 0.0, 1e-12);
    }

    TEST (OnePoleTrapezoidal, UnpreparedLowpassIsSilentAndHighpassPasses)
    {
        OnePoleLowpass lp;
        OnePoleHighpass hp;
        double a = 0.5, b = -0.25, c = 0.5, d = -0.25;
        lp.processStereo (a, b);
        hp.processStereo (c, d);
        EXPECT_EQ (a, 0.0);
        EXPECT_EQ (b, 0.0);
        EXPECT_EQ (c, 0.5);
        EXPECT_EQ (d, -0.25);
    }

    // Cutoffs at or above half the rate (a 12 kHz setting at 22.05 kHz, say) would
    // turn tan() negative and the recursion unstable; they are limited just below.
    TEST (OnePoleTrapezoidal, CutoffsAboveHalfTheRateStayStable)
    {
        for (float cutoff : { 11025.0f, 12000.0f, 20000.0f, 1.0e9f })
        {
            OnePoleLowpass lp;
            prepare (lp, 22050.0f, cutoff);
            double peak = 0.0;
            for (int i = 0; i < 50000; ++i)
            {
                double x = (i % 7) < 3 ? 1.0 : -1.0;
                lp.processMono (x);
                peak = std::max (peak, std::abs (x));
            }
            EXPECT_TRUE (std::isfinite (peak)) << cutoff;
            EXPECT_LT (peak, 2.0) << cutoff;
        }
    }

    // After a signal stops, the decaying states never become subnormal numbers.
    // Runs the sample calls of a and a step form of b (made by makeSteps) side
    // by side over runs of uneven lengths (a tone, then silence), on both lanes
    // or the left alone; each sample's outputs go to `compare`. Runs follow
    // while more (run, sample) holds, or until an assertion fails.
    template <typename Filter>
    struct SampleAndStepForms
    {
        Filter a, b;
        SampleAndStepForms (float rate, float cutoff)
        {
            prepare (a, rate, cutoff);
            prepare (b, rate, cutoff);
        }
    };

    template <typename Filter, typename MakeSteps, typename Compare, typename More>
    void runStepsBesideSamples (SampleAndStepForms<Filter>& forms, int lanes, MakeSteps makeSteps, Compare compare,
                                More more)
    {
        auto& [a, b] = forms;
        const int runs[] = { 1, 128, 5, 64, 3, 100 };
        int i = 0;
        for (int j = 0; more (j, i); ++j)
        {
            auto steps = makeSteps (b);
            for (int k = 0; k < runs[j % 6]; ++k, ++i)
            {
                double l = i < 2000 ? std::sin (0.05 * i) : 0.0, r = i < 2000 ? 0.3 * std::cos (0.011 * i) : 0.0;
                const double bl = steps (0, l), br = lanes == 2 ? steps (1, r) : r;
                if (lanes == 1)
                    a.processMono (l);
                else
                    a.processStereo (l, r);
                compare (i, l, r, bl, br, steps);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            b.keep (steps);
        }
    }

    // The trapezoidal forms' run steps (states in locals) against their
    // sample calls, bit for bit, over runs of uneven lengths; a mono run
    // leaves the right state as it was.
    template <typename Filter>
    void checkTrapezoidalSteps (float rate, float cutoff)
    {
        for (int lanes : { 1, 2 })
        {
            SampleAndStepForms<Filter> forms (rate, cutoff);
            auto& [a, b] = forms;
            runStepsBesideSamples (
                forms, lanes, [] (Filter& f) { return f.steps(); },
                [lanes] (int i, double l, double r, double bl, double br, const auto&) {
                    ASSERT_EQ (l, bl) << lanes << " at " << i;
                    ASSERT_EQ (r, br) << lanes << " at " << i;
                },
                [] (int j, int) { return j < 60; });
            if (::testing::Test::HasFatalFailure())
                return;
            EXPECT_EQ (a.getLeftState(), b.getLeftState());
            EXPECT_EQ (a.getRightState(), b.getRightState());
        }
    }

    TEST (OnePoleTrapezoidal, StepsMatchTheSampleForm)
    {
        checkTrapezoidalSteps<OnePoleHighpass> (48000.0f, 10.0f);
        checkTrapezoidalSteps<OnePoleHighpass> (22050.0f, 3000.0f);
        checkTrapezoidalSteps<OnePoleLowpass> (192000.0f, 800.0f);
    }

    // The path form of the trapezoidal steps computes the same filter with
    // the output formed beside the state's update: its outputs follow the
    // sample calls to within double rounding of the signal's size (1e-12 of
    // the peak, far below a float step), in both lanes and over runs of
    // uneven lengths, and after the signal stops its states end at 0 or a
    // residue of the guard's last bit, never subnormal.
    template <typename Filter>
    void checkTrapezoidalPathSteps (float rate, float cutoff)
    {
        for (int lanes : { 1, 2 })
        {
            SampleAndStepForms<Filter> forms (rate, cutoff);
            const auto& b = forms.b;
            double worst = 0.0;
            bool allNormal = true;
            runStepsBesideSamples (
                forms, lanes, [] (Filter& f) { return f.pathSteps(); },
                [&] (int, double l, double r, double bl, double br, const auto& steps) {
                    worst = std::max ({ worst, std::abs (l - bl), std::abs (r - br) });
                    allNormal = allNormal && isNormalOrZero (bl) && isNormalOrZero (br)
                                && isNormalOrZero (steps.s[0]) && isNormalOrZero (steps.s[1]);
                },
                [] (int, int i) { return i < 400000; });
            EXPECT_LT (worst, 1e-12) << lanes << " lanes, " << rate << " Hz, fc " << cutoff;
            EXPECT_TRUE (allNormal) << lanes;
            EXPECT_LT (std::abs (b.getLeftState()), 1e-30) << lanes;
            EXPECT_LT (std::abs (b.getRightState()), 1e-30) << lanes;
            if (lanes == 1)
                EXPECT_EQ (b.getRightState(), 0.0) << "a mono run leaves the right state as it was";
        }
    }

    TEST (OnePoleTrapezoidal, PathStepsFollowTheSampleFormToRounding)
    {
        checkTrapezoidalPathSteps<OnePoleHighpass> (48000.0f, 10.0f);
        checkTrapezoidalPathSteps<OnePoleHighpass> (22050.0f, 3000.0f);
        checkTrapezoidalPathSteps<OnePoleHighpass> (192000.0f, 10.0f);
        checkTrapezoidalPathSteps<OnePoleLowpass> (192000.0f, 800.0f);
        checkTrapezoidalPathSteps<OnePoleLowpass> (44100.0f, 20000.0f);
    }

    TEST (OnePoleFamily, DecayEndsInZeroNotSubnormals)
    {
        OnePole a;
        OnePoleLowpass b;
        prepare (a, 44100.0f, 10.0f);
        prepare (b, 44100.0f, 10.0f);
        double ya = 1.0, yb = 1.0;
        float yf = 1.0f, yr = 1.0f;
        a.processMono (ya);
        b.processMono (yb);
        bool allNormal = true;
        for (int i = 0; i < 1500000; ++i)
        {
            ya = 0.0;
            yb = 0.0;
            a.processMono (ya);
            b.processMono (yb);
            yf = 0.0f;
            yr = 0.0f;
            a.lowpassStereoFloat (yf, yr);
            allNormal = allNormal && isNormalOrZero (ya) && isNormalOrZero (yb) && isNormalOrZero (yf)
                        && isNormalOrZero (a.getLeftState()) && isNormalOrZero (b.getLeftState());
        }
        EXPECT_TRUE (allNormal);
        // The flush may leave a residue of the order of the last bit of 1e-20.
        EXPECT_LT (std::abs (a.getLeftState()), 1e-30);
        EXPECT_LT (std::abs (b.getLeftState()), 1e-30);
    }
    // At the base rates the top-matched low-pass is its RC (1 / sqrt (1 + (f /
    // fc)^2), measured with sines): within 0.15 dB to a tenth of the rate and 1
    // dB up to half of it, where the bare impulse-invariant pole is 2-4 dB hot.
    // From 68 kHz on it is OnePole, sample for sample, in both lanes.
    TEST (OnePoleTopMatched, FollowsItsRcToHalfTheRateAtTheBaseRates)
    {
        for (float rate : { 44100.0f, 48000.0f })
            for (float cutoff : { 3841.0f, 6418.0f, 8284.0f, 15000.0f })
            {
                OnePoleTopMatched f;
                prepare (f, rate, cutoff);
                double worstLow = 0.0, worstTop = 0.0;
                for (double hz = 50.0; hz < 0.49 * rate; hz *= 1.1)
                {
                    f.clearState();
                    const double measured = gainDb ([&f] (double x) { f.processMono (x); return x; }, hz, rate);
                    const double rc = toDb (1.0 / std::sqrt (1.0 + (hz / cutoff) * (hz / cutoff)));
                    double& worst = hz <= 0.1 * rate ? worstLow : worstTop;
                    worst = std::max (worst, std::abs (measured - rc));
                }
                EXPECT_LT (worstLow, 0.15) << rate << " Hz, fc " << cutoff;
                EXPECT_LT (worstTop, 1.0) << rate << " Hz, fc " << cutoff;
            }

        for (float rate : { 88200.0f, 96000.0f, 384000.0f })
        {
            OnePole bare;
            OnePoleTopMatched matched;
            prepare (bare, rate, 15000.0f);
            prepare (matched, rate, 15000.0f);
            for (int i = 0; i < 2000; ++i)
            {
                const double x = std::sin (0.37 * i) + 0.3 * std::sin (2.9 * i);
                double l = x, r = -0.5 * x, ml = x, mr = -0.5 * x;
                bare.processStereo (l, r);
                matched.processStereo (ml, mr);
                ASSERT_EQ (ml, l) << rate << " Hz, sample " << i;
                ASSERT_EQ (mr, r) << rate << " Hz, sample " << i;
            }
        }
    }
}
