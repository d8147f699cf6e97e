#pragma once

// Reverberation time measured the way a room is measured: the impulse
// response filtered to the octave around 250 Hz, its energy integrated
// backwards (Schroeder) and a straight line fitted from -5 to -25 dB (T20),
// extrapolated to 60 dB. The reverbs' decay tests compare it with the time
// their loop laws predict, so it is written once, apart from any engine.

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace ReverbDecay
{
    // Cookbook band-pass with a 0 dB peak at f.
    struct BandPass
    {
        double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        BandPass (double f, double q, double fs)
        {
            const double w = 2 * 3.14159265358979323846 * f / fs, alpha = std::sin (w) / (2 * q), a0 = 1 + alpha;
            b0 = alpha / a0;
            b2 = -alpha / a0;
            a1 = -2 * std::cos (w) / a0;
            a2 = (1 - alpha) / a0;
        }

        double operator() (double x)
        {
            const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // RT60 in seconds from an energy curve (sample by sample, at fs).
    inline double rt60OfCurve (std::vector<double> energy, double fs)
    {
        for (size_t i = energy.size() - 1; i-- > 0;)
            energy[i] += energy[i + 1];
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int n = 0;
        for (size_t i = 0; i < energy.size(); ++i)
        {
            const double db = 10 * std::log10 (energy[i] / energy[0]);
            if (db <= -5.0 && db >= -25.0)
            {
                const double t = (double) i / fs;
                sx += t, sy += db, sxx += t * t, sxy += t * db;
                ++n;
            }
        }
        return -60.0 / ((n * sxy - sx * sy) / (n * sxx - sx * sx));
    }

    // RT60 in seconds of an impulse response in the octave around 250 Hz
    // (two band-passes of Q 1.414 in cascade).
    inline double rt60At250Hz (const std::vector<float>& response, double fs)
    {
        BandPass a (250.0, 1.414, fs), b (250.0, 1.414, fs);
        std::vector<double> energy (response.size());
        for (size_t i = 0; i < response.size(); ++i)
        {
            const double y = b (a ((double) response[i]));
            energy[i] = y * y;
        }
        return rt60OfCurve (std::move (energy), fs);
    }
}
