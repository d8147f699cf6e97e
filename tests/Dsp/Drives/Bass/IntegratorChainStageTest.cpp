// The integrator chain that runs the solid-state bass preamp's fifth-order
// tone network: at rest it is the network's bilinear transform (steady sine
// gain and phase against H(s) at the warped frequency, at 1x and at the
// highest oversampled rate), and its knobs glide without a surge: full-scale
// noise through the stage while Low or High glides peaks no higher than
// through either end's settled filter, plus a margin for the noise's own
// crest. The cascade of sections failed that on glides across the settings
// where its grouping of roots changes.

#include "Dsp/Drives/Bass/SolidBassPreamp.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Tone = SolidBassPreampNetworks::Tone;
    using Stage = IntegratorChainStage<Tone>;

    std::complex<double> analog (float low, float high, double omega)
    {
        double a[6] = {}, b[6] = {};
        const float k[2] = { low, high };
        Tone::design (k, a, b);
        std::complex<double> n = 0.0, d = 0.0, s (0.0, omega), p = 1.0;
        for (int i = 0; i <= 5; ++i, p *= s)
        {
            n += b[i] * p;
            d += a[i] * p;
        }
        return n / d;
    }

    std::vector<double> noise (int length, unsigned seed) { return SeededNoise::uniform ((size_t) length, seed, -1.0, 1.0); }

    struct Setting
    {
        float low, high;
    };

    // Peak of the output over [from, end), the knobs at `start` before and at
    // `target` from sample `switchAt` on, in blocks of 64 (a design at each
    // block start, as the circuit runs it).
    double peak (const std::vector<double>& input, float rate, Setting start, Setting target, int switchAt, int from)
    {
        Stage stage;
        stage.setSampleRate (rate);
        stage.setKnob (Tone::low, start.low);
        stage.setKnob (Tone::high, start.high);
        stage.update();
        double p = 0.0;
        for (int i = 0; i < (int) input.size(); ++i)
        {
            if (i % 64 == 0)
            {
                if (i == switchAt)
                {
                    stage.setKnob (Tone::low, target.low);
                    stage.setKnob (Tone::high, target.high);
                }
                stage.beginBlock();
            }
            double v = input[(size_t) i];
            stage.processMono (v);
            if (i >= from)
                p = std::max (p, std::abs (v));
        }
        return p;
    }

    TEST (IntegratorChainStage, AtRestIsTheNetworksBilinearTransform)
    {
        const Setting settings[] = { { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.2f, 0.7f } };
        for (double rate : { 44100.0, 384000.0 })
            for (const auto& s : settings)
                for (double hz : { 40.0, 76.0, 300.0, 1000.0, 3100.0, 10000.0, 18000.0 })
                {
                    Stage stage;
                    stage.setSampleRate ((float) rate);
                    stage.setKnob (Tone::low, s.low);
                    stage.setKnob (Tone::high, s.high);
                    stage.update();
                    // Settle (slowest pole near 13 Hz), then correlate over whole periods.
                    const int settle = (int) (0.4 * rate);
                    const int periods = std::max (1, (int) (0.05 * hz));
                    const int length = (int) std::lround (periods * rate / hz);
                    const double w = 2.0 * M_PI * hz / rate;
                    std::complex<double> sum = 0.0;
                    for (int i = 0; i < settle + length; ++i)
                    {
                        double v = std::sin (w * i);
                        stage.processMono (v);
                        if (i >= settle)
                            sum += v * std::complex<double> (std::sin (w * i), std::cos (w * i));
                    }
                    const auto measured = sum * (2.0 / length);
                    const double warped = 2.0 * rate * std::tan (w / 2.0);
                    const auto expected = analog (s.low, s.high, warped);
                    EXPECT_NEAR (std::abs (measured - expected), 0.0, 2e-3 * std::abs (expected) + 1e-6)
                        << s.low << "/" << s.high << " at " << hz << " Hz, rate " << rate;
                }
    }

    TEST (IntegratorChainStage, ToneGlidesWithoutSurge)
    {
        struct Glide
        {
            Setting from, to;
        };
        // Short glides across the settings where the cascade's grouping changed
        // (it peaked 2 to 7 times over either end on these), then whole sweeps.
        const Glide glides[] = {
            { { 0.5f, 0.55f }, { 0.5f, 0.6f } },
            { { 0.5f, 0.85f }, { 0.5f, 0.9f } },
            { { 1.0f, 0.75f }, { 1.0f, 0.8f } },
            { { 0.15f, 0.0f }, { 0.2f, 0.0f } },
            { { 0.0f, 0.2f }, { 0.0f, 0.25f } },
            { { 0.25f, 0.85f }, { 0.25f, 0.9f } },
            { { 0.5f, 0.0f }, { 0.5f, 1.0f } },
            { { 0.5f, 1.0f }, { 0.5f, 0.0f } },
            { { 0.5f, 0.5f }, { 0.5f, 1.0f } },
            { { 0.5f, 0.2f }, { 0.5f, 0.8f } },
            { { 0.0f, 0.5f }, { 1.0f, 0.5f } },
            { { 1.0f, 0.5f }, { 0.0f, 0.5f } },
            { { 0.0f, 0.0f }, { 1.0f, 1.0f } },
            { { 1.0f, 1.0f }, { 0.0f, 0.0f } },
            { { 0.0f, 1.0f }, { 1.0f, 0.0f } },
            { { 1.0f, 0.0f }, { 0.0f, 1.0f } },
            { { 0.0f, 0.0f }, { 0.0f, 1.0f } },
            { { 1.0f, 1.0f }, { 1.0f, 0.0f } },
        };
        for (float rate : { 44100.0f, 192000.0f })
        {
            // Settled ends: 0.3 s, then as long again gliding (the glide lasts
            // 1024 or 8192 samples).
            const int settle = (int) (0.3f * rate) / 64 * 64;
            const int length = 2 * settle;
            const auto input = noise (length, 7u);
            for (const auto& g : glides)
            {
                const double before = peak (input, rate, g.from, g.from, -1, settle);
                const double after = peak (input, rate, g.to, g.to, -1, settle);
                const double gliding = peak (input, rate, g.from, g.to, settle, settle);
                EXPECT_LT (gliding, 1.5 * std::max (before, after))
                    << g.from.low << "/" << g.from.high << " -> " << g.to.low << "/" << g.to.high << " at " << rate << " Hz";
            }
        }
    }

    // A glide ends on the target's own design, and a new target mid-glide turns
    // the glide from where it is without a step.
    TEST (IntegratorChainStage, GlideEndsOnTheTargetAndTurnsSmoothly)
    {
        const float rate = 48000.0f;
        Stage gliding, settled;
        for (auto* s : { &gliding, &settled })
            s->setSampleRate (rate);
        gliding.setKnob (Tone::low, 0.0f);
        gliding.setKnob (Tone::high, 0.0f);
        gliding.update();
        settled.setKnob (Tone::low, 0.3f);
        settled.setKnob (Tone::high, 0.9f);
        settled.update();

        gliding.setKnob (Tone::high, 1.0f);
        gliding.beginBlock();
        const auto input = noise (48000, 3u);
        double largestStep = 0.0, previous = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            if (i == 512)
            {
                // Turned halfway through the first glide.
                gliding.setKnob (Tone::low, 0.3f);
                gliding.setKnob (Tone::high, 0.9f);
                gliding.beginBlock();
            }
            double a = 0.01 * std::sin (2.0 * M_PI * 200.0 * i / rate), b = input[(size_t) i];
            gliding.processMono (a);
            settled.processMono (b);
            if (i > 0)
                largestStep = std::max (largestStep, std::abs (a - previous));
            previous = a;
        }
        EXPECT_FALSE (gliding.isGliding());
        // A 200 Hz sine of 0.01 at up to about +14 dB moves at most ~0.0013 a sample.
        EXPECT_LT (largestStep, 0.002);

        // Same settings now: the same filter (states aside) - equal outputs once
        // both have settled on the same input.
        std::vector<double> y1, y2;
        for (int i = 0; i < 48000; ++i)
        {
            double a = input[(size_t) i], b = input[(size_t) i];
            gliding.processMono (a);
            settled.processMono (b);
            if (i > 24000)
            {
                y1.push_back (a);
                y2.push_back (b);
            }
        }
        double worst = 0.0;
        for (size_t i = 0; i < y1.size(); ++i)
            worst = std::max (worst, std::abs (y1[i] - y2[i]));
        EXPECT_LT (worst, 1e-9);
    }
}
