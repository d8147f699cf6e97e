// The high-pass/low-pass filter: each order's measured response against the
// bilinear (tan-prewarped) first-order prototypes to the power k, computed
// here; the slopes per octave; the cutoff laws; bounded output where the
// low-pass law passes half the rate.

#include "Dsp/Effects/Filter/HPLPFilter.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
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

    // Orders act at the next block; cutoffs at their request, without a glide.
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
        std::fill (x.begin(), x.end(), 1.0f);
        e.process (x.data(), y.data(), 64);
        EXPECT_LT (x[63], 0.5f); // 1 kHz: the step has died away within the block
    }
} // namespace
