// The fixed low shelf of the Lattora I lead cores against its analog
// prototype, the cookbook low shelf A (s^2 + (sqrt A / Q) s + A) /
// (A s^2 + (sqrt A / Q) s + 1) with s normalised to the corner, which the
// design maps to z with the corner pre-warped: s = j tan (w / 2) / tan (w0 / 2).

#include <gtest/gtest.h>

#include "Dsp/Amps/Lattora/LattoraShelfGainStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    Complex shelfPrototype (double frequency, double q, double gainDb, double f, double fs)
    {
        const long double A = std::pow (10.0L, (long double) gainDb / 40.0L);
        const Complex s (0.0L, std::tan (StageTest::pi * (long double) f / (long double) fs)
                                   / std::tan (StageTest::pi * (long double) frequency / (long double) fs));
        const long double k = std::sqrt (A) / (long double) q;
        return A * (s * s + k * s + A) / (A * s * s + k * s + 1.0L);
    }

    std::vector<Complex> measure (AZLowShelf& shelf, const std::vector<double>& frequencies, double fs, long length)
    {
        return StageTest::measuredResponse ([&] (double& x) { shelf.processSample (x); }, frequencies, fs, length);
    }

    double db (Complex h) { return 20.0 * std::log10 ((double) std::abs (h)); }

    std::vector<double> coefficientsOf (const AZLowShelf& shelf)
    {
        return { shelf.getCoefficients(), shelf.getCoefficients() + 5 };
    }

    TEST (AZLowShelf, MatchesThePrewarpedAnalogShelf)
    {
        struct Setting
        {
            float frequency, q, gainDb;
        };
        const Setting settings[] = { { 30.0f, 0.5f, 10.0f }, { 200.0f, 0.707f, -6.0f }, { 5000.0f, 2.0f, 12.0f } };
        const double rates[] = { 44100.0, 96000.0, 352800.0 };
        const std::vector<double> frequencies { 10.0, 30.0, 100.0, 400.0, 2000.0, 5000.0, 12000.0, 20000.0 };

        for (const auto& s : settings)
            for (double fs : rates)
            {
                AZLowShelf shelf;
                shelf.setSampleRate ((float) fs);
                shelf.setShelf (s.frequency, s.q, s.gainDb);
                const auto measured = measure (shelf, frequencies, fs, (long) (fs * 2.0));
                for (size_t i = 0; i < frequencies.size(); ++i)
                {
                    const Complex expected = shelfPrototype (s.frequency, s.q, s.gainDb, frequencies[i], fs);
                    EXPECT_LT ((double) (std::abs (measured[i] - expected) / std::abs (expected)), 1.0e-9)
                        << s.frequency << " Hz, Q " << s.q << ", " << s.gainDb << " dB at " << fs << ": " << frequencies[i]
                        << " Hz";
                }
            }
    }

    // The lead cores' setting: +10 dB at 0 Hz, +5 dB at the 30 Hz corner, 0 dB
    // at half the rate, at every rate the cores run at.
    TEST (AZLowShelf, LeadCoreSettingLevels)
    {
        for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        {
            AZLowShelf shelf;
            shelf.setSampleRate ((float) fs);
            shelf.setShelf (30.0f, 0.5f, 10.0f);
            const auto h = measure (shelf, { 0.0, 30.0, fs / 2.0 }, fs, (long) fs);
            EXPECT_NEAR (db (h[0]), 10.0, 1.0e-6) << fs;
            EXPECT_NEAR (db (h[1]), 5.0, 1.0e-6) << fs;
            EXPECT_NEAR (db (h[2]), 0.0, 1.0e-6) << fs;
        }
    }

    TEST (AZLowShelf, ArgumentsAreClampedToTheirRanges)
    {
        struct Row
        {
            float given[3], clamped[3];
        };
        const Row rows[] = {
            { { 5.0f, 0.5f, 10.0f }, { 20.0f, 0.5f, 10.0f } },
            { { 50000.0f, 0.5f, 10.0f }, { 20000.0f, 0.5f, 10.0f } },
            { { 30.0f, 0.0f, 10.0f }, { 30.0f, 0.001f, 10.0f } },
            { { 30.0f, 100.0f, 10.0f }, { 30.0f, 24.0f, 10.0f } },
            { { 30.0f, 0.5f, -40.0f }, { 30.0f, 0.5f, -24.0f } },
            { { 30.0f, 0.5f, 40.0f }, { 30.0f, 0.5f, 24.0f } },
            { { -1.0f, -3.0f, -100.0f }, { 20.0f, 0.001f, -24.0f } },
        };
        for (const auto& r : rows)
        {
            AZLowShelf given, clamped;
            given.setSampleRate (48000.0f);
            clamped.setSampleRate (48000.0f);
            given.setShelf (r.given[0], r.given[1], r.given[2]);
            clamped.setShelf (r.clamped[0], r.clamped[1], r.clamped[2]);
            EXPECT_EQ (coefficientsOf (given), coefficientsOf (clamped)) << r.given[0] << ", " << r.given[1] << ", " << r.given[2];
        }
    }

    // Arguments that are not numbers, or a rate of 0, give no usable design: the
    // shelf keeps the one it had and never outputs NaN.
    TEST (AZLowShelf, UnusableArgumentsKeepTheDesign)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        AZLowShelf shelf;
        shelf.setSampleRate (48000.0f);
        shelf.setShelf (30.0f, 0.5f, 10.0f);
        const auto design = coefficientsOf (shelf);

        shelf.setShelf (nan, 0.5f, 10.0f);
        shelf.setShelf (30.0f, nan, 10.0f);
        shelf.setShelf (30.0f, 0.5f, nan);
        EXPECT_EQ (coefficientsOf (shelf), design);
        shelf.setSampleRate (0.0f);
        shelf.setShelf (30.0f, 0.5f, 10.0f);
        EXPECT_EQ (coefficientsOf (shelf), design);

        double x = 1.0;
        shelf.processSample (x);
        EXPECT_TRUE (std::isfinite (x));
    }

    // Left and right have their own states; the mono call uses the left one;
    // clear and reset start both afresh.
    TEST (AZLowShelf, ChannelsAndClear)
    {
        AZLowShelf stereo, reference;
        for (AZLowShelf* s : { &stereo, &reference })
        {
            s->setSampleRate (44100.0f);
            s->setShelf (30.0f, 0.5f, 10.0f);
        }

        for (int n = 0; n < 500; ++n)
        {
            double l = std::sin (0.01 * n), r = n == 0 ? 1.0 : 0.0;
            double expectedLeft = l;
            stereo.processStereoSample (l, r);
            reference.processSample (expectedLeft);
            ASSERT_EQ (l, expectedLeft) << n;
        }

        // Mono continues the left channel.
        double m = 0.5, expected = 0.5;
        stereo.processSample (m);
        reference.processSample (expected);
        EXPECT_EQ (m, expected);

        // After clear (and reset) the impulse response starts again.
        AZLowShelf fresh;
        fresh.setSampleRate (44100.0f);
        fresh.setShelf (30.0f, 0.5f, 10.0f);
        stereo.clear();
        reference.reset();
        for (int n = 0; n < 100; ++n)
        {
            double a = n == 0 ? 1.0 : 0.0, b = a, c = a, d = a;
            stereo.processStereoSample (a, b);
            reference.processSample (c);
            fresh.processSample (d);
            ASSERT_EQ (a, d) << n;
            ASSERT_EQ (b, d) << n;
            ASSERT_EQ (c, d) << n;
        }
    }
}
