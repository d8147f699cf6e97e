#pragma once

// Bilinear circuit filters whose new designs glide in while audio runs
// (design, coefficient layout and the stage hand-over: SZBase.h).
//
// Crossfade forms SZBase1..SZBase5: the previous filter keeps running beside
// the new one and the output fades from old to new over 64/128/256/512
// samples by rate band. The owner calls beginTransition() and then
// setCoefficients() (both in the stage's update()); setCoefficients() alone
// switches at once to the new filter, started from cleared histories. When
// idle the old filter follows the new one (coefficients and histories are
// copied every sample), so the next crossfade starts from what is playing.
//
// Ramp forms: one filter whose coefficient set moves in a straight line to
// the new design over 1024/2048/4096/8192 samples by rate band, started by
// setCoefficients() itself. Because the set is that of a cascade of sections
// (orders 3 and up), each section ramps on its own and stays stable on the way.
//   SZBase1x..SZBase5x  accumulated steps, direct form I with the 1e-20 guard
//   SZBase5xII          accumulated steps, direct form II, no guard
//   SZBase5xTII         accumulated steps, transposed direct form II, no guard
//   SZBase5y            interpolated from the start set, direct form I, no guard
//   SZBase5yTII         interpolated from the start set, transposed direct form II, no guard
// Accumulated ramps add the step once per sample and end where the additions
// land (within round-off of the target); interpolated ramps set start + n step.
// A new design during a ramp starts a full ramp from the values reached. The
// first design after initialise() applies at once. The forms without a guard
// rely on the audio thread's flush-to-zero mode (juce::ScopedNoDenormals).

#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/SZBase.h"
#include "Dsp/Blocks/SZBaseFlushed.h"
#include "Dsp/Blocks/StereoLanes.h"

#include <cstdint>

//==============================================================================
template <int N>
class SZBaseCrossfade : public SZBase
{
public:
    static constexpr int order = N;
    static constexpr int numCoefficients = BilinearDesign::numCoefficients (N);

    SZBaseCrossfade() noexcept
    {
        setTransitionLength (RateBands::crossfadeLength (sampleRate));
        SZBaseCrossfade::clearState();
        SZBaseCrossfade::initialise();
    }

    void setSampleRate (float rate) override
    {
        SZBase::setSampleRate (rate);
        setTransitionLength (RateBands::crossfadeLength (rate));
    }

    void clearState() override
    {
        for (auto* h : { newLeft, oldLeft, newRight, oldRight })
            std::fill (h, h + 2 * N, 0.0);
        heldLeft = heldRight = 0.0;
    }

    void initialise() override
    {
        a0 = 1.0;
        std::fill (std::begin (newSet), std::end (newSet), 0.0);
        std::fill (std::begin (oldSet), std::end (oldSet), 0.0);
        firstSet = true;
        transitionCount = 0;
        newFilterActive = false;
    }

    void beginTransition() override
    {
        transitionCount = 0;
        newFilterActive = false;
    }

    void setCoefficients (const double* den, const double* num) override
    {
        if (! designFilter (den, num, N, a0, newSet))
            return;
        if (firstSet)
        {
            std::copy (std::begin (newSet), std::end (newSet), oldSet);
            firstSet = false;
        }
        std::fill (newLeft, newLeft + 2 * N, 0.0);
        std::fill (newRight, newRight + 2 * N, 0.0);
        newFilterActive = true;
    }

    void processMono (double& sample) override
    {
        const bool fading = advance();
        sample = runChannel (sample, newLeft, oldLeft, heldLeft, fading);
    }

    void processStereo (double& l, double& r) override
    {
        const bool fading = advance();
        l = runChannel (l, newLeft, oldLeft, heldLeft, fading);
        r = runChannel (r, newRight, oldRight, heldRight, fading);
    }

    double getA0() const noexcept { return a0; }
    const double* getNewCoefficients() const noexcept { return newSet; }
    const double* getOldCoefficients() const noexcept { return oldSet; }
    bool isNewFilterActive() const noexcept { return newFilterActive; }
    int getTransitionCount() const noexcept { return transitionCount; }
    int getTransitionLength() const noexcept { return transitionLength; }

private:
    void setTransitionLength (int length) noexcept
    {
        transitionLength = length;
        transitionLengthD = (double) length;
    }

    // One counter step per sample (or pair): sets the weight of the new filter.
    bool advance() noexcept
    {
        if (transitionCount < transitionLength)
        {
            weight = (double) transitionCount / transitionLengthD;
            ++transitionCount;
            return true;
        }
        std::copy (std::begin (newSet), std::end (newSet), oldSet);
        return false;
    }

    double runChannel (double x, double* newH, double* oldH, double& held, bool fading) noexcept
    {
        double v;
        if (newFilterActive)
        {
            v = BilinearKernels::directFormI<N, true> (newSet, newH, x);
            held = v;
        }
        else
        {
            v = held;
            std::fill (newH, newH + 2 * N, 0.0);
        }

        if (fading)
        {
            const double u = BilinearKernels::directFormI<N, true> (oldSet, oldH, x);
            return (1.0 - weight) * u + weight * v;
        }
        std::copy (newH, newH + 2 * N, oldH);
        return v;
    }

