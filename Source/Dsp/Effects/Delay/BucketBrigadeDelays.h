#pragma once

// The two companding delays on the bucket-brigade line (ModulatingDelayLine:
// the delay glides over 16384 samples by rate band, the LFO lengthens it by
// up to the depth). Both squeeze the signal 2:1 in level before the line and
// expand it 1:2 after, so the line's saturation acts on a reduced range.
//
//   BossDD3        a digital delay chip behind analog companding: treble
//                  lift (inverting third order, then a sixth-order low-pass)
//                  into the compressor, the fed-back memory scaled by
//                  Feedback and band-limited on its own before it is added,
//                  a biased soft saturation and a 5 Hz high-pass into the
//                  line, then low-pass, expander and x 0.888 (the feedback
//                  source), and out through the inverse emphasis, a 40 Hz
//                  high-pass and the op-amp's soft limit (never above 4.4)
//   EHXMemoryMan   a bucket-brigade delay: a 0.5 .. 2 treble shelf, the
//                  compressor, the anti-aliasing low-passes, the BBD's
//                  biased saturation, two reconstruction stages, the
//                  expander and x -0.833: the fed-back signal is inverted on
//                  every round trip (each repeat has the sign opposite to the
//                  one before) and darkened and thinned by two low-passes and
//                  two high-passes; the output leaves upright through the
//                  inverting de-emphasis

#include "Dsp/Blocks/DelayVoicingFilters.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdSaturation.h"
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"

#include <tuple>

namespace BucketBrigadeDetail
{
    // The line over lanes: the delayed sample in place.
    template <int N>
    void delay (ModulatingDelayLine& line, Lanes<N> w, const float* lfo) noexcept
    {
        double taps[2];
        if constexpr (N == 1)
            line.process (w[0], taps[0], lfo[0]);
        else
            line.processStereo (w[0], w[1], taps[0], taps[1], lfo[0], lfo[1]);
    }

    template <int N>
    void saturate (Lanes<N> w) noexcept
    {
        w.map ([] (double v) { return BbdBiasedNonLinear::apply (v); });
    }
}

class BossDD3 : public DelayEngineOf<BossDD3, ModulatingDelayLine>
{
public:
    BossDD3();

    // The voicing stages, in the order they are set up.
    auto stages() noexcept
    {
        return std::tie (preEmphasis, preEmphasis2, signalBand, feedbackBand, compressor, delayInputHighpass,
                         outputHighpass, expander, deEmphasis2, deEmphasis);
    }

    template <int N, bool pingpong>
    void step (Lanes<N> w, const float* lfoValues) noexcept
    {
        w.through (preEmphasis);
        w.through (preEmphasis2);
        const auto fb = Lanes<N>::over (feedbackMemory);
        fb *= feedbackGain;
        w.through (signalBand);
        fb.through (feedbackBand);
        if constexpr (N == 2 && pingpong)
        {
            w[0] = 0.5 * (w[0] + w[1]) + fb[0];
            w[1] = fb[1];
        }
        else
        {
            for (int i = 0; i < N; ++i)
                w[i] += fb[i];
        }
        w.through (compressor);
        BucketBrigadeDetail::saturate (w);
        highpass (delayInputHighpass, w);
        BucketBrigadeDetail::delay (line, w, lfoValues);
        w.through (deEmphasis2);
        w.through (expander);
        w *= (double) 0.888f;
        refill<N, pingpong> (w);
        w.through (deEmphasis);
        highpass (outputHighpass, w);
        w.map ([] (double v) { return OpampLimiter::softLimit (v); });
    }

private:
    BossDD3PreEmphasisFilter preEmphasis;
    BossDD3PreEmphasis2 preEmphasis2;
    BossDD3BeforeCompressor signalBand, feedbackBand;
    Compressor251 compressor;
    OnePole delayInputHighpass; // 5 Hz, as a high-pass
    OnePole outputHighpass;     // 40 Hz, as a high-pass
    Expander251 expander;
    BossDD3DeEmphasis2 deEmphasis2;
    BossDD3DeEmphasisFilter deEmphasis;
};

class EHXMemoryMan : public DelayEngineOf<EHXMemoryMan, ModulatingDelayLine>
{
public:
    EHXMemoryMan();

    // The voicing stages, in the order they are set up.
    auto stages() noexcept
    {
        return std::tie (compressor, expander, preEmphasis, deEmphasis, antiAliasing, antiAliasingLowpass,
                         reconstruction1, reconstruction2, feedbackLowpass1, feedbackLowpass2, feedbackHighpass1,
                         feedbackHighpass2);
    }

    template <int N, bool pingpong>
    void step (Lanes<N> w, const float* lfoValues) noexcept
    {
        w.through (preEmphasis);
        inject<N, pingpong> (w);
        w.through (compressor);
        w *= (double) 0.73528814f;
        w.through (antiAliasing);
        lowpass (antiAliasingLowpass, w);
        BucketBrigadeDetail::delay (line, w, lfoValues);
        BucketBrigadeDetail::saturate (w);
        w *= (double) 0.3053339f;
        w.through (reconstruction1);
        w.through (reconstruction2);
        w.through (expander);
        w *= (double) -0.833f;
        refill<N, pingpong> (w);
        const auto fb = Lanes<N>::over (feedbackMemory);
        lowpass (feedbackLowpass1, fb);
        lowpass (feedbackLowpass2, fb);
        highpass (feedbackHighpass1, fb);
        highpass (feedbackHighpass2, fb);
        w *= (double) 1.3335218f;
        w.through (deEmphasis);
    }

private:
    Compressor251 compressor;
    Expander251 expander;
    EHXMemoryManPreEmphasisStage preEmphasis;
    EHXMemoryManDeEmphasisStage deEmphasis;
    EHXMemoryManAntiAliasingStage antiAliasing;
    OnePole antiAliasingLowpass; // 4822.877 Hz
    EHXMemoryManFirstReconstructionStage reconstruction1;
    EHXMemoryManSecondReconstructionStage reconstruction2;
    OnePole feedbackLowpass1, feedbackLowpass2;   // 3386.2754 and 6700 Hz
    OnePole feedbackHighpass1, feedbackHighpass2; // 28 and 36 Hz, as high-passes
};
