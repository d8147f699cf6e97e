#pragma once

// The solid-state bass preamp pedal's whole circuit as one oversampled
// object (OversampledCircuit.h): an op-amp preamp with a presence lift, two
// inverting gain stages on one Gain pot, a diode clipper, fixed voicing
// filters, a volume stage and an active two-band tone control, each op-amp
// output saturating softly at its rails. Per oversampled sample:
//
//   interpolation > input filter (DC block, notch near 790 Hz) > presence
//   (Presence) > gain 1 (Gain) > op-amp > gain 2 (Gain) > op-amp > diode
//   curve (4-point lookup) > voicing A > B (low-pass 3.1 kHz) > C (dip at
//   410 Hz) > volume (Volume) > op-amp > tone (Low, High) > op-amp > output
//   coupling > x 0.84 > decimation
//
// The op-amps are OpampNLBlocks at their defaults: small-signal gain 1.0125,
// output within about +-4.34. The diode curve is "BTHD1Output.dat", read by
// the constructor; isLoaded() is false unless it is usable (four points at
// least, as the lookup needs).
//
// The diode curve is taken about its rest point (its value at 0 subtracted),
// as if the couplings after it had charged at power-on: every stage between
// the diodes and the volume stage passes DC with gain 1 and the volume stage
// blocks it, so the settled output is the same, but the circuit now rests at
// exactly 0 everywhere. A curve not 0 at rest would otherwise send a step
// into the 0.72 Hz output coupling, which no short warm-up settles.
//
// The fifth-order tone network runs as an integrator chain
// (IntegratorChainStage.h): its roots pair up differently across the knobs'
// range, so it has no fixed split into sections that could glide.

