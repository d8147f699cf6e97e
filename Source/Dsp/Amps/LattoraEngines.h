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

    inline constexpr ParameterSpec parameters[numParameters] = {
        { "OnBypass", ParameterKind::toggle, 0, 1.0f },
        { "Channel", ParameterKind::choice, 2, 0.0f },
        { "Gain", ParameterKind::continuous, 0, 0.5f },
        { "Low", ParameterKind::continuous, 0, 0.5f },
        { "Mid", ParameterKind::continuous, 0, 0.5f },
        { "High", ParameterKind::continuous, 0, 0.5f },
        { "Master", ParameterKind::continuous, 0, 0.5f },
        { "Oversampling", ParameterKind::choice, 3, 0.0f },
    };

    inline constexpr int knobOfParameter[numParameters] = {
        -1, -1, lattoraGainKnob, lattoraLowKnob, lattoraMidKnob, lattoraHighKnob, lattoraMasterKnob, -1
    };

    inline constexpr float inputGain = 2.0f;
    inline constexpr float outputGain = 0.5f;

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, channelParameter, oversamplingParameter,
        knobOfParameter, 3, inputGain, outputGain
    };
}

template <class CleanCore, class LeadCore, class LeadBoostCore>
class LattoraEngine : public ChannelAmpEngine
{
public:
    LattoraEngine() : ChannelAmpEngine ("Lattora I", LattoraLayout::layout)
    {
        ChannelCore* const channelCores[] = { &clean, &lead, &leadBoost };
        attachCores (channelCores);
    }

    // The timer stops before the cores it may rebuild are gone.
    ~LattoraEngine() override { stopTimer(); }

    void setGain (float v) noexcept { setKnob (lattoraGainKnob, v); }
    void setLow (float v) noexcept { setKnob (lattoraLowKnob, v); }
    void setMid (float v) noexcept { setKnob (lattoraMidKnob, v); }
    void setHigh (float v) noexcept { setKnob (lattoraHighKnob, v); }
    void setMaster (float v) noexcept { setKnob (lattoraMasterKnob, v); }

    CleanCore& getCleanCore() noexcept { return clean; }
    LeadCore& getLeadCore() noexcept { return lead; }
    LeadBoostCore& getLeadBoostCore() noexcept { return leadBoost; }

private:
    CleanCore clean;
    LeadCore lead;
    LeadBoostCore leadBoost;
};

class LattoraI : public LattoraEngine<AZAmpCleanV2, AZAmpLeadV2, AZAmpLeadBoostV2> {};
class LattoraII : public LattoraEngine<CRVAmpCleanV2, CRVAmpLeadV2, CRVAmpLeadBoostV2> {};
class LattoraIII : public LattoraEngine<KRKAmpCleanV2, KRKAmpLeadV2, KRKAmpLeadBoostV2> {};
