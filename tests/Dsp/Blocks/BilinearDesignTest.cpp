// The bilinear transform itself and the factoring of analog polynomials.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/FileNamespace.h"

#include <algorithm>
#include <tuple>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CircuitFilterTest;

    // A first-order low pass with den = {1, 0.0001}, num = {1, 0} at 44100 Hz:
    // a0 = 1 + 0.0001 * 88200 = 9.82, a1 = (1 - 8.82) / 9.82, b0 = b1 = 1 / 9.82.
    TEST (BilinearDesign, WorkedFirstOrderLowpass)
    {
        const double den[] = { 1.0, 0.0001 }, num[] = { 1.0, 0.0 };
        EXPECT_NEAR (SZBase::bilinearCoefficient (den, 1, 0, 44100.0), 9.82, 1.0e-14);
        EXPECT_NEAR (SZBase::bilinearCoefficient (den, 1, 1, 44100.0), -7.82, 1.0e-14);

        SZBase1s immediate;
        ModSZBase1y timeVarying;
        FxSZBase1 pedal;
        immediate.setCoefficients (den, num);
        timeVarying.setCoefficients (den, num);
        pedal.setCoefficients (den, num);
        for (const double* c : { immediate.getCoefficients(), timeVarying.getTargetCoefficients(), pedal.getTargetCoefficients() })
        {
            EXPECT_NEAR (c[0], -7.82 / 9.82, 1.0e-15);
            EXPECT_NEAR (c[1], 1.0 / 9.82, 1.0e-15);
            EXPECT_NEAR (c[2], 1.0 / 9.82, 1.0e-15);
        }
        EXPECT_NEAR (immediate.getA0(), 9.82, 1.0e-14);
        EXPECT_EQ (FxSZBase::bilinearCoefficient (den, 1, 0, 44100.0), SZBase::bilinearCoefficient (den, 1, 0, 44100.0));
    }

    // The transform's coefficients against an independent expansion of
    // sum p_i (K (1 - z))^i (1 + z)^(N - i), for every order, index and a few rates.
    TEST (BilinearDesign, CoefficientsMatchThePolynomialExpansion)
    {
        Noise noise;
        for (int order = 1; order <= 6; ++order)
            for (double fs : { 44100.0, 96000.0, 384000.0 })
            {
                Polynomial p ((size_t) order + 1);
                for (auto& v : p)
                    v = noise.next() * std::pow (2.0 * fs, -(double) (&v - p.data()));
                const double K = 2.0 * fs;

                std::vector<long double> expansion ((size_t) order + 1, 0.0L), magnitude ((size_t) order + 1, 0.0L);
                for (int i = 0; i <= order; ++i)
                {
                    std::vector<long double> term { (long double) p[(size_t) i] * std::pow ((long double) K, (long double) i) };
                    for (int j = 0; j < order; ++j)
                    {
                        const long double b1 = j < i ? -1.0L : 1.0L; // (1 - z) or (1 + z)
                        std::vector<long double> next (term.size() + 1, 0.0L);
                        for (size_t m = 0; m < term.size(); ++m)
                        {
                            next[m] += term[m];
                            next[m + 1] += b1 * term[m];
                        }
                        term = next;
                    }
                    for (int k = 0; k <= order; ++k)
                    {
                        expansion[(size_t) k] += term[(size_t) k];
                        magnitude[(size_t) k] += std::abs (term[(size_t) k]);
                    }
                }
                for (int k = 0; k <= order; ++k)
                    EXPECT_NEAR (SZBase::bilinearCoefficient (p.data(), order, k, fs), (double) expansion[(size_t) k],
                                 1.0e-14 * (double) magnitude[(size_t) k])
                        << "order " << order << ", k " << k << ", fs " << fs;

                if (order == 2)
                    EXPECT_NEAR (SZBase::bilinearCoefficient (p.data(), 2, 1, fs), 2.0 * p[0] - 2.0 * K * K * p[2],
                                 1.0e-14 * (std::abs (p[0]) + K * K * std::abs (p[2])));
            }
    }

    // The product of the factors reproduces the polynomial to round-off in its
    // coefficients (measured in the polynomial's own scale), also where roots
    // cluster and cannot be found one by one.
    TEST (BilinearDesign, FactorsReproduceThePolynomial)
    {
        const double w = 2.0 * pi * 20.0;
        std::vector<std::pair<std::string, Polynomial>> cases;
        for (int n = 1; n <= 6; ++n)
        {
            Polynomial repeated { 1.0 };
            for (int i = 0; i < n; ++i)
                repeated = multiply (repeated, realFactor (w));
            cases.push_back ({ "repeated real root x" + std::to_string (n), repeated });
            cases.push_back ({ "butterworth " + std::to_string (n), butterworth (n, 2.0 * pi * 3000.0) });
        }
        cases.push_back ({ "repeated resonance", multiply (pairFactor (w * 50.0, 12.0), pairFactor (w * 50.0, 12.0)) });
        cases.push_back ({ "five decades", multiply (multiply (realFactor (2.0 * pi), realFactor (2.0 * pi * 1.0e5)), pairFactor (2.0 * pi * 300.0, 3.0)) });
        cases.push_back ({ "near-double pair", multiply (pairFactor (w * 10.0, 0.5000001), multiply (realFactor (w * 10.0), realFactor (w * 10.0 * (1.0 + 1.0e-9)))) });
        cases.push_back ({ "right half plane", multiply (Polynomial { 1.0, -1.0 / w }, pairFactor (w * 3.0, -2.0)) });

        for (const auto& [name, p] : cases)
        {
            const int degree = (int) p.size() - 1;
            BilinearDesign::RealFactors factors;
            ASSERT_TRUE (BilinearDesign::factorise (p.data(), degree, factors)) << name;
            ASSERT_EQ (factors.numLinear + 2 * factors.numQuadratic, degree) << name;

            std::vector<long double> product { (long double) p[(size_t) degree] };
            auto times = [&] (std::vector<long double> f) {
                std::vector<long double> r (product.size() + f.size() - 1, 0.0L);
                for (size_t i = 0; i < product.size(); ++i)
                    for (size_t j = 0; j < f.size(); ++j)
                        r[i + j] += product[i] * f[j];
                product = r;
            };
            for (int i = 0; i < factors.numLinear; ++i)
                times ({ -(long double) factors.roots[i], 1.0L });
            for (int i = 0; i < factors.numQuadratic; ++i)
            {
                EXPECT_LE (factors.c1[i] * factors.c1[i], 4.0 * factors.c0[i]) << name << ": a quadratic holds a complex pair";
                times ({ (long double) factors.c0[i], (long double) factors.c1[i], 1.0L });
            }

            // Scale s by the roots' geometric mean so that all terms count alike.
            const long double scale = std::pow (std::abs ((long double) p[0] / p[(size_t) degree]), 1.0L / degree);
            long double norm = 0.0L, error = 0.0L;
            for (int i = 0; i <= degree; ++i)
            {
                const long double s = std::pow (scale, (long double) i);
                norm += std::abs ((long double) p[(size_t) i]) * s;
                error += std::abs (product[(size_t) i] - (long double) p[(size_t) i]) * s;
            }
            EXPECT_LT ((double) (error / norm), 1.0e-13) << name;
        }
    }

    TEST (BilinearDesign, SampleRateAloneKeepsTheDesign)
    {
        const auto d = prototypes (3, 1000.0)[0];
        SZBase3s f;
        f.setSampleRate (44100.0f);
        f.setCoefficients (d.den.data(), d.num.data());
        const std::vector<double> at44 (f.getCoefficients(), f.getCoefficients() + SZBase3s::numCoefficients);
        f.setSampleRate (48000.0f);
        EXPECT_EQ (std::vector<double> (f.getCoefficients(), f.getCoefficients() + SZBase3s::numCoefficients), at44);
        f.setCoefficients (d.den.data(), d.num.data());
        EXPECT_NE (std::vector<double> (f.getCoefficients(), f.getCoefficients() + SZBase3s::numCoefficients), at44);
    }

    TEST (BilinearDesign, ImmediateFormKeepsHistoriesAndChannelsApart)
    {
        const auto dA = prototypes (4, 500.0)[0], dB = prototypes (4, 2000.0).back();
        SZBase4s mono, stereo, restarted;
        for (auto* f : { &mono, &stereo, &restarted })
        {
            f->setSampleRate (48000.0f);
            f->setCoefficients (dA.den.data(), dA.num.data());
        }
        Noise noise;
        for (int n = 0; n < 2000; ++n)
        {
            if (n == 1000)
            {
                // A new design from the next sample on, histories kept.
                for (auto* f : { &mono, &stereo })
                    f->setCoefficients (dB.den.data(), dB.num.data());
                restarted.reset();
                restarted.setCoefficients (dB.den.data(), dB.num.data());
            }
            double x = noise.next(), l = x, r = 0.3 * noise.next(), y = x;
            mono.processMono (x);
            stereo.processStereo (l, r);
            restarted.processMono (y);
            ASSERT_EQ (x, l) << n;
            if (n == 1000)
                EXPECT_NE (x, y) << "the histories were kept";
        }
        stereo.beginTransition();
        EXPECT_EQ (std::vector<double> (stereo.getCoefficients(), stereo.getCoefficients() + SZBase4s::numCoefficients),
                   std::vector<double> (mono.getCoefficients(), mono.getCoefficients() + SZBase4s::numCoefficients));
    }
}

