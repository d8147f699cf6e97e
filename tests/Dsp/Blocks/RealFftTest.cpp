// The real FFT layer: forward bins against the direct transform in long
// double, and forward then inverse giving N times the input, at the lengths
// the convolvers and the impulse-response loader use.

#include "Dsp/Blocks/Fft/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

TEST (RealFft, MatchesTheDirectTransformAndInvertsUnscaled)
{
    for (int n : { 128, 256, 1024, 2048, 16384 })
    {
        RealFft fft (n);
        EXPECT_EQ (fft.getLength(), n);
        auto x = RealFft::allocate ((size_t) n);
        auto spectrum = RealFft::allocate ((size_t) RealFft::spectrumStride (n));
        auto back = RealFft::allocate ((size_t) n);
        std::mt19937 random ((unsigned) n);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = unit (random);

        fft.forward (x.get(), spectrum.get());
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int k : { 0, 1, 7, n / 4 + 3, n / 2 - 1, n / 2 })
        {
            long double re = 0.0L, im = 0.0L;
            for (int i = 0; i < n; ++i)
            {
                const long double a = -2.0L * pi * (long double) k * (long double) i / (long double) n;
                re += (long double) x[(size_t) i] * std::cos (a);
                im += (long double) x[(size_t) i] * std::sin (a);
            }
            EXPECT_NEAR (spectrum[(size_t) (2 * k)], (double) re, 1e-10 * n) << n << " bin " << k;
            EXPECT_NEAR (spectrum[(size_t) (2 * k + 1)], (double) im, 1e-10 * n) << n << " bin " << k;
        }
        EXPECT_EQ (spectrum[1], 0.0);
        EXPECT_EQ (spectrum[(size_t) n + 1], 0.0);

        fft.inverse (spectrum.get(), back.get());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (back[(size_t) i] / n, x[(size_t) i], 1e-13) << n << " at " << i;
    }
    EXPECT_THROW (RealFft (100), std::invalid_argument);
}

// Single precision, at the phase vocoders' lengths: the layout and the signs
// of the imaginary parts on inputs whose spectra are known in closed form
// (DC, Nyquist, one cosine and one sine bin), a random block against the
// direct transform, and the unscaled inverse.
TEST (RealFftFloat, PackingSignsAndUnscaledInverseAtEveryLength)
{
    const double pi = 3.14159265358979323846;
    for (int n : { 512, 1024, 2048, 4096 })
    {
        RealFftFloat fft (n);
        auto x = RealFftFloat::allocate ((size_t) n);
        auto spectrum = RealFftFloat::allocate ((size_t) RealFftFloat::spectrumStride (n));
        auto back = RealFftFloat::allocate ((size_t) n);
        const int h = n / 2;
        const int bin = 5;

        struct Input
        {
            const char* name;
            int reBin, imBin; // the only nonzero bin (besides none)
            double re, im;    // its value
        };
        // DC of ones -> X[0] = N; alternating +-1 -> X[N/2] = N; cos(2 pi 5 n/N)
        // -> X[5] = N/2; sin(2 pi 5 n/N) -> X[5] = -i N/2 (the sign of Im).
        const Input cases[] = {
            { "dc", 0, 0, (double) n, 0.0 },
            { "nyquist", h, h, (double) n, 0.0 },
            { "cosine", bin, bin, n / 2.0, 0.0 },
            { "sine", bin, bin, 0.0, -n / 2.0 },
        };
        for (const auto& c : cases)
        {
            for (int i = 0; i < n; ++i)
            {
                const std::string name = c.name;
                double v = 1.0;
                if (name == "nyquist")
                    v = (i % 2 == 0) ? 1.0 : -1.0;
                else if (name == "cosine")
                    v = std::cos (2.0 * pi * bin * i / n);
                else if (name == "sine")
                    v = std::sin (2.0 * pi * bin * i / n);
                x[(size_t) i] = (float) v;
            }
            fft.forward (x.get(), spectrum.get());
            for (int k = 0; k <= h; ++k)
            {
                const double re = (k == c.reBin) ? c.re : 0.0;
                const double im = (k == c.imBin) ? c.im : 0.0;
                EXPECT_NEAR (spectrum[(size_t) (2 * k)], re, 2e-4 * n) << n << " " << c.name << " bin " << k;
                EXPECT_NEAR (spectrum[(size_t) (2 * k + 1)], im, 2e-4 * n) << n << " " << c.name << " bin " << k;
            }
            EXPECT_EQ (spectrum[1], 0.0f);
            EXPECT_EQ (spectrum[(size_t) n + 1], 0.0f);
        }

        std::mt19937 random ((unsigned) n);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = unit (random);
        fft.forward (x.get(), spectrum.get());
        for (int k : { 1, 3, h / 2 + 1, h - 1 })
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double a = -2.0 * pi * (double) k * (double) i / (double) n;
                re += (double) x[(size_t) i] * std::cos (a);
                im += (double) x[(size_t) i] * std::sin (a);
            }
            EXPECT_NEAR (spectrum[(size_t) (2 * k)], re, 1e-5 * n) << n << " bin " << k;
            EXPECT_NEAR (spectrum[(size_t) (2 * k + 1)], im, 1e-5 * n) << n << " bin " << k;
        }
        fft.inverse (spectrum.get(), back.get());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (back[(size_t) i] * (1.0f / (float) n), x[(size_t) i], 2e-6f) << n << " at " << i;
    }
}

// Transforms of one length share their plans, and a second precision of a
// length already planned in the other plans on its own.
TEST (RealFftFloat, SharesPlansAcrossInstancesAndPrecisions)
{
    RealFft wide (1024);
    RealFftFloat a (1024), b (1024);
    auto x = RealFftFloat::allocate (1024);
    auto sa = RealFftFloat::allocate (1026), sb = RealFftFloat::allocate (1026);
    for (int i = 0; i < 1024; ++i)
        x[(size_t) i] = (float) ((i * 37) % 11) - 5.0f;
    a.forward (x.get(), sa.get());
    b.forward (x.get(), sb.get());
    for (int i = 0; i < 1026; ++i)
        ASSERT_EQ (sa[(size_t) i], sb[(size_t) i]);
    EXPECT_EQ (RealFftFloat::spectrumStride (512), 528);
    EXPECT_EQ (RealFft::spectrumStride (512), 520);
}
