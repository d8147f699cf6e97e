#pragma once

// The frame of every tube-table amp chain (a preamp or a power amp of one
// channel): its circuit written once as a per-sub-sample step over lanes
// (Lanes<1> mono, Lanes<2> stereo), its members listed once in two groups,
// and the oversampled chain's lifecycle (Dsp/Blocks/OversampledChain.h)
// walked over them, the groups its filter and reader stages.
//
//   filters()   the passive networks and one-pole filters: they run at the
//               oversampled rate from the chain's prepareFilters on
//   readers()   the tube and diode table readers and the push-pull pairs:
//               they keep the host rate and derive their effective rate from
//               the oversampling exponent (a 2-D reader picks its weight
//               column by it)
//
// prepareFilters (out of the audio path) takes the requested exponent (capped
// by the host rate), gives the filters the oversampled rate and the readers
// the exponent, loads the anti-alias filters for the factor, clears
// every memory and designs everything (the fixed cut-offs first,
// Derived::setCutoffs, and the twin readers noted after, Derived::noteTwins);
// restart runs initialise first, so the knob stages take their designs at
// once instead of gliding to them.
//
// A block: the knob stages start gliding to designs asked for since the last
// block; each host sample x becomes f sub-samples (f x, then f - 1 zeros)
// that are interpolated, run through Derived::step and decimated; the first
// one's result is the output, rounded to float and, in a power amp, times
// the chain's single-precision make-up gain (float (y) * g). The zero
// sub-samples still move every memory. processHostSampleStereo is the same
// for one pair of doubles without make-up or ramp start: the warm-up's road.
//
// A power amp with global feedback keeps one value per lane (feedback[]):
// the one the step reads one sub-sample late, or, in a step that solves its
// loop within the sub-sample, the one it subtracted; clearState zeroes it.
//
// A chain without feedback writes its step over any lane type (template
// <class X> void step (X x)); at the host rate its block then runs stage by
// stage (LaneBlock, Lanes.h): each stage's loop carries only that stage's
// memory from one sample to the next, where a sample-at-a-time loop waits on
// every stage before it. The same operations run in the same order in each
// stage, so the samples are the same. It pays in stereo, where the second
// lane's work fills the waits of each stage's loop; a mono block runs a
// sample at a time, which measured faster there (one lane leaves room for the
// stages to overlap). Oversampled, and for chains whose step takes only
// Lanes<N>, the block runs a sub-sample at a time.
//
// Chains take no lock and allocate nothing. The tables are lent by the
// engine (Derived's readers borrow them); the engine never runs a chain that
// holds none. setOversampling only stores the exponent.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OversampledChain.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Whether chains that can run stage by stage do so (tests switch it off to
// compare with the sample-at-a-time form of the same chains).
struct TubeTableChainForms
{
    static inline bool stageByStage = true;
};

template <class Derived>
class TubeTableChain : public OversampledChain<TubeTableChain<Derived>>
{
    using Frame = OversampledChain<TubeTableChain<Derived>>;
    friend Frame;

public:
    // The make-up gain of the block output; a chain without one keeps 1.
    static constexpr float makeUpGain = 1.0f;

    void clearState() override
    {
        for (auto& f : feedback)
            f = 0.0;
        Frame::clearState();
    }

    // Fixed cut-offs first (a one-pole's initialise forgets its cut-off).
    void update() override
    {
        self().setCutoffs();
        this->updateStages();
        self().noteTwins();
    }

    void startCoefficientRamps() { this->startGlides(); }

    void processMono (float* samples, int numSamples) override
    {
        if (numSamples <= 0)
            return;
        startCoefficientRamps();
        runMono (samples, numSamples);
        applyMakeUp (samples, numSamples);
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        if (numSamples <= 0)
            return;
        startCoefficientRamps();
        runStereo (left, right, numSamples);
        applyMakeUp (left, numSamples);
        applyMakeUp (right, numSamples);
    }

    // One host-rate pair through the oversampled chain, in place.
    void processHostSampleStereo (double& left, double& right) noexcept
    {
        const int factor = this->getOversamplingFactor();
        if (factor > 1)
        {
            left *= (double) factor;
            right *= (double) factor;
        }
        subSampleStereo (left, right);
        for (int k = 1; k < factor; ++k)
        {
            double zeroLeft = 0.0, zeroRight = 0.0;
            subSampleStereo (zeroLeft, zeroRight);
        }
    }

    // One sub-sample pair through interpolation, the circuit and decimation.
    void subSampleStereo (double& left, double& right) noexcept;

    double getFeedback (int lane) const noexcept { return feedback[lane]; }

protected:
    // What a chain without them does.
    void setCutoffs() noexcept { }
    void noteTwins() noexcept { }

    // Two readers on one signal (the parallel halves of one valve, two
    // output pairs on one drive). While `alike` (noteTwins, after every
    // update: the same lent table, rate and settings) the second would
    // give the first's results bit for bit, from the same memory fed the
    // same samples, so they are copied instead of formed again; y holds x's
    // values on entry. The second's memory then rests where the last clear
    // left it: `alike` changes only when tables are lent, and the rebuild
    // that follows a loan clears every memory.
    template <int N, class Reader>
    static void throughTwins (Reader& first, Reader& second, bool alike, Lanes<N> x, Lanes<N> y) noexcept
    {
        x.through (first);
        if (alike)
        {
            for (int i = 0; i < N; ++i)
                y[i] = x[i];
        }
        else
        {
            y.through (second);
        }
    }