namespace FDEK_FILE_NAMESPACE
{
    struct MatchedCase
    {
        const char* name;
        Polynomial den, num;
    };

    // Sections the matched design is for: bright RC networks still rising at
    // 20 kHz (a first-order lift, a volume network with a zero at s = 0) and
    // a resonant pair with a full-degree numerator.
    const std::vector<MatchedCase> matchedCases {
        { "lift", { 2.7047e12, 14114100.0 }, { 1.034e11, 3412200.0 } },
        { "bright volume", { 1.0, 0.000295, 1.125e-9 }, { 0.0, 2.5e-5, 1.125e-9 } },
        { "resonant shelf", pairFactor (2.0 * pi * 2000.0, 1.6), pairFactor (2.0 * pi * 5000.0, 0.7) },
    };

    double decibels (Complex digital, Complex analog) { return 20.0 * std::log10 ((double) (std::abs (digital) / std::abs (analog))); }

    // A matched design k of the case at fs against its analog prototype at the
    // true frequency: within 0.1 dB and in phase to 2 kHz, never more than 0.5
    // dB hot, nor more than lowestDb low, up to 20 kHz.
    void expectMatchedResponse (const MatchedCase& c, const double* k, int order, double fs, double lowestDb)
    {
        for (double f : { 20.0, 100.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 15000.0, 20000.0 })
        {
            const Complex s (0.0L, 2.0L * pi * f);
            const Complex analog = evaluateAnalog (c.num, s) / evaluateAnalog (c.den, s);
            const Complex digital = digitalResponse (k, order, f, fs);
            const double db = decibels (digital, analog);
            const std::string where = std::string (c.name) + " at " + std::to_string ((int) fs) + " Hz, " + std::to_string ((int) f) + " Hz";
            if (f <= 2000.0)
            {
                EXPECT_NEAR (db, 0.0, 0.1) << where;
                EXPECT_GT ((double) (digital * std::conj (analog)).real(), 0.0) << where;
            }
            EXPECT_LT (db, 0.5) << where;
            EXPECT_GT (db, lowestDb) << where;
        }
    }