    double a0 = 1.0;
    double newSet[numCoefficients] = {};
    double oldSet[numCoefficients] = {};
    double newLeft[2 * N] = {}, oldLeft[2 * N] = {}, newRight[2 * N] = {}, oldRight[2 * N] = {};
    bool newFilterActive = false;
    double heldLeft = 0.0, heldRight = 0.0;
    int16_t transitionCount = 0;
    bool firstSet = true;
    int transitionLength = 128;
    double transitionLengthD = 128.0;
    double weight = 0.0;
};

using SZBase1 = SZBaseCrossfade<1>;
using SZBase2 = SZBaseCrossfade<2>;
using SZBase3 = SZBaseCrossfade<3>;
using SZBase4 = SZBaseCrossfade<4>;
using SZBase5 = SZBaseCrossfade<5>;

//==============================================================================
enum class FilterStructure
{
    directFormI, // with the 1e-20 guard
    directFormIUnguarded,
    directFormII,
    transposedDirectFormII
};

namespace SZBaseRampedDetail
{
    constexpr int stateSize (int order, FilterStructure structure) noexcept
    {
        const bool directFormI = structure == FilterStructure::directFormI || structure == FilterStructure::directFormIUnguarded;
        return directFormI ? 2 * order : order;
    }
}

template <int N, CoefficientRamp Ramp, FilterStructure Structure>
class SZBaseRamped : public GlidingForm<SZBase, N, int16_t, false, SZBaseRampedDetail::stateSize (N, Structure)>
{
public:
    static constexpr int numCoefficients = BilinearDesign::numCoefficients (N);
    static constexpr int stateSize = SZBaseRampedDetail::stateSize (N, Structure);

    SZBaseRamped() noexcept
    {
        this->setTransitionLength (RateBands::rampLength (this->sampleRate));
        SZBaseRamped::initialise();
    }

    void beginTransition() override { }

    void setCoefficients (const double* den, const double* num) override
    {
        double newA0 = 1.0, design[numCoefficients];
        if (! this->designFilter (den, num, N, newA0, design, this->current))
            return;

        this->a0 = newA0;
        this->takeDesign (design);
        this->startSteps();

        // The target set holds the design (accumulated ramps) or, for an
        // interpolated ramp, the start set where the design was.
        if constexpr (Ramp == CoefficientRamp::interpolated)
            std::copy (std::begin (this->current), std::end (this->current), this->target);
    }

    void processMono (double& sample) override
    {
        advanceRamp();
        sample = filter (this->left, sample);
    }

    void processStereo (double& l, double& r) override
    {
        advanceRamp();
        l = filter (this->left, l);
        r = filter (this->right, r);
    }

    // Settled: no ramp running, so the coefficients stay as they are.
    bool isSettled() const noexcept { return this->transitionCount >= this->transitionLength; }

    // The steps of a run while settled, for a loop that must go one sample
    // at a time (a feedback loop): the coefficients and histories of Lanes
    // channels in a local object the compiler keeps in registers, one call
    // per sample with the arithmetic of processMono / processStereo, bit for
    // bit; keep () hands the histories back (one lane leaves the right as
    // it was). Guard false (direct form I only): the same sums without the
    // 1e-20 guard, whose two additions sit on each section's path from one
    // sample to the next, for an owner that flushes the histories on its
    // own sample clock instead (flushTiny, SZBaseFlushed.h): the same values
    // wherever a section's terms exceed about 1e-4, within 1e-20 below.
    template <int Lanes, bool Guard = true>
    struct Steps
    {
        double c[numCoefficients];
        double h[Lanes][stateSize];

        FDEK_FILTER_INLINE void operator() (double* x) noexcept
        {
            static_assert (Guard || Structure == FilterStructure::directFormI, "a guard to leave out");
            for (int lane = 0; lane < Lanes; ++lane)
                if constexpr (Guard)
                    x[lane] = filterWith (c, h[lane], x[lane]);
                else
                    x[lane] = BilinearKernels::directFormI<N, false> (c, h[lane], x[lane]);
        }

        // The guarded direct form I with the new input joining each
        // section last, for a feedback loop closed sample by sample: the
        // history terms are summed off the loop's path, which keeps one
        // product and two sums, ((r - 1e-20) + b0 x) + 1e-20 (a decaying
        // output still rounds to exactly 0 below about 1e-36). The sums
        // run in another order than operator ()'s: double rounding apart.
        FDEK_FILTER_INLINE void inputLast (double* x) noexcept
        {
            for (int lane = 0; lane < Lanes; ++lane)
                x[lane] = inputLastWith (c, h[lane], x[lane]);
        }
    };

