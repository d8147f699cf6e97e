#pragma once

// The Cinnabrix amp engines: two-channel amps (Clean, Lead), each channel one
// oversampled channel core holding the whole amp of that channel, switched,
// crossfaded and muted by the ChannelAmpEngine machinery. The block is
// doubled on its way into the core and halved on its way out; in the on/off
// fades the dry input is mixed at its own level. The three engines differ
// only in their cores and DSP names:
//
//   CinnabrixA  "Cinnabrix A"  MVAmpCleanV2,   MVAmpLeadV2
//   CinnabrixB  "Cinnabrix B"  BKVGAmpCleanV2, BKVGAmpLeadV2
//   CinnabrixC  "CinnabrixC"   JCAmpCleanV2,   JCAmpLeadV2
//
// Parameters: 0 "OnBypass" (switch, on), 1 "Channel" (two steps: up to 0.5
// Clean, above Lead), 2..7 "Gain", "Low", "Mid", "High", "Presence",
// "Master" (continuous, 0.5), 8 "Oversampling" (four steps: 1x, 2x, 4x, 8x).
// A knob change recomputes, in the target channel's core only, the network
// that carries the knob there (in Cinnabrix A's clean core Gain and the tone
// knobs share one network; in Cinnabrix C every knob but Gain acts on the
// tone, presence and master network; Cinnabrix B's Master starts a gain
// ramp). The other core takes the stored values when it is next brought into
// play.

#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixChannelCores.h"

namespace CinnabrixLayout
{
    // The table, in stored order: each knob drives that knob of the cores.
    inline constexpr auto rows = AmpRows::table ({
        AmpRows::onBypass(),
        AmpRows::channel ("CLN, OVD"),
        AmpRows::drives (AmpRows::gain(), CinnabrixKnob::gain),
        AmpRows::drives (AmpRows::low(), CinnabrixKnob::low),
        AmpRows::drives (AmpRows::mid(), CinnabrixKnob::mid),
        AmpRows::drives (AmpRows::high(), CinnabrixKnob::high),
        AmpRows::drives (AmpRows::presence(), CinnabrixKnob::presence),
        AmpRows::drives (AmpRows::master(), CinnabrixKnob::master),
        AmpRows::oversampling(),
    });

    inline constexpr float inputGain = 2.0f;
    // The block is halved on its way out of the cores, and 0.5 dB more: at
    // the defaults a hard pick through A's and C's clean cores peaked just
    // over full scale at 2x and 8x (+0.2 dBFS), where the amps' level rule
    // asks for a peak below 0 dBFS.
    inline constexpr float outputGain = 0.5f * 0.944f;

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (inputGain, outputGain);
}

template <class CleanCore, class LeadCore>
class CinnabrixEngine : public ChannelAmpEngineWith<CleanCore, LeadCore>
{
public:
    CleanCore& getCleanCore() noexcept { return this->template coreOf<0>(); }
    LeadCore& getLeadCore() noexcept { return this->template coreOf<1>(); }

protected:
    explicit CinnabrixEngine (const char* dspName)
        : ChannelAmpEngineWith<CleanCore, LeadCore> (dspName, CinnabrixLayout::layout)
    {
    }
};

class CinnabrixA : public CinnabrixEngine<MVAmpCleanV2, MVAmpLeadV2>
{
public:
    CinnabrixA() : CinnabrixEngine ("Cinnabrix A") { }
};

class CinnabrixB : public CinnabrixEngine<BKVGAmpCleanV2, BKVGAmpLeadV2>
{
public:
    CinnabrixB() : CinnabrixEngine ("Cinnabrix B") { }
};

class CinnabrixC : public CinnabrixEngine<JCAmpCleanV2, JCAmpLeadV2>
{
public:
    CinnabrixC() : CinnabrixEngine ("CinnabrixC") { }
};
