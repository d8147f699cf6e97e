#pragma once

// The bass distortion pedal's whole circuit as one oversampled object
// (OversampledCircuit.h):
// an op-amp gain stage and an inverting band-pass drive a diode clipper;
// a transistor follower, a treble roll-off, a three-knob passive tone stack
// and a volume network follow. Per oversampled sample:
//
//   interpolation > x 0.96 > input band-pass > gain (Gain) > inverting
//   band-pass (+34 dB) > diode curve (4-point lookup) > coupling high-pass
//   > + 4.7 (the transistor's operating point) > transistor curve (linear
//   lookup) > one-pole low-pass 10 kHz > tone stack (Low, Mid, High)
//   > volume (Volume) > DC blocker 15.91 Hz > peak 67 Hz +6 dB Q 1.363
//   > x 0.4 > decimation
//
// The knob stages glide to a new design over the band's length (counted in
// oversampled samples); the fixed ones are designed once per rate. At rest
// the transistor outputs its idle level: the owner warms the chain up on
// silence after every build or clear before it is heard.
//
// Both curves ("GRDD1Output.dat", "GRDT1Output.dat") are read by the
// constructor; isLoaded() is false unless both are usable.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/Frame/OversampledCircuit.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Drives/Frame/PotLegNetworks.h"

#include <tuple>

namespace BassDistortionNetworks
{
    // Input coupling into the op-amp: a band-pass 1.6 Hz .. 108 kHz, 0.984.
    struct Input : FixedNetwork<Input, 2>
    {
        static constexpr double den[] = { 1.0, 0.1016, 1.5e-7 };
        static constexpr double num[] = { 0.0, 0.1, 0.0 };
    };

    // Gain: the 50k log-81 pot's leg Rb into 47n; a high-pass near 67.7 Hz
    // whose pass-band gain is 11 times the taper (0 at Gain 0, 11 at 1).
    inline constexpr PotLegRow gainPot { 50000.0f, 81.0f, 4.7e-8f, 1000.0, 11.0 };
    using Gain = PotLegHighPass<gainPot>;

    // The inverting band-pass after the gain (peak about +34 dB near 960 Hz).
    struct PostGain : FixedNetwork<PostGain, 3>
    {
        static constexpr double den[] = { -1.0, -0.0028476, -1.4529482e-6, -6.210204e-11 };
        static constexpr double num[] = { 0.0, 0.0, 7.26e-5, 0.0 };
    };

    // Coupling after the diodes: a high-pass near 14.7 Hz, gain 0.2033.
    struct PostDiode : FixedNetwork<PostDiode, 1>
    {
        static constexpr double den[] = { 1.0, 0.010824 };
        static constexpr double num[] = { 0.0, 0.0022 };
    };

