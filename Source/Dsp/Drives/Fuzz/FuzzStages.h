#pragma once

// The linear networks of the five fuzz pedals, as rows of the pedal stage
// shape (CircuitStage.h); see OverdriveStages.h for the conventions. The
// clipping sits between them in the oversampled diode stages (DiodeStage.h).
//
//   Big Fuzz        sustain (Fuzz, inverting input gain -330/56) > diodes
//                   > tone > volume
//   Trans Fuzz      sustain (Fuzz) > two clippers > tone > output (Level), -1.5
//   Sustainer Fuzz  input > cream (Fuzz) > post gain > diodes > tone/level
//   Vintage Fuzz    first > gain (Fuzz) > diodes > second > diodes > tone/level
//   Zepp Fuzz       gain (Fuzz) > diodes > tone/volume, 1.2
//
// Where a fuzz pot is wired so that A + B is the whole track, the poles stay
// put and the knob moves only a zero or the gain.

#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Drives/Frame/SplitCubicStage.h"

namespace FuzzNetworks
{
    // Big Fuzz: the first transistor's gain network. Fuzz pot 10k linear.
    // The transistor's inverting gain -330/56 (collector over emitter
    // resistance) is folded into the numerator: a direct-form filter fed
    // G x and one with G b fed x are the same filter.
    struct BigSustain : PedalNetwork<3, 1>
    {
        enum Knob
        {
            fuzz
        };
        static constexpr double inputGain = -330.0 / 56.0;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (10.0e3f, PedalTaper::linear (k[fuzz]));
            a[0] = 622047.0 + A + B;
            a[1] = 383.70679 + 0.62057 * (A + B);
            a[2] = 0.01798041823 + 9.022209e-5 * (A + B);
            a[3] = 6.437026e-7 + 1.36958e-8 * (A + B);
            b[0] = inputGain * (622047.0 + A + B);
            b[1] = inputGain * (292.34 + 6.22 * A);
            b[2] = 0.0;
            b[3] = 0.0;
        }
        // Run as a split cubic (SplitCubicStage.h): the moving zero with one
        // pole, the fixed pair alone; a Fuzz glide then blends responses.
        static constexpr auto splitNumerator = SplitNumerators::firstOrderOnEdge;
    };

    // Big Fuzz: the passive tone network (10k linear) between the clipper and
    // the output transistor.
    struct BigTone : PedalNetwork<3, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (10.0e3f, PedalTaper::linear (k[tone]));
            a[0] = 34533.33333 + B;
            a[1] = 242.1866667 + 0.03867733333 * A + 0.04305333333 * B + 1.12e-6 * A * B;
            a[2] = 0.04928 + 2.76864e-5 * A + 2.7552e-5 * B + 8.064e-10 * A * B;
            a[3] = 2.688e-9 * A + 2.688e-9 * B + 8.064e-14 * A * B;
            b[0] = 0.0;
            b[1] = 44.0 + B / 30.0;
            b[2] = 0.0224 + 4.48e-6 * A + 4e-6 * B;
            b[3] = 2.688e-9 * A;
        }
        // Run as a split cubic (SplitCubicStage.h): the zero at DC with the
        // fastest pole, the other two zeros (a real pair that turns complex
        // near Tone 0.1) together in the body.
        static constexpr auto splitNumerator = SplitNumerators::zeroAtDcOnEdge;
    };

    // Trans Fuzz: the inverting band-pass before the clippers; the fuzz pot
    // (100k log 81) sets its gain only. D = 1 + 0.01362 s + 3.6278e-5 s^2
    // + 7.3326e-9 s^3 whatever the knob.
    struct TransSustain : PedalNetwork<3, 1>
    {
        enum Knob
        {
            fuzz
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const float u = PedalTaper::log (81.0f, k[fuzz]);
            const double R = (double) (100.0e3f * u + 1.0e3f);
            const auto [P, B] = PedalTaper::legs (100.0e3f, u);
            a[0] = 1.0;
            a[1] = 0.00362 + 1e-7 * (B + P);
            a[2] = 1.078e-6 + 3.52e-10 * (B + P);
            a[3] = 7.26e-11 + 7.26e-14 * (B + P);
            b[0] = 0.0;
            b[1] = 0.0;
            b[2] = -3.3e-9 * R;
            b[3] = 0.0;
        }
    };

    // Trans Fuzz: tone network (100k linear).
    struct TransTone : PedalNetwork<2, 1>
    {
        enum Knob
        {
            tone
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const auto [A, B] = PedalTaper::legs (100.0e3f, PedalTaper::linear (k[tone]));
            a[0] = 61000.0 + A + B;
            a[1] = 12.012 + 4.78e-4 * (A + B);
            a[2] = 3.432e-8 * (A + B);
            b[0] = 22000.0 + B;
            b[1] = 3.432 + 8.8e-5 * (A + B);
            b[2] = 3.432e-8 * A;
        }
    };

    // Trans Fuzz: output coupling into the level pot (100k linear), a second-
    // order high-pass D = 1 + 0.03 s + 1e-4 s^2 whose top gain is the level
    // position; then the inverting output transistor's -1.5.
    struct TransOutput : PedalNetwork<2, 1>
    {
        enum Knob
        {
            level
        };
        static constexpr int dividerKnob = level;
        static constexpr float outputGain = -1.5f;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double L = (double) (100.0e3f * PedalTaper::linear (k[level])), M = 100.0e3 - L;
            a[0] = 1.0;
            a[1] = 0.02 + 1e-7 * (L + M);
            a[2] = 1e-9 * (L + M);
            b[0] = 0.0;
            b[1] = 0.0;
            b[2] = 1e-9 * L;
        }
    };

    // Sustainer Fuzz: input coupling, D = (1 + 0.022 s)(1 + 0.01551 s),
    // N = 0.022 s (1 + 0.11891 s).
    struct SustainerInput : FixedNetwork<SustainerInput, 2>
    {
        static constexpr double den[] = { 1.0, 0.03751, 3.4122e-4 };
        static constexpr double num[] = { 0.0, 0.022, 0.00261602 };
    };

    // Sustainer Fuzz: the cream (gain) network, fuzz pot 50k log 81; fixed
    // poles, the knob moves the zero.
    struct SustainerCream : PedalNetwork<3, 1>
    {
        enum Knob
        {
            fuzz
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const float u = PedalTaper::log (81.0f, k[fuzz]);
            const auto [P, B] = PedalTaper::legs (50.0e3f, u);
            a[0] = 557047.0 + B + P;
            a[1] = 228.19739 + 0.47037 * (B + P);
            a[2] = 0.0064160551 + 9.74033e-5 * (B + P);
            a[3] = 7.2897e-8 + 1.551e-9 * (B + P);
            b[0] = 557047.0 + B + P;
            b[1] = 261.79 + 5.57 * P;
            b[2] = 0.0;
            b[3] = 0.0;
        }
    };

    // Sustainer Fuzz: the inverting band-pass after the gain,
    // D = (1 + 1.034e-4 s)(1 + 0.0033 s), N = -0.47 s.
    struct SustainerPostGain : FixedNetwork<SustainerPostGain, 2>
    {
        static constexpr double den[] = { 1.0, 0.0034034, 3.4122e-7 };
        static constexpr double num[] = { 0.0, -0.47, 0.0 };
    };

    // Sustainer Fuzz: tone (10k linear) and level (10k linear). At Tone 0
    // the numerator's top zero lies at infinity (z = -1, in the cascade's
    // first-order section); off the end it comes in, and the zero at DC
    // takes that section from it. A glide from there blended two unrelated
    // factorings (+14 dB over both ends for 40 ms), so it runs on the
    // integrator chain (PedalChainStage).
    struct SustainerTone : PedalNetwork<3, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double A = (double) (10.0e3f * PedalTaper::linear (k[tone])), B = 10.0e3 - A;
            const auto [L, M] = PedalTaper::legs (10.0e3f, PedalTaper::linear (k[level]));
            const double pairs = A * B + A * L + A * M + B * L + B * M;
            a[0] = 1200.0 + B + L + M;
            a[1] = 6.72 + 0.001344 * A + 0.00572 * B + 0.007064 * L + 0.007064 * M + 1.12e-6 * pairs;
            a[2] = 8.064e-7 * A + 6.72e-7 * B + 1.4784e-6 * L + 1.4784e-6 * M + 8.064e-10 * pairs;
            a[3] = 8.064e-14 * pairs;
            b[0] = 0.0;
            b[1] = 0.00132 * L + 1e-6 * B * L;
            b[2] = 6.72e-7 * L + 1.344e-10 * A * L + 1.2e-10 * B * L;
            b[3] = 8.064e-14 * A * L;
        }
    };

    // Vintage Fuzz: the first transistor stage, an inverting band-pass.
    struct VintageFirst : FixedNetwork<VintageFirst, 3>
    {
        static constexpr double den[] = { 1.0, 0.0513869, 1.66224894e-4, 2.0268468e-8 };
        static constexpr double num[] = { 0.0, 0.0, -0.0013068, 0.0 };
    };

    // Vintage Fuzz: the gain transistor, fuzz pot 90k linear + 10k:
    // R = 10k at 0, 100k at 1; E = 100k - R.
    struct VintageGain : PedalNetwork<3, 1>
    {
        enum Knob
        {
            fuzz
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const float r = 90.0e3f * PedalTaper::linear (k[fuzz]) + 10.0e3f;
            const double R = (double) r, E = 100.0e3 - R;
            a[0] = 1.0;
            a[1] = 0.001851 + 2.2e-7 * E + 4.4e-7 * R;
            a[2] = 8.4788e-8 + 4.0722e-10 * E + 4.1756e-10 * R + 4.84e-14 * E * R;
            a[3] = 1.865336e-14 * E + 1.865336e-14 * R + 2.2748e-18 * E * R;
            b[0] = 0.0;
            b[1] = 0.0;
            b[2] = -4.84e-9 * R;
            b[3] = 0.0;
        }
    };

    // Vintage Fuzz: the second transistor, an inverting band-pass
    // D = (1 + 6.12e-5 s)(1 + 0.002214 s), N = -0.0324 s.
    struct VintageSecond : FixedNetwork<VintageSecond, 2>
    {
        static constexpr double den[] = { 1.0, 0.0022752, 1.354968e-7 };
        static constexpr double num[] = { 0.0, -0.0324, 0.0 };
    };

    // Vintage Fuzz: tone (100k linear) and level (100k linear) into a 510k
    // load. Its top zero too comes in from infinity as Tone leaves 0 and
    // trades sections with the one at DC, so it runs on the integrator chain
    // (see the Sustainer's tone above).
    struct VintageTone : PedalNetwork<4, 2>
    {
        enum Knob
        {
            tone,
            level
        };
        static constexpr int dividerKnob = level;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double A = (double) (100.0e3f * PedalTaper::linear (k[tone])), B = 100.0e3 - A;
            const double L = (double) (100.0e3f * PedalTaper::linear (k[level])), M = 100.0e3 - L;
            a[0] = 510000.0 + L + M;
            a[1] = 33949.476 + 0.51765 * A + 0.518772 * B + 0.0676896 * L + 0.0676896 * M + 1.015e-6 * A * L
                   + 1.015e-6 * A * M + 1.0172e-6 * B * L + 1.0172e-6 * B * M;
            a[2] = 9.59269608 + 2.9171439e-4 * A + 2.9189952e-4 * B + 9.3416598e-5 * L + 9.3416598e-5 * M
                   + 1.13883e-9 * A * B + 1.710819e-9 * A * L + 1.710819e-9 * A * M + 1.711182e-9 * B * L
                   + 1.711182e-9 * B * M + 2.233e-15 * A * B * L + 2.233e-15 * A * B * M;
            a[3] = 3.39398829e-8 * A + 3.998808e-8 * B + 1.83889629e-8 * L + 1.83889629e-8 * M + 5.590926e-13 * A * B
                   + 6.2564139e-13 * A * L + 6.2564139e-13 * A * M + 6.375006e-13 * B * L + 6.375006e-13 * B * M
                   + 1.09626e-18 * A * B * L + 1.09626e-18 * A * B * M;
            a[4] = 6.10929e-17 * (A * B + A * L + A * M + B * L + B * M) + 1.1979e-22 * A * B * L
                   + 1.1979e-22 * A * B * M;
            b[0] = 0.0;
            b[1] = 0.0;
            b[2] = 3.7026e-5 * L + 1.122e-9 * B * L;
            b[3] = 1.221858e-8 * L + 3.7026e-13 * A * L + 3.7026e-13 * B * L;
            b[4] = 6.10929e-17 * A * L;
        }
    };

    // Zepp Fuzz: the gain network, P = 25k log 81 turned the other way. Its
    // top gain b2/a2 runs from about 2129 (Fuzz 1) to about 40.3 (Fuzz 0).
    struct ZeppGain : PedalNetwork<2, 1>
    {
        enum Knob
        {
            fuzz
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double P = (double) (25.0e3f * PedalTaper::log (81.0f, 1.0f - PedalTaper::position (k[fuzz])));
            a[0] = 1.0;
            a[1] = 0.10047 + 1e-6 * P;
            a[2] = 4.7e-5 + 1e-7 * P;
            b[0] = 0.0;
            b[1] = 0.1;
            b[2] = 0.1 + a[2];
        }
    };

    // Zepp Fuzz: tone (100k linear) and volume (100k linear), then 1.2.
    // Every numerator term carries L: silent at Level 0.
    struct ZeppToneVolume : PedalNetwork<2, 2>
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
            const float t = PedalTaper::linear (k[tone]), lv = PedalTaper::linear (k[level]);
            const auto [T, U] = PedalTaper::legs (100.0e3f, t);
            const auto [L, M] = PedalTaper::legs (100.0e3f, lv);
            const double cross = L * T + L * U + M * T + M * U + T * U;
            a[0] = 1.089e9 + 66000.0 * (L + M) + 33000.0 * (T + U) + cross;
            a[1] = 16.0083 * (L + M) + 10.89 * T + 5.1183 * U + 4.851e-4 * cross;
            a[2] = 5.1183e-8 * cross;
            b[0] = 33000.0 * L + L * U;
            b[1] = 5.1183 * L + 1.551e-4 * (L * T + L * U);
            b[2] = 5.1183e-8 * L * T;
        }
    };
}

