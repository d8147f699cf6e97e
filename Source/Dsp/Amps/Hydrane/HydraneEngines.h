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

#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Dsp/Amps/Hydrane/HydraneChain.h"

namespace HydraneLayout
{
    // The table, in stored order: each knob drives that knob of the chain.
    inline constexpr auto rows = AmpRows::table ({
        AmpRows::onBypass(),
        AmpRows::drives (AmpRows::gain(), HydraneKnob::gain),
        AmpRows::drives (AmpRows::toggle ("CompressorOn", "ON"), HydraneKnob::compressorOn),
        AmpRows::drives (AmpRows::knob ("Compressor", "COMP"), HydraneKnob::compressor),
        AmpRows::drives (AmpRows::knob ("Contour", "CONTOUR"), HydraneKnob::contour),
        AmpRows::drives (AmpRows::toggle ("LowBoostOn", "BOOST"), HydraneKnob::lowBoostOn),
        AmpRows::drives (AmpRows::low(), HydraneKnob::low),
        AmpRows::drives (AmpRows::knob ("MidLowFreq", "FREQ"), HydraneKnob::midLowFreq),
        AmpRows::drives (AmpRows::knob ("MidLow", "MID LOW"), HydraneKnob::midLow),
        AmpRows::drives (AmpRows::knob ("MidHighFreq", "FREQ"), HydraneKnob::midHighFreq),
        AmpRows::drives (AmpRows::knob ("MidHigh", "MID HIGH"), HydraneKnob::midHigh),
        AmpRows::drives (AmpRows::toggle ("HighBoostOn", "BOOST"), HydraneKnob::highBoostOn),
        AmpRows::drives (AmpRows::high(), HydraneKnob::high),
        AmpRows::drives (AmpRows::knob ("OutputVolume", "VOLUME"), HydraneKnob::outputVolume),
        AmpRows::oversampling(),
    });

    // The index constants, found by key: the standard knobs', then the amp's own.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);
    inline constexpr int compressorOnParameter = ParameterRows::at (rows, "CompressorOn");
    inline constexpr int compressorParameter = ParameterRows::at (rows, "Compressor");
    inline constexpr int contourParameter = ParameterRows::at (rows, "Contour");
    inline constexpr int lowBoostOnParameter = ParameterRows::at (rows, "LowBoostOn");
    inline constexpr int midLowFreqParameter = ParameterRows::at (rows, "MidLowFreq");
    inline constexpr int midLowParameter = ParameterRows::at (rows, "MidLow");
    inline constexpr int midHighFreqParameter = ParameterRows::at (rows, "MidHighFreq");
    inline constexpr int midHighParameter = ParameterRows::at (rows, "MidHigh");
    inline constexpr int highBoostOnParameter = ParameterRows::at (rows, "HighBoostOn");
    inline constexpr int outputVolumeParameter = ParameterRows::at (rows, "OutputVolume");

    inline constexpr float inputGain = 2.0f;
    inline constexpr float outputGain = 0.5f;

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (inputGain, outputGain);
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
