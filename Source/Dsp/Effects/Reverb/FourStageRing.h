#pragma once

// FourStageRing: the loop of the room and shimmer tanks. Each of its four
// stages runs an LFO-modulated all-pass, an all-pass, a band limit (a
// one-pole high-pass and low-pass) mixed with the unlimited signal by the
// tone weight, and a delay. After each of the first three stages the tank's
// input enters again, over the running signal times the decay gain; the
// fourth stage's output is what the tank feeds back. The wet taps read the
// stage delays.
//
// The two filters of the band limit run in the order each reverb was voiced
// with (the room's high-pass first, the shimmer's low-pass first): the order
// decides the rounding, so each keeps its sound to the last bit.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleLanes.h"
#include "Dsp/Effects/Reverb/ReverbBlocks.h"

enum class RingBandOrder
{
    highpassFirst,
    lowpassFirst
};

template <RingBandOrder bandOrder>
struct FourStageRing
{
    static constexpr int numStages = 4;

    ModDelayingAllpassFilterS mods[numStages];
    DelayingAllpassFilterS allpasses[numStages];
    OnePoleV2 highpasses[numStages], lowpasses[numStages];
    DelayLineS delays[numStages];

    // The lengths as the reverb gives them, each through length (its
    // conversion to the rate in force, fs), and the modulation depth in
    // samples at fs; the filters follow fs.
    template <class Length>
    void setLengths (float fs, Length&& length, const int (&modLengths)[numStages], int modDepth,
                     const int (&allpassLengths)[numStages], const int (&delayLengths)[numStages])
    {
        for (int k = 0; k < numStages; ++k)
        {
            mods[k].setLength (length (modLengths[k]), modDepth);
            allpasses[k].setLength (length (allpassLengths[k]));
            delays[k].setLength (length (delayLengths[k]));
            highpasses[k].setSampleRate (fs);
            lowpasses[k].setSampleRate (fs);
        }
    }

    // The lengths in use (for the reverbs' tests): per stage the modulated
    // all-pass, the all-pass and the delay; and the modulation depth.
    void getLengths (int (&modLengths)[numStages], int (&allpassLengths)[numStages], int (&delayLengths)[numStages],
                     int& modDepth) const noexcept
    {
        for (int k = 0; k < numStages; ++k)
        {
            modLengths[k] = mods[k].getLength();
            allpassLengths[k] = allpasses[k].getLength();
            delayLengths[k] = delays[k].getLength();
        }
        modDepth = mods[0].getDepth();
    }

    void setVoicing (float modGain, float allpassGain, float highpassCutoff, float lowpassCutoff)
    {
        for (int k = 0; k < numStages; ++k)
        {
            mods[k].setGain (modGain);
            allpasses[k].setGain (allpassGain);
            highpasses[k].setCutoff (highpassCutoff);
            lowpasses[k].setCutoff (lowpassCutoff);
            highpasses[k].update();
            lowpasses[k].update();
        }
    }

    void clearState() noexcept
    {
        for (int k = 0; k < numStages; ++k)
        {
            mods[k].clearState();
            allpasses[k].clearState();
            highpasses[k].clearState();
            lowpasses[k].clearState();
            delays[k].clearState();
        }
    }

    // One sample round the ring, in place on x (the tank's input already
    // over the fed-back signal); m holds the four LFO values. entry (k, lane)
    // is what enters again after stage k.
    template <int N, class Entry>
    void run (Lanes<N> x, const float* m, double toneWeight, double g, Entry&& entry) noexcept
    {
        for (int k = 0; k < numStages; ++k)
        {
            stage (k, x, m[k], toneWeight);
            if (k < numStages - 1)
                for (int c = 0; c < N; ++c)
                    x[c] = x[c] * g + entry (k, c);
        }
    }

    double readTap (int stageIndex, int position, int lane) const noexcept
    {
        return delays[stageIndex].readTap (position, lane);
    }

private:
    template <int N>
    void stage (int k, Lanes<N> x, float m, double toneWeight) noexcept
    {
        x.through (mods[k], m);
        x.through (allpasses[k]);
        double h[N];
        for (int c = 0; c < N; ++c)
            h[c] = x[c];
        if constexpr (bandOrder == RingBandOrder::highpassFirst)
        {
            highpassLanes (highpasses[k], x);
            x.through (lowpasses[k]);
        }
        else
        {
            x.through (lowpasses[k]);
            highpassLanes (highpasses[k], x);
        }
        for (int c = 0; c < N; ++c)
            x[c] = x[c] + (h[c] - x[c]) * toneWeight;
        x.through (delays[k]);
    }
};
