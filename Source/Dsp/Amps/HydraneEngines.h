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
        { "OnBypass", K::toggle, 0, 1.0f, -1 },
        { "Gain", K::continuous, 0, 0.5f, hydraneGainKnob },
        { "CompressorOn", K::toggle, 0, 0.0f, hydraneCompressorOnKnob },
        { "Compressor", K::continuous, 0, 0.5f, hydraneCompressorKnob },
        { "Contour", K::continuous, 0, 0.5f, hydraneContourKnob },
        { "LowBoostOn", K::toggle, 0, 0.0f, hydraneLowBoostOnKnob },
        { "Low", K::continuous, 0, 0.5f, hydraneLowKnob },
        { "MidLowFreq", K::continuous, 0, 0.5f, hydraneMidLowFreqKnob },
        { "MidLow", K::continuous, 0, 0.5f, hydraneMidLowKnob },
        { "MidHighFreq", K::continuous, 0, 0.5f, hydraneMidHighFreqKnob },
        { "MidHigh", K::continuous, 0, 0.5f, hydraneMidHighKnob },
        { "HighBoostOn", K::toggle, 0, 0.0f, hydraneHighBoostOnKnob },
        { "High", K::continuous, 0, 0.5f, hydraneHighKnob },
        { "OutputVolume", K::continuous, 0, 0.5f, hydraneOutputVolumeKnob },
        { "Oversampling", K::choice, 3, 0.0f, -1, nullptr, nullptr, ChannelAmpEngine::oversamplingChoices },
    };

    inline constexpr float inputGain = 2.0f;
    inline constexpr float outputGain = 0.5f;

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, -1 /* no channels */, oversamplingParameter, 1, inputGain, outputGain
    };
}

template <class Chain>
class HydraneBassAmp : public ChannelAmpEngine
{
public:
    // The timer stops before the chain it may rebuild is gone.
    ~HydraneBassAmp() override { stopTimer(); }


    Chain& getChain() noexcept { return chain; }

protected:
    explicit HydraneBassAmp (const char* dspName) : ChannelAmpEngine (dspName, HydraneLayout::layout)
    {
        ChannelCore* const channelCores[] = { &chain };
        attachCores (channelCores);
    }

private:
    Chain chain;
};

class HydraneBassAmpValve : public HydraneBassAmp<HydraneAmp1V2>
{
public:
    HydraneBassAmpValve() : HydraneBassAmp ("HydraneBassAmpValve") {}
};

class HydraneBassAmpFet : public HydraneBassAmp<HydraneAmp2V2>
{
public:
    HydraneBassAmpFet() : HydraneBassAmp ("HydraneBassAmpFet") {}
};

class HydraneBassAmpDrive : public HydraneBassAmp<HydraneAmp3V2>
{
public:
    HydraneBassAmpDrive() : HydraneBassAmp ("HydraneBassAmpDrive") {}
};
