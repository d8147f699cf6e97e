#pragma once

// Measuring helpers for filter tests: the steady-state gain of a process at one
// frequency, found by running a sine through it and correlating the output
// with a Hann-windowed complex exponential (leakage from the image at -f falls
// off fast enough for 0.001 dB readings over a few thousand samples).

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace SignalMeasure
{
    constexpr double pi = 3.14159265358979323846;

    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

    // Complex amplitude of the component at `freq` (cycles per sample) in x.
    inline std::complex<double> componentAt (const std::vector<double>& x, double freq)
    {
        const size_t n = x.size();
        std::complex<double> sum = 0.0;
        double windowSum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n);
            sum += x[i] * w * std::polar (1.0, -2.0 * pi * freq * (double) i);
            windowSum += w;
        }
        return sum * (2.0 / windowSum);
    }

    // Complex gain of `process` (double -> double, stateful) at `freqHz`:
    // a unit sine runs for `settle` samples, then `measure` samples are taken.
    template <typename Process>
    std::complex<double> complexGain (Process&& process, double freqHz, double rate, int settle = 4096,
                                      int measure = 8192)
    {
        const double f = freqHz / rate;
        std::vector<double> in ((size_t) measure), out ((size_t) measure);
        for (int i = 0; i < settle + measure; ++i)
        {
            const double x = std::sin (2.0 * pi * f * (double) i);
            const double y = process (x);
            if (i >= settle)
            {
                in[(size_t) (i - settle)] = x;
                out[(size_t) (i - settle)] = y;
            }
        }
        return componentAt (out, f) / componentAt (in, f);
    }

    template <typename Process>
    double gainDb (Process&& process, double freqHz, double rate, int settle = 4096, int measure = 8192)
    {
        return toDb (std::abs (complexGain (process, freqHz, rate, settle, measure)));
    }

    inline bool isNormalOrZero (double v) { return v == 0.0 || std::isnormal (v); }
    inline bool isNormalOrZero (float v) { return v == 0.0f || std::isnormal (v); }

    // In-place radix-2 FFT (size a power of two), forward: X[k] = sum x[n] e^(-j 2 pi k n / N).
    inline void fft (std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const std::complex<double> wl = std::polar (1.0, -2.0 * pi / (double) len);
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> w = 1.0;
                for (size_t k = 0; k < len / 2; ++k)
                {
                    const auto u = a[i + k], v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    w *= wl;
                }
            }
        }
    }

    // Magnitude spectrum (bins 0..N/2) of a real signal padded to N = 2^k.
    inline std::vector<double> magnitudeSpectrum (const std::vector<double>& x, size_t n)
    {
        std::vector<std::complex<double>> a (n, 0.0);
        for (size_t i = 0; i < x.size() && i < n; ++i)
            a[i] = x[i];
        fft (a);
        std::vector<double> m (n / 2 + 1);
        for (size_t k = 0; k <= n / 2; ++k)
            m[k] = std::abs (a[k]);
        return m;
    }

    // Plain DFT magnitude of x at bins 0..N/2 (any length N), for exactly
    // periodic captures whose length is not a power of two.
    inline std::vector<double> dftMagnitudes (const std::vector<double>& x)
    {
        const size_t n = x.size();
        std::vector<std::complex<double>> twiddle (n);
        for (size_t i = 0; i < n; ++i)
            twiddle[i] = std::polar (1.0, -2.0 * pi * (double) i / (double) n);
        std::vector<double> m (n / 2 + 1);
        for (size_t k = 0; k <= n / 2; ++k)
        {
            std::complex<double> sum = 0.0;
            size_t index = 0;
            for (size_t i = 0; i < n; ++i)
            {
                sum += x[i] * twiddle[index];
                index += k;
                if (index >= n)
                    index -= n;
            }
            m[k] = std::abs (sum) * 2.0 / (double) n;
        }
        return m;
    }
}
