#pragma once

// BackTalkReverseDelay: a reverse-echo pedal. The input gets a treble shelf
// (x2 above about 500 Hz), the regenerated forward echo is added, a 5 Hz
// high-pass keeps DC out of the loop, and the reverse line plays the last
// delay-length backwards, chunk after chunk, under a parabolic window. The
// reversed signal, x 0.3 and through the inverse low shelf (gain -2 at DC
// falling to -1), is the wet output: -0.6 times the reversed signal at every
// frequency. The regeneration is the line's plain forward echo, so each
// chunk holds the input of the last delay-length plus its earlier repeats.

#include "Dsp/Blocks/DelayVoicingFilters.h"
#include "Dsp/Blocks/ReverseDelayLine.h"
#include "Dsp/Effects/Delay/DelayEngine.h"

#include <tuple>

class BackTalkReverseDelay : public DelayEngineOf<BackTalkReverseDelay, ModulatingReverseDelayLine>
{
public:
    BackTalkReverseDelay();

    // The voicing stages, in the order they are set up.
    auto stages() noexcept { return std::tie (inputShelf, outputShelf, dcBlocker); }

    template <int N, bool pingpong>
    void step (Lanes<N> w, const float* lfoValues) noexcept
    {
        w.through (inputShelf);
        inject<N, pingpong> (w);
        highpass (dcBlocker, w);
        double taps[N];
        line.process<N> (w, Lanes<N>::over (taps), lfoValues);
        refill<N, pingpong> (Lanes<N>::over (taps));
        w *= 0.3;
        w.through (outputShelf);
    }

private:
    BackTalkInput inputShelf;
    BackTalkOutput outputShelf;
    OnePole dcBlocker; // 5 Hz, as a high-pass
};
