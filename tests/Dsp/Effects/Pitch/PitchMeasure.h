#pragma once

// Pitch measuring for the pitch-shifter tests: the dominant frequency of a
// capture, found at the largest bin of a Hann-windowed FFT and then refined
// between its neighbours by a golden-section search on the windowed DFT
// magnitude (the interpolated peak), so a steady tone reads to a small
// fraction of a cent over a second or two of signal.

#include "Dsp/Blocks/SignalMeasure.h"

#include <cmath>
#include <complex>
#include <vector>

namespace PitchMeasure
{
    inline double cents (double ratio) { return 1200.0 * std::log2 (ratio); }

    // Dominant frequency of x in Hz at `rate`, above minHz.
    inline double dominantFrequency (const std::vector<double>& x, double rate, double minHz = 10.0)
    {
        size_t n = 1;
        while (n < x.size())
            n <<= 1;
        std::vector<double> windowed (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            windowed[i] = x[i] * (0.5 - 0.5 * std::cos (2.0 * SignalMeasure::pi * (double) i / (double) x.size()));
        const auto m = SignalMeasure::magnitudeSpectrum (windowed, n);
        size_t best = 1;
        for (size_t k = 1; k < m.size(); ++k)
            if ((double) k * rate / (double) n >= minHz && m[k] > m[best])
                best = k;

        // |sum of windowed x e^(-2 pi i f n)|, the phasor turned by one complex
        // multiply per sample.
        auto magnitude = [&] (double hz) {
            const std::complex<double> turn = std::polar (1.0, -2.0 * SignalMeasure::pi * hz / rate);
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (size_t i = 0; i < windowed.size(); ++i)
            {
                sum += windowed[i] * phasor;
                phasor *= turn;
            }
            return std::abs (sum);
        };
        double a = ((double) best - 1.0) * rate / (double) n, b = ((double) best + 1.0) * rate / (double) n;
        const double golden = 0.6180339887498949;
        double c = b - golden * (b - a), d = a + golden * (b - a);
        double fc = magnitude (c), fd = magnitude (d);
        for (int i = 0; i < 32; ++i)
        {
            if (fc > fd)
            {
                b = d;
                d = c;
                fd = fc;
                c = b - golden * (b - a);
                fc = magnitude (c);
            }
            else
            {
                a = c;
                c = d;
                fc = fd;
                d = a + golden * (b - a);
                fd = magnitude (d);
            }
        }
        return 0.5 * (a + b);
    }
}
