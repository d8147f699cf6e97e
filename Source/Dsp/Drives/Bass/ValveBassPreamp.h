#pragma once

// The valve bass preamp pedal's whole circuit as one oversampled object
// (OversampledCircuit.h): two triode stages read from two-dimensional valve
// tables (input and the stage's own state: the coupling and cathode memory),
// a gain pot between them and a passive tone-and-volume network after. Per
// oversampled sample:
//
//   interpolation > input coupling (14.9 Hz, 0.936) > first valve table
//   > one-pole low-pass 13.27 kHz > gain (Gain: coupling 15.9 Hz into the
//   1M log pot as a divider) > second valve table > one-pole low-pass
//   12.3 kHz > tone and volume (Low, Mid, High, Volume) > x 0.144
//   > decimation
//
// The valve tables are the pairs "BGTT1" and "BGTT2" (.meta + .dat), read by
// the constructor; isLoaded() is false unless all four files are read and
// each grid is at least 2 x 2 (the bilinear lookup needs two points a side).

#include "Dsp/Blocks/DeviceTableSet.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Drives/Frame/CircuitStage.h"
#include "Dsp/Drives/Frame/OversampledCircuit.h"
#include "Dsp/Drives/Frame/PedalTapers.h"
#include "Dsp/Drives/Frame/PotLegNetworks.h"
#include "Dsp/Drives/Frame/SplitCubicStage.h"

#include <string>
#include <tuple>
#include <vector>

namespace ValveBassPreampNetworks
{
    // Input coupling: a high-pass near 14.9 Hz passing 0.936.
    struct Input : FixedNetwork<Input, 1>
    {
        static constexpr double den[] = { 1.0, 0.01068 };
        static constexpr double num[] = { 0.0, 0.01 };
    };

    // Gain: 10 nF into the 1M log-81 pot, the wiper leg Rb the output: a
    // high-pass near 15.9 Hz whose pass band is the taper (0, 0.1 at 0.5, 1).
    inline constexpr PotLegRow gainPot { 1000000.0f, 81.0f, 1e-8f, 1.0, 1.0 };
    using Gain = PotLegHighPass<gainPot>;

    // Tone and volume: Low 1M log 81 (+10 ohms), Mid 25k linear, High 250k
    // linear, Volume 1M log 81 as a divider. The capacitors 680p, 22n, 33n
    // and 68n are held in single precision, as the figures below were
    // formed. The denominator does not see Volume (its two legs always sum
    // to 1M): the whole response scales with the Volume taper, a divider
    // (CircuitStage.h).
    struct ToneVolume : PedalNetwork<3, 4>
    {
        enum Knob
        {
            low,
            mid,
            high,
            volume
        };
        static constexpr int dividerKnob = volume;
        static float dividerTaper (float x) noexcept { return PedalTaper::log (81.0f, x); }
        static void design (const float* k, double* a, double* b) noexcept
        {
            const double aL = (double) PedalTaper::log (81.0f, k[low]);
            const float aV = PedalTaper::log (81.0f, k[volume]);
            const float m = PedalTaper::linear (k[mid]), h = PedalTaper::linear (k[high]);
            const double rl = 999990.0 * aL + 10.0;
            const auto [rm2, rm1] = PedalTaper::legs (25000.0f, m);
            const auto [rh2, rh1] = PedalTaper::legs (250000.0f, h);
            const double rv1 = 1000000.0 * (1.0 - (double) aV), rv2 = 1000000.0 * (double) aV;
            const double s = rl + rm1, w = rv1 + rv2, t = rh2 + rm2 + s + w;
            const double p = rh1 * rh2 + rh1 * w + rh2 * w;

            a[0] = 1.236799977e-7 * t;
            a[1] = 3.026074692e-10 * t + 8.363999856e-17 * rh1 * t + 3.777399865e-15 * rh2 * rm2
                   + 2.236959954e-15 * rh2 * s + 8.363999856e-17 * rh2 * w + 2.992439878e-15 * rm2 * s
                   + 3.786239865e-15 * rm2 * w + 2.290679952e-15 * s * w;
            a[2] = 3.944503063e-15 * t + 2.034559929e-19 * rh1 * t + 1.195303958e-19 * rh2 * rm2
                   + 4.013543422e-18 * rh2 * s + 2.034559929e-19 * rh2 * w + 4.0374495e-18 * rm2 * s
                   + 8.392559708e-20 * rm2 * w + 4.121375097e-18 * s * w + (2.543199912e-24 * rm2 + 1.51095997e-24 * s) * p
                   + 2.01959992e-24 * rh1 * rm2 * s + 4.986167778e-23 * rh2 * rm2 * s + 5.089391773e-23 * rm2 * s * w;
            a[3] = 3.357023854e-32 * rm2 * s * p + 2.685619083e-27 * s * (p + rh1 * rm2) + 1.577801211e-27 * rh2 * rm2 * s
                   + 1.107817872e-27 * rm2 * s * w + 5.206743997e-23 * s * (rh2 + rm2 + w);
            b[0] = 0.0;
            b[1] = rv2 * (4.623999905e-17 * rh2 + 3.786239865e-15 * rm2 + 1.542239969e-15 * s);
            b[2] = rv2 * (8.392559708e-20 * (rh2 + rm2 + s) + 2.543199912e-24 * rm2 * (rh1 + rh2) + 1.017279981e-24 * s * (rh1 + rh2) + 5.089391773e-23 * rm2 * s);
            b[3] = rv2 * s * (3.357023854e-32 * rm2 * (rh1 + rh2) + 1.107817872e-27 * (rh2 + rm2));
        }
        // Run as a split cubic (SplitCubicStage.h): the zero at DC with the
        // fastest pole, the other two zeros together, so that a glide
        // between two settings stays a blend of tone-stack responses.
        static constexpr auto splitNumerator = SplitNumerators::zeroAtDcOnEdge;
    };
}

