#pragma once

// The linear networks of the five overdrive pedals, as rows of the pedal
// stage shape (CircuitStage.h): resistances from the knobs through their pot
// tapers, then the coefficient polynomials of H(s) in ohms, farads and rad/s.
// The non-inverting op-amp gain networks are H = 1 + Zf/Zg (the pre-clippers
// inside the diode stages: PreClipperNetworks.h); where a stage's
// polynomials are products of simpler sections the comments give them.

#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Drives/Frame/PreClipperNetworks.h"

namespace OverdriveNetworks
{
    // Blues: the op-amp gain stage. Knob: overdrive (500k linear). At 0 a
    // unity high-pass of 10 ms; D = (1 + 0.01 s)(1 + 1.27e-4 s + 1.551e-9 s^2)
    // (1 + 47p Rg s).
    struct BluesGain : PedalNetwork<4, 1>
    {
        enum Knob
        {
            overdrive
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double rg = (double) (500.0e3f * PedalTaper::linear (k[overdrive]));
            a[0] = 1.0;
            a[1] = 0.010127 + 4.7e-11 * rg;
            a[2] = 1.271551e-6 + 4.75969e-13 * rg;
            a[3] = 1.551e-11 + 5.9762897e-17 * rg;
            a[4] = 7.2897e-22 * rg;
            b[0] = 0.0;
            b[1] = 0.01;
            b[2] = 1.27e-6 + 1.0047e-10 * rg;
            b[3] = 1.551e-11 + 8.05969e-15 * rg;
            b[4] = 7.2897e-22 * rg;
        }
    };