using BigMuffSustainStage = SplitCubicStage<FuzzNetworks::BigSustain>;
using BigMuffToneStage = SplitCubicStage<FuzzNetworks::BigTone>;
using BigMuff227SustainStage = PedalStage<FuzzNetworks::TransSustain>;
using BigMuff227ToneStage = PedalStage<FuzzNetworks::TransTone>;
using BigMuff227OutputStage = PedalStage<FuzzNetworks::TransOutput>;
using PFInputStage = PedalStage<FuzzNetworks::SustainerInput>;
using PFCreamStage = PedalStage<FuzzNetworks::SustainerCream>;
using PFPostGainStage = PedalStage<FuzzNetworks::SustainerPostGain>;
using PFToneStage = PedalChainStage<FuzzNetworks::SustainerTone>;
using IFZ5FirstStage = PedalStage<FuzzNetworks::VintageFirst>;
using IFZ5GainStage = PedalStage<FuzzNetworks::VintageGain>;
using IFZ5SecondStage = PedalStage<FuzzNetworks::VintageSecond>;
using IFZ5ToneStage = PedalChainStage<FuzzNetworks::VintageTone>;
using ToneBenderGainStage = PedalStage<FuzzNetworks::ZeppGain>;
using ToneBenderToneVolumeStage = PedalStage<FuzzNetworks::ZeppToneVolume>;
