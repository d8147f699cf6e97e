// The bucket-brigade blocks: the modulated delay line (lengths, fractional
// reads, glides, clamps, stereo against two mono lines), the saturation
// curves (values, smooth limits, bias), and the compander's static laws and
// round trip.

#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdSaturation.h"
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    // Jumping to the targets last makes the line start at its settings with no glide under way.
    // Tests that want a glide set new values afterwards and start it themselves.
    void prepareLine (ModulatingDelayLine& line, float fs, float delayMs, float depthMs)
    {
        line.setSampleRate (fs);
        line.setDelay (delayMs);
        line.setDepth (depthMs);
        line.reset();
        line.jumpToTargets();
    }

    std::vector<double> noise (int n, unsigned seed) { return SeededNoise::uniform ((size_t) n, seed, -1.0, 1.0); }

    TEST (ModulatingDelayLine, LengthsByRateAndMaxDelay)
    {
        struct Case
        {
            float fs;
            float maxDelay; // 0: the default
            int length;
            int delayGlide;
            int depthGlide;
        };
        // The buffer holds the maximum delay plus 110 ms, truncated to whole samples: 44100 x 2.11
        // = 93051, with a 4000 ms maximum 44100 x 4.11 = 181251, and 22050 x 2.11 = 46525.5 gives
        // 46525. Glide lengths are powers of two that follow the rate, the delay's sixteen times
        // the depth's.
        const Case cases[] = {
            { 44100.0f, 0.0f, 93051, 32768, 2048 },
            { 44100.0f, 4000.0f, 181251, 32768, 2048 },
            { 22050.0f, 0.0f, 46525, 16384, 1024 },
            { 96000.0f, 0.0f, 202560, 65536, 4096 },
            { 192000.0f, 0.0f, 405120, 131072, 8192 },
        };
        for (const auto& c : cases)
        {
            ModulatingDelayLine line;
            line.setSampleRate (c.fs);
            if (c.maxDelay > 0.0f)
                line.setMaxDelay (c.maxDelay);
            EXPECT_EQ (line.getBufferLength(), c.length) << c.fs << " " << c.maxDelay;
            EXPECT_EQ (line.getDelayGlideLength(), c.delayGlide) << c.fs;
            EXPECT_EQ (line.getDepthGlideLength(), c.depthGlide) << c.fs;
        }

        ModulatingDelayLine line;
        line.setSampleRate (44100.0f);
        // Both values are beyond their limits, 2000 ms (the default maximum) and 100 ms. Together
        // these stay within the buffer's 2110 ms.
        line.setDelay (5000.0f);
        line.setDepth (150.0f);
        EXPECT_EQ (line.getDelay(), 2000.0f);
        EXPECT_EQ (line.getTargetDepth(), 100.0f);
        line.setDelay (-3.0f); // no lower limit
        EXPECT_EQ (line.getDelay(), -3.0f);
    }

    // With no delay and no depth the LFO's 0.7 has nothing to scale, and the sample just written
    // is the one read back, so equality is exact. The second line checks linear interpolation
    // between neighbouring samples.
    TEST (ModulatingDelayLine, ZeroDelayIsTheInputAndReadsInterpolate)
    {
        const auto x = noise (400, 7);
        ModulatingDelayLine line;
        prepareLine (line, 44100.0f, 0.0f, 0.0f);
        for (double v : x)
        {
            double s = v, tap = 0.0;
            line.process (s, tap, 0.7f);
            ASSERT_EQ (s, v);
            ASSERT_EQ (tap, v);
        }

        // 2 ms + 0.25 x 1 ms at 1 kHz: 2.25 samples behind the write point.
        ModulatingDelayLine frac;
        prepareLine (frac, 1000.0f, 2.0f, 1.0f);
        for (size_t n = 0; n < x.size(); ++n)
        {
            double s = x[n], tap = 0.0;
            frac.process (s, tap, 0.25f);
            // Before enough samples have gone in, the read falls on the cleared buffer, so the
            // missing past counts as 0. A read 2.25 samples back weighs the sample 2 back by 0.75
            // and the one 3 back by 0.25.
            const double past2 = n >= 2 ? x[n - 2] : 0.0, past3 = n >= 3 ? x[n - 3] : 0.0;
            ASSERT_NEAR (s, 0.75 * past2 + 0.25 * past3, 1e-6) << n;
        }
    }

    TEST (ModulatingDelayLine, TenMillisecondsIsFourHundredFortyOneSamplesInSinglePrecision)
    {
        ModulatingDelayLine line;
        prepareLine (line, 44100.0f, 10.0f, 0.0f);
        // The impulse enters at write index 500, where the single-precision read
        // position still resolves 441.00003 samples back.
        std::vector<double> out (1200);
        for (size_t n = 0; n < out.size(); ++n)
        {
            double s = n == 500 ? 1.0 : 0.0, tap = 0.0;
            line.process (s, tap, 0.0f);
            out[n] = s;
        }
        // 500 + 441 = 941 takes nearly all of the impulse. The excess of 0.00003 is one
        // single-precision step above 441 (2^-15), and it goes to the next sample as the
        // interpolation weight.
        EXPECT_NEAR (out[941], 0.99997, 1e-5);
        EXPECT_NEAR (out[942], 0.00003, 1e-5);
        EXPECT_GT (out[942], 0.0);
        EXPECT_NEAR (out[941] + out[942], 1.0, 1e-12);
        double elsewhere = 0.0;
        for (size_t n = 0; n < out.size(); ++n)
            if (n != 941 && n != 942)
                elsewhere += std::abs (out[n]);
        // Exactly 0, not merely small: a read mixes two adjacent samples, so the impulse may show
        // nowhere else.
        EXPECT_EQ (elsewhere, 0.0);
    }

    TEST (ModulatingDelayLine, GlidesLandExactlyOnTheirTargets)
    {
        ModulatingDelayLine line;
        prepareLine (line, 44100.0f, 10.0f, 2.0f);
        line.setDelay (20.0f);
        line.startDelayGlide();
        line.setDepth (4.0f);
        line.startDepthGlide();
        double s = 0.0, tap = 0.0;
        // n starts at 1 so that it equals the number of glide steps taken. Both glides are linear:
        // depth goes 2 to 4 over 2048 samples and is at 3 after 1024, delay goes 10 to 20 over
        // 32768 and is at 12.5 after 8192.
        for (int n = 1; n <= 32768; ++n)
        {
            line.process (s, tap, 0.0f);
            if (n == 1024)
            {
                EXPECT_NEAR (line.getCurrentDepth(), 3.0f, 1e-4f);
            }
            if (n == 2048)
            {
                EXPECT_EQ (line.getCurrentDepth(), 4.0f);
            }
            if (n == 8192)
            {
                EXPECT_NEAR (line.getCurrentDelay(), 12.5f, 1e-3f);
            }
            if (n == 32767)
            {
                // One step before the end the delay must still be short of its target, so a glide
                // that finishes early fails.
                EXPECT_LT (line.getCurrentDelay(), 20.0f);
            }
        }
        EXPECT_EQ (line.getCurrentDelay(), 20.0f);
        // One sample past the end: the finished glide must hold its target and not step beyond it.
        line.process (s, tap, 0.0f);
        EXPECT_EQ (line.getCurrentDelay(), 20.0f);
    }

    TEST (ModulatingDelayLine, StereoIsTwoMonoLinesSharingTheirSettings)
    {
        const auto xl = noise (3000, 1), xr = noise (3000, 2);
        ModulatingDelayLine stereo, monoL, monoR;
        // The glide is started on all three lines alike. A stereo call that advanced it once per
        // channel instead of once per frame would drift away from the mono lines.
        for (auto* l : { &stereo, &monoL, &monoR })
        {
            prepareLine (*l, 48000.0f, 5.0f, 3.0f);
            l->setDelay (8.0f);
            l->startDelayGlide();
        }
        for (size_t n = 0; n < xl.size(); ++n)
        {
            // Different LFOs and different noise on the two sides, so that swapped or shared
            // channels cannot pass unnoticed.
            const float lfoL = (float) std::sin (0.01 * (double) n), lfoR = (float) std::cos (0.013 * (double) n);
            double l = xl[n], r = xr[n], tl = 0.0, tr = 0.0, ml = xl[n], mr = xr[n], t = 0.0;
            stereo.processStereo (l, r, tl, tr, lfoL, lfoR);
            monoL.process (ml, t, lfoL);
            monoR.process (mr, t, lfoR);
            ASSERT_EQ (l, ml) << n;
            ASSERT_EQ (r, mr) << n;
            ASSERT_EQ (tl, l);
            ASSERT_EQ (tr, r);
        }
    }

    TEST (ModulatingDelayLine, ModulationOutsideItsRangeStaysInsideTheBuffer)
    {
        ModulatingDelayLine line;
        prepareLine (line, 44100.0f, 2000.0f, 100.0f);
        // At 2000 ms delay and 100 ms depth, 30 asks for 5000 ms, more than the buffer holds, and
        // -30 for -1000 ms, ahead of the write point. 1e30 and NaN give no usable index at all.
        // The ordinary -1 and 1 come last on the same line, so damage left behind by the others
        // would show.
        const float lfos[] = { 30.0f, -30.0f, 1.0e30f, std::nanf (""), -1.0f, 1.0f };
        for (float lfo : lfos)
            for (int n = 0; n < 64; ++n)
            {
                double s = 0.5, tap = 0.0;
                line.process (s, tap, lfo);
                ASSERT_TRUE (std::isfinite (s)) << lfo;
            }
    }

    TEST (BbdSaturation, CurveValues)
    {
        struct Case
        {
            double x;
            double plain;
            double biased;
        };
        // The cubic and its limits computed here from the circuit's polynomial.
        auto cubic = [] (double u) { return u - u * u / 8.0 - u * u * u / 18.0; };
        // The biased curve is the plain one taken at x - 0.74, less its value at -0.74. For x = 3
        // the plain curve is past its upper knee (about 1.81) and stays at 1.07106; the biased one
        // is at 2.26, also past it, and gives 1.07106 + 0.78594 = 1.85700. For -5 both are below
        // the lower knee, about -3.31.
        const Case cases[] = {
            { 0.0, 0.0, 0.0 },
            { 1.0, 0.8194444444444444, cubic (0.26) - cubic (-0.74) },
            { -1.0, -1.0694444444444444, cubic (-1.74) - cubic (-0.74) },
            { 3.0, 1.0710587333780515, 1.856996288933607 },
            { -5.0, -2.664808733338052, -1.8788711777824965 },
            { 0.3, cubic (0.3), cubic (-0.44) - cubic (-0.74) },
        };
        for (const auto& c : cases)
        {
            EXPECT_NEAR (BBDNonLinear::apply (c.x), c.plain, 1e-12) << c.x;
            EXPECT_NEAR (BbdBiasedNonLinear::apply (c.x), c.biased, 1e-12) << c.x;
        }
        EXPECT_NEAR (BBDNonLinear::apply (1.0), 0.8194444, 1e-7);
        EXPECT_NEAR (BBDNonLinear::apply (-1.0), -1.0694444, 1e-7);
        // Subtracting the value at the bias point makes silence come out as exact silence, with no
        // constant offset.
        EXPECT_EQ (BbdBiasedNonLinear::apply (0.0), 0.0);

        // Small signals: slope 1 for the plain curve, about 1.094 and nearly odd for the biased one.
        const double h = 1e-4;
        // The difference across zero cancels the square term, leaving the linear slope.
        EXPECT_NEAR ((BBDNonLinear::apply (h) - BBDNonLinear::apply (-h)) / (2 * h), 1.0, 1e-6);
        // The cubic's slope at -0.74 is 1 + 0.185 - 0.0913 = 1.0937.
        EXPECT_NEAR ((BbdBiasedNonLinear::apply (h) - BbdBiasedNonLinear::apply (-h)) / (2 * h), 1.094, 1e-3);
        // The curvature at the bias is only about -0.0033, so at 0.05 the two halves differ by
        // some 8e-6, just inside the tolerance.
        EXPECT_NEAR (BbdBiasedNonLinear::apply (0.05) + BbdBiasedNonLinear::apply (-0.05), 0.0, 1e-5);
    }

    TEST (BbdSaturation, RunsIntoItsLimitsWithoutStepOrKink)
    {
        for (double knee : { BbdSaturation::upperKnee, BbdSaturation::lowerKnee })
        {
            // copysign follows the knee's own sign, so inside is nearer zero and outside farther
            // from it for the negative knee as well.
            const double inside = knee - std::copysign (1e-6, knee);
            const double outside = knee + std::copysign (1e-6, knee);
            EXPECT_NEAR (BBDNonLinear::apply (inside), BBDNonLinear::apply (outside), 1e-10) << knee;
            // Slope of the cubic at the knee is 0.
            const double slope = 1.0 - knee / 4.0 - knee * knee / 6.0;
            EXPECT_NEAR (slope, 0.0, 1e-6) << knee;
        }
        // Monotonic over the whole range, stereo equal to mono.
        double previous = -1e9;
        // With the bias the curve is driven from -6.74 to 5.26, past both knees.
        for (double x = -6.0; x <= 6.0; x += 0.001)
        {
            const double y = BbdBiasedNonLinear::apply (x);
            // Beyond the knees the curve is flat, so equal neighbours are allowed, and 1e-15
            // leaves room for rounding.
            ASSERT_GE (y, previous - 1e-15) << x;
            previous = y;
            // Left and right get opposite signs, and the curve is not odd, so a right channel
            // computed from the left would not match mono.
            double l = x, r = -x, m = -x;
            BBDNonLinear plain;
            plain.processStereo (l, r);
            plain.processMono (m);
            ASSERT_EQ (r, m);
        }
    }

    template <class Half>
    void prepareHalf (Half& h, float fs, float farads)
    {
        h.setSampleRate (fs);
        h.setCapacitance (farads);
        // Comes after both settings because the detector's pole depends on the rate and the
        // capacitance together.
        h.update();
        h.clearState();
    }

    template <class Half>
    double settle (Half& h, double input, int samples = 44100)
    {
        double y = 0.0;
        // One second at 44.1 kHz by default. With 4.7e-7 F the detector's time constant is about
        // 4.7 ms, so some 200 of them pass and the last output can be taken as the static value.
        for (int n = 0; n < samples; ++n)
        {
            // Loaded afresh each time, because processMono overwrites its argument with the
            // output.
            y = input;
            h.processMono (y);
        }
        return y;
    }

    TEST (BbdCompander, StaticLaws)
    {
        struct Case
        {
            bool compressor;
            double in;
            double out;
        };
        // The compressor gives the square root of a steady level and the expander its square, each
        // within a gain limit. For 0.000001 the root would be 0.001, under the 0.003981 floor, so
        // the input is divided by the floor instead. The expander's gain stops at the reciprocal,
        // 1 / 0.003981 = 251.19316, which 300 runs into.
        const Case cases[] = {
            { true, 0.01, 0.1 },
            { true, 0.25, 0.5 },
            { true, 0.000001, 0.000001 / 0.003981 },
            { false, 0.1, 0.01 },
            { false, 0.5, 0.25 },
            { false, 300.0, 300.0 * 251.19316 },
        };
        for (const auto& c : cases)
        {
            // New halves for each row, so no detector level carries over from the row before.
            Compressor251 comp;
            Expander251 exp;
            prepareHalf (comp, 44100.0f, 4.7e-7f);
            prepareHalf (exp, 44100.0f, 4.7e-7f);
            const double y = c.compressor ? settle (comp, c.in) : settle (exp, c.in);
            // Compared as a ratio because the expected outputs run from about 0.00025 to 75358,
            // where one absolute tolerance could not serve.
            EXPECT_NEAR (y / c.out, 1.0, 1e-6) << c.compressor << " " << c.in;
        }
    }

    TEST (BbdCompander, DetectorCutoffAndFirstSample)
    {
        struct Case
        {
            float farads;
            double hz;
        };
        // The cutoffs are 1 / (2 pi R C) with R = 10000 ohms: 4.7e-7 F gives 33.86 Hz, and a
        // larger capacitor a lower cutoff.
        const Case cases[] = { { 4.7e-7f, 33.86 }, { 6.8e-7f, 23.41 }, { 1e-6f, 15.92 } };
        for (const auto& c : cases)
        {
            Compressor251 comp;
            prepareHalf (comp, 44100.0f, c.farads);
            // The detector's pole, read back as a frequency.
            const double hz = -std::log (-comp.getDetector().getA1()) * 44100.0 / (2.0 * pi);
            // The coefficient is the pole with its sign turned, so -A1 is exp(-2 pi f / fs), and
            // the logarithm above gets f back from it.
            EXPECT_NEAR (hz, c.hz, 0.01) << c.farads;
        }

        Compressor251 comp;
        prepareHalf (comp, 44100.0f, 4.7e-7f);
        // R C is 4.7 ms, or 207.3 samples, so 1 / (1 - a) is about 207.8. That is the gain a first
        // sample gets from a cleared detector, still below the 251.19 limit.
        const double a = std::exp (-2.0 * pi * (1.0 / (2.0 * pi * 10000.0 * 4.7e-7)) / 44100.0);
        double x = 0.001;
        comp.processMono (x);
        EXPECT_NEAR (x, 0.001 / (1.0 - a), 1e-6);
        EXPECT_NEAR (x / 0.001, 208.0, 1.0);
    }

    TEST (BbdCompander, SineThroughBothReturnsToItsLevel)
    {
        // All three levels keep the compressed signal well above the 0.003981 floor (the root of
        // 0.05 is about 0.22), so the expander's square can undo the compressor's root.
        for (double amplitude : { 0.05, 0.3, 1.0 })
        {
            Compressor251 comp;
            Expander251 exp;
            prepareHalf (comp, 48000.0f, 4.7e-7f);
            prepareHalf (exp, 48000.0f, 4.7e-7f);
            double sumIn = 0.0, sumOut = 0.0, sumMid = 0.0;
            for (int n = 0; n < 96000; ++n)
            {
                const double x = amplitude * std::sin (2.0 * pi * 440.0 * n / 48000.0);
                double l = x, r = x;
                comp.processStereo (l, r);
                // Copied before the expander overwrites l in place.
                const double mid = l;
                exp.processStereo (l, r);
                // Both channels carry the same input, so they must stay identical to the last bit
                // through both halves.
                ASSERT_EQ (l, r);
                // The first second is left for the detectors to settle; the sums cover the second
                // one.
                if (n >= 48000)
                {
                    sumIn += x * x;
                    sumMid += mid * mid;
                    sumOut += l * l;
                }
            }
            // Both sums run over the same 48000 samples, so the count cancels in the difference
            // and need not be divided out.
            const double inDb = 10.0 * std::log10 (sumIn), outDb = 10.0 * std::log10 (sumOut);
            EXPECT_NEAR (outDb, inDb, 0.5) << amplitude;
            // In the middle the level is halved in decibels (the rms ratio of the
            // compressed sine differs from the detector's mean-magnitude by a constant).
            EXPECT_LT (std::abs (10.0 * std::log10 (sumMid / 48000.0)), std::abs (10.0 * std::log10 (sumIn / 48000.0)) + 1e-9)
                << amplitude;
        }
    }
}
