#pragma once

// The aliasing of a module at one oversampling factor, for the suites that
// check that oversampling takes it away (drives, amps).

#include "support/CatalogueModules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace FoldedHarmonics
{
    // A -12 dBFS 3.1 kHz sine through the module at 48 kHz (exponent 0..3,
    // everything else at its default): the strongest of its harmonics 8 to 40
    // where they fold back below half the rate (48 kHz - k 3.1 kHz and so
    // on), against the fundamental in dB, Hann-windowed over the last 16384
    // samples of one second.
    inline double strongestFoldDb (ModuleId id, int exponent)
    {
        constexpr float rate = 48000.0f;
        constexpr double f0 = 3100.0, pi = 3.141592653589793;
        auto m = createModule (id);
        m->setParameter (CatalogueModules::findParameter (*m, "Oversampling"), (float) exponent / 3.0f);
        CatalogueModules::prepare (*m, rate, 128, 1);
        const auto out = CatalogueModules::render (*m, (int) rate, 128, rate, [] (int i, int) { return 0.25118864f * (float) std::sin (2.0 * pi * f0 * i / (double) rate); })
                             .left;
        auto level = [&out] (double f) {
            const int size = 16384, start = (int) out.size() - size;
            const double w = 2.0 * pi * f / rate;
            double re = 0.0, im = 0.0;
            for (int i = 0; i < size; ++i)
            {
                const double v = out[(size_t) (start + i)] * (0.5 - 0.5 * std::cos (2.0 * pi * i / size));
                re += v * std::cos (w * i);
                im -= v * std::sin (w * i);
            }
            return std::sqrt (re * re + im * im);
        };
        const double fundamental = level (f0);
        double worst = 0.0;
        for (int k = 8; k <= 40; ++k)
        {
            const double folded = std::fabs (std::remainder (k * f0, (double) rate)); // k f0 seen below Nyquist
            if (folded > 100.0)
                worst = std::max (worst, level (folded));
        }
        return 20.0 * std::log10 ((worst + 1e-30) / fundamental);
    }
}