    // The tone stack: Low 100k log 81 (+10 ohms), Mid 2k linear, High 25k
    // linear.
    struct ToneStack : PedalNetwork<3, 3>
    {
        enum Knob
        {
            low,
            mid,
            high
        };
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double rl = 100000.0 * (double) PedalTaper::log (81.0f, k[low]) + 10.0;
            const double m = (double) PedalTaper::linear (k[mid]), h = (double) PedalTaper::linear (k[high]);
            const double rm1 = 2000.0 * (1.0 - m), rm2 = 2000.0 * m;
            const double rh1 = 25000.0 * (1.0 - h), rh2 = 25000.0 * h;
            const double s = rl + rm1;
            a[0] = 169.65 + 0.001131 * (rh2 + rm2 + s);
            a[1] = 1.18467933 + 1.695e-7 * rh1 + 8.0673622e-6 * rh2 + 5.44983622e-5 * rm2 + 4.76178622e-5 * s
                   + 1.13e-12 * rh1 * (rh2 + rm2 + s) + 3.1086e-10 * rh2 * rm2 + 2.6433e-10 * s * (rh2 + rm2);
            a[2] = 3.41399916e-6 + 1.1827926e-9 * rh1 + 1.205552594e-9 * rh2 + 1.772395944e-10 * rm2
                   + 1.959064073e-7 * s + 7.885284e-15 * rh1 * rh2 + 5.4415284e-14 * rh1 * rm2 + 4.7485284e-14 * rh1 * s
                   + 5.338542e-14 * rh2 * rm2 + 1.344461118e-12 * rh2 * s + 9.005576118e-12 * rm2 * s
                   + 3.102e-19 * rh1 * rh2 * rm2 + 2.64e-19 * rh1 * s * (rh2 + rm2) + 5.12919e-17 * rh2 * rm2 * s;
            a[3] = s * (5.633098614e-13 + 1.95160779e-16 * rh1 + 1.989161781e-16 * rh2 + 2.924453308e-17 * rm2 + 1.30107186e-21 * rh1 * rh2 + 8.97852186e-21 * rh1 * rm2 + 8.8085943e-21 * rh2 * rm2 + 5.1183e-26 * rh1 * rh2 * rm2);
            b[0] = 0.0;
            b[1] = 3.4686e-7 * rh2 + 2.2927446e-4 * rm2 + 1.1481066e-4 * s;
            b[2] = 7.60039632e-10 * (rh2 + rm2 + s) + 1.144638e-13 * s * (rh1 + rh2) + 2.289276e-13 * rm2 * (rh1 + rh2)
                   + 3.78875178e-11 * rm2 * s;
            b[3] = s * (1.254065393e-16 * (rh2 + rm2) + 3.7773054e-20 * rm2 * (rh1 + rh2));
        }
    };

    // Volume: 50k linear into the output buffer; silent at 0.
    struct Volume : PedalNetwork<3, 1>
    {
        enum Knob
        {
            volume
        };
        static constexpr int dividerKnob = volume;
        static constexpr bool dividerLoaded = true;
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double v = (double) PedalTaper::linear (k[volume]);
            const double rv2 = 50000.0 * v, rv1 = 50000.0 * (1.0 - v);
            a[0] = 1.21e9 + 12100.0 * rv2;
            a[1] = 54362.88 + 121.0 * rv1 + 121.4351644 * rv2 + 0.00121 * rv1 * rv2;
            a[2] = 2.3862168 + 0.005436288 * rv1 + 0.005460150168 * rv2 + 4.351644e-8 * rv1 * rv2;
            a[3] = 2.3862168e-7 * (rv1 + rv2) + 2.3862168e-12 * rv1 * rv2;
            b[0] = 0.0;
            b[1] = 121.0 * rv2;
            b[2] = 0.0;
            b[3] = 0.0;
        }
    };
}

class GKDDAllStages final : public OversampledCircuit<GKDDAllStages>
{
public:
    static constexpr const char* diodeTableId = "GRDD1";
    static constexpr const char* transistorTableId = "GRDT1";
    static constexpr double inputFactor = 0.96, outputFactor = 0.4;
    static constexpr double operatingPoint = 4.7;
    static constexpr float rolloffHz = 10000.0f, dcBlockerHz = 15.91f;
    static constexpr float peakHz = 67.0f, peakQ = 1.363f, peakDb = 6.0f;

    enum Knob
    {
        gain,
        low,
        mid,
        high,
        volume,
        numKnobs
    };

    using DiodeTable = DeviceCurve<Diode1TableReader, 4>;
    using TransistorTable = DeviceCurve<Transistor1TableReader, 2>;

    using InputStage = OversampledPedalStage<BassDistortionNetworks::Input>;
    using GainStage = OversampledPedalStage<BassDistortionNetworks::Gain>;
    using PostGainStage = OversampledPedalStage<BassDistortionNetworks::PostGain>;
    using PostDiodeStage = OversampledPedalStage<BassDistortionNetworks::PostDiode>;
    using ToneStackStage = OversampledPedalStage<BassDistortionNetworks::ToneStack>;
    using VolumeStage = OversampledPedalStage<BassDistortionNetworks::Volume>;