#include "Dsp/Blocks/ParametricNLBlock.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/Bass/IntegratorChainStage.h"
#include "Dsp/Drives/Frame/OversampledCircuit.h"
#include "Dsp/Drives/Frame/PedalTapers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace SolidBassPreampNetworks
{
    // Input: DC block and a broad notch near 790 Hz (-51 dB).
    struct Input : FixedNetwork<Input, 4>
    {
        static constexpr double den[] = { 1.0, 0.0504202, 1.41013994e-4, 4.59813068e-8, 1.440562596e-12 };
        static constexpr double num[] = { 0.0, 0.047, 3.52594e-5, 2.04732e-9, 1.4262996e-12 };
    };

    // Voicing A: a shelf down by 12 dB from 100 to 800 Hz, a rise to -8 dB
    // near 4.2 kHz, then a steep roll-off.
    struct PostA : FixedNetwork<PostA, 3>
    {
        static constexpr double den[] = { 1.0, 0.00248202, 5.197401e-8, 2.917431e-12 };
        static constexpr double num[] = { 1.0, 0.00057, 0.0, 0.0 };
    };

    // Voicing B: second-order low-pass near 3.1 kHz.
    struct PostB : FixedNetwork<PostB, 2>
    {
        static constexpr double den[] = { 1.0, 5e-5, 2.6367e-9 };
        static constexpr double num[] = { 1.0, 0.0, 0.0 };
    };

    // Voicing C: a dip of 8.5 dB at 410 Hz.
    struct PostC : FixedNetwork<PostC, 2>
    {
        static constexpr double den[] = { 1.0, 0.0014394, 1.5066e-7 };
        static constexpr double num[] = { 1.0, 0.0005394, 1.5066e-7 };
    };

    // Output coupling: 0.210124 s / (1 + 0.22 s) with the common factor
    // (1 + 0.022 s) left in, as the network gives it.
    struct Output : FixedNetwork<Output, 2>
    {
        static constexpr double den[] = { 104700.0, 25337.4, 506.748 };
        static constexpr double num[] = { 0.0, 22000.0, 484.0 };
    };

    // Presence: 100k linear; flat at 0, up to +27.7 dB near 8.8 kHz at 1.
    struct Presence : PedalNetwork<3, 1>
    {
        enum Knob
        {
            presence
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double p = (double) PedalTaper::linear (k[presence]);
            const double p1 = 100000.0 * p, p2 = 100000.0 * (1.0 - p);
            a[0] = 1.0;
            a[1] = 0.0022 + 3.3e-5 + 1e-10 * p1 + 1e-8 * p2;
            a[2] = 7.26e-8 + 2.2e-13 * p1 + 3.3e-15 * p1 + 2.2e-11 * p2 + 1e-18 * p1 * p2;
            a[3] = 2.2e-21 * p1 * p2 + 2.2e-21 * 3300.0 * p1;
            b[0] = 0.0;
            b[1] = 0.0022;
            b[2] = 7.26e-8 + 2.2e-13 * p1 + 2.2e-11 * p1 + 2.2e-11 * p2;
            b[3] = a[3];
        }
    };

    // The Gain pot's taper, shared by both gain stages: 0 (to rounding) at
    // Gain 0, exactly 1 at Gain 1; single precision as the pot was fitted.
    inline double gainTaper (float knob) noexcept
    {
        const float g = PedalTaper::position (knob);
        return (double) (1.0f - (std::pow (1.4938271f, 1.0f - g) - 1.0f) / 0.49382716f);
    }

    // First gain stage: pass-band gain -(2.2 + 10 t).
    struct Gain1 : PedalNetwork<1, 1>
    {
        enum Knob
        {
            gain
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double t = gainTaper (k[gain]);
            a[0] = 1.0;
            a[1] = 0.022;
            b[0] = 0.0;
            b[1] = -(0.0484 + 100000.0 * t * 2.2e-6);
        }
    };

    // Second gain stage: pass-band gain -22 / (1 + 10 (1 - t)), -2 to -22.
    struct Gain2 : PedalNetwork<1, 1>
    {
        enum Knob
        {
            gain
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double t = gainTaper (k[gain]);
            a[0] = 1.0;
            a[1] = 0.022 + 100000.0 * (1.0 - t) * 2.2e-6;
            b[0] = 0.0;
            b[1] = -0.484;
        }
    };

    // Volume: 100k linear; an inverting high-pass with a lift near 570 Hz.
    struct Volume : PedalNetwork<3, 1>
    {
        enum Knob
        {
            volume
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double v = (double) PedalTaper::linear (k[volume]);
            const double v1 = 100000.0 * v, v2 = 100000.0 * (1.0 - v);
            a[0] = -(1.01e9 + 10000.0 * v1);
            a[1] = -(3159434.0 + 2256.034 * v1 + 2269.47 * v2 + 0.02247 * v1 * v2);
            a[2] = -(2113.487 + 2.030767 * v1 + 2.050239198 * v2 + 2.0299398e-5 * v1 * v2);
            a[3] = -(0.18587184 + 1.8587184e-4 * v1 + 1.877305584e-4 * v2 + 1.8587184e-9 * v1 * v2);
            b[0] = 0.0;
            b[1] = 0.0;
            b[2] = 12655.104 + 12.655104 * v1;
            b[3] = 0.408918048 + 4.08918048e-4 * v1;
        }
    };

    // The active Low/High tone control: two 100k linear pots, fifth order,
    // inverting, -1 at DC whatever the knobs. Each coefficient is a sum over
    // the sixteen products of distinct pot legs (H1 H2 of High, L1 L2 of Low),
    // every leg at most once, weighted by the tables below.
    struct Tone : PedalNetwork<5, 2>
    {
        enum Knob
        {
            low,
            high
        };

        // Rows: 1, H1, H2, L1, L2, H1H2, H1L1, H1L2, H2L1, H2L2, L1L2,
        // H1H2L1, H1H2L2, H1L1L2, H2L1L2, H1H2L1L2; columns: powers of s.
        static constexpr double den[16][6] = {
            { 4.356e13, 2.85511842e11, 33666486.183, 1607.318262, 0, 0 },
            { 6.6e9, 40414572, 4357.3923954, 0.1677459433221, 7.5543958314e-6, 0 },
            { 6.6e9, 47014572, 11543.8711674, 0.6452986250601, 7.5543958314e-6, 0 },
            { 6.6e9, 14724270, 32458.39971, 3.6141347583, 0.0001607318262, 0 },
            { 6.6e9, 80724270, 34963.09971, 3.6141347583, 0.0001607318262, 0 },
            { 0, 6.6, 0.040392792, 4.1220679896e-6, 4.47132538314e-11, 0 },
            { 1000000, 1799.92, 4.168832349, 0.000454350638577, 1.793777919021e-8, 7.5543958314e-13 },
            { 1000000, 11799.92, 5.238032349, 0.000468518528577, 1.793777919021e-8, 7.5543958314e-13 },
            { 1000000, 2799.92, 5.934192769, 0.001247746829637, 6.569304736401e-8, 7.5543958314e-13 },
            { 1000000, 12799.92, 7.003392769, 0.001259518919637, 6.569304736401e-8, 7.5543958314e-13 },
            { 0, 66, 0.0790647, 2.5828902e-5, 1.581228e-9, 0 },
            { 0, 0.001, 1.79662e-6, 4.147444686e-9, 4.13369983818e-13, 4.47132538314e-18 },
            { 0, 0.001, 1.179662e-5, 5.183644686e-9, 4.24630243818e-13, 4.47132538314e-18 },
            { 0, 0.01, 7.6692e-6, 8.7493989e-10, 1.229770674e-13, 7.4317716e-18 },
            { 0, 0.01, 1.76692e-5, 8.19854409e-9, 6.005558394e-13, 7.4317716e-18 },
            { 0, 0, 1e-11, 7.6362e-15, 6.9515226e-19, 7.4317716e-24 },
        };
        static constexpr double num[16][6] = {
            { -4.356e13, -2.85511842e11, -32085258.183, 0, 0, 0 },
            { -6.6e9, -47014572, -11545.4523954, -0.6473803117221, 0, 0 },
            { -6.6e9, -40414572, -4355.8111674, -0.1508007134601, 0, 0 },
            { -6.6e9, -80724270, -34723.51971, -3.2085258183, 0, 0 },
            { -6.6e9, -14724270, -32218.81971, -3.2085258183, 0, 0 },
            { 0, -6.6, -0.040392792, -4.1220679896e-6, -4.47132538314e-11, 0 },
            { -1000000, -12799.92, -7.003632349, -0.001261194302577, -6.473803117221e-8, 0 },
            { -1000000, -2799.92, -5.934432349, -0.001247026412577, -6.473803117221e-8, 0 },
            { -1000000, -11799.92, -5.237792769, -0.000464591093637, -1.508007134601e-8, 0 },
            { -1000000, -1799.92, -4.168592769, -0.000452819003637, -1.508007134601e-8, 0 },
            { 0, -66, -0.0790647, -2.3433102e-5, 0, 0 },
            { 0, -0.001, -1.179662e-5, -5.183644686e-9, -4.24630243818e-13, -4.47132538314e-18 },
            { 0, -0.001, -1.79662e-6, -4.147444686e-9, -4.13369983818e-13, -4.47132538314e-18 },
            { 0, -0.01, -1.76692e-5, -8.20093989e-9, -5.908768074e-13, 0 },
            { 0, -0.01, -7.6692e-6, -8.7254409e-10, -1.101355794e-13, 0 },
            { 0, 0, -1e-11, -7.6362e-15, -6.9515226e-19, -7.4317716e-24 },
        };

        static void design (const float* k, double* a, double* b) noexcept
        {
            const double h = (double) PedalTaper::linear (k[high]), l = (double) PedalTaper::linear (k[low]);
            const double h1 = 100000.0 * h, h2 = 100000.0 * (1.0 - h);
            const double l1 = 100000.0 * l, l2 = 100000.0 * (1.0 - l);
            const double terms[16] = { 1.0, h1, h2, l1, l2,
                                       h1 * h2, h1 * l1, h1 * l2, h2 * l1, h2 * l2, l1 * l2,
                                       h1 * h2 * l1, h1 * h2 * l2, h1 * l1 * l2, h2 * l1 * l2,
                                       h1 * h2 * l1 * l2 };
            for (int c = 0; c <= order; ++c)
            {
                a[c] = b[c] = 0.0;
                for (int t = 0; t < 16; ++t)
                {
                    a[c] += den[t][c] * terms[t];
                    b[c] += num[t][c] * terms[t];
                }
            }
        }
    };
}

