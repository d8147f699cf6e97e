#pragma once

// The fixed filters that voice the five delays around their lines: pre- and
// de-emphasis (the companding delays lift the treble before the line and
// lower it after, so the line's noise and grit land mostly in the treble cut),
// the anti-aliasing and reconstruction filters of the bucket-brigade model,
// the tape path's filters, the lo-fi model's band limits and the reverse
// model's shelves. None has a control.
//
//   analog stages   a circuit stage's H(s), one row each below (ascending
//                   powers of s), turned into a digital filter by the
//                   bilinear transform at the running rate without
//                   pre-warping (SZBase); silent until the first update
//   biquad sets     cookbook sections in series, configured at
//                   construction; they pass their input until update
//   tape one-poles  the tape path's band-pass (60 Hz high-pass, then
//                   2000 Hz low-pass) and the 5500 Hz playback low-pass;
//                   silent until update
//
// The owner calls setSampleRate and update once the rate is known, then
// processMono / processStereo on each sample in place.

#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/SZBase.h"

#include <array>

template <int N>
struct AnalogPrototype
{
    double num[N + 1]; // b0, b1, .. (ascending powers of s)
    double den[N + 1]; // a0, a1, ..
};

template <int N, const AnalogPrototype<N>& prototype>
class FixedAnalogStage final : public SZBaseImmediate<N>
{
public:
    FixedAnalogStage() noexcept { this->name = "ModuleBase"; }
    void update() override { this->setCoefficients (prototype.den, prototype.num); }
};

namespace DelayVoicing
{
    // Digital delay: inverting treble lift before the compressor and its
    // counterpart after the line; a DC block ahead of each compressor input.
    inline constexpr AnalogPrototype<3> dd3PreEmphasis { { 0.0, -0.03299999992, -8.840699874e-06, 0.0 },
                                                         { 1.0, 0.04726898888, 2.260474709e-06, 2.405600861e-12 } };
    inline constexpr AnalogPrototype<2> dd3BeforeCompressor { { 0.0, 0.9999999975, 0.0001862999996 },
                                                              { 1.0, 1.047186297, 0.0001890917996 } };
    inline constexpr AnalogPrototype<3> dd3DeEmphasis { { 0.0, -0.04699999988, -2.208999968e-06, 0.0 },
                                                        { 1.0, 0.03326945091, 8.891955768e-06, 2.405600861e-12 } };

    // Analog (bucket-brigade) delay: a shelf from 0.5 at DC to 2 in the treble
    // at the input, the clock-noise anti-aliasing and the two reconstruction
    // stages around the line, and the output's de-emphasis.
    inline constexpr AnalogPrototype<2> memoryManPreEmphasis { { 100000.0, 40012.0, 4.8 }, { 200000.0, 40012.0, 2.4 } };
    inline constexpr AnalogPrototype<3> memoryManDeEmphasis { { 240000.0, -17978.832, -0.712543392, 0.0 },
                                                              { 240000.0, 24021.168, 2.117056608, 2.56608e-05 } };
    inline constexpr AnalogPrototype<2> memoryManAntiAliasing { { 3366000000.0, 0.0, 0.0 },
                                                                { 2475000000.0, 106920.0, 4.71132288 } };
    inline constexpr AnalogPrototype<3> memoryManFirstReconstruction { { 1.0, 0.27025, 0.0, 0.0 },
                                                                       { 1.0, 0.1142964, 3.12868224e-06, 2.131432704e-10 } };
    inline constexpr AnalogPrototype<4> memoryManSecondReconstruction {
        { 1.0, 0.2538, 0.0, 0.0, 0.0 },
        { 1.0, 0.183407059, 1.668285355e-05, 6.066259277e-10, 7.084300111e-15 }
    };

    // Lo-fi delay: an inverting gain of 2 with a gentle treble roll-off, an
    // inverting gain of 0.5, and the two inverting band limits.
    inline constexpr AnalogPrototype<1> deepBluePreEmphasis { { -360000.0, 0.0 }, { 180000.0, 3.0456 } };
    inline constexpr AnalogPrototype<1> deepBlueDeEmphasis { { -12000.0, 0.0 }, { 24000.0, 0.0288 } };
    inline constexpr AnalogPrototype<2> deepBlueAntiAlias1 { { -20000.0, 0.0, 0.0 }, { 10000.0, 1.1, 2.068e-05 } };
    inline constexpr AnalogPrototype<2> deepBlueAntiAlias2 { { -10000.0, 0.0, 0.0 }, { 10000.0, 0.66, 3.3e-05 } };

    // Reverse delay: a treble shelf (x2) in and its inverse low shelf out.
    inline constexpr AnalogPrototype<2> backTalkInput { { 1.0, 0.001692918, 7.76628e-10 }, { 1.0, 0.000846918, 7.76628e-10 } };
    inline constexpr AnalogPrototype<2> backTalkOutput { { -18000.0, -15.228, 0.0 }, { 9000.0, 15.236262, 6.989652e-06 } };

    // One cookbook section of a biquad set.
    struct Section
    {
        int type;
        float frequency;
        float q;
        float gainDb;
    };

