#pragma once

// Time-varying circuit filters whose knobs glide on a chain of trapezoidal
// integrators (IntegratorChain.h) and rest on a cascade of sections: the
// knob networks whose roots a gliding cascade cannot follow (tone stacks of
// order 4 to 6, networks whose zeros or poles meet and part as a knob turns).
// Two owner interfaces over one filter:
//
//   ModSZBase1c..6c, ModSZBase1cD..6cD   per double sample, as the ramped
//       forms of ModSZBase.h: the stage's update() hands its analog
//       polynomials to setCoefficients(), the owner calls
//       startCoefficientRamp() once per block (it begins the block: a
//       requested update() runs there) and then one processing call per
//       sample or sub-sample. The c classes round each output to single
//       precision and guard their states against subnormal numbers (where a
//       direct-form-I y class served); the cD classes give double outputs,
//       rely on flush-to-zero and add whole-block loops (where a TII class
//       served).
//   FxSZChain1..4   float blocks in place, as FxSZBase.h: each processing
//       call begins the block and starts the glide itself.
//
// At rest the filter is the cascade of the design (BilinearDesign.h; its
// matched design at the base rates for a stage that asks for it, see
// SZBase::useMatchedDesignAtBaseRates) in transposed direct form II: a held setting costs what the ramped cascade
// forms cost and sounds as they do. A new design hands the running states
// over to the chain (StateHandOver.h: the chain goes on exactly as the
// cascade would have), and the network's own analog coefficients glide in a
// straight line to the target over 1024/2048/4096/8192 samples by rate band,
// restarted from where they are at each start, under states that keep their
// meaning; every filter met on a glide is a network between the two designs.
// On the glide's last sample the chain is the target design, and the states
// go back to the cascade designed for it, unless the design passes nothing
// (a pot at its muting end): its cascade would hold no state, so the filter
// rests on the chain, whose states the input still charges. The first design
// after initialise() (or after a change of rate) applies at once.

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/IntegratorChain.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/SZBase.h"

// The filter both owner interfaces share. Guard: states guarded against
// subnormal numbers, on the chain and on the cascade alike.
//
// Its design and the state hand-overs (long-double solves, once per knob
// change or glide) are defined in ModSZChain.cpp and built there once per
// order: the amps' channel cores flatten their whole sample loop, and with
// these inlined into every filter of every core, for each lane count and
// sub-sample, a core took over a minute to compile.
template <int N, bool Guard>
class ChainGlideFilter
{
    using Glide = IntegratorChain::Glide<N, Guard>;

public:
    static constexpr int numCoefficients = Glide::numCoefficients;
    static constexpr int numCascadeCoefficients = BilinearDesign::numCoefficients (N);

    void setSampleRate (float newRate) noexcept;

    void clearState() noexcept
    {
        glide.clearState();
        std::fill (std::begin (left), std::end (left), 0.0);
        std::fill (std::begin (right), std::end (right), 0.0);
    }

    void initialise() noexcept
    {
        glide.initialise();
        targetSilent = false;
        std::fill (std::begin (cascade), std::end (cascade), 0.0);
        std::fill (std::begin (targetCascade), std::end (targetCascade), 0.0);
        onChain = false; // silent until the next design, which applies at once
    }

    // matchedAtRest: at the base rates the cascade at rest takes the matched
    // design (SZBase::useMatchedDesignAtBaseRates); a glide runs on the chain,
    // the bilinear transform, as everywhere.
    void setCoefficients (const double* den, const double* num, bool matchedAtRest = false) noexcept;

    void startPendingRamp() noexcept
    {
        if (! glide.isDesignPending())
            return;
        if (! onChain)
            handToChain();
        glide.startPendingRamp();
    }

    bool isOnChain() const noexcept { return onChain; }

    // One sample on the chain (onChain): a glide step, then the chain; after
    // the glide's last sample the states go back to the cascade. Kept out of
    // line: inlined into a channel core's flattened sample loop, the glide
    // and the hand-over slowed the loop at rest, where they do not run
    // (Cinnabrix A's clean core ran 24 % more instructions with its network
    // at rest than on the ramped cascade it replaced).
    [[gnu::noinline]] double chainMono (double x) noexcept
    {
        glide.advance();
        const double y = glide.runLeft (x);
        if (! glide.isRamping() && ! targetSilent)
            handToCascade();
        return y;
    }

