#pragma once

// Time-varying circuit filters: the pot-dependent networks of the amps and of
// a few pedals (tone stacks, gain, volume, presence and master networks).
// Design and coefficient layout as in SZBase.h / BilinearDesign.h; what sets
// this family apart is that a new design becomes a target, and the
// coefficients in use glide to it in a straight line over a ramp that the
// owner starts once per block with startCoefficientRamp(), which also begins
// the block (runs a requested update(), see SZBase.h). The first design
// after construction or reset takes effect at once.
//
//   ModSZBase1y..6y   ramp from a start set: current = start + n step;
//                     1024/2048/4096/8192 steps by rate band; direct form I
//                     with the 1e-20 guard, output rounded to float
//   ModSZBase1yTII..6yTII  the same ramp, transposed direct form II, double
//                     output, no guard (relies on flush-to-zero)
//   ModSZBase3x..5x   accumulated ramp: current += step; 2048..16384 steps;
//                     direct form I, output rounded to float
// In every member the L-th step of a ramp lands exactly on the target.
// setCoefficients() in ModSZBase1y..5y (and their TII classes) stops a running
// ramp where it is until the next ramp start; in ModSZBase6y and the x
// classes a running ramp goes on with its old steps and its last step jumps
// to the new target. Because the coefficient set is that of a cascade of
// sections (orders 3 and up), each section ramps on its own.
//
// Per block:   stage.startCoefficientRamp();
//              for each sample (or sub-sample): stage.processMono (x);

#include "Dsp/Blocks/BilinearForms.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/SZBase.h"

#include <cstdint>
#include <type_traits>

template <int N, CoefficientRamp Ramp, bool DesignStopsRamp, typename Count>
class ModSZBaseForm : public GlidingForm<SZBase, N, Count, Ramp == CoefficientRamp::accumulated>
{
public:
    ModSZBaseForm() noexcept { ModSZBaseForm::initialise(); }

    void reset() override
    {
        initialise();
        this->clearState();
    }

    // Silent coefficients, the next design applies at once. A y ramp counts on
    // from 0 (towards the zero start set) until the owner starts a ramp.
    void initialise() override
    {
        GlidingForm<SZBase, N, Count, Ramp == CoefficientRamp::accumulated>::initialise();
        std::fill (std::begin (start), std::end (start), 0.0);
    }

    void beginTransition() override { }

    void setCoefficients (const double* den, const double* num) override
    {
        double newA0 = 1.0, newTarget[BilinearDesign::numCoefficients (N)];
        if (! this->designFilter (den, num, N, newA0, newTarget, this->current))
            return;

        if constexpr (DesignStopsRamp)
            this->transitionCount = (Count) this->transitionLength;
        this->a0 = newA0;
        this->takeDesign (newTarget);
    }

    // Once per block, before the sample loop: begins the block (a requested
    // update() runs here) and starts the glide towards a pending design.
    void startCoefficientRamp()
    {
        this->beginBlock();
        if (! this->designPending)
            return;
        if constexpr (Ramp == CoefficientRamp::interpolated)
            std::copy (std::begin (this->current), std::end (this->current), start);
        this->startSteps();
    }

    void processMono (double& sample) override
    {
        advanceRamp();
        sample = roundToFloat (BilinearKernels::directFormI<N, true> (this->current, this->left, sample));
    }

    void processStereo (double& l, double& r) override
    {
        advanceRamp();
        l = roundToFloat (BilinearKernels::directFormI<N, true> (this->current, this->left, l));
        r = roundToFloat (BilinearKernels::directFormI<N, true> (this->current, this->right, r));
    }

    const double* getStartCoefficients() const noexcept { return start; }
    bool isRamping() const noexcept { return this->transitionCount < this->transitionLength; }

protected:
    void advanceRamp() noexcept { this->template advance<Ramp> (start); }

    double start[BilinearDesign::numCoefficients (N)] = {};
};

// The transposed-direct-form-II class of a y class: same ramp, double output, no guard.
// Besides the per-sample calls it runs whole float blocks in place
// (processMonoBlock / processStereoBlock): one ramp step per sample (per frame
// in stereo), the filter in double precision, each output rounded to single
// precision. Owners that run a chain stage by stage over an oversampled
// buffer use these: one call per stage and block instead of one per sample.
// The block loops are flattened: left to its inlining budget, the compiler
// kept the filter step out of line in some of them, a call per sample.
template <class Base>
class ModSZBaseTII : public Base
{
public:
    [[gnu::flatten]] void processMonoBlock (float* samples, int numSamples) noexcept
    {
        int i = 0;
        for (; i < numSamples && this->transitionCount < this->transitionLength; ++i)
        {
            this->advanceRamp();
            samples[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left,
                                                                                       (double) samples[i]);
        }
        for (; i < numSamples; ++i)
            samples[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left,
                                                                                       (double) samples[i]);
    }

    [[gnu::flatten]] void processStereoBlock (float* l, float* r, int numSamples) noexcept
    {
        int i = 0;
        for (; i < numSamples && this->transitionCount < this->transitionLength; ++i)
        {
            this->advanceRamp();
            l[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left, (double) l[i]);
            r[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->right, (double) r[i]);
        }
        for (; i < numSamples; ++i)
        {
            l[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left, (double) l[i]);
            r[i] = (float) BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->right, (double) r[i]);
        }
    }

    void processMono (double& sample) override
    {
        this->advanceRamp();
        sample = BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left, sample);
    }

    void processStereo (double& l, double& r) override
    {
        this->advanceRamp();
        l = BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->left, l);
        r = BilinearKernels::transposedDirectFormII<Base::order> (this->current, this->right, r);
    }
};

template <int N>
using ModSZBaseY = ModSZBaseForm<N, CoefficientRamp::interpolated, (N <= 5), std::conditional_t<(N <= 5), int32_t, int16_t>>;

template <int N>
using ModSZBaseX = ModSZBaseForm<N, CoefficientRamp::accumulated, false, int16_t>;

using ModSZBase1y = ModSZBaseY<1>;
using ModSZBase2y = ModSZBaseY<2>;
using ModSZBase3y = ModSZBaseY<3>;
using ModSZBase4y = ModSZBaseY<4>;
using ModSZBase5y = ModSZBaseY<5>;
using ModSZBase6y = ModSZBaseY<6>;

using ModSZBase1yTII = ModSZBaseTII<ModSZBase1y>;
using ModSZBase2yTII = ModSZBaseTII<ModSZBase2y>;
using ModSZBase3yTII = ModSZBaseTII<ModSZBase3y>;
using ModSZBase4yTII = ModSZBaseTII<ModSZBase4y>;
using ModSZBase5yTII = ModSZBaseTII<ModSZBase5y>;
using ModSZBase6yTII = ModSZBaseTII<ModSZBase6y>;

using ModSZBase3x = ModSZBaseX<3>;
using ModSZBase4x = ModSZBaseX<4>;
using ModSZBase5x = ModSZBaseX<5>;
