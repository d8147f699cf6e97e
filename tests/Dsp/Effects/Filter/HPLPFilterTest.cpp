// The high-pass/low-pass filter: each order's measured response against the
// bilinear (tan-prewarped) first-order prototypes to the power k, computed
// here; the slopes per octave; the cutoff laws; bounded output where the
// low-pass law passes half the rate.

#include "Dsp/Effects/Filter/HPLPFilter.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    using EffectTest::prepare;

    // First-order prototypes through the bilinear transform prewarped at fc.
    std::complex<double> firstOrder (bool high, double fc, double fs, double f)
    {
        const double g = std::tan (pi * std::min (fc, 0.499 * fs) / fs);
        const std::complex<double> z1 = std::polar (1.0, -2 * pi * f / fs);
        const std::complex<double> den = (g + 1.0) + (g - 1.0) * z1;
        return high ? (1.0 - z1) / den : g * (1.0 + z1) / den;
    }

    std::complex<double> measured (const std::vector<float>& h, double f, double fs) { return EffectTest::impulseSpectrum (h, 2 * pi * f / fs); }

    TEST (HPLPFilter, CutoffLaws)
    {
        struct Case
        {
            float x;
            double hp;
            double lp;
        };
        const Case cases[] = { { 0.0f, 5.0, 1000.0 }, { 0.5f, 104.5, 2900.0 }, { 1.0f, 1000.0, 20000.0 } };
        for (const auto& c : cases)
        {
            EXPECT_NEAR (HPLPFilter::highpassCutoff (c.x), c.hp, 1e-3 * c.hp) << c.x;
            EXPECT_NEAR (HPLPFilter::lowpassCutoff (c.x), c.lp, 1e-3 * c.lp) << c.x;
        }
        const int sections[] = { 1, 2, 3, 4 };
        const float values[] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (HPLPFilter::sectionsOf (values[k]), sections[k]);
        EXPECT_EQ (HPLPFilter::sectionsOf (1.0f / 6.0f), 1); // 0.5 to the even 0
    }

    TEST (HPLPFilter, EachOrderIsThePrototypeToThePowerK)
    {
        struct Case
        {
            float fs;
            float hpFreq;
            float lpFreq;
        };
        const Case cases[] = { { 48000.0f, 0.5f, 0.5f }, { 44100.0f, 0.8f, 0.2f }, { 96000.0f, 0.3f, 0.9f }, { 32000.0f, 0.0f, 1.0f } };
        for (const auto& c : cases)
            for (int order = 0; order < 4; ++order)
            {
                SCOPED_TRACE (std::to_string (c.fs) + " order " + std::to_string (order + 1));
                HPLPFilter e;
                e.setParameter (HPLPFilter::hpOrderType, (float) order / 3.0f);
                e.setParameter (HPLPFilter::lpOrderType, (float) (3 - order) / 3.0f);
                e.setParameter (HPLPFilter::hpFreq, c.hpFreq);
                e.setParameter (HPLPFilter::lpFreq, c.lpFreq);
                prepare (e, c.fs);
                std::vector<float> h (1 << 15, 0.0f), r (h.size());
                h[0] = 1.0f;
                e.process (h.data(), r.data(), (int) h.size());

                const double fh = HPLPFilter::highpassCutoff (c.hpFreq), fl = HPLPFilter::lowpassCutoff (c.lpFreq);
                for (double f : { 30.0, 100.0, 300.0, 1000.0, 3000.0, 8000.0, 14000.0 })
                {
                    if (f > 0.45 * c.fs)
                        continue;
                    const auto expected = std::pow (firstOrder (true, fh, c.fs, f), order + 1)
                                          * std::pow (firstOrder (false, fl, c.fs, f), 4 - order);
                    const double dB = 20 * std::log10 (std::abs (measured (h, f, c.fs)));
                    EXPECT_NEAR (dB, 20 * std::log10 (std::abs (expected)), 0.01) << f << " Hz";
                }
            }
    }

    // Far below the high-pass cutoff each section adds 6 dB per octave.
    TEST (HPLPFilter, SlopesPerOctave)
    {
        for (int order = 0; order < 4; ++order)
        {
            HPLPFilter e;
            e.setParameter (HPLPFilter::hpOrderType, (float) order / 3.0f);
            e.setParameter (HPLPFilter::hpFreq, 1.0f); // 1 kHz
            prepare (e, 48000.0f);
            std::vector<float> h (1 << 15, 0.0f), r (h.size());
            h[0] = 1.0f;
            e.process (h.data(), r.data(), (int) h.size());
            const double slope = 20 * std::log10 (std::abs (measured (h, 100.0, 48000.0)) / std::abs (measured (h, 50.0, 48000.0)));
            EXPECT_NEAR (slope, 6.02 * (order + 1), 0.1 * (order + 1)) << order;
        }
    }

    // At 22.05 and 32 kHz the low-pass law passes half the rate: the sections
    // hold their cutoff below it and the output stays bounded.
    TEST (HPLPFilter, BoundedWhereTheLowPassPassesHalfTheRate)
    {
        for (float fs : { 22050.0f, 32000.0f })
            for (int order = 0; order < 4; ++order)
            {
                HPLPFilter e;
                e.setParameter (HPLPFilter::lpOrderType, (float) order / 3.0f);
                e.setParameter (HPLPFilter::lpFreq, 1.0f);
                prepare (e, fs, 2);
                std::mt19937 random (3);
                std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
                std::vector<float> l (fs, 0.0f), r (l.size());
                for (size_t i = 0; i < l.size(); ++i)
                {
                    l[i] = noise (random);
                    r[i] = i % 2 == 0 ? 1.0f : -1.0f; // at half the rate
                }
                e.process (l.data(), r.data(), (int) l.size());
                for (size_t i = 0; i < l.size(); ++i)
                {
                    ASSERT_TRUE (std::abs (l[i]) < 4.0f && std::abs (r[i]) <= 1.0001f) << fs << " " << i;
                }
            }
    }

    // Orders act at the next block; cutoffs glide from their request on.
    TEST (HPLPFilter, ChangesActAtTheNextBlock)
    {
        HPLPFilter e;
        prepare (e, 48000.0f);
        std::vector<float> x (64, 1.0f), y (64);
        e.process (x.data(), y.data(), 64);
        // A step through a 5 Hz high-pass decays as exp(-2 pi 5 t): 0.96 after 63 samples.
        EXPECT_NEAR (x[63], std::exp (-2.0 * 3.14159265 * 5.0 * 63.0 / 48000.0), 2e-3);
        e.setParameter (HPLPFilter::hpFreq, 1.0f);
        e.parameterChanged (HPLPFilter::hpFreq);
        x.assign (512, 1.0f);
        y.resize (x.size());
        e.process (x.data(), y.data(), (int) x.size());
        // The cutoff rises from the block on: the step decays faster than at 5 Hz.
        EXPECT_LT (x[63], std::exp (-2.0 * 3.14159265 * 5.0 * 127.0 / 48000.0) - 0.02);
        EXPECT_LT (x.back(), 0.01f); // 1 kHz: the step has died away after the glide
    }

    // A cutoff jumped from one end of its knob to the other while a 220 Hz
    // tone plays glides there: no sample step past the tone's own steepest
    // (held at either end) by more than half, where an instant change steps
    // the waveform by the two settings' difference (6.6x at the low-pass's
    // first order). The glide itself turns the tone's phase by the two
    // settings' difference over 5 ms (50 degrees at the fourth order), which
    // steepens it by about a quarter. Once the glide has arrived the cascade
    // is its prototype at the new cutoff.
    TEST (HPLPFilter, JumpedCutoffsGlideAndArrive)
    {
        struct Case
        {
            int knob;
            float from, to;
            int order;
        };
        const Case cases[] = {
            { HPLPFilter::lpFreq, 0.0f, 1.0f, 0 },
            { HPLPFilter::lpFreq, 1.0f, 0.0f, 3 },
            { HPLPFilter::lpFreq, 0.0f, 1.0f, 3 },
            { HPLPFilter::hpFreq, 0.0f, 0.5f, 0 },
            { HPLPFilter::hpFreq, 0.5f, 0.0f, 3 },
        };
        const float fs = 48000.0f;
        const int settle = 9600, block = 64, after = 4800;
        auto tone = [fs] (int i) { return 0.25f * (float) std::sin (2.0 * pi * 220.0 * i / fs); };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.knob == HPLPFilter::lpFreq ? "LPFreq " : "HPFreq ") + std::to_string (c.from)
                          + " -> " + std::to_string (c.to) + " order " + std::to_string (c.order + 1));
            // The steepest step of the tone through the knob held at `value`,
            // or moved to `to` at the settling time when `jump`.
            auto steepest = [&] (float value, bool jump) {
                HPLPFilter e;
                e.setParameter (HPLPFilter::hpOrderType, (float) c.order / 3.0f);
                e.setParameter (HPLPFilter::lpOrderType, (float) c.order / 3.0f);
                e.setParameter (c.knob, value);
                prepare (e, fs);
                std::vector<float> l ((size_t) block), r ((size_t) block);
                double worst = 0.0;
                float last = 0.0f;
                for (int start = 0; start < settle + after; start += block)
                {
                    if (jump && start == settle)
                    {
                        e.setParameter (c.knob, c.to);
                        e.parameterChanged (c.knob);
                    }
                    for (int i = 0; i < block; ++i)
                        l[(size_t) i] = tone (start + i);
                    e.process (l.data(), r.data(), block);
                    for (int i = 0; i < block; ++i)
                    {
                        if (start + i > settle - block)
                            worst = std::max (worst, (double) std::abs (l[(size_t) i] - last));
                        last = l[(size_t) i];
                    }
                }
                if (jump)
                {
                    // The glide has arrived: the cascade's impulse response.
                    std::vector<float> h (1 << 15, 0.0f), hr (h.size());
                    e.clearState();
                    h[0] = 1.0f;
                    e.process (h.data(), hr.data(), (int) h.size());
                    const bool lp = c.knob == HPLPFilter::lpFreq;
                    const double fc = lp ? HPLPFilter::lowpassCutoff (c.to) : HPLPFilter::highpassCutoff (c.to);
                    const double other = lp ? HPLPFilter::highpassCutoff (0.0f) : HPLPFilter::lowpassCutoff (1.0f);
                    for (double f : { 30.0, 300.0, 3000.0, 14000.0 })
                    {
                        const auto expected = std::pow (firstOrder (! lp, fc, fs, f), c.order + 1)
                                              * std::pow (firstOrder (lp, other, fs, f), c.order + 1);
                        EXPECT_NEAR (20 * std::log10 (std::abs (measured (h, f, fs))), 20 * std::log10 (std::abs (expected)), 0.01)
                            << f << " Hz";
                    }
                }
                return worst;
            };
            const double held = std::max (steepest (c.from, false), steepest (c.to, false));
            EXPECT_LE (steepest (c.from, true), 1.5 * held);
        }
    }
} // namespace