    [[gnu::noinline]] void chainStereo (double& l, double& r) noexcept
    {
        glide.advance();
        glide.runStereo (l, r);
        if (! glide.isRamping() && ! targetSilent)
            handToCascade();
    }

    // One sample on the cascade (! onChain).
    double cascadeLeft (double x) noexcept { return BilinearKernels::transposedDirectFormII<N, Guard> (cascade, left, x); }
    double cascadeRight (double x) noexcept { return BilinearKernels::transposedDirectFormII<N, Guard> (cascade, right, x); }

    double mono (double x) noexcept { return onChain ? chainMono (x) : cascadeLeft (x); }

    void stereo (double& l, double& r) noexcept
    {
        if (onChain)
            chainStereo (l, r);
        else
        {
            l = cascadeLeft (l);
            r = cascadeRight (r);
        }
    }

    const Glide& getGlide() const noexcept { return glide; }
    const double* getCascadeCoefficients() const noexcept { return cascade; }

private:
    // The running states from the cascade to the chain and back (the chain
    // then goes on exactly as the cascade would have; StateHandOver.h).
    void handToChain() noexcept;
    void handToCascade() noexcept;

    Glide glide;
    double cascade[numCascadeCoefficients] = {};
    double targetCascade[numCascadeCoefficients] = {};
    double left[N] = {}, right[N] = {};
    float rate = 44100.0f;
    bool onChain = false;
    // The design glided to passes nothing (a pot at its muting end): its
    // cascade would be all zeros and hold no state, where the circuit keeps
    // its capacitors charged by the input. The filter rests on the chain then,
    // whose states the input drives through the network's poles alone, so a
    // knob turned up from there starts from charged capacitors, not empty
    // ones (empty, a DC level on the input would thump through the glide).
    bool targetSilent = false;
};

// What the two owner interfaces share: the filter, the lifecycle calls that
// only forward to it, its readings, and the whole-block loops (on the chain
// while it glides, then on the cascade), each output through the form's own
// out. Base is the interface the form extends.
template <class Base, int N, bool SinglePrecisionOutput>
class ChainFilterForm : public Base
{
protected:
    using Filter = ChainGlideFilter<N, SinglePrecisionOutput>;

public:
    static constexpr int order = N;
    static constexpr int numCoefficients = Filter::numCoefficients;

    void setSampleRate (float rate) override
    {
        Base::setSampleRate (rate);
        filter.setSampleRate (rate);
    }

    void clearState() override { filter.clearState(); }
    void initialise() override { filter.initialise(); }
    void setCoefficients (const double* den, const double* num) override { filter.setCoefficients (den, num); }

    const double* getTargetCoefficients() const noexcept { return filter.getGlide().getTargetCoefficients(); }
    const double* getCurrentCoefficients() const noexcept { return filter.getGlide().getCurrentCoefficients(); }
    int getTransitionCount() const noexcept { return filter.getGlide().getTransitionCount(); }
    int getTransitionLength() const noexcept { return filter.getGlide().getTransitionLength(); }
    bool isDesignPending() const noexcept { return filter.getGlide().isDesignPending(); }
    bool isOnChain() const noexcept { return filter.isOnChain(); }

protected:
    // Whole float blocks in place: one glide step per sample (per frame in stereo).
    template <class Out>
    void monoBlock (float* samples, int numSamples, Out out) noexcept
    {
        int i = 0;
        for (; i < numSamples && filter.isOnChain(); ++i)
            samples[i] = (float) out (filter.chainMono ((double) samples[i]));
        for (; i < numSamples; ++i)
            samples[i] = (float) out (filter.cascadeLeft ((double) samples[i]));
    }

    template <class Out>
    void stereoBlock (float* l, float* r, int numSamples, Out out) noexcept
    {
        int i = 0;
        for (; i < numSamples && filter.isOnChain(); ++i)
        {
            double a = (double) l[i], b = (double) r[i];
            filter.chainStereo (a, b);
            l[i] = (float) out (a);
            r[i] = (float) out (b);
        }
        for (; i < numSamples; ++i)
        {
            l[i] = (float) out (filter.cascadeLeft ((double) l[i]));
            r[i] = (float) out (filter.cascadeRight ((double) r[i]));
        }
    }

