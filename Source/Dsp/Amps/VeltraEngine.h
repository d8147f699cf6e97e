#pragma once

// The Veltra amp engine: a three-channel amp (Clean, Crunch, Lead), each
// channel one oversampled whole-amp chain (VeltraChannelChain.h), switched,
// crossfaded and muted by the ChannelAmpEngine machinery. The block is
// scaled by 0.8 on its way into the chain; the chain's output is the
// engine's (no output gain), and in the on/off fades it is mixed with the
// unscaled dry input.
//
// Parameters: 0 "OnBypass" (switch, on), 1 "Channel" (three steps: 0 Clean,
// 0.5 Crunch, 1 Lead), 2..7 "Gain", "Low", "Mid", "High", "Presence",
// "Master" (continuous, 0.5), 8 "Oversampling" (four steps: 1x, 2x, 4x, 8x).
// A knob change recomputes only the target channel's chain (Gain its gain
// network, Low/Mid/High its tone stack, Presence its presence network,
// Master its master volume ramp); the others take the stored values when
// they are next brought into play.

#include "Dsp/Amps/ChannelAmpEngine.h"
#include "Dsp/Amps/VeltraChannelChain.h"

namespace VeltraLayout
{
    enum Parameter
    {
        onBypassParameter = 0,
        channelParameter,
        gainParameter,
        lowParameter,
        midParameter,
        highParameter,
        presenceParameter,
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
        { "Presence", ParameterKind::continuous, 0, 0.5f },
        { "Master", ParameterKind::continuous, 0, 0.5f },
        { "Oversampling", ParameterKind::choice, 3, 0.0f },
    };

    inline constexpr int knobOfParameter[numParameters] = {
        -1, -1, veltraGainKnob, veltraLowKnob, veltraMidKnob, veltraHighKnob, veltraPresenceKnob, veltraMasterKnob, -1
    };

    inline constexpr float inputGain = 0.8f;
    inline constexpr float outputGain = 1.0f; // none

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, channelParameter, oversamplingParameter,
        knobOfParameter, 3, inputGain, outputGain
    };
}

class Veltra : public ChannelAmpEngine
{
public:
    Veltra() : ChannelAmpEngine ("Veltra", VeltraLayout::layout)
    {
        ChannelCore* const channelCores[] = { &clean, &crunch, &lead };
        attachCores (channelCores);
    }

    // The timer stops before the chains it may rebuild are gone.
    ~Veltra() override { stopTimer(); }

    void setGain (float v) noexcept { setKnob (veltraGainKnob, v); }
    void setLow (float v) noexcept { setKnob (veltraLowKnob, v); }
    void setMid (float v) noexcept { setKnob (veltraMidKnob, v); }
    void setHigh (float v) noexcept { setKnob (veltraHighKnob, v); }
    void setPresence (float v) noexcept { setKnob (veltraPresenceKnob, v); }
    void setMaster (float v) noexcept { setKnob (veltraMasterKnob, v); }

    VeltraAmpClean& getCleanChain() noexcept { return clean; }
    VeltraAmpCrunch& getCrunchChain() noexcept { return crunch; }
    VeltraAmpLead& getLeadChain() noexcept { return lead; }

private:
    VeltraAmpClean clean;
    VeltraAmpCrunch crunch;
    VeltraAmpLead lead;
};