    // Blues: tone (25k, reverse log of base 9) and level (100k linear)
    // network, then 0.3.
    struct BluesFilter : PedalNetwork<3, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static constexpr bool dividerLoaded = true;
        static constexpr float outputGain = 0.3f;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const float u = PedalTaper::reverseLog (9.0f, k[tone]);
            const auto [A, B] = PedalTaper::legs (25.0e3f, u);
            const auto [L, M] = PedalTaper::legs (100.0e3f, PedalTaper::linear (k[level]));
            a[0] = 7800.0 + B + L + M;
            a[1] = 780.068 + 7.8e-5 * A + 0.100068 * B + 0.100868 * L + 0.100088 * M + 1e-8 * A * B + 1e-8 * A * L
                   + 1e-8 * A * M + 1.2e-7 * B * L + 2e-8 * B * M + 1e-7 * L * M;
            a[2] = 0.0068 + 7.8e-6 * A + 6.8e-6 * B + 8.80748e-6 * L + 8.80068e-6 * M + 1e-9 * A * B
                   + 1.00858e-9 * A * L + 1.00078e-9 * A * M + 2.00748e-9 * B * L + 2.00068e-9 * B * M + 8.8e-12 * L * M
                   + 1.1e-15 * A * B * L + 1e-16 * A * B * M + 1e-15 * A * L * M + 2e-15 * B * L * M;
            a[3] = 6.8e-11 * L + 6.8e-11 * M + 7.8e-14 * A * L + 7.8e-14 * A * M + 6.8e-14 * B * L + 6.8e-14 * B * M
                   + 6.8e-17 * L * M + 1e-17 * A * B * L + 1e-17 * A * B * M + 7.8e-20 * A * L * M + 6.8e-20 * B * L * M
                   + 1e-23 * A * B * L * M;
            b[0] = 0.0;
            b[1] = 0.1 * L;
            b[2] = 1e-9 * A * L;
            b[3] = 0.0;
        }
    };

    // Boutique: input buffer, a fixed third-order high-pass of unity gain.
    struct BoutiqueBufferIn : FixedNetwork<BoutiqueBufferIn, 3>
    {
        static constexpr double den[] = { 1.0, 1.793, 0.185402, 0.00141204 };
        static constexpr double num[] = { 0.0, 0.0, 0.0, 0.00141204 };
    };

    // Boutique: tone (25k, reverse log 81) and level (1M linear).
    struct BoutiqueToneVolume : PedalNetwork<3, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double A = (double) (25.0e3f * PedalTaper::reverseLog (81.0f, k[tone]));
            const double B = 25.0e3 - A;
            const double L = (double) (1.0e6f * PedalTaper::linear (k[level]));
            const double M = 1.0e6 - L;
            a[0] = A + B;
            a[1] = 0.0012684 * A + 0.0014884 * B + 2.2e-7 * A * B + 1e-6 * A * L + 1e-6 * A * M + 1e-6 * B * L
                   + 1e-6 * B * M;
            a[2] = 2.79048e-7 * A + 4.99048e-7 * B + 2.684e-10 * A * B + 2.684e-10 * A * L + 2.684e-10 * A * M
                   + 4.884e-10 * B * L + 4.884e-10 * B * M + 2.2e-13 * A * B * L + 2.2e-13 * A * B * M;
            a[3] = 1.0648e-11 * A + 1.0648e-11 * B + 4.84e-14 * A * B + 1.0648e-14 * A * L + 1.0648e-14 * A * M
                   + 1.0648e-14 * B * L + 1.0648e-14 * B * M + 4.84e-17 * A * B * L + 4.84e-17 * A * B * M;
            b[0] = 0.0;
            b[1] = 1e-6 * A * L + 1e-6 * B * L;
            b[2] = 2.684e-10 * A * L + 4.84e-11 * B * L + 2.2e-13 * A * B * L;
            b[3] = 0.0;
        }
    };

    // Boutique: output coupling into the volume divider.
    struct BoutiqueBufferOut
    {
        static constexpr int numPoles = 1;
        static constexpr float cutoffs[numPoles] = { 4.0f };
        static constexpr double gain = 0.24;
    };

    // Mad: input coupling, two high-passes.
    struct MadBufferIn
    {
        static constexpr int numPoles = 2;
        static constexpr float cutoffs[numPoles] = { 33.0f, 16.0f };
        static constexpr double gain = 1.0;
    };

    // Mad: tone network (20k S taper).
    struct MadTone : PedalNetwork<2, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (20.0e3f, PedalTaper::sCurve (k[tone]));
            a[0] = A + B;
            a[1] = 2.2209e-4 * A + 2.2209e-4 * B + 4.7e-8 * A * B;
            a[2] = 4.418e-9 * A + 4.418e-9 * B + 9.4e-12 * A * B;
            b[0] = A + B;
            b[1] = 1.1609e-4 * A + 1.1609e-4 * B + 4.7e-8 * A * B;
            b[2] = 0.0;
        }
    };

    // Modern: op-amp gain (RcGainNetwork), Zf = R || 220p, R = 500k log 32
    // + 18k, Zg = 2.2k + 68n.
    inline constexpr RcGainRow modernDrive { 500.0e3f, 32.0f, 18.0e3f, 1.496e-4, 2.2e-10, 3.2912e-14, 6.8e-8 };
    using ModernDrive = RcGainNetwork<modernDrive>;

    // Modern: tone (25k log 81) and level (100k log 81), then 0.238. Near
    // Tone 0.73 two of its sections' roots trade partners, so it runs on the
    // integrator chain (PedalChainStage).
    struct ModernToneVolume : PedalNetwork<4, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static constexpr bool dividerLoaded = true;
        static float dividerTaper (float x) noexcept { return PedalTaper::log (81.0f, x); }
        static constexpr float outputGain = 0.238f;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double L = (double) (100.0e3f * PedalTaper::log (81.0f, k[level]));
            const double T = (double) (25.0e3f * PedalTaper::log (81.0f, k[tone]));
            a[0] = 1.0;
            a[1] = 0.017133 + 1.047e-6 * L + 4.7e-8 * T;
            a[2] = 5.20443e-5 + 4.738251e-9 * L + 8.05251e-10 * T + 4.7e-14 * L * T;
            a[3] = 1.69884e-9 + 2.5747821e-12 * L + 2.4460821e-12 * T + 1.84851e-16 * L * T;
            a[4] = 7.984548e-17 * L + 7.984548e-17 * T + 6.0489e-21 * L * T;
            b[0] = 0.0;
            b[1] = 1e-6 * L;
            b[2] = 1.8933e-8 * L + 4.7e-14 * L * T;
            b[3] = 1.287e-13 * L + 8.89851e-16 * L * T;
            b[4] = 6.0489e-21 * L * T;
        }
    };

    // Pro: input high-pass, 10 ms.
    struct ProInput : FixedNetwork<ProInput, 1>
    {
        static constexpr double den[] = { 1.0, 0.01 };
        static constexpr double num[] = { 0.0, 0.01 };
    };

    // Pro: tone (10k S taper) and level (100k linear), then 1.2.
    struct ProTone : PedalNetwork<3, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static constexpr float outputGain = 1.2f;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (10.0e3f, PedalTaper::sCurve (k[tone]));
            const auto [L, M] = PedalTaper::legs (100.0e3f, PedalTaper::linear (k[level]));
            a[0] = 11000.0 * A + 11000.0 * B;
            a[1] = 2.7324 * A + 4.9324 * B + 0.00242 * A * B + 0.011 * A * L + 0.011 * A * M + 0.011 * B * L
                   + 0.011 * B * M;
            a[2] = 1.0648e-4 * A + 1.0648e-4 * B + 4.84e-7 * A * B + 2.7324e-6 * A * L + 2.7324e-6 * A * M
                   + 4.9324e-6 * B * L + 4.9324e-6 * B * M + 2.42e-9 * A * B * L + 2.42e-9 * A * B * M;
            a[3] = 1.0648e-10 * A * L + 1.0648e-10 * A * M + 1.0648e-10 * B * L + 1.0648e-10 * B * M
                   + 4.84e-13 * A * B * L + 4.84e-13 * A * B * M;
            b[0] = 0.0;
            b[1] = 0.01 * A * L + 0.01 * B * L;
            b[2] = 2.684e-6 * A * L + 4.84e-7 * B * L + 2.2e-9 * A * B * L;
            b[3] = 0.0;
        }
    };
}

using BluesBreakerGainStage = PedalStage<OverdriveNetworks::BluesGain>;
using BluesBreakerFilterStage = PedalStage<OverdriveNetworks::BluesFilter>;
using CJBufferIn = PedalStage<OverdriveNetworks::BoutiqueBufferIn>;
using CJToneVolumeStage = PedalStage<OverdriveNetworks::BoutiqueToneVolume>;
using CJBufferOut = HighpassBuffer<OverdriveNetworks::BoutiqueBufferOut>;
using LittleGreenBufferIn = HighpassBuffer<OverdriveNetworks::MadBufferIn>;
using LittleGreenToneStage = PedalStage<OverdriveNetworks::MadTone>;
using OCDDriveStage = PedalStage<OverdriveNetworks::ModernDrive>;
using OCDToneVolumeStage = PedalChainStage<OverdriveNetworks::ModernToneVolume>;
using TS9InputStage = PedalStage<OverdriveNetworks::ProInput>;
using TS9ToneStage = PedalStage<OverdriveNetworks::ProTone>;
