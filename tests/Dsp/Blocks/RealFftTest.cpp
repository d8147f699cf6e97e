// The real FFT layer: forward bins against the direct transform in long
// double, and forward then inverse giving N times the input, at the lengths
// the convolvers and the impulse-response loader use.

#include "Dsp/Blocks/Fft/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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
