#pragma once

// The Hydrane bass amp engines (Valve, Fet, Drive): a bass amp has no
// channels; the whole amp is one oversampled chain (HydraneChain.h) that the
// ChannelAmpEngine machinery switches on and off (4.5 ms fades) and mutes
// for an oversampling change (0.25 s fades around the rebuild). The block is
// doubled on its way into the chain and halved on its way out; in the on/off
// fades the dry input is mixed at its own level. "OutputVolume" acts inside
// the chain's power amp.
//
// Parameters: 0 "OnBypass" (switch, on), 1 "Gain", 2 "CompressorOn"
// (switch, off), 3 "Compressor", 4 "Contour", 5 "LowBoostOn" (switch, off),
// 6 "Low", 7 "MidLowFreq", 8 "MidLow", 9 "MidHighFreq", 10 "MidHigh",
// 11 "HighBoostOn" (switch, off), 12 "High", 13 "OutputVolume" (continuous,
// 0.5), 14 "Oversampling" (four steps: 1x, 2x, 4x, 8x). A knob change
// recomputes only the member that carries it (LowBoostOn and HighBoostOn
// the boost stage, Low and High the low/high stage, each mid band's pair its
// band); a switch counts as on above 0.5, and the compressor switch acts only
// when that changes.

#include "Dsp/Amps/ChannelAmpEngine.h"
#include "Dsp/Amps/HydraneChain.h"

namespace HydraneLayout
{
    enum Parameter
    {
        onBypassParameter = 0,
        gainParameter,
        compressorOnParameter,
        compressorParameter,
        contourParameter,
        lowBoostOnParameter,
        lowParameter,
        midLowFreqParameter,
        midLowParameter,
        midHighFreqParameter,
        midHighParameter,
        highBoostOnParameter,
        highParameter,
        outputVolumeParameter,
        oversamplingParameter,
        numParameters
    };

    // The knob table: key, kind, steps, default, the chain's knob, choices.
    using K = ParameterKind;
    inline constexpr ParameterSpec parameters[numParameters] = {
        { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" },
        { "Gain", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::gain), "GAIN" },
        { "CompressorOn", K::toggle, 0, 0.0f, knobNumber (HydraneKnob::compressorOn), "ON" },
        { "Compressor", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::compressor), "COMP" },
        { "Contour", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::contour), "CONTOUR" },
        { "LowBoostOn", K::toggle, 0, 0.0f, knobNumber (HydraneKnob::lowBoostOn), "BOOST" },
        { "Low", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::low), "LOW" },
        { "MidLowFreq", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::midLowFreq), "FREQ" },
        { "MidLow", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::midLow), "MID LOW" },
        { "MidHighFreq", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::midHighFreq), "FREQ" },
        { "MidHigh", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::midHigh), "MID HIGH" },
        { "HighBoostOn", K::toggle, 0, 0.0f, knobNumber (HydraneKnob::highBoostOn), "BOOST" },
        { "High", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::high), "HIGH" },
        { "OutputVolume", K::continuous, 0, 0.5f, knobNumber (HydraneKnob::outputVolume), "VOLUME" },
        { "Oversampling", K::choice, 3, 0.0f, -1, "OVERSAMPLING", nullptr, ChannelAmpEngine::oversamplingChoices },
    };

    inline constexpr float inputGain = 2.0f;
    inline constexpr float outputGain = 0.5f;

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, -1 /* no channels */, oversamplingParameter, 1, inputGain, outputGain
    };
}

template <class Chain>
class HydraneBassAmp : public ChannelAmpEngineWith<Chain>
{
public:
    Chain& getChain() noexcept { return this->template coreOf<0>(); }

protected:
    explicit HydraneBassAmp (const char* dspName) : ChannelAmpEngineWith<Chain> (dspName, HydraneLayout::layout) { }
};

class HydraneBassAmpValve : public HydraneBassAmp<HydraneAmp1V2>
{
public:
    HydraneBassAmpValve() : HydraneBassAmp ("HydraneBassAmpValve") { }
};

class HydraneBassAmpFet : public HydraneBassAmp<HydraneAmp2V2>
{
public:
    HydraneBassAmpFet() : HydraneBassAmp ("HydraneBassAmpFet") { }
};

class HydraneBassAmpDrive : public HydraneBassAmp<HydraneAmp3V2>
{
public:
    HydraneBassAmpDrive() : HydraneBassAmp ("HydraneBassAmpDrive") { }
};