    inline constexpr Section dd3PreEmphasis2[] = { { BiquadFilter::lowpass, 5225.989f, 0.55f, 0.0f },
                                                   { BiquadFilter::lowpass, 9014.797f, 1.47f, 0.0f },
                                                   { BiquadFilter::lowpass, 9014.797f, 1.74f, 0.0f } };
    // The 16384 Hz section is held at 0.499 fs at 22.05 and 32 kHz (Biquad.h).
    inline constexpr Section dd3DeEmphasis2[] = { { BiquadFilter::lowpass, 12163.5f, 0.707f, 0.0f },
                                                  { BiquadFilter::lowpass, 16384.0f, 0.707f, 0.0f } };
    inline constexpr Section echoplexPreEmphasis[] = { { BiquadFilter::highShelf, 2150.0f, 0.37f, 18.0f } };
    inline constexpr Section echoplexDeEmphasis[] = { { BiquadFilter::highShelf, 2150.0f, 0.37f, -18.0f } };
}

// Cookbook sections in series, from a table of sections.
template <size_t K, const DelayVoicing::Section (&table)[K]>
class BiquadSet final : public ModuleBase
{
public:
    BiquadSet() noexcept
    {
        name = "ModuleBase";
        for (size_t k = 0; k < K; ++k)
            sections[k].configure (table[k].type, table[k].frequency, table[k].q, table[k].gainDb);
    }

    void setSampleRate (float fs) override
    {
        ModuleBase::setSampleRate (fs);
        for (auto& s : sections)
            s.setSampleRate (fs);
    }

    void clearState() override
    {
        for (auto& s : sections)
            s.clearState();
    }

    void initialise() override
    {
        for (auto& s : sections)
            s.initialise();
    }

    void update() override
    {
        for (auto& s : sections)
            s.update();
    }

    void processMono (double& x) override
    {
        for (auto& s : sections)
            s.BiquadFilter::processMono (x);
    }

    void processStereo (double& l, double& r) override
    {
        for (auto& s : sections)
            s.BiquadFilter::processStereo (l, r);
    }

private:
    std::array<BiquadFilter, K> sections;
};

// The tape path into the record head: 60 Hz high-pass, then 2000 Hz low-pass.
class EchoplexPreTapeFilter final : public ModuleBase
{
public:
    EchoplexPreTapeFilter() noexcept
    {
        name = "ModuleBase";
        lowpass.setCutoff (2000.0f);
        highpass.setCutoff (60.0f);
    }

    void setSampleRate (float fs) override
    {
        ModuleBase::setSampleRate (fs);
        lowpass.setSampleRate (fs);
        highpass.setSampleRate (fs);
    }

    void clearState() override
    {
        lowpass.clearState();
        highpass.clearState();
    }

    void initialise() override
    {
        lowpass.initialise();
        highpass.initialise();
    }

    void update() override
    {
        lowpass.update();
        highpass.update();
    }

    void processMono (double& x) override
    {
        highpass.highpassMono (x);
        lowpass.lowpassMono (x);
    }

    void processStereo (double& l, double& r) override
    {
        highpass.highpassStereo (l, r);
        lowpass.lowpassStereo (l, r);
    }

private:
    OnePole lowpass, highpass;
};

// The playback head's treble loss: a one-pole low-pass at 5500 Hz.
class EchoplexPostTapeFilter final : public OnePole
{
public:
    EchoplexPostTapeFilter() noexcept { setCutoff (5500.0f); }
};

using BossDD3PreEmphasisFilter = FixedAnalogStage<3, DelayVoicing::dd3PreEmphasis>;
using BossDD3BeforeCompressor = FixedAnalogStage<2, DelayVoicing::dd3BeforeCompressor>;
using BossDD3DeEmphasisFilter = FixedAnalogStage<3, DelayVoicing::dd3DeEmphasis>;
using BossDD3PreEmphasis2 = BiquadSet<3, DelayVoicing::dd3PreEmphasis2>;
using BossDD3DeEmphasis2 = BiquadSet<2, DelayVoicing::dd3DeEmphasis2>;

using EHXMemoryManPreEmphasisStage = FixedAnalogStage<2, DelayVoicing::memoryManPreEmphasis>;
using EHXMemoryManDeEmphasisStage = FixedAnalogStage<3, DelayVoicing::memoryManDeEmphasis>;
using EHXMemoryManAntiAliasingStage = FixedAnalogStage<2, DelayVoicing::memoryManAntiAliasing>;
using EHXMemoryManFirstReconstructionStage = FixedAnalogStage<3, DelayVoicing::memoryManFirstReconstruction>;
using EHXMemoryManSecondReconstructionStage = FixedAnalogStage<4, DelayVoicing::memoryManSecondReconstruction>;

using EchoplexPreEmphasisFilter = BiquadSet<1, DelayVoicing::echoplexPreEmphasis>;
using EchoplexDeEmphasisFilter = BiquadSet<1, DelayVoicing::echoplexDeEmphasis>;

using DBPreEmphasisFilter = FixedAnalogStage<1, DelayVoicing::deepBluePreEmphasis>;
using DBDeEmphasisFilter = FixedAnalogStage<1, DelayVoicing::deepBlueDeEmphasis>;
using DBDAntiAlias1 = FixedAnalogStage<2, DelayVoicing::deepBlueAntiAlias1>;
using DBDAntiAlias2 = FixedAnalogStage<2, DelayVoicing::deepBlueAntiAlias2>;

using BackTalkInput = FixedAnalogStage<2, DelayVoicing::backTalkInput>;
using BackTalkOutput = FixedAnalogStage<2, DelayVoicing::backTalkOutput>;
