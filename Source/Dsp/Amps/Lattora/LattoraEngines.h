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

#include "Dsp/Amps/Frame/AmpRows.h"
#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Dsp/Amps/Lattora/LattoraChannelCores.h"

namespace LattoraLayout
{
    // The table, in stored order: each knob drives that knob of the cores.
    inline constexpr auto rows = AmpRows::table ({
        AmpRows::onBypass(),
        AmpRows::channel ("1, 2, 3", "CHN"),
        AmpRows::drives (AmpRows::gain(), LattoraKnob::gain),
        AmpRows::drives (AmpRows::low(), LattoraKnob::low),
        AmpRows::drives (AmpRows::mid(), LattoraKnob::mid),
        AmpRows::drives (AmpRows::high(), LattoraKnob::high),
        AmpRows::drives (AmpRows::master(), LattoraKnob::master),
        AmpRows::oversampling(),
    });

    inline constexpr float inputGain = 2.0f;
    // The block is halved on its way out of the cores, and 2.5 dB more: at
    // the defaults the clean cores' triode clips a hard pick asymmetrically
    // and its 40 Hz output high-pass throws the swing past full scale (+2.2
    // dBFS at 4x on picked notes whose first note peaks at -12 dBFS, where
    // the amps' level rule asks for a peak below 0 dBFS).
    inline constexpr float outputGain = 0.5f * 0.75f;

    inline constexpr ChannelAmpEngine::Layout layout = AmpRows::layoutOf<rows> (inputGain, outputGain);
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
