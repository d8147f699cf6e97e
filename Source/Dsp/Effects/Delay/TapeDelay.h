#pragma once

// TapeDelay: a tape echo unit. The input gets a +18 dB treble shelf (the
// record pre-emphasis), the regenerated echo is added, the record path
// band-limits it (60 Hz .. 2 kHz one-poles) and the tape saturates it with
// erf (which bounds what is recorded to -1..1), the tape line delays it with
// a wander of 2 % of the delay (Gaussian flutter, low-passed at 1 Hz) plus
// the LFO, and the playback head loses the treble (5.5 kHz). That is the
// feedback source (x 0.935); the output leaves through the inverse -18 dB
// shelf. Near Feedback 1 the loop gain passes 1 (erf's slope is 2/sqrt(pi))
// and the echoes build up until erf holds them.

#include "Dsp/Blocks/DelayVoicingFilters.h"
#include "Dsp/Blocks/GaussianNoise.h"
#include "Dsp/Blocks/TapeDelayLines.h"
#include "Dsp/Effects/Delay/DelayEngine.h"

#include <cmath>
#include <tuple>

class TapeDelay : public DelayEngineOf<TapeDelay, ModulatingTapeDelayLine>
{
public:
    TapeDelay();

    void initialise() override
    {
        DelayEngineOf::initialise();
        flutter.restart();
    }

    // The voicing stages, in the order they are set up.
    auto stages() noexcept { return std::tie (preEmphasis, deEmphasis, preTape, postTape); }

    template <int N, bool pingpong>
    void step (Lanes<N> w, const float* lfoValues) noexcept
    {
        w.through (preEmphasis);
        inject<N, pingpong> (w);
        const float noise = flutter.next();
        w.through (preTape);
        w.map ([] (double v) { return std::erf (v); });
        double taps[N];
        line.process<N> (w, Lanes<N>::over (taps), lfoValues, noise);
        lowpass (postTape, w);
        double regenerated[N];
        for (int i = 0; i < N; ++i)
            regenerated[i] = 0.935 * w[i];
        refill<N, pingpong> (Lanes<N>::over (regenerated));
        w.through (deEmphasis);
    }

private:
    EchoplexPreEmphasisFilter preEmphasis;
    EchoplexDeEmphasisFilter deEmphasis;
    EchoplexPreTapeFilter preTape;
    EchoplexPostTapeFilter postTape;
    GaussianNoise flutter; // the same sequence in every instance, from each reset on
};
