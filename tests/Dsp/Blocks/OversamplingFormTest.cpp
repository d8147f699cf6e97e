// The oversampling filters run their sets in parallel form; these checks tie
// the running filters to the tabulated direct-form sets on long signals and
// cover the hand-over between the stereo and mono state layouts.

#include "Dsp/Blocks/OversamplingBase2.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // The tabulated set run as a direct-form recursion in __float128 where
    // available (long double elsewhere): far more precise than either double
    // form, so the difference measures the running filter's own rounding.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    using Wide = __float128;
#else
    using Wide = long double;
#endif

    std::vector<double> directFormReference (int exponent, const std::vector<double>& input)
    {
        const auto& c = OversamplingFilter::coefficientsFor (exponent);
        std::vector<Wide> x (input.size() + 15, 0), y (input.size() + 15, 0);
        std::vector<double> out (input.size());
        for (size_t n = 0; n < input.size(); ++n)
        {
            const size_t i = n + 14;
            x[i] = (Wide) input[n];
            Wide v = 0;
            for (int k = 0; k <= 14; ++k)
                v += (Wide) c.b[k <= 7 ? k : 14 - k] * x[i - (size_t) k];
            for (int k = 1; k <= 14; ++k)
                v -= (Wide) c.a[k] * y[i - (size_t) k];
            y[i] = v;
            out[n] = (double) v;
        }
        return out;
    }

    double errorDb (const std::vector<double>& a, const std::vector<double>& reference)
    {
        double e = 0.0, s = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            e += (a[i] - reference[i]) * (a[i] - reference[i]);
            s += reference[i] * reference[i];
        }
        return 10.0 * std::log10 (e / s);
    }

    struct Owner : OversamplingBase2
    {
        void prepare (int exponent)
        {
            setBaseSampleRate (48000.0f);
            setOversampling (exponent);
            updateRate();
            OversamplingBase2::prepareFilters();
        }
        void processStereo (float* l, float* r, int n)
        {
            processOversampledStereo (l, r, n, [] (double& a, double& b) noexcept {
                a = std::tanh (2.0 * a);
                b = std::tanh (2.0 * b);
            });
        }
        void processMono (float* s, int n)
        {
            processOversampledMono (s, n, [] (double& a) noexcept { a = std::tanh (2.0 * a); });
        }
    };

    // A long white-noise signal through one filter, stereo and mono, against the
    // tabulated transfer function computed far more precisely: the relative
    // error stays far below -120 dB at every factor.
    TEST (OversamplingFilter, LongRandomSignalMatchesTheTabulatedSets)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        std::vector<double> input (1 << 15);
        for (auto& v : input)
            v = uniform (random);

        for (int exponent = 1; exponent <= 3; ++exponent)
        {
            const auto reference = directFormReference (exponent, input);
            Owner stereo, mono;
            stereo.prepare (exponent);
            mono.prepare (exponent);
            std::vector<double> left (input.size()), right (input.size()), single (input.size());
            for (size_t i = 0; i < input.size(); ++i)
            {
                double l = input[i], r = -input[i], m = input[i];
                stereo.decimateStereo (l, r);
                mono.decimateMono (m);
                left[i] = l;
                right[i] = -r;
                single[i] = m;
            }
            const double db = errorDb (left, reference);
            EXPECT_LT (db, -150.0) << (1 << exponent) << "x";
            EXPECT_LT (errorDb (right, reference), -150.0) << (1 << exponent) << "x";
            EXPECT_EQ (single, left) << (1 << exponent) << "x";
            std::printf ("[ figures  ] %dx: parallel form vs tabulated set, relative error %.1f dB\n", 1 << exponent, db);
        }
    }

    // Stereo, then mono, then stereo again: the left lane's state carries over
    // both ways, so the left output is that of an owner that stayed in stereo.
    TEST (OversamplingBase2, LeftStateCarriesOverBetweenMonoAndStereo)
    {
        for (int exponent = 1; exponent <= 3; ++exponent)
        {
            Owner switching, stereo;
            switching.prepare (exponent);
            stereo.prepare (exponent);
            const int n = 200;
            for (int block = 0; block < 5; ++block)
            {
                std::vector<float> l (n), r (n);
                for (int i = 0; i < n; ++i)
                {
                    l[(size_t) i] = (float) (0.6 * std::sin (0.031 * (block * n + i)));
                    r[(size_t) i] = (float) (0.4 * std::cos (0.17 * (block * n + i)));
                }
                auto sl = l, sr = r, ml = l;
                stereo.processStereo (sl.data(), sr.data(), n);
                if (block % 2 == 1)
                {
                    switching.processMono (ml.data(), n);
                    EXPECT_EQ (ml, sl) << exponent << " block " << block;
                }
                else
                {
                    auto swr = r;
                    switching.processStereo (ml.data(), swr.data(), n);
                    EXPECT_EQ (ml, sl) << exponent << " block " << block;
                }
            }
        }
    }
}
