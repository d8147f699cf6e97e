#pragma once

// The Lattora amp engines: three-channel amps (Clean, Lead, LeadBoost), each
// channel one oversampled channel core, switched, crossfaded and muted by the
// ChannelAmpEngine machinery. The block is doubled on its way into the core
// and halved on its way out; in the on/off fades the dry input is mixed at its
// own level. The three engines differ only in their cores:
//
//   LattoraI    AZAmpCleanV2,  AZAmpLeadV2,  AZAmpLeadBoostV2
//   LattoraII   CRVAmpCleanV2, CRVAmpLeadV2, CRVAmpLeadBoostV2
//   LattoraIII  KRKAmpCleanV2, KRKAmpLeadV2, KRKAmpLeadBoostV2
//
// Parameters: 0 "OnBypass" (switch, on), 1 "Channel" (three steps: 0 Clean,
// 0.5 Lead, 1 LeadBoost), 2..6 "Gain", "Low", "Mid", "High", "Master"
// (continuous, 0.5), 7 "Oversampling" (four steps: 1x, 2x, 4x, 8x). A knob
// change recomputes only the target channel's core; the others take the
// stored values when they are next brought into play.

#include "Dsp/Amps/ChannelAmpEngine.h"
#include "Dsp/Amps/LattoraChannelCores.h"

namespace LattoraLayout
{
    enum Parameter
    {
        onBypassParameter = 0,
        channelParameter,
        gainParameter,
        lowParameter,
        midParameter,
        highParameter,
        masterParameter,
        oversamplingParameter,
        numParameters
    };

    // The knob table: key, kind, steps, default, the cores' knob, the panel's label, choices.
    using K = ParameterKind;
    inline constexpr ParameterSpec parameters[numParameters] = {
        { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" },
        { "Channel", K::choice, 2, 0.0f, -1, "CHN", nullptr, "1, 2, 3" },
        { "Gain", K::continuous, 0, 0.5f, knobNumber (LattoraKnob::gain), "GAIN" },
        { "Low", K::continuous, 0, 0.5f, knobNumber (LattoraKnob::low), "LOW" },
        { "Mid", K::continuous, 0, 0.5f, knobNumber (LattoraKnob::mid), "MID" },
        { "High", K::continuous, 0, 0.5f, knobNumber (LattoraKnob::high), "HIGH" },
        { "Master", K::continuous, 0, 0.5f, knobNumber (LattoraKnob::master), "MASTER" },
        { "Oversampling", K::choice, 3, 0.0f, -1, "OVERSAMPLING", nullptr, ChannelAmpEngine::oversamplingChoices },
    };

    inline constexpr float inputGain = 2.0f;
    inline constexpr float outputGain = 0.5f;

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, channelParameter, oversamplingParameter, 3, inputGain, outputGain
    };
}

template <class CleanCore, class LeadCore, class LeadBoostCore>
class LattoraEngine : public ChannelAmpEngineWith<CleanCore, LeadCore, LeadBoostCore>
{
public:
    LattoraEngine() : ChannelAmpEngineWith<CleanCore, LeadCore, LeadBoostCore> ("Lattora I", LattoraLayout::layout) { }

    CleanCore& getCleanCore() noexcept { return this->template coreOf<0>(); }
    LeadCore& getLeadCore() noexcept { return this->template coreOf<1>(); }
    LeadBoostCore& getLeadBoostCore() noexcept { return this->template coreOf<2>(); }
};

class LattoraI : public LattoraEngine<AZAmpCleanV2, AZAmpLeadV2, AZAmpLeadBoostV2>
{ };
class LattoraII : public LattoraEngine<CRVAmpCleanV2, CRVAmpLeadV2, CRVAmpLeadBoostV2>
{ };
class LattoraIII : public LattoraEngine<KRKAmpCleanV2, KRKAmpLeadV2, KRKAmpLeadBoostV2>
{ };
