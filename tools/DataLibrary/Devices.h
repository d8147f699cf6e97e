#pragma once

// Device laws of the data library, all in SI units (volts, amperes, ohms).
//
//   Triode (Koren)   E1 = Vpk/kp ln (1 + exp (kp (1/mu + Vgk / sqrt (kvb + Vpk^2))))
//                    Ip = 2 E1^ex / kg1 for E1 > 0, else 0
//   Pentode (Koren)  E1 = Vg2/kp ln (1 + exp (kp (1/mu + Vg / Vg2)))
//                    Ip = 2 E1^ex / kg1 atan (Vp / kvb)
//   Grid current     Ig = kg Vgk^1.5 for Vgk > 0 (a space-charge-limited diode
//                    between grid and cathode)
//   Diode (Shockley) I = Is (exp (V / (n Vt)) - 1)
//   Transistor       Ebers-Moll transport model (NPN)
//
// The tube constants are those of the program's own tube curves
// (KorenTubeModels.h), so tables and analytic stages share one set of tubes.

#include "Dsp/Amps/Veltra/KorenTubeModels.h"

#include <cmath>

namespace DataLibrary
{
    inline double softplus (double z) noexcept
    {
        return z > 0.0 ? z + std::log1p (std::exp (-z)) : std::log1p (std::exp (z));
    }

    struct Triode
    {
        double mu, ex, kg1, kp, kvb;

        static Triode fromIndex (int index) noexcept
        {
            const auto& c = TriodeModel::tubes[index];
            return { c.mu, c.ex, c.kg1, c.kp, c.kvb };
        }

        double plateCurrent (double vgk, double vpk) const noexcept
        {
            if (vpk <= 0.0)
                return 0.0;
            const double e1 = vpk / kp * softplus (kp * (1.0 / mu + vgk / std::sqrt (kvb + vpk * vpk)));
            return e1 > 0.0 ? 2.0 * std::pow (e1, ex) / kg1 : 0.0;
        }
    };

    struct Pentode
    {
        double mu, ex, kg1, kp, kvb;

        static Pentode fromIndex (int index) noexcept
        {
            const auto& c = PentodeModel::tubes[index];
            return { c.mu, c.ex, c.kg1, c.kp, c.kvb };
        }

        double plateCurrent (double vg, double vg2, double vp) const noexcept
        {
            if (vp <= 0.0)
                return 0.0;
            const double e1 = vg2 / kp * softplus (kp * (1.0 / mu + vg / vg2));
            return e1 > 0.0 ? 2.0 * std::pow (e1, ex) / kg1 * std::atan (vp / kvb) : 0.0;
        }
    };

    // The grid-current coefficient of the program's valve stage.
    constexpr double gridCurrentCoefficient = 0.0002;

    inline double gridCurrent (double vgk, double kg = gridCurrentCoefficient) noexcept
    {
        return vgk > 0.0 ? kg * vgk * std::sqrt (vgk) : 0.0;
    }

    // The grid-cathode voltage v that a source of open-circuit voltage d
    // behind a resistance r leaves once grid current flows:
    // v + r kg v^1.5 = d. Newton on t = sqrt (v), which is monotone and
    // converges in a few steps.
    inline double gridVoltageBehind (double d, double r, double kg = gridCurrentCoefficient) noexcept
    {
        if (d <= 0.0 || r <= 0.0)
            return d;
        const double c = r * kg;
        // Both t^2 and c t^3 stay below d: start at the smaller bound, above
        // the root, from where Newton on this convex cubic falls straight in.
        double t = std::fmin (std::sqrt (d), std::cbrt (d / c));
        for (int i = 0; i < 60; ++i)
        {
            const double f = t * t + c * t * t * t - d;
            const double step = f / (2.0 * t + 3.0 * c * t * t);
            t -= step;
            if (t < 0.0)
                t = 0.0;
            if (std::fabs (step) <= 1e-14 * (1.0 + t))
                break;
        }
        return t * t;
    }

    struct Diode
    {
        double saturationCurrent, emission;
        static constexpr double thermalVoltage = 0.02585;

        double current (double v) const noexcept
        {
            return saturationCurrent * std::expm1 (std::fmin (v / (emission * thermalVoltage), 700.0));
        }
    };

    // Ebers-Moll transport model of an NPN.
    struct Transistor
    {
        double saturationCurrent, betaForward, betaReverse;
        static constexpr double thermalVoltage = 0.025;

        struct Currents
        {
            double collector, emitter, base;
        };

        Currents currents (double vbe, double vbc) const noexcept
        {
            const double ebe = std::expm1 (std::fmin (vbe / thermalVoltage, 700.0));
            const double ebc = std::expm1 (std::fmin (vbc / thermalVoltage, 700.0));
            const double transport = saturationCurrent * (ebe - ebc);
            const double ic = transport - saturationCurrent / betaReverse * ebc;
            const double ie = transport + saturationCurrent / betaForward * ebe;
            return { ic, ie, ie - ic };
        }
    };
}
