#pragma once

// The pre-clipping gain networks that run inside an oversampled diode stage
// (DiodeStage.h, kinds opampDrive and limitedGain), as rows of the pedal
// stage shape (CircuitStage.h): each is the non-inverting op-amp gain
// H = 1 + Zf/Zg in front of the pedal's diodes, its coefficient polynomials
// in ohms, farads and rad/s.
//
// The commonest network has Zf = R || Cf and Zg = Rg + Cg, R the drive pot
// in series with a fixed resistor:
//   D = (1 + s R Cf)(1 + s Rg Cg) = 1 + (Rg Cg + Cf R) s + Cf Rg Cg R s^2,
//   N = D + Cg R s.
// The overdrive family's gain stages of the same circuit use it too.

#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"

// A row of it: the pot (ohms), its log taper's base and the fixed resistor
// in series, then the products as the circuit's values make them.
struct RcGainRow
{
    float pot, taperBase, fixed;
    double rgCg, cf, cfRgCg, cg;

    double resistance (float k) const noexcept { return (double) (pot * PedalTaper::log (taperBase, k) + fixed); }
};

template <const RcGainRow& row>
struct RcGainNetwork : PedalNetwork<2, 1>
{
    enum Knob
    {
        overdrive
    };
    static void design (const float* k, double* a, double* b) noexcept
    {
        const double r = row.resistance (k[overdrive]);
        a[0] = 1.0;
        a[1] = row.rgCg + row.cf * r;
        a[2] = row.cfRgCg * r;
        b[0] = 1.0;
        b[1] = a[1] + row.cg * r;
        b[2] = a[2];
    }
};

namespace PreClipperNetworks
{
    // Mad: Zf = R || 100p with R = 500k log 5.445 + 5.6k; Zg = (2k + 0.22u)
    // || (1k + T + 1u) with T = 20k (1 - S(tone)): the Tone knob turns the
    // gain too.
    struct Mad : PedalNetwork<3, 2>
    {
        enum Knob
        {
            overdrive,
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double r = (double) (500.0e3f * PedalTaper::log (5.445f, k[overdrive]) + 5.6e3f);
            const double t = (double) (20.0e3f * (1.0f - PedalTaper::sCurve (k[tone])));
            a[0] = 1.0;
            a[1] = 0.00144 + 1e-10 * r + 1e-6 * t;
            a[2] = 4.4e-7 + 1.44e-13 * r + 4.4e-10 * t + 1e-16 * r * t;
            a[3] = 4.4e-17 * r + 4.4e-20 * r * t;
            b[0] = 1.0;
            b[1] = a[1] + 1.22e-6 * r;
            b[2] = a[2] + r * (6.6e-10 + 2.2e-13 * t);
            b[3] = a[3];
        }
    };

    // Heavy: 0.0068 s / (1 + 0.0068 s) into a non-inverting gain with
    // Zf = A || 100p, Zg = Rb + 0.47u; A = 100k reverse log 81, Rb = 104.7k - A.
    struct Heavy : PedalNetwork<3, 1>
    {
        enum Knob
        {
            distortion
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double A = (double) (100.0e3f * PedalTaper::reverseLog (81.0f, k[distortion]));
            const double rb = 104.7e3 - A;
            a[0] = 1.0;
            a[1] = 0.0068 + 1e-10 * A + 4.7e-7 * rb;
            a[2] = 6.8e-13 * A + 3.196e-9 * rb + 4.7e-17 * A * rb;
            a[3] = 3.196e-19 * A * rb;
            b[0] = 0.0;
            b[1] = 0.0068;
            b[2] = 3.19668e-9 * A + 3.196e-9 * rb;
            b[3] = 3.196e-19 * A * rb;
        }
    };

    // Boutique: Zf = R || 51p, Zg = 1k + 0.22u, R = 1M log 81 + 10k.
    inline constexpr RcGainRow boutique { 1.0e6f, 81.0f, 10.0e3f, 2.2e-4, 5.1e-11, 1.122e-14, 2.2e-7 };
    using Boutique = RcGainNetwork<boutique>;

    // Pro: Zf = R || 51p, Zg = 4.7k + 47n, R = 500k log 81 + 51k.
    inline constexpr RcGainRow pro { 500.0e3f, 81.0f, 51.0e3f, 2.209e-4, 5.1e-11, 1.12659e-14, 4.7e-8 };
    using Pro = RcGainNetwork<pro>;
}

using CJPreClipperFilter = PreClipperStage<PreClipperNetworks::Boutique>;
using LittleGreenPreClipperFilter = PreClipperStage<PreClipperNetworks::Mad>;
using TS9PreClipperFilter = PreClipperStage<PreClipperNetworks::Pro>;
using DS1PreClipperFilter = PreClipperStage<PreClipperNetworks::Heavy>;
