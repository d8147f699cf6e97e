#pragma once

// The Veltra amp engine: a three-channel amp (Clean, Crunch, Lead), each
// channel one oversampled whole-amp chain (VeltraChannelChain.h), switched,
// crossfaded and muted by the ChannelAmpEngine machinery. The block is
// scaled by 0.8 on its way into the chain; the chain's output, 3 dB down
// (the default-level correction below), is the engine's, and in the on/off
// fades it is mixed with the unscaled dry input.
//
// Parameters: 0 "OnBypass" (switch, on), 1 "Channel" (three steps: 0 Clean,
// 0.5 Crunch, 1 Lead), 2..7 "Gain", "Low", "Mid", "High", "Presence",
// "Master" (continuous, 0.5), 8 "Oversampling" (four steps: 1x, 2x, 4x, 8x).
// A knob change recomputes only the target channel's chain (Gain its gain
// network, Low/Mid/High its tone stack, Presence its presence network,
// Master its master volume ramp); the others take the stored values when
// they are next brought into play.

#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Dsp/Amps/Veltra/VeltraChannelChain.h"

namespace VeltraLayout
{
    // The table, in stored order: each knob drives that knob of the cores.
    inline constexpr auto rows = AmpRows::table ({
        AmpRows::onBypass(),
        AmpRows::channel ("Clean, Crunch, Lead"),
        AmpRows::drives (AmpRows::gain(), VeltraKnob::gain),
        AmpRows::drives (AmpRows::low(), VeltraKnob::low),
        AmpRows::drives (AmpRows::mid(), VeltraKnob::mid),
        AmpRows::drives (AmpRows::high(), VeltraKnob::high),
        AmpRows::drives (AmpRows::presence(), VeltraKnob::presence),
        AmpRows::drives (AmpRows::master(), VeltraKnob::master),
        AmpRows::oversampling(),
    });

    // The standard knobs' index constants, found by key.
    inline constexpr auto indices = AmpRows::standardIndicesOf (rows);

    inline constexpr float inputGain = 0.8f;
    // The chains set the level (G4 and G5 behind the pentode, which saturates
    // at +-1, reach several times full scale), and 3 dB under it: at the
    // defaults plucked notes whose first note peaks at -12 dBFS came out at
    // +2.5 dBFS, where the amps' level rule asks for a peak below 0 dBFS.
    inline constexpr float outputGain = 0.708f;

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (inputGain, outputGain);
}

class Veltra : public ChannelAmpEngineWith<VeltraAmpClean, VeltraAmpCrunch, VeltraAmpLead>
{
public:
    Veltra() : ChannelAmpEngineWith ("Veltra", VeltraLayout::layout) { }

    VeltraAmpClean& getCleanChain() noexcept { return coreOf<0>(); }
    VeltraAmpCrunch& getCrunchChain() noexcept { return coreOf<1>(); }
    VeltraAmpLead& getLeadChain() noexcept { return coreOf<2>(); }
};