class SansBDLateAllStages final : public OversampledCircuit<SansBDLateAllStages>
{
public:
    static constexpr const char* diodeTableId = "BTHD1";
    static constexpr double outputFactor = 0.84;

    enum Knob
    {
        gain,
        low,
        high,
        presence,
        volume,
        numKnobs
    };

    using DiodeTable = DeviceCurve<Diode1TableReader, 4>;

    using InputStage = OversampledPedalStage<SolidBassPreampNetworks::Input>;
    using PresenceStage = OversampledPedalStage<SolidBassPreampNetworks::Presence>;
    using GainStage = OversampledPedalStage<SolidBassPreampNetworks::Gain1>;
    using PostGainStage = OversampledPedalStage<SolidBassPreampNetworks::Gain2>;
    using PostAStage = OversampledPedalStage<SolidBassPreampNetworks::PostA>;
    using PostBStage = OversampledPedalStage<SolidBassPreampNetworks::PostB>;
    using PostCStage = OversampledPedalStage<SolidBassPreampNetworks::PostC>;
    using VolumeStage = OversampledPedalStage<SolidBassPreampNetworks::Volume>;
    using ToneStage = IntegratorChainStage<SolidBassPreampNetworks::Tone>;
    using OutputStage = OversampledPedalStage<SolidBassPreampNetworks::Output>;

