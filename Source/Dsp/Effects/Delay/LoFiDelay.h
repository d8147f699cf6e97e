#pragma once

// DeepBlueDelay: a low-resolution digital echo. The input passes an
// inverting gain of 2 with a gentle treble roll-off, the regenerated echo is
// added, an inverting anti-aliasing low-pass (gain 2, 3.5 kHz) feeds the
// converter (tanh, then 12 bits: the line records tanh (4 x input)), and a
// smearing line delays it with a slow random wander of 5 % of the delay
// plus the LFO. The playback is high-passed (80 Hz), low-passed again
// (inverting, 2.77 kHz) and scaled by 0.55: that is fed back through a
// further 3.4 kHz low-pass (loop gain 1.1 x Feedback in the pass band, so the
// repeats build up until tanh holds them, each darker than the last), and
// leaves through an inverting x 0.5 stage and the op-amp's soft limit (never
// above 4.4). A small signal comes out at about 1.1 times its level.

#include "Dsp/Blocks/BitReducer.h"
#include "Dsp/Blocks/DelayVoicingFilters.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Blocks/TapeDelayLines.h"
#include "Dsp/Effects/Delay/DelayEngine.h"

#include <tuple>

class DeepBlueDelay : public DelayEngineOf<DeepBlueDelay, ModulatingSmearingDelayLine>
{
public:
    DeepBlueDelay();

    // The voicing stages, in the order they are set up.
    auto stages() noexcept
    {
        return std::tie (bitReducer, preEmphasis, deEmphasis, antiAlias1, antiAlias2, loopHighpass, feedbackLowpass);
    }

    template <int N, bool pingpong>
    void step (Lanes<N> w, const float* lfoValues) noexcept
    {
        w.through (preEmphasis);
        inject<N, pingpong> (w);
        w.through (antiAlias1);
        w.through (bitReducer);
        double taps[N];
        line.process<N> (w, Lanes<N>::over (taps), lfoValues);
        highpass (loopHighpass, w);
        w.through (antiAlias2);
        w *= 0.55;
        refill<N, pingpong> (w);
        lowpass (feedbackLowpass, Lanes<N>::over (feedbackMemory));
        w.through (deEmphasis);
        w.map ([] (double v) { return OpampLimiter::softLimit (v); });
    }

private:
    BitReducer bitReducer;
    DBPreEmphasisFilter preEmphasis;
    DBDeEmphasisFilter deEmphasis;
    DBDAntiAlias1 antiAlias1;
    DBDAntiAlias2 antiAlias2;
    OnePole loopHighpass;    // 80 Hz, as a high-pass
    OnePole feedbackLowpass; // 3386.2754 Hz, on the feedback memories
};