    // Below 68000 Hz a stage that asks for it designs its first- and second-order
    // sections by matching poles and zeros: against the analog prototype at the
    // true frequency (not the warped one), within 0.1 dB (and in phase) to 2 kHz
    // and never more than 0.5 dB hot nor 3 dB low up to 20 kHz, where the
    // bilinear image of the bright networks is 4-6 dB hot. At 96 kHz, and for a
    // third-order section, the stage keeps the bilinear design.
    TEST (BilinearDesign, MatchedSectionsFollowTheAnalogPrototypeAtBaseRates)
    {
        for (const auto& c : matchedCases)
            for (double fs : { 44100.0, 48000.0 })
            {
                const int order = (int) c.den.size() - 1;
                SZBase1s first;
                SZBase2s second;
                SZBase& stage = order == 1 ? (SZBase&) first : (SZBase&) second;
                stage.useMatchedDesignAtBaseRates();
                stage.setSampleRate ((float) fs);
                stage.setCoefficients (c.den.data(), c.num.data());
                const double* k = order == 1 ? first.getCoefficients() : second.getCoefficients();
                expectMatchedResponse (c, k, order, fs, -3.0);
            }

        // Where the matched design does not apply, the stage designs as before:
        // at 96 kHz, and for a section that falls at the top (a low-pass).
        const Polynomial lowpassDen { 1.0, 1.0 / (2.0 * pi * 3000.0) }, lowpassNum { 1.0, 0.0 };
        for (auto [rate, den, num] : { std::tuple { 96000.0f, &matchedCases[0].den, &matchedCases[0].num },
                                       std::tuple { 48000.0f, &lowpassDen, &lowpassNum } })
        {
            SZBase1s matched, plain;
            matched.useMatchedDesignAtBaseRates();
            for (auto* f : { &matched, &plain })
            {
                f->setSampleRate (rate);
                f->setCoefficients (den->data(), num->data());
            }
            for (int i = 0; i < SZBase1s::numCoefficients; ++i)
                EXPECT_EQ (matched.getCoefficients()[i], plain.getCoefficients()[i]) << rate << " " << i;
        }
        const auto& lift = matchedCases[0];
        const Polynomial den3 = multiply (lift.den, matchedCases[1].den), num3 = multiply (lift.num, matchedCases[1].num);
        SZBase3s thirdMatched, thirdPlain;
        thirdMatched.useMatchedDesignAtBaseRates();
        for (auto* f : { &thirdMatched, &thirdPlain })
        {
            f->setSampleRate (48000.0f);
            f->setCoefficients (den3.data(), num3.data());
        }
        for (int i = 0; i < SZBase3s::numCoefficients; ++i)
            EXPECT_EQ (thirdMatched.getCoefficients()[i], thirdPlain.getCoefficients()[i]) << i;
    }
}