    GKDDAllStages()
    {
        const bool diodesLoaded = diodes.load (diodeTableId);
        const bool transistorLoaded = transistor.load (transistorTableId);
        loaded = diodesLoaded && transistorLoaded;
        clearState();
        initialise();
    }

    // The knobs, in the order of their numbers; Volume reads "Level" on the face.
    static constexpr auto knobRows() noexcept
    {
        namespace N = BassDistortionNetworks;
        using R = DriveKnobs<GKDDAllStages>;
        using C = GKDDAllStages;
        return std::array {
            R::knob ("Gain", [] (C& c, float v) { c.gainStage.setKnob (N::Gain::gain, v); }),
            R::knob ("Low", [] (C& c, float v) { c.toneStack.setKnob (N::ToneStack::low, v); }),
            R::knob ("Mid", [] (C& c, float v) { c.toneStack.setKnob (N::ToneStack::mid, v); }),
            R::knob ("High", [] (C& c, float v) { c.toneStack.setKnob (N::ToneStack::high, v); }),
            R::knob (
                "Volume", [] (C& c, float v) { c.volumeStage.setKnob (N::Volume::volume, v); }, "Level"),
        };
    }

    auto filters() noexcept
    {
        return std::tie (input, gainStage, postGain, postDiode, rolloff, toneStack, volumeStage, dcBlocker, peak);
    }
    auto readers() noexcept { return std::tie (diodes.reader, transistor.reader); }
    auto knobStages() noexcept { return std::tie (gainStage, toneStack, volumeStage); }
    void configure() noexcept
    {
        peak.configure (BiquadFilter::peaking, peakHz, peakQ, peakDb);
        rolloff.setCutoff (rolloffHz);
        dcBlocker.setCutoff (dcBlockerHz);
    }

    template <int N>
    void chain (Lanes<N> s) noexcept
    {
        s *= inputFactor;
        s.through (input);
        s.through (gainStage);
        s.through (postGain);
        s.through (diodes.reader);
        s.through (postDiode);
        for (int i = 0; i < N; ++i)
            s[i] += operatingPoint;
        s.through (transistor.reader);
        s.through (rolloff);
        s.through (toneStack);
        s.through (volumeStage);
        // DC blocker: the signal minus its one-pole low-pass.
        double lowpassed[N];
        for (int i = 0; i < N; ++i)
            lowpassed[i] = s[i];
        Lanes<N>::over (lowpassed).through (dcBlocker);
        for (int i = 0; i < N; ++i)
            s[i] -= lowpassed[i];
        s.through (peak);
        s *= outputFactor;
    }

    const GainStage& getGainStage() const noexcept { return gainStage; }
    const ToneStackStage& getToneStack() const noexcept { return toneStack; }
    const VolumeStage& getVolumeStage() const noexcept { return volumeStage; }

private:
    InputStage input;
    GainStage gainStage;
    PostGainStage postGain;
    DiodeTable diodes;
    PostDiodeStage postDiode;
    TransistorTable transistor;
    OnePole rolloff;
    ToneStackStage toneStack;
    VolumeStage volumeStage;
    OnePole dcBlocker;
    BiquadFilter peak;
};

static_assert (OversampledCircuits::rowsInKnobOrder (GKDDAllStages::knobRows(), { { "Gain", GKDDAllStages::gain }, { "Low", GKDDAllStages::low }, { "Mid", GKDDAllStages::mid }, { "High", GKDDAllStages::high }, { "Volume", GKDDAllStages::volume } }),
               "the rows in the order of the knob numbers");

// Compiled once, in Dsp/Drives/Bass/BassDistortion.cpp (see Frame/OversampledCircuit.h).
FDEK_OVERSAMPLED_CIRCUIT_EXTERN (GKDDAllStages)
