// The compressors' two-times resampler: the elliptic filter's measured
// response (its impulse response transformed here) in the pass band and the
// stop band, and the whole up-circuit-down path around a circuit that passes
// its input: a constant settles at itself, a tone keeps its level; the
// zero-stuffed steps against the full ones.

#include "Dsp/Effects/Dynamics/TwoTimesResampler.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    double responseDb (const std::vector<double>& h, double fraction)
    {
        std::complex<double> sum = 0, turn = 1;
        const auto rotate = std::polar (1.0, -2 * pi * fraction);
        for (double v : h)
        {
            sum += v * turn;
            turn *= rotate;
        }
        return 20 * std::log10 (std::abs (sum));
    }

    TEST (TwoTimesResampler, EllipticFilterResponse)
    {
        EllipticHalfBand f;
        std::vector<double> h (1 << 14);
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = f.step (i == 0 ? 1.0 : 0.0);

        double worstPass = 0.0, leastStop = 1e9;
        for (double fr = 0.0; fr <= 0.196; fr += 0.0005)
            worstPass = std::max (worstPass, std::abs (responseDb (h, fr)));
        for (double fr = 0.248; fr <= 0.5; fr += 0.0005)
            leastStop = std::min (leastStop, -responseDb (h, fr));
        EXPECT_LT (worstPass, 0.001);
        EXPECT_GE (leastStop, 59.5);
        EXPECT_NEAR (responseDb (h, 0.2126), -3.0, 0.1);
        EXPECT_NEAR (responseDb (h, 0.2407), -40.0, 1.0);
    }

    // The image filter's steps of a zero-stuffed input (the sample's and
    // the zero's, each with only its own taps) give the full step's bits,
    // one lane and two, from the cleared state on.
    TEST (TwoTimesResampler, ZeroStuffedStepsAreTheFullStepsBitForBit)
    {
        EllipticHalfBand full, stuffed, fullPair, stuffedPair;
        unsigned seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (double) (seed >> 8) / 8388608.0 - 1.0;
        };
        for (int i = 0; i < 20000; ++i)
        {
            const double x = (i / 1000) % 3 == 2 ? 0.0 : next() * (i % 5000 < 2500 ? 1.0 : 1e-6);
            const double y = next();
            ASSERT_EQ (stuffed.stepSample<double> (2.0 * x), full.step (2.0 * x)) << i;
            ASSERT_EQ (stuffed.stepZero<double>(), full.step (0.0)) << i;
            const StereoLanes a = stuffedPair.stepSample (StereoLanes::of (2.0 * x, 2.0 * y));
            const StereoLanes b = fullPair.step (StereoLanes::of (2.0 * x, 2.0 * y));
            ASSERT_EQ (a.left(), b.left()) << i;
            ASSERT_EQ (a.right(), b.right()) << i;
            const StereoLanes c = stuffedPair.stepZero<StereoLanes>();
            const StereoLanes d = fullPair.step (StereoLanes::splat (0.0));
            ASSERT_EQ (c.left(), d.left()) << i;
            ASSERT_EQ (c.right(), d.right()) << i;
        }
    }

    TEST (TwoTimesResampler, PassingCircuitKeepsConstantsAndTones)
    {
        TwoTimesResampler r;
        auto identity = [] (double v) { return v; };
        double out = 0.0;
        for (int i = 0; i < 2000; ++i)
            out = r.processMono (0.4, identity);
        EXPECT_NEAR (out, 0.4, 0.4 * 1e-5); // the published coefficients: DC gain 1 within 1e-5

        // A tone at 0.35 of the module rate (0.175 of the doubled rate) keeps its level.
        r.clearState();
        double peak = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            double l = std::sin (2 * pi * 0.35 * i), rr = 0.5 * std::cos (2 * pi * 0.35 * i);
            r.processStereo (l, rr, [] (double&, double&) {});
            if (i > 10000)
                peak = std::max (peak, std::abs (l));
        }
        EXPECT_NEAR (peak, 1.0, 0.01);
    }
} // namespace
