#pragma once

// Small pieces the modulation engines' per-sample chains share: one-poles as
// high-passes and the BBD curve over lanes, and the loops that run a chain
// over a block of float samples in one lane or two.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Modulation/BbdFilterSetsRuns.h"
#include "Dsp/Effects/Modulation/BbdSaturation.h"

#include <cstring>

namespace ModulationDetail
{
    // A chain's blocks told the same thing at once: a rate change, a reset,
    // an initialisation, a block start's update, a flush of tiny states.
    template <class... Blocks>
    void setRate (float fs, Blocks&... blocks)
    {
        (blocks.setSampleRate (fs), ...);
    }

    template <class... Blocks>
    void clearAll (Blocks&... blocks)
    {
        (blocks.clearState(), ...);
    }

    template <class... Blocks>
    void initialiseAll (Blocks&... blocks)
    {
        (blocks.initialise(), ...);
    }

    template <class... Blocks>
    void updateAll (Blocks&... blocks)
    {
        (blocks.update(), ...);
    }

    template <class... Blocks>
    void flushAll (Blocks&... blocks)
    {
        (blocks.flushTiny(), ...);
    }

    // A OnePole used as a high-pass, over lanes.
    template <int N>
    inline void highpass (OnePole& f, Lanes<N> x) noexcept
    {
        if constexpr (N == 1)
            f.highpassMono (x[0]);
        else
            f.highpassStereo (x[0], x[1]);
    }

    // A OnePole as a high-pass over a run (BbdFilterSetsRuns.h): its
    // coefficients and states in locals, a stereo pair in one packed
    // register (each lane as highpassMono does it); keep hands the states
    // back (a mono run leaves the right one as it was).
    template <int N>
    struct HighpassSteps
    {
        using L = BbdRuns::LaneValue<N>;
        BbdRuns::OnePoleLanes<L> lowpass;
        L s;

        explicit HighpassSteps (const OnePole& f) noexcept
            : lowpass (BbdRuns::onePoleLanes<L> (f.getB0(), f.getA1())), s (state (f))
        {
        }

        FDEK_FILTER_INLINE L operator() (L x) noexcept
        {
            s = lowpass (x, s);
            return x - s;
        }

        void keep (OnePole& f) const noexcept
        {
            double v[2] = { f.getLeftState(), f.getRightState() };
            BbdRuns::unpack<N> (s, v, v + 1, 0);
            f.setStates (v[0], v[1]);
        }

    private:
        static L state (const OnePole& f) noexcept
        {
            const double v[2] = { f.getLeftState(), f.getRightState() };
            return BbdRuns::pack<N> (v, v + 1, 0);
        }
    };

    template <int N>
    inline void highpass (OnePole& f, LaneBlock<N> x) noexcept
    {
        HighpassSteps<N> steps (f);
        BbdRuns::over (x, steps);
        steps.keep (f);
    }

    template <int N>
    inline void biasedSaturation (Lanes<N> x) noexcept
    {
        x.map ([] (double v) { return BbdBiasedNonLinear::apply (v); });
    }

    // Over a run: the same curve, term by term, with the knees taken by
    // selects instead of branches, Width samples at a time in a vector
    // register (the compiler keeps the branches of double values as
    // branches); every sample gets exactly the value BbdBiasedNonLinear::
    // apply gives it. Width 4 only inside functions built for such
    // registers.
    template <int Width = 2>
    FDEK_FILTER_INLINE void biasedCurveRun (double* v, int n) noexcept
    {
        using namespace BbdSaturation;
        int k = 0;
#if defined(__GNUC__) || defined(__clang__)
        typedef double D __attribute__ ((vector_size (8 * Width)));
        typedef long long M __attribute__ ((vector_size (8 * Width)));
        const D lowerLimits = D {} + lowerLimit, upperLimits = D {} + upperLimit;
        for (; k + Width <= n; k += Width)
        {
            D x;
            std::memcpy (&x, v + k, sizeof x);
            const D u = x - bias;
            const D p = u - 0.125 * u * u - 0.0555555555555556 * u * u * u + 0.125;
            // Selects by masks, written out (a helper function would be
            // built for the baseline registers).
            const M low = (M) (u <= lowerKnee), high = (M) (u >= upperKnee);
            const D clipped = (D) (((M) lowerLimits & low) | ((M) p & ~low));
            const D y = (D) (((M) upperLimits & high) | ((M) clipped & ~high)) + biasOffset;
            std::memcpy (v + k, &y, sizeof y);
        }
#endif
        for (; k < n; ++k)
        {
            const double u = v[k] - bias;
            const double p = u - 0.125 * u * u - 0.0555555555555556 * u * u * u + 0.125;
            const double clipped = u <= lowerKnee ? lowerLimit : p;
            v[k] = (u >= upperKnee ? upperLimit : clipped) + biasOffset;
        }
    }

    template <int N>
    inline void biasedSaturation (LaneBlock<N> x) noexcept
    {
        for (int c = 0; c < N; ++c)
            biasedCurveRun (x.v[c], x.length);
    }

    // The longest run the chains written over runs take.
    constexpr int maxRun = 128;

    // Lanes of a run held by the caller: lanes[c][0 .. length - 1].
    template <int N>
    inline LaneBlock<N> runOf (double (*lanes)[maxRun], int length) noexcept
    {
        LaneBlock<N> x {};
        for (int c = 0; c < N; ++c)
            x.v[c] = lanes[c];
        x.length = length;
        return x;
    }

    // The lines read at most 20 ms behind their write point (the flangers'
    // 10 ms delay plus 10 ms of depth): a line sized for that plays exactly
    // as the default 2110 ms one and keeps six lines at 192 kHz small.
    constexpr float lineMaxDelayMs = 20.0f;

    // A block of float samples through a per-sample step over one lane...
    template <class Step>
    void runMono (float* samples, int numSamples, Step&& step)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) samples[i];
            step (Lanes<1>::of (x));
            samples[i] = (float) x;
        }
    }

    // ... or over two.
    template <class Step>
    void runStereo (float* left, float* right, int numSamples, Step&& step)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i], r = (double) right[i];
            step (Lanes<2>::of (l, r));
            left[i] = (float) l;
            right[i] = (float) r;
        }
    }

    // A block of float samples through a chain written over runs: the chain
    // takes a run of up to maxRun samples (LaneBlock<N>) and runs it stage
    // by stage, so the recursions of neighbouring stages overlap; each stage
    // still does its samples in order. For chains without feedback round
    // more than one stage, the result is that of the per-sample chain.
    template <int N, class Chain>
    void runInRuns (float* left, float* right, int numSamples, Chain&& chain)
    {
        float* io[2] = { left, right };
        double lanes[N][maxRun];
        for (int start = 0; start < numSamples; start += maxRun)
        {
            const int n = numSamples - start < maxRun ? numSamples - start : maxRun;
            for (int c = 0; c < N; ++c)
                for (int k = 0; k < n; ++k)
                    lanes[c][k] = (double) io[c][start + k];
            chain (runOf<N> (lanes, n));
            for (int c = 0; c < N; ++c)
                for (int k = 0; k < n; ++k)
                    io[c][start + k] = (float) lanes[c][k];
        }
    }
}