    // processMono / processStereo in the arithmetic of Steps::inputLast, bit
    // for bit, the ramp advancing as theirs does: a feedback loop that runs
    // Steps::inputLast while settled runs these while a ramp runs, and so
    // gives the same output at any block size.
    // (Templates: instantiated only where used, on the direct form I.)
    template <int Order = N>
    FDEK_FILTER_INLINE void processMonoInputLast (double& sample) noexcept
    {
        advanceRamp();
        sample = inputLastWith (this->current, this->left, sample);
    }
    template <int Order = N>
    FDEK_FILTER_INLINE void processStereoInputLast (double& l, double& r) noexcept
    {
        advanceRamp();
        l = inputLastWith (this->current, this->left, l);
        r = inputLastWith (this->current, this->right, r);
    }

    template <int Lanes, bool Guard = true>
    Steps<Lanes, Guard> steps() const noexcept
    {
        static_assert (Lanes == 1 || Lanes == 2, "one lane or two");
        Steps<Lanes, Guard> s;
        std::copy (std::begin (this->current), std::end (this->current), s.c);
        std::copy (std::begin (this->left), std::end (this->left), s.h[0]);
        if constexpr (Lanes == 2)
            std::copy (std::begin (this->right), std::end (this->right), s.h[1]);
        return s;
    }

    template <int Lanes, bool Guard>
    void keep (const Steps<Lanes, Guard>& s) noexcept
    {
        std::copy (s.h[0], s.h[0] + stateSize, this->left);
        if constexpr (Lanes == 2)
            std::copy (s.h[1], s.h[1] + stateSize, this->right);
    }

    // Histories below 1e-20 to exactly 0, for owners of unguarded steps.
    void flushTiny() noexcept
    {
        TinyStates::flush (this->left, stateSize);
        TinyStates::flush (this->right, stateSize);
    }

    // The design (accumulated ramps) or the ramp's start set (interpolated ramps).
    const double* getDesignedCoefficients() const noexcept { return this->target; }
    const double* getStepCoefficients() const noexcept { return this->step; }

private:
    template <int Order = N>
    FDEK_FILTER_INLINE static double inputLastWith (const double* c, double* h, double v) noexcept
    {
        static_assert (Order == N && Structure == FilterStructure::directFormI, "the guarded direct form I");
        constexpr double g = BilinearKernels::guardConstant;
        const double* cs = c;
        double* hs = h;
        for (int s = 0; s < N / 2; ++s, cs += 5, hs += 4)
        {
            const double r = cs[4] * hs[1] + cs[3] * hs[0] - cs[1] * hs[3] - cs[0] * hs[2];
            const double y = ((r - g) + cs[2] * v) + g;
            BilinearKernels::advanceSectionHistory (hs, v, y);
            v = y;
        }
        if constexpr (N % 2 != 0)
        {
            const double r = cs[2] * hs[0] - cs[0] * hs[1];
            const double y = ((r - g) + cs[1] * v) + g;
            hs[0] = v;
            hs[1] = y;
            v = y;
        }
        return v;
    }

    void advanceRamp() noexcept
    {
        if (this->transitionCount < this->transitionLength)
        {
            if constexpr (Ramp == CoefficientRamp::accumulated)
            {
                for (int k = 0; k < numCoefficients; ++k)
                    this->current[k] += this->step[k];
                ++this->transitionCount;
            }
            else
            {
                ++this->transitionCount;
                const double n = (double) this->transitionCount;
                for (int k = 0; k < numCoefficients; ++k)
                    this->current[k] = n * this->step[k] + this->target[k];
            }
        }
    }

    double filter (double* state, double x) const noexcept { return filterWith (this->current, state, x); }

    FDEK_FILTER_INLINE static double filterWith (const double* c, double* state, double x) noexcept
    {
        if constexpr (Structure == FilterStructure::directFormI)
            return BilinearKernels::directFormI<N, true> (c, state, x);
        else if constexpr (Structure == FilterStructure::directFormIUnguarded)
            return BilinearKernels::directFormI<N, false> (c, state, x);
        else if constexpr (Structure == FilterStructure::directFormII)
            return BilinearKernels::directFormII<N> (c, state, x);
        else
            return BilinearKernels::transposedDirectFormII<N> (c, state, x);
    }
};

template <int N>
using SZBaseRamp = SZBaseRamped<N, CoefficientRamp::accumulated, FilterStructure::directFormI>;

using SZBase1x = SZBaseRamp<1>;
using SZBase2x = SZBaseRamp<2>;
using SZBase3x = SZBaseRamp<3>;
using SZBase4x = SZBaseRamp<4>;
using SZBase5x = SZBaseRamp<5>;

using SZBase5xII = SZBaseRamped<5, CoefficientRamp::accumulated, FilterStructure::directFormII>;
using SZBase5xTII = SZBaseRamped<5, CoefficientRamp::accumulated, FilterStructure::transposedDirectFormII>;
using SZBase5y = SZBaseRamped<5, CoefficientRamp::interpolated, FilterStructure::directFormIUnguarded>;
using SZBase5yTII = SZBaseRamped<5, CoefficientRamp::interpolated, FilterStructure::transposedDirectFormII>;
