// The bilinear transform itself and the factoring of analog polynomials.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/FileNamespace.h"

#include <algorithm>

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
        auto times = [&] (std::vector<long double> f)
        {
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