namespace FDEK_FILE_NAMESPACE
{
    // Networks of third and fourth order made of those sections: the matched
    // design of the whole cascade (what an integrator-chain form rests on at
    // the base rates) follows the analog prototype at the true frequency,
    // within 0.1 dB (in phase) to 2 kHz and never more than 0.5 dB hot nor 4
    // dB low up to 20 kHz (two sections each up to 2 dB low at the top),
    // where the bilinear image of the same cascade is hot.
    TEST (BilinearDesign, MatchedCascadesFollowTheAnalogPrototypeAtBaseRates)
    {
        const MatchedCase cascades[] = {
            { "lift and bright volume", multiply (matchedCases[0].den, matchedCases[1].den), multiply (matchedCases[0].num, matchedCases[1].num) },
            { "lift and resonant shelf", multiply (matchedCases[0].den, matchedCases[2].den), multiply (matchedCases[0].num, matchedCases[2].num) },
            { "bright volume and resonant shelf", multiply (matchedCases[1].den, matchedCases[2].den),
              multiply (matchedCases[1].num, matchedCases[2].num) },
        };
        for (const auto& c : cascades)
            for (double fs : { 44100.0, 48000.0 })
            {
                const int order = (int) c.den.size() - 1;
                double a0 = 0.0, matched[BilinearDesign::numCoefficients (BilinearDesign::maxOrder)] = {},
                       plain[BilinearDesign::numCoefficients (BilinearDesign::maxOrder)] = {};
                ASSERT_TRUE (BilinearDesign::designMatched (c.den.data(), c.num.data(), order, fs, a0, matched)) << c.name;
                ASSERT_TRUE (BilinearDesign::design (c.den.data(), c.num.data(), order, fs, a0, plain)) << c.name;
                expectMatchedResponse (c, matched, order, fs, -4.0);
                const Complex top (0.0L, 2.0L * pi * 20000.0);
                const double plainAtTop = decibels (digitalResponse (plain, order, 20000.0, fs),
                                                    evaluateAnalog (c.num, top) / evaluateAnalog (c.den, top));
                EXPECT_GT (plainAtTop, 1.0) << c.name << " at " << fs << ": the bilinear image is hot at 20 kHz";
            }
    }
}