    Filter filter;
};

template <int N, bool SinglePrecisionOutput>
class ModSZChainForm : public ChainFilterForm<SZBase, N, SinglePrecisionOutput>
{
    using Form = ChainFilterForm<SZBase, N, SinglePrecisionOutput>;
    using Form::filter;

public:
    ModSZChainForm() noexcept
    {
        ModSZChainForm::setSampleRate (this->sampleRate);
        ModSZChainForm::initialise();
        ModSZChainForm::clearState();
    }

    void reset() override
    {
        this->initialise();
        this->clearState();
    }

    void beginTransition() override { }

    void setCoefficients (const double* den, const double* num) override
    {
        filter.setCoefficients (den, num, this->usesMatchedDesignAtBaseRates());
    }

    // Once per block, before the sample loop: begins the block (a requested
    // update() runs here) and starts the glide towards a pending design.
    void startCoefficientRamp()
    {
        this->beginBlock();
        filter.startPendingRamp();
    }

    void processMono (double& sample) override { sample = output (filter.mono (sample)); }

    void processStereo (double& l, double& r) override
    {
        filter.stereo (l, r);
        l = output (l);
        r = output (r);
    }

    // Whole float blocks in place: one glide step per sample (per frame in stereo).
    [[gnu::flatten]] void processMonoBlock (float* samples, int numSamples) noexcept
    {
        this->monoBlock (samples, numSamples, [] (double y) { return output (y); });
    }

    [[gnu::flatten]] void processStereoBlock (float* l, float* r, int numSamples) noexcept
    {
        this->stereoBlock (l, r, numSamples, [] (double y) { return output (y); });
    }

    const double* getStartCoefficients() const noexcept { return filter.getGlide().getStartCoefficients(); }
    bool isRamping() const noexcept { return filter.getGlide().isRamping(); }

private:
    static double output (double y) noexcept
    {
        if constexpr (SinglePrecisionOutput)
            return roundToFloat (y);
        else
            return y;
    }
};

template <int N>
using ModSZBaseC = ModSZChainForm<N, true>;
template <int N>
using ModSZBaseCD = ModSZChainForm<N, false>;

using ModSZBase1c = ModSZBaseC<1>;
using ModSZBase2c = ModSZBaseC<2>;
using ModSZBase3c = ModSZBaseC<3>;
using ModSZBase4c = ModSZBaseC<4>;
using ModSZBase5c = ModSZBaseC<5>;
using ModSZBase6c = ModSZBaseC<6>;

using ModSZBase1cD = ModSZBaseCD<1>;
using ModSZBase2cD = ModSZBaseCD<2>;
using ModSZBase3cD = ModSZBaseCD<3>;
using ModSZBase4cD = ModSZBaseCD<4>;
using ModSZBase5cD = ModSZBaseCD<5>;
using ModSZBase6cD = ModSZBaseCD<6>;

//==============================================================================
// The pedal form: float blocks in place, each output rounded to float, the
// states guarded; the hand-over and the glide start inside each call.
template <int N>
class FxSZChain : public ChainFilterForm<FxSZBase, N, true>
{
    using Form = ChainFilterForm<FxSZBase, N, true>;
    using Form::filter;

public:
    FxSZChain() noexcept
    {
        FxSZChain::setSampleRate (this->sampleRate);
        FxSZChain::clearState();
        FxSZChain::initialise();
    }

    void processMono (float* samples, int numSamples) override
    {
        this->beginBlock();
        filter.startPendingRamp();
        this->monoBlock (samples, numSamples, [] (double y) { return y; });
    }

    void processStereo (float* l, float* r, int numSamples) override
    {
        this->beginBlock();
        filter.startPendingRamp();
        this->stereoBlock (l, r, numSamples, [] (double y) { return y; });
    }
};

using FxSZChain1 = FxSZChain<1>;
using FxSZChain2 = FxSZChain<2>;
using FxSZChain3 = FxSZChain<3>;
using FxSZChain4 = FxSZChain<4>;
