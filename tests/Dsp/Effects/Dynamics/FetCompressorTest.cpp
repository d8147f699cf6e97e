// The FET compressor: the gain stage against its analog prototype on a knob
// grid, the rectifier's settled envelope against an independent long-double
// solve, the envelope's fall after the input stops against the RC law, the
// FET law's figures, the Newton bound and its finiteness guard, and the
// engine's clearing; the packed exponential of the diodes' currents
// against long double. (The static curve, LinkOn and Level run for every
// compressor in CompressorSuiteTest.cpp.)

#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"
#include "Dsp/Effects/Dynamics/FetCompressor.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    using EffectTest::prepare;

    using EffectTest::tone;

    OS2FullRectifier makeRectifier (float rate, float release)
    {
        OS2FullRectifier r;
        r.setSampleRate (rate);
        r.initialise();
        r.setRelease (release);
        r.update();
        r.clearState();
        return r;
    }

    TEST (FetCompressor, GainStageMatchesItsPrototypeOnAKnobGrid)
    {
        const float fs = 96000.0f;
        for (float knob : { 0.0f, 0.2f, 0.5f, 1.0f })
        {
            OS2GainStage g;
            g.setSampleRate (fs);
            g.initialise();
            g.setCompression (knob);
            g.update();
            const double rg = (1.0 - (1.0 - (std::pow (5.445, 1.0 - knob) - 1.0) / 4.445)) * 100000.0 + 10000.0;
            const double compression = 1.0 - (std::pow (5.445, 1.0 - knob) - 1.0) / 4.445;
            for (double hz : { 30.0, 100.0, 1000.0, 10000.0 })
            {
                g.clearState();
                const double w = 2 * pi * hz / fs;
                const auto measured = EffectTest::sineResponse (g, w, (size_t) fs);
                const std::complex<double> s (0.0, 2.0 * fs * std::tan (w / 2.0));
                const auto expected = (0.010017558139534883 * s + (compression * 100000.0 + 150000.0 + rg) * 4.7082523255813945e-8 * s * s)
                                      / (1.0 + (rg * 4.7e-6 + 0.010017558139534883) * s + rg * 4.7082523255813945e-8 * s * s);
                EXPECT_NEAR (std::abs (measured - expected), 0.0, 2e-3 * std::abs (expected)) << knob << " " << hz;
                if (hz >= 1000.0 && hz <= 1000.0)
                    EXPECT_NEAR (std::abs (measured), 260000.0 / rg, 0.02 * 260000.0 / rg) << knob;
            }
            // No path at 0 Hz.
            g.clearState();
            double y = 0.0;
            for (int i = 0; i < 960000; ++i) // 19 of the slowest time constant (0.53 s)
            {
                y = 1.0;
                g.processMono (y);
            }
            EXPECT_NEAR (y, 0.0, 1e-6) << knob;
        }
    }

    // Settled for a constant input: no current in the capacitor, so the release
    // resistor carries what the 1500 Ohm resistor brings: f = e (1 + 1500 G),
    // and the 1500 Ohm current equals the two diodes'. Solved by bisection.
    TEST (FetCompressor, RectifierSettlesAtTheIndependentSolution)
    {
        for (float release : { 0.0f, 0.2f })
            for (double x : { 0.3, 2.0, -5.0, 9.0 })
            {
                auto rect = makeRectifier (96000.0f, release);
                for (int i = 0; i < 192000; ++i)
                    rect.processSample (x);
                const long double G = 1.0L / (long double) (release * 280000.0f + 20000.0f);
                auto f = [&] (long double e) {
                    const long double j = e * (1 + 1500 * G);
                    return (j - e) / 1500 - 2.6e-6L * (expl (25 * (x - j)) - 1) - 2.6e-6L * (expl (25 * (-x - j)) - 1);
                };
                long double lo = 0.0L, hi = 20.0L;
                for (int i = 0; i < 200; ++i)
                {
                    const long double mid = (lo + hi) / 2;
                    (f (mid) > 0) == (f (lo) > 0) ? lo = mid : hi = mid;
                }
                EXPECT_NEAR (rect.getEnvelope (0), (double) lo, 1e-9 + 1e-6 * (double) lo) << release << " " << x;
            }
    }

    // After the input stops the diodes leak their saturation currents (2 x 2.6 uA)
    // out of the envelope node while the release resistor discharges it: e + I R
    // falls as exp(-t / RC), C = 5 uF.
    TEST (FetCompressor, EnvelopeFallsWithTheReleaseTimeConstant)
    {
        const float rate = 96000.0f;
        for (float release : { 0.0f, 0.2f, 1.0f })
        {
            auto rect = makeRectifier (rate, release);
            for (int i = 0; i < 48000; ++i)
                rect.processSample (6.0 * std::sin (2 * pi * 500.0 * i / rate));
            const double R = release * 280000.0 + 20000.0, I = 5.2e-6;
            for (int i = 0; i < 96; ++i)
                rect.processSample (0.0);
            const double e0 = rect.getEnvelope (0);
            ASSERT_GT (e0, 2.0);
            const int span = (int) (0.3 * 5e-6 * R * rate);
            for (int i = 0; i < span; ++i)
                rect.processSample (0.0);
            const double e1 = rect.getEnvelope (0);
            EXPECT_NEAR ((e1 + I * R) / (e0 + I * R), std::exp (-(double) span / rate / (5e-6 * R)), 2e-3) << release;
        }
    }

    TEST (FetCompressor, FetLawAndRectifierFigures)
    {
        EXPECT_NEAR (OS2FullRectifier::fetResistance (1.3719999), 324.0, 1e-3);
        EXPECT_GT (OS2FullRectifier::fetResistance (0.0), 5e16);
        EXPECT_LT (OS2FullRectifier::fetResistance (1.5), 324.0);

        auto rest = makeRectifier (88200.0f, 0.2f);
        for (int i = 0; i < 1000; ++i)
            EXPECT_GT (rest.processSample (0.0), 5e15);

        // Full scale from rest: about 13 mV per doubled-rate step, over a hundred solver steps.
        auto loud = makeRectifier (88200.0f, 0.2f);
        loud.processSample (9.0);
        EXPECT_NEAR (loud.getEnvelope (0), 0.013, 0.003);
        EXPECT_LE (loud.getWorstIterations(), OS2FullRectifier::maxIterations);
        EXPECT_GT (loud.getWorstIterations(), 80);
        std::printf ("FET rectifier: %d solver steps from rest at 9 V (bound %d)\n", loud.getWorstIterations(),
                     OS2FullRectifier::maxIterations);

        // Not a number in: the last finite state stands.
        auto bad = makeRectifier (88200.0f, 0.2f);
        bad.processSample (1.0);
        const double before = bad.getEnvelope (0);
        const double r = bad.processSample (std::numeric_limits<double>::quiet_NaN());
        EXPECT_TRUE (std::isfinite (r));
        EXPECT_EQ (bad.getEnvelope (0), before);
        EXPECT_TRUE (std::isfinite (bad.processSample (1.0)));
    }

    // The divider's factor from its amplitude D against the FET law's own
    // 324 / g in long double: within rounding across the envelope's range,
    // the law's floor (pinch-off) included.
    TEST (FetCompressor, DividerAmplitudeKeepsTheFetLaw)
    {
        double worst = 0.0;
        for (int i = -2000; i <= 12000; ++i)
        {
            const double e = (double) i * 1e-3 + (double) (i % 7) * 1.3e-7;
            const double D = OS2FullRectifier::dividerAmplitude (e);
            const long double v = std::max ((long double) e - 1.3719999L, -1.3719999L);
            const long double g = (1.0L + v / 1.372L) * (1.0L + v / 1.372L);
            const long double R = 324.0L / g, truth = R / (R + 82000.0L);
            const long double factor = 324.0L / (324.0L + (long double) D * (long double) D);
            worst = std::max (worst, (double) std::abs ((factor - truth) / truth));
        }
        EXPECT_LE (worst, 1e-13);
    }

    // The stereo solve's lanes are each channel's own: the left gives the
    // bits of a mono solve on its input, beside a right fed tones, silence
    // or not a number (whose state then stands, while the left moves on).
    TEST (FetCompressor, StereoLanesAreMonoSolvesEvenBesideABadLane)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const int partner : { 0, 1, 2 })
        {
            auto mono = makeRectifier (96000.0f, 0.3f), stereo = makeRectifier (96000.0f, 0.3f);
            for (int i = 0; i < 4000; ++i)
            {
                const double x = 3.0 * std::sin (2 * pi * 220.0 * i / 96000.0) * (i < 2000 ? 1.0 : 0.1);
                const double y = partner == 0 ? 0.0 : partner == 1 ? 8.0 * std::sin (2 * pi * 97.0 * i / 96000.0)
                                                                   : (i % 3 == 0 ? nan : 1.0);
                const double rightBefore = stereo.getEnvelope (1);
                mono.processSample (x);
                double l = x, r = y;
                stereo.processSampleStereo (l, r);
                ASSERT_EQ (stereo.getEnvelope (0), mono.getEnvelope (0)) << partner << " " << i;
                if (std::isnan (y))
                    ASSERT_EQ (stereo.getEnvelope (1), rightBefore) << i;
                ASSERT_TRUE (std::isfinite (stereo.getEnvelope (1))) << partner << " " << i;
            }
        }
    }

    // The packed clamp (the stage's +-9 V limit) is std::clamp lane by lane,
    // bounds, infinities and not a number included.
    TEST (FetCompressor, PairClampIsTheLibrarysLaneByLane)
    {
        const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
        const double values[] = { -inf, -12.0, -9.0, -8.999999, -0.0, 0.0, 3.5, 9.0, 9.000001, 1e300, inf, nan };
        for (const double a : values)
            for (const double b : values)
            {
                const PairMath::Pair c = PairMath::clamp (PairMath::Pair { a, b }, -9.0, 9.0);
                const double want[2] = { std::clamp (a, -9.0, 9.0), std::clamp (b, -9.0, 9.0) };
                for (int i = 0; i < 2; ++i)
                {
                    if (std::isnan (want[i]))
                    {
                        EXPECT_TRUE (std::isnan (c[i])) << a << " " << b;
                        continue;
                    }
                    EXPECT_EQ (c[i], want[i]) << a << " " << b;
                    EXPECT_EQ (std::signbit (c[i]), std::signbit (want[i])) << a << " " << b;
                }
            }
    }

    // clearState returns to the fixed start values bit for bit.
    TEST (FetCompressor, ClearStateReturnsToTheFixedStartValues)
    {
        const float fs = 48000.0f;
        OS2Compressor e;
        prepare (e, fs, 2);
        auto render = [&] {
            auto a = tone (0.8, 440.0, fs, 4096), b = tone (0.3, 660.0, fs, 4096);
            e.process (a.data(), b.data(), 4096);
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };
        e.clearState();
        const auto first = render();
        e.clearState();
        EXPECT_EQ (e.getFetResistance (0), OS2Compressor::clearedResistance);
        EXPECT_EQ (render(), first);
    }

    // The packed exponential: within 5e-16 of the true value, relative (about
    // two units in the last place), over the whole range it computes itself, and each lane alone
    // decides its result, so a lane beside an argument out of range (which
    // takes the library's exp), NaN or infinity gives the bits it gives
    // beside any other.
    TEST (FetCompressor, PairExpWithinTwoUlpAndLanesIndependent)
    {
        const double partners[] = { 0.0, 1.5, -699.0, 800.0, -1e300, std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN() };
        double worst = 0.0;
        for (int i = -70000; i <= 70000; ++i)
        {
            const double y = (double) i * 0.01 + (double) (i % 7) * 1.23e-5; // not only grid points
            const PairMath::Pair alone = PairMath::exp (PairMath::Pair { y, 0.0 });
            const long double truth = std::exp ((long double) y);
            worst = std::max (worst, (double) std::abs (((long double) alone[0] - truth) / truth));
            if (i % 997 == 0)
                for (const double p : partners)
                {
                    const PairMath::Pair paired = PairMath::exp (PairMath::Pair { p, y });
                    ASSERT_EQ (paired[1], alone[0]) << y << " beside " << p;
                }
        }
        EXPECT_LE (worst, 5e-16);
        for (const double y : { 700.5, -720.0, 750.0, -1e300, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity() })
            EXPECT_EQ (PairMath::exp (PairMath::Pair { y, 1.0 })[0], std::exp (y)) << y;
        EXPECT_TRUE (std::isnan (PairMath::exp (PairMath::Pair { std::numeric_limits<double>::quiet_NaN(), 1.0 })[0]));
    }
} // namespace
