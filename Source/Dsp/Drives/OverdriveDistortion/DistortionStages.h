#pragma once

// The linear networks of the five distortion pedals, as rows of the pedal
// stage shape (CircuitStage.h); see OverdriveStages.h for the conventions.

#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Drives/Frame/PreClipperNetworks.h"

namespace DistortionNetworks
{
    // The output coupling capacitor of a pedal, into the next stage's input
    // (1 uF into about 47k: a high-pass s tau / (1 + s tau) at 3.4 Hz). It
    // keeps the DC that asymmetric clipping makes off the output, where the
    // networks before it pass DC. Multiplies a network of order - 1 (its
    // coefficients den[0..order-1], num[0..order-1]; den[order] and
    // num[order] zero) by the high-pass, in place.
    constexpr double outputCouplingTau = 0.047;

    template <int order>
    void coupleOutput (double* a, double* b) noexcept
    {
        for (int k = order; k >= 1; --k)
        {
            a[k] += outputCouplingTau * a[k - 1];
            b[k] = outputCouplingTau * b[k - 1];
        }
        b[0] = 0.0;
    }

    // Classic: an input high-pass 0.0018 s / (1 + 0.0018 s) into a
    // non-inverting gain with Zf = (P + 33k) || 120p, Zg = 2.2k + 100n;
    // P = 1M log 81.
    struct ClassicGain : PedalNetwork<3, 1>
    {
        enum Knob
        {
            distortion
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double p = (double) (1.0e6f * PedalTaper::log (81.0f, k[distortion]));
            a[0] = 1.0;
            a[1] = 0.00202396 + 1.2e-10 * p;
            a[2] = 4.039992e-7 + 2.424e-13 * p;
            a[3] = 1.56816e-12 + 4.752e-17 * p;
            b[0] = 0.0;
            b[1] = 0.0018;
            b[2] = 6.343128e-6 + 1.80216e-10 * p;
            b[3] = 1.56816e-12 + 4.752e-17 * p;
        }
    };

