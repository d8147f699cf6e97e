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

    // The knob table: key, kind, steps, default, the chains' knob, the panel's label, choices.
    using K = ParameterKind;
    inline constexpr ParameterSpec parameters[numParameters] = {
        { "OnBypass", K::toggle, 0, 1.0f, -1, "POWER" },
        { "Channel", K::choice, 2, 0.0f, -1, "CHANNEL", nullptr, "Clean, Crunch, Lead" },
        { "Gain", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::gain), "GAIN" },
        { "Low", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::low), "LOW" },
        { "Mid", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::mid), "MID" },
        { "High", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::high), "HIGH" },
        { "Presence", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::presence), "PRES" },
        { "Master", K::continuous, 0, 0.5f, knobNumber (VeltraKnob::master), "MASTER" },
        { "Oversampling", K::choice, 3, 0.0f, -1, "OVERSAMPLING", nullptr, ChannelAmpEngine::oversamplingChoices },
    };

    inline constexpr float inputGain = 0.8f;
    inline constexpr float outputGain = 1.0f; // none

    inline constexpr ChannelAmpEngine::Layout layout {
        parameters, numParameters, onBypassParameter, channelParameter, oversamplingParameter, 3, inputGain, outputGain
    };
}

class Veltra : public ChannelAmpEngineWith<VeltraAmpClean, VeltraAmpCrunch, VeltraAmpLead>
{
public:
    Veltra() : ChannelAmpEngineWith ("Veltra", VeltraLayout::layout) { }

    VeltraAmpClean& getCleanChain() noexcept { return coreOf<0>(); }
    VeltraAmpCrunch& getCrunchChain() noexcept { return coreOf<1>(); }
    VeltraAmpLead& getLeadChain() noexcept { return coreOf<2>(); }
};