    // Two push-pull output pairs on one drive, each followed by its
    // low-pass, their outputs summed (b + a). While `alike` (one table, one
    // setting; see throughTwins for the memory left resting) pair B and its
    // low-pass would repeat pair A's samples bit for bit, so the sum is
    // formed as a + a.
    template <int N, class Pair, class Lowpass>
    static void throughParallelPairs (Pair& pairA, Lowpass& lowpassA, Pair& pairB, Lowpass& lowpassB, bool alike,
                                      Lanes<N> x) noexcept
    {
        if (alike)
        {
            x.through (pairA);
            x.through (lowpassA);
            for (int i = 0; i < N; ++i)
                x[i] = x[i] + x[i];
            return;
        }
        double b[N];
        for (int i = 0; i < N; ++i)
            b[i] = x[i];
        const auto u = Lanes<N>::over (b);
        x.through (pairA);
        x.through (lowpassA);
        u.through (pairB);
        u.through (lowpassB);
        for (int i = 0; i < N; ++i)
            x[i] = u[i] + x[i];
    }

    // The power amps' feedback memory, one value per lane.
    double feedback[2] = {};

    Derived& self() noexcept { return static_cast<Derived&> (*this); }

private:
    auto filterStages() noexcept { return self().filters(); }
    auto readerStages() noexcept { return self().readers(); }

    // The sub-sample loops, with the whole circuit inlined into them. A
    // chain is many small stage calls, and every call the compiler leaves
    // out of line keeps the sample in memory across it and adds its entry
    // and return; in a power amp with global feedback each sub-sample waits
    // for the one before, so those delays add straight to the time per
    // sample (most of all in mono, where no second lane fills the wait).
    // Inlining changes no operation, so the samples are the same.
    void runMono (float* samples, int numSamples) noexcept;
    void runStereo (float* left, float* right, int numSamples) noexcept;

    template <class D>
    static auto takesLaneBlocks (int) -> decltype (std::declval<D&>().step (std::declval<LaneBlock<2>>()), std::true_type {});
    template <class D>
    static std::false_type takesLaneBlocks (...);

    // Whether this block runs stage by stage (see the header comment).
    bool runsByStage() const noexcept
    {
        if constexpr (decltype (takesLaneBlocks<Derived> (0))::value)
            return TubeTableChainForms::stageByStage && this->getOversamplingFactor() == 1;
        else
            return false;
    }

    // The host-rate block stage by stage, in pieces that fit a stack buffer
    // (N lanes; `right` unused for one).
    template <int N>
    void runByStage (float* left, float* right, int numSamples) noexcept;

    static void applyMakeUp (float* samples, int numSamples) noexcept
    {
        if constexpr (Derived::makeUpGain != 1.0f)
            for (int i = 0; i < numSamples; ++i)
                samples[i] = samples[i] * Derived::makeUpGain;
    }
};

// The circuit's loops are defined out of the class, so that they are not
// inline: each chain's are compiled once, in a source the build writes for
// it from its family's chain list (FDEK_TUBE_TABLE_CHAIN_INSTANTIATE), and
// every other file that uses the chain (engines, tests, benchmarks) declares
// them there (FDEK_TUBE_TABLE_CHAIN_EXTERN) and links to them. Flattened,
// each is the whole circuit, and compiling it again in every user cost
// minutes of build time per family.
template <class Derived>
void TubeTableChain<Derived>::subSampleStereo (double& left, double& right) noexcept
{
    this->interpolateStereo (left, right);
    self().step (Lanes<2>::of (left, right));
    this->decimateStereo (left, right);
}

template <class Derived>
template <int N>
[[gnu::flatten]] void TubeTableChain<Derived>::runByStage (float* left, float* right, int numSamples) noexcept
{
    if constexpr (decltype (takesLaneBlocks<Derived> (0))::value)
    {
        constexpr int piece = 256;
        double buffer[N][piece];
        float* const io[2] = { left, right };
        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            LaneBlock<N> x {};
            x.length = n;
            for (int i = 0; i < N; ++i)
            {
                x.v[i] = buffer[i];
                for (int k = 0; k < n; ++k)
                    buffer[i][k] = (double) io[i][start + k];
            }
            self().step (x);
            for (int i = 0; i < N; ++i)
                for (int k = 0; k < n; ++k)
                    io[i][start + k] = (float) buffer[i][k];
        }
    }
}

template <class Derived>
[[gnu::flatten]] void TubeTableChain<Derived>::runMono (float* samples, int numSamples) noexcept
{
    this->template runOversampled<OversamplingLoop::SubSamples::looped> (BlockLanes<1>::of (samples, nullptr, numSamples),
                                                                         [this] (auto x) noexcept { self().step (x); });
}

template <class Derived>
[[gnu::flatten]] void TubeTableChain<Derived>::runStereo (float* left, float* right, int numSamples) noexcept
{
    if (runsByStage())
        return runByStage<2> (left, right, numSamples);
    this->template runOversampled<OversamplingLoop::SubSamples::looped> (BlockLanes<2>::of (left, right, numSamples),
                                                                         [this] (auto x) noexcept { self().step (x); });
}

#define FDEK_TUBE_TABLE_CHAIN_EXTERN(Chain) extern template class TubeTableChain<Chain>;
#define FDEK_TUBE_TABLE_CHAIN_INSTANTIATE(Chain) template class TubeTableChain<Chain>;