    // Classic: tone network (20k S taper; its poles do not move with the
    // knob), then the output coupling.
    struct ClassicFilter : PedalNetwork<4, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (20.0e3f, PedalTaper::sCurve (k[tone]));
            a[0] = 9400.0 * A + 9400.0 * B;
            a[1] = 3.225516 * A + 3.821946 * B + 2.538e-4 * A * B;
            a[2] = 2.678286587e-4 * A + 3.990432587e-4 * B + 8.386821e-8 * A * B;
            a[3] = 2.898530514e-9 * A + 2.898530514e-9 * B + 6.1670862e-12 * A * B;
            b[0] = 4700.0 * A + 4700.0 * B;
            b[1] = 2.362643 * A + 1.093643 * B + 1.269e-4 * A * B;
            b[2] = 1.312146e-5 * A + 1.312146e-5 * B + 2.7918e-8 * A * B;
            b[3] = 0.0;
            a[4] = b[4] = 0.0;
            coupleOutput<4> (a, b);
        }
    };

    // Heavy: the transistor input stage, inverting, D = (1 + 0.0517 s)
    // (1 + 2.25e-4 s), rising to -56.97 at high frequencies.
    struct HeavyInput : FixedNetwork<HeavyInput, 2>
    {
        static constexpr double den[] = { 1.0, 0.051925, 1.16325e-5 };
        static constexpr double num[] = { 0.0, 0.0, -6.627e-4 };
    };

    // Heavy: tone network (20k linear); its poles do not move with the knob.
    struct HeavyTone : PedalNetwork<2, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double A = (double) (20.0e3f * PedalTaper::linear (k[tone]));
            const double B = 20.0e3 - A;
            a[0] = 13600.0 + A + B;
            a[1] = 6.29952 + 8.78e-4 * A + 8.78e-4 * B;
            a[2] = 2.238016e-4 + 1.3464e-7 * A + 1.3464e-7 * B;
            b[0] = 6800.0 + B;
            b[1] = 1.3464 + 1.496e-4 * A + 1.98e-4 * B;
            b[2] = 1.01728e-7 * A;
        }
    };

    // Lead: inverting drive, H = -0.03854 s (1 + 2.2e-7 (A + 1k) s) /
    // ((1 + 1.64e-4 s)(1 + 2.2e-4 s)(1 + 4.7e-8 (B + 10k) s)); 1M linear.
    struct LeadDrive : PedalNetwork<3, 1>
    {
        enum Knob
        {
            distortion
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (1.0e6f, PedalTaper::linear (k[distortion]));
            a[0] = -1.0;
            a[1] = -(8.54e-4 + 4.7e-8 * B);
            a[2] = -(2.1656e-7 + 1.8048e-11 * B);
            a[3] = -(1.69576e-11 + 1.69576e-15 * B);
            b[0] = 0.0;
            b[1] = 0.03854;
            b[2] = 8.4788e-6 + 8.4788e-9 * A;
            b[3] = 0.0;
        }
    };

    // Lead: tone (5k linear) and level (100k linear) network, then the
    // output coupling.
    struct LeadTone : PedalNetwork<2, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (5.0e3f, PedalTaper::linear (k[tone]));
            const auto [L, M] = PedalTaper::legs (100.0e3f, PedalTaper::linear (k[level]));
            a[0] = B + L + M;
            a[1] = 1.5e-4 * (B + L + M) + 1e-7 * (A * B + A * L + A * M + B * L + B * M);
            b[0] = L;
            b[1] = 1.5e-4 * L + 1e-7 * A * L;
            a[2] = b[2] = 0.0;
            coupleOutput<2> (a, b);
        }
    };

    // Metal: inverting band-pass 0.1 s / ((1 + 1e-4 s)(1 + 1e-7 (B + 10k) s))
    // times 1 + Zf/Zg with Zf = A || 100p, Zg = 1k + 0.22u; 100k linear.
    struct MetalGain : PedalNetwork<4, 1>
    {
        enum Knob
        {
            distortion
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (100.0e3f, PedalTaper::linear (k[distortion]));
            a[0] = -1.0;
            a[1] = -(1.32e-3 + 1e-10 * A + 1e-7 * B);
            a[2] = -(3.42e-7 + 1.32e-13 * A + 3.2e-11 * B + 1e-17 * A * B);
            a[3] = -(2.2e-11 + 3.42e-17 * A + 2.2e-15 * B + 3.2e-21 * A * B);
            a[4] = -(2.2e-21 * A + 2.2e-25 * A * B);
            b[0] = 0.0;
            b[1] = 0.1;
            b[2] = 2.2e-5 + 2.201e-8 * A;
            b[3] = 2.2e-15 * A;
            b[4] = 0.0;
        }
    };

    // Metal: tone, R = 10k log 81 turned the other way + 100.
    struct MetalTone : PedalNetwork<2, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double r = (double) (10.0e3f * PedalTaper::log (81.0f, 1.0f - PedalTaper::position (k[tone])) + 100.0f);
            a[0] = 1.0;
            a[1] = 3.234e-4 + 6.1e-8 * r;
            a[2] = 1.26126e-11 * r;
            b[0] = 1.0;
            b[1] = 1.034e-4;
            b[2] = 0.0;
        }
    };

    // Pro: non-inverting gain, Zf = P || 100p with P = 100k log 81, Zg =
    // (47 + 2.2u) || (560 + 4.7u).
    struct ProGain : PedalNetwork<3, 1>
    {
        enum Knob
        {
            distortion
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double p = (double) (100.0e3f * PedalTaper::log (81.0f, k[distortion]));
            a[0] = 1.0;
            a[1] = 0.0027354 + 1e-10 * p;
            a[2] = 2.721488e-7 + 2.7354e-13 * p;
            a[3] = 2.721488e-17 * p;
            b[0] = 1.0;
            b[1] = a[1] + 6.9e-6 * p;
            b[2] = a[2] + 6.27638e-9 * p;
            b[3] = a[3];
        }
    };

    // Pro: the filter low-pass 1 / (1 + 3.3n R s), R = 100k log 81 turned the
    // other way + 1.5k.
    struct ProFilter : PedalNetwork<1, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double r = (double) (100.0e3f * PedalTaper::log (81.0f, 1.0f - PedalTaper::position (k[tone])) + 1.5e3f);
            a[0] = 1.0;
            a[1] = 3.3e-9 * r;
            b[0] = 1.0;
            b[1] = 0.0;
        }
    };
}

using Distortion3GainStage = PedalStage<DistortionNetworks::ClassicGain>;
using Distortion3FilterStage = PedalStage<DistortionNetworks::ClassicFilter>;
using DS1InputStage = PedalStage<DistortionNetworks::HeavyInput>;
using DS1GainStage = PedalStage<PreClipperNetworks::Heavy>;
using DS1ToneStage = PedalStage<DistortionNetworks::HeavyTone>;
using SuperLeadDriveStage = PedalStage<DistortionNetworks::LeadDrive>;
using SuperLeadToneStage = PedalStage<DistortionNetworks::LeadTone>;
using CrunchBoxGainStageMK2 = PedalStage<DistortionNetworks::MetalGain>;
using CrunchBoxToneStage = PedalStage<DistortionNetworks::MetalTone>;
using RatGainStage = PedalStage<DistortionNetworks::ProGain>;
using RatFilterStage = PedalStage<DistortionNetworks::ProFilter>;
