// The graphic equalisers: each engine's measured magnitude against the
// product of its seven cookbook responses computed here in double precision
// from the published formulas, on a grid of knob settings (0.01 dB);
// transparency at the middle settings; the output level and its ramp; a
// band moved during its glide continuing from the filter reached.

#include "Dsp/Effects/Equaliser/GraphicEqualiser.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Engines are driven from outside: knobs are set, prepare readies the engine, process
    // overwrites the buffers in place, and the result is compared with a reference. For response
    // tests a unit impulse goes in, so the buffer comes back as the impulse response and its
    // spectrum at one frequency is the gain there. Order matters: a knob set before prepare is
    // expected to hold from the first sample, while one moved after it is expected to glide. The
    // reference biquads share one coefficient layout, so one magnitude function serves both the
    // double and the single precision designs.
    constexpr double pi = 3.14159265358979323846;

    // Numerator b and denominator a in rising powers of the unit delay. a0 is kept because the
    // double-precision designs are not normalised; inFloat divides it out and stores 1.
    struct Coefficients
    {
        double b0, b1, b2, a0, a1, a2;
    };

    // At f the response is A * A, which is why db is divided by 40 and not 20: for 15 dB, A is
    // 2.371 and the gain at the centre 5.623. At 0 dB A is 1 and the numerator equals the
    // denominator.
    Coefficients peaking (double f, double fs, double q, double db)
    {
        const double A = std::pow (10.0, db / 40.0), w0 = 2 * pi * f / fs, alpha = std::sin (w0) / (2 * q);
        return { 1 + alpha * A, -2 * std::cos (w0), 1 - alpha * A, 1 + alpha / A, -2 * std::cos (w0), 1 - alpha / A };
    }

    // Gain is 1 at zero frequency and A * A at half the rate, so db is the height of the whole
    // shelf.
    Coefficients highShelf (double f, double fs, double q, double db)
    {
        const double A = std::pow (10.0, db / 40.0), w0 = 2 * pi * f / fs, c = std::cos (w0);
        const double s = 2 * std::sqrt (A) * std::sin (w0) / (2 * q);
        return { A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
                 (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s };
    }

    // The same designs with the coefficients formed in single precision, as
    // the pedals form them: below about 200 Hz at the higher rates that moves
    // the response by up to about 0.15 dB from the double-precision ideal.
    Coefficients inFloat (bool shelf, double f, double fs, double q, float knob)
    {
        // Knob 0 is -15 dB, 0.5 is 0 dB and 1 is +15 dB.
        const float A = std::pow (10.0f, (30.0f * knob - 15.0f) / 40.0f);
        // Keep the types and the order of operations: the rounding of c and sn is what this
        // function is here to reproduce, and a double slipped in would change it.
        const float w0 = (float) f * 6.2831855f / (float) fs, c = std::cos (w0), sn = std::sin (w0);
        if (! shelf)
        {
            // Dividing by a0 in float adds its own rounding, so it is done here and not left to
            // magnitude.
            const float alpha = sn / (2.0f * (float) q), a0 = 1.0f + alpha / A;
            return { (1.0f + alpha * A) / a0, -2.0f * c / a0, (1.0f - alpha * A) / a0, 1.0, -2.0f * c / a0,
                     (1.0f - alpha / A) / a0 };
        }
        // The same term as s in highShelf, with the factors of 2 cancelled.
        const float beta = std::sqrt (A) / (float) q * sn;
        const float a0 = (A + 1.0f) - (A - 1.0f) * c + beta;
        return { A * ((A + 1.0f) + (A - 1.0f) * c + beta) / a0, -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0,
                 A * ((A + 1.0f) + (A - 1.0f) * c - beta) / a0, 1.0, 2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0,
                 ((A + 1.0f) - (A - 1.0f) * c - beta) / a0 };
    }

    // w is in radians per sample, so callers pass 2 * pi * f / fs. The quotient is right whether
    // or not a0 is 1.
    double magnitude (const Coefficients& k, double w)
    {
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        return std::abs ((k.b0 + k.b1 * z1 + k.b2 * z2) / (k.a0 + k.a1 * z1 + k.a2 * z2));
    }

    // make returns a new engine on each call, so no filter state carries over from one case to the
    // next. The first six frequencies are peaking centres, the seventh belongs to the shelf.
    struct Pedal
    {
        const char* name;
        std::unique_ptr<GraphicEqualiser> (*make)();
        double frequencies[7];
    };

    const Pedal pedals[] = {
        { "guitar", [] { return std::unique_ptr<GraphicEqualiser> (new BossGE7()); }, { 100, 200, 400, 800, 1600, 3200, 6400 } },
        { "bass", [] { return std::unique_ptr<GraphicEqualiser> (new BossGE7B()); }, { 62.5, 125, 250, 500, 1000, 2000, 4000 } },
        { "wide", [] { return std::unique_ptr<GraphicEqualiser> (new BossGEB7()); }, { 50, 120, 400, 500, 800, 4500, 10000 } },
    };

    using EffectTest::prepare;

    using EffectTest::change;

    TEST (GraphicEqualiser, MagnitudeIsTheProductOfTheCookbookBands)
    {
        const float knobGrid[][7] = {
            { 0, 0, 0, 0, 0, 0, 0 },
            { 1, 1, 1, 1, 1, 1, 1 },
            { 1, 0, 1, 0, 1, 0, 1 },
            { 0.1f, 0.9f, 0.3f, 0.75f, 0.5f, 0.2f, 0.6f },
            { 0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 0 },
        };
        const float rates[] = { 44100.0f, 48000.0f, 96000.0f };
        double worst = 0.0;

        for (const auto& pedal : pedals)
            for (float fs : rates)
                for (const auto& knobs : knobGrid)
                {
                    // Three of the seven knobs are enough to tell the five grid rows apart.
                    SCOPED_TRACE (std::string (pedal.name) + " " + std::to_string (fs) + " " + std::to_string (knobs[0])
                                  + std::to_string (knobs[1]) + std::to_string (knobs[6]));
                    auto e = pedal.make();
                    // Set before prepare, so that the impulse meets settled filters; a glide
                    // during the measurement would blend several responses.
                    for (int b = 0; b < 7; ++b)
                        e->setParameter (GraphicEqualiser::band1 + b, knobs[b]);
                    prepare (*e, fs);

                    // The slowest ringing is the 50 Hz band at +15 dB, with a time constant of
                    // about 21 ms. At 96 kHz this length lasts 341 ms, some 16 time constants, so
                    // cutting off the tail costs nothing measurable.
                    const int n = 1 << 15;
                    std::vector<float> h ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
                    h[0] = 1.0f;
                    e->process (h.data(), right.data(), n);

                    for (int k = 0; k < 36; ++k)
                    {
                        const double f = 20.0 * std::pow (1000.0, k / 35.0); // 20 Hz .. 20 kHz
                        // At 44.1 kHz the limit is 19845 Hz, which drops just the 20 kHz point; at
                        // the higher rates all 36 points are measured.
                        if (f > 0.45 * fs)
                            continue;
                        const double w = 2 * pi * f / fs;
                        const auto measured = EffectTest::impulseSpectrum (h, w);

                        // The bands run in series, so their magnitudes multiply, starting from 1.
                        double expected = 1.0, ideal = 1.0;
                        for (int b = 0; b < 7; ++b)
                        {
                            const double db = 30.0 * knobs[b] - 15.0, q = b < 6 ? 1.414 : 0.707;
                            const double fb = pedal.frequencies[b];
                            expected *= magnitude (inFloat (b == 6, fb, fs, q, knobs[b]), w);
                            ideal *= magnitude (b < 6 ? peaking (fb, fs, q, db) : highShelf (fb, fs, q, db), w);
                        }
                        const double dB = 20 * std::log10 (std::abs (measured));
                        // The tight bound is against the single-precision design; the ideal needs
                        // the wider one because coefficient rounding alone moves the low bands.
                        EXPECT_NEAR (dB, 20 * std::log10 (expected), 0.01) << f << " Hz";
                        EXPECT_NEAR (dB, 20 * std::log10 (ideal), 0.2) << f << " Hz";
                        worst = std::max (worst, std::abs (dB - 20 * std::log10 (expected)));
                    }
                }
        EXPECT_LT (worst, 0.01);
    }

    // All knobs in the middle: every band's numerator equals its denominator.
    TEST (GraphicEqualiser, MiddleSettingsAreTransparent)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        for (const auto& pedal : pedals)
        {
            // No knob is set, so this also relies on a new engine having its knobs in the middle.
            auto e = pedal.make();
            prepare (*e, 48000.0f);
            // prepare has just declared one input; this must follow it for the right channel to
            // count as fed.
            e->setNumInputsUsed (2);
            std::vector<float> l (4096), r (4096);
            for (size_t i = 0; i < l.size(); ++i)
            {
                l[i] = uniform (random);
                r[i] = uniform (random);
            }
            auto l0 = l, r0 = r;
            e->process (l.data(), r.data(), 4096);
            for (size_t i = 0; i < l.size(); ++i)
            {
                // ASSERT ends the test at the first bad sample instead of reporting thousands.
                ASSERT_NEAR (l[i], l0[i], 1.0e-6f) << pedal.name << " " << i;
                ASSERT_NEAR (r[i], r0[i], 1.0e-6f) << pedal.name << " " << i;
            }
        }
    }

    TEST (GraphicEqualiser, OutputLevelAndItsRamp)
    {
        struct Case
        {
            float knob;
            double db;
        };
        const Case cases[] = { { 0.0f, -15.0 }, { 0.5f, 0.0 }, { 1.0f, 15.0 } };
        for (const auto& c : cases)
        {
            BossGE7 e;
            // Set before prepare, so the gain must already be complete within 64 samples; a ramp
            // would be only 64/2048 of the way.
            e.setParameter (GraphicEqualiser::level, c.knob);
            prepare (e, 44100.0f);
            std::vector<float> x (64, 0.25f), y (64);
            e.process (x.data(), y.data(), 64);
            EXPECT_NEAR (x[63] / 0.25f, std::pow (10.0, c.db / 20.0), 1.0e-4) << c.knob;
        }

        // Moved from 0 dB to +15 dB: linear over the rate band's ramp (2048
        // samples at 44.1 kHz, 1024 below 34.05 kHz), then exact.
        struct Ramp
        {
            float fs;
            int length;
        };
        for (const Ramp ramp : { Ramp { 44100.0f, 2048 }, Ramp { 32000.0f, 1024 }, Ramp { 96000.0f, 4096 } })
        {
            BossGE7 e;
            prepare (e, ramp.fs);
            change (e, GraphicEqualiser::level, 1.0f);
            const double top = std::pow (10.0, 15.0 / 20.0);
            const int L = ramp.length;
            // With the bands flat and an input of 1, each output sample is the gain itself. The 50
            // extra samples show that it holds after the ramp.
            std::vector<float> x ((size_t) L + 50, 1.0f), y (x.size());
            e.process (x.data(), y.data(), (int) x.size());
            for (int k : { 0, L / 4, L / 2, L - 2 })
                EXPECT_NEAR (x[(size_t) k], 1.0 + (top - 1.0) * (k + 1) / L, 1.0e-4 * top) << k; // float sums
            // Exact equality: the last ramp sample must land on the target itself, leaving no
            // error from the summed steps.
            EXPECT_EQ (x[(size_t) L - 1], GraphicEqualiser::levelGain (1.0f));
            EXPECT_EQ (x.back(), GraphicEqualiser::levelGain (1.0f));
        }
    }

    TEST (GraphicEqualiser, BandMovedDuringItsGlideContinuesFromWhereItIs)
    {
        BossGEB7 e;
        prepare (e, 48000.0f);
        // Held by reference so that later reads show the band as process moves it; index 2 is the
        // 400 Hz band.
        const auto& band = e.getBand (2);
        EXPECT_EQ (band.getRampLength(), 2048);
        std::vector<float> x (300, 0.1f), y (300);

        change (e, GraphicEqualiser::band1 + 2, 1.0f);
        e.process (x.data(), y.data(), 300);
        // A copy, taken 300 samples into a glide of 2048, to measure the next step from.
        const auto reached = band.getCurrentCoefficients();
        const auto firstTarget = band.getTargetCoefficients();
        EXPECT_NE (reached.b0, firstTarget.b0); // still gliding

        change (e, GraphicEqualiser::band1 + 2, 0.0f);
        // One sample only, so the difference between the two readings is a single glide step.
        e.process (x.data(), y.data(), 1);
        const auto next = band.getCurrentCoefficients();
        const auto newTarget = band.getTargetCoefficients();
        const double c0[] = { reached.b0, reached.b1, reached.b2, reached.a1, reached.a2 };
        const double c1[] = { next.b0, next.b1, next.b2, next.a1, next.a2 };
        const double t[] = { newTarget.b0, newTarget.b1, newTarget.b2, newTarget.a1, newTarget.a2 };
        // The step must be 1/2048 of the distance from the reached point to the new target: the
        // glide restarts at full length, not with the 1748 samples the old one had left.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR (c1[k] - c0[k], (t[k] - c0[k]) / 2048.0, 1.0e-12) << k;

        // And it arrives.
        std::vector<float> z (2100, 0.1f), w (2100);
        e.process (z.data(), w.data(), 2100);
        EXPECT_NEAR (band.getCurrentCoefficients().b0, newTarget.b0, 1.0e-9);
    }

    // The wide pedal's bands 3 and 4 (400 and 500 Hz) overlap: both raised lift
    // the region between them more than either alone; one raised gives +15 dB
    // at its centre.
    TEST (GraphicEqualiser, OverlappingBandsOfTheWidePedal)
    {
        // Impulse response again, but summed directly at the one frequency f. Knobs not passed in
        // stay in the middle and add nothing.
        auto gainAt = [] (float knob3, float knob4, double f) {
            BossGEB7 e;
            e.setParameter (GraphicEqualiser::band1 + 2, knob3);
            e.setParameter (GraphicEqualiser::band1 + 3, knob4);
            prepare (e, 48000.0f);
            const int n = 1 << 15;
            std::vector<float> h ((size_t) n, 0.0f), r ((size_t) n);
            h[0] = 1.0f;
            e.process (h.data(), r.data(), n);
            std::complex<double> H = 0;
            for (int i = 0; i < n; ++i)
                H += (double) h[(size_t) i] * std::polar (1.0, -2 * pi * f / 48000.0 * i);
            return 20 * std::log10 (std::abs (H));
        };
        // 450 Hz lies between the two centres; 0.5 makes the other band flat.
        const double both = gainAt (1, 1, 450), three = gainAt (1, 0.5f, 450), four = gainAt (0.5f, 1, 450);
        EXPECT_GT (both, three + 3.0);
        EXPECT_GT (both, four + 3.0);
        EXPECT_NEAR (gainAt (1, 0.5f, 400), 15.0, 0.5);
    }
} // namespace