    SansBDLateAllStages()
    {
        loaded = diodes.load (diodeTableId);
        if (loaded)
            diodes.reader.processMono (diodeRest);
        clearState();
        initialise();
    }

    // The knobs, in the order of their numbers (Gain turns both gain
    // networks); Presence reads "Pres" and Volume "Level" on the face.
    static constexpr auto knobRows() noexcept
    {
        namespace N = SolidBassPreampNetworks;
        using R = DriveKnobs<SansBDLateAllStages>;
        using C = SansBDLateAllStages;
        return std::array {
            R::knob ("Gain", [] (C& c, float v) { c.gainStage.setKnob (N::Gain1::gain, v); c.postGain.setKnob (N::Gain2::gain, v); }),
            R::knob ("Low", [] (C& c, float v) { c.tone.setKnob (N::Tone::low, v); }),
            R::knob ("High", [] (C& c, float v) { c.tone.setKnob (N::Tone::high, v); }),
            R::knob (
                "Presence", [] (C& c, float v) { c.presenceStage.setKnob (N::Presence::presence, v); }, "Pres"),
            R::knob (
                "Volume", [] (C& c, float v) { c.volumeStage.setKnob (N::Volume::volume, v); }, "Level"),
        };
    }

    auto filters() noexcept
    {
        return std::tie (input, presenceStage, gainStage, postGain, postA, postB, postC, volumeStage, opamps, tone,
                         output);
    }
    auto readers() noexcept { return std::tie (diodes.reader); }
    auto knobStages() noexcept { return std::tie (presenceStage, gainStage, postGain, volumeStage, tone); }
    void configure() noexcept { }

    template <int N>
    void chain (Lanes<N> s) noexcept
    {
        s.through (input);
        s.through (presenceStage);
        s.through (gainStage);
        s.through (opamps[0]);
        s.through (postGain);
        s.through (opamps[1]);
        s.through (diodes.reader);
        for (int i = 0; i < N; ++i)
            s[i] -= diodeRest;
        s.through (postA);
        s.through (postB);
        s.through (postC);
        s.through (volumeStage);
        s.through (opamps[2]);
        s.through (tone);
        s.through (opamps[3]);
        s.through (output);
        s *= outputFactor;
    }

    const GainStage& getGainStage() const noexcept { return gainStage; }
    const PostGainStage& getPostGainStage() const noexcept { return postGain; }
    const PresenceStage& getPresenceStage() const noexcept { return presenceStage; }
    const VolumeStage& getVolumeStage() const noexcept { return volumeStage; }
    const ToneStage& getToneStage() const noexcept { return tone; }
    const OpampNLBlock& getOpamp (int i) const noexcept { return opamps[i]; }
    // The diode curve's value at 0, taken off its output.
    double getDiodeRest() const noexcept { return diodeRest; }

private:
    InputStage input;
    PresenceStage presenceStage;
    GainStage gainStage;
    PostGainStage postGain;
    PostAStage postA;
    PostBStage postB;
    PostCStage postC;
    VolumeStage volumeStage;
    ToneStage tone;
    OutputStage output;
    OpampNLBlock opamps[4];
    DiodeTable diodes;
    double diodeRest = 0.0;
};

static_assert (OversampledCircuits::rowsInKnobOrder (SansBDLateAllStages::knobRows(), { { "Gain", SansBDLateAllStages::gain }, { "Low", SansBDLateAllStages::low }, { "High", SansBDLateAllStages::high }, { "Presence", SansBDLateAllStages::presence }, { "Volume", SansBDLateAllStages::volume } }),
               "the rows in the order of the knob numbers");

// Compiled once, in Dsp/Drives/Bass/SolidBassPreamp.cpp (see Frame/OversampledCircuit.h).
FDEK_OVERSAMPLED_CIRCUIT_EXTERN (SansBDLateAllStages)