class EBSValveAllStages final : public OversampledCircuit<EBSValveAllStages>
{
public:
    static constexpr const char* firstTableId = "BGTT1";
    static constexpr const char* secondTableId = "BGTT2";
    static constexpr double outputFactor = 0.144;
    static constexpr float firstRolloffHz = 13270.0f, secondRolloffHz = 12300.0f;

    enum Knob
    {
        gain,
        low,
        mid,
        high,
        volume,
        numKnobs
    };

    using InputStage = OversampledPedalStage<ValveBassPreampNetworks::Input>;
    using GainStage = OversampledPedalStage<ValveBassPreampNetworks::Gain>;
    using ToneVolumeStage = SplitCubicPart<ValveBassPreampNetworks::ToneVolume>;

    EBSValveAllStages()
    {
        const DeviceTableFile files[] = { { firstTableId, DeviceTableKind::surface },
                                          { secondTableId, DeviceTableKind::surface } };
        loaded = tables.load (files, 2) && usable (tables[0]) && usable (tables[1]);
        if (loaded)
        {
            attach (firstValve, tables[0]);
            attach (secondValve, tables[1]);
        }
        clearState();
        initialise();
    }

    static std::vector<std::string> fileNames()
    {
        return { std::string (firstTableId) + ".meta", std::string (firstTableId) + ".dat",
                 std::string (secondTableId) + ".meta", std::string (secondTableId) + ".dat" };
    }

    // The knobs, in the order of their numbers; Volume reads "Level" on the face.
    static constexpr auto knobRows() noexcept
    {
        namespace N = ValveBassPreampNetworks;
        using R = DriveKnobs<EBSValveAllStages>;
        using C = EBSValveAllStages;
        return std::array {
            R::knob ("Gain", [] (C& c, float v) { c.gainStage.setKnob (N::Gain::gain, v); }),
            R::knob ("Low", [] (C& c, float v) { c.toneVolume.setKnob (N::ToneVolume::low, v); }),
            R::knob ("Mid", [] (C& c, float v) { c.toneVolume.setKnob (N::ToneVolume::mid, v); }),
            R::knob ("High", [] (C& c, float v) { c.toneVolume.setKnob (N::ToneVolume::high, v); }),
            R::knob (
                "Volume", [] (C& c, float v) { c.toneVolume.setKnob (N::ToneVolume::volume, v); }, "Level"),
        };
    }

    auto filters() noexcept { return std::tie (input, firstRolloff, gainStage, secondRolloff, toneVolume); }
    auto readers() noexcept { return std::tie (firstValve, secondValve); }
    auto knobStages() noexcept { return std::tie (gainStage, toneVolume); }
    void configure() noexcept
    {
        firstRolloff.setCutoff (firstRolloffHz);
        secondRolloff.setCutoff (secondRolloffHz);
    }

    // Flattened: the two valve readers' table lookups inline into the step.
    // Left to the inliner, the lookups may stay calls of their own (a copy
    // shared with the amps' readers), about a sixth more per sample.
    template <int N>
    [[gnu::flatten]] void chain (Lanes<N> s) noexcept
    {
        s.through (input);
        s.through (firstValve);
        s.through (firstRolloff);
        s.through (gainStage);
        s.through (secondValve);
        s.through (secondRolloff);
        s.through (toneVolume);
        s *= outputFactor;
    }

    const GainStage& getGainStage() const noexcept { return gainStage; }
    const ToneVolumeStage& getToneVolume() const noexcept { return toneVolume; }
    const Tube2TableReaderPCA& getValve (int i) const noexcept { return i == 0 ? firstValve : secondValve; }

private:
    // A grid under 2 x 2 has no cell to interpolate in.
    static bool usable (const DeviceTable& t) noexcept { return t.nx >= 2 && t.ny >= 2 && t.xMax > t.xMin && t.yMax > t.yMin; }

    static void attach (Tube2TableReaderPCA& reader, const DeviceTable& t) noexcept
    {
        reader.setGeometry (t.xMin, t.xMax, t.nx, t.yMin, t.yMax, t.ny);
        reader.setTables (t.components1.get(), t.weights1.get(), t.bias1.get(), t.components2.get(), t.weights2.get(),
                          t.bias2.get());
    }

    DeviceTableSet tables;
    Tube2TableReaderPCA firstValve, secondValve;
    InputStage input;
    OnePole firstRolloff;
    GainStage gainStage;
    OnePole secondRolloff;
    ToneVolumeStage toneVolume;
};

static_assert (OversampledCircuits::rowsInKnobOrder (EBSValveAllStages::knobRows(), { { "Gain", EBSValveAllStages::gain }, { "Low", EBSValveAllStages::low }, { "Mid", EBSValveAllStages::mid }, { "High", EBSValveAllStages::high }, { "Volume", EBSValveAllStages::volume } }),
               "the rows in the order of the knob numbers");

// Compiled once, in Dsp/Drives/Bass/ValveBassPreamp.cpp (see Frame/OversampledCircuit.h).
FDEK_OVERSAMPLED_CIRCUIT_EXTERN (EBSValveAllStages)
