#pragma once

// What the bilinear circuit filters (SZBase.h, SZBaseTransitions.h,
// ModSZBase.h, FxSZBase.h) share beside their design:
//
//   BilinearForm        a form's order, the size of its coefficient set and
//                       its two channels' histories, which clearState()
//                       empties
//   CoefficientGlide    the glide of the coefficients in use towards the
//                       last design, in a straight line over the ramp that
//                       the owner starts once per block (startSteps): the
//                       first design applies at once, a later one becomes
//                       the target, and the ramp's last step lands exactly
//                       on it
//   GlidingForm         a form of both: its ramp as long as the rate band
//                       asks, silent after initialise() (the next design
//                       applies at once), with the glide's readings

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Base/RateBands.h"

#include <algorithm>
#include <iterator>

// How a ramped form moves its coefficient set towards a new design.
enum class CoefficientRamp
{
    accumulated, // current += step, once per sample
    interpolated // current = start + n step
};

template <class Base, int N, int stateSize = 2 * N>
class BilinearForm : public Base
{
public:
    static constexpr int order = N;
    static constexpr int numCoefficients = BilinearDesign::numCoefficients (N);

    void clearState() override
    {
        std::fill (std::begin (left), std::end (left), 0.0);
        std::fill (std::begin (right), std::end (right), 0.0);
    }

protected:
    // Direct form I: x1..xN y1..yN per section; the second forms: s1..sN first.
    double left[stateSize] = {};
    double right[stateSize] = {};
};

template <int numCoefficients, typename Count>
struct CoefficientGlide
{
    double target[numCoefficients] = {};
    double current[numCoefficients] = {};
    double step[numCoefficients] = {};
    Count transitionCount = 0;
    bool firstSet = true;
    int transitionLength = 2048;
    bool designPending = false;
    double inverseTransitionLength = 1.0 / 2048.0;

    void setTransitionLength (int length) noexcept
    {
        transitionLength = length;
        inverseTransitionLength = 1.0 / (double) length;
    }

    // Silent coefficients; the next design applies at once.
    void clearGlide() noexcept
    {
        firstSet = true;
        transitionCount = 0;
        std::fill (std::begin (target), std::end (target), 0.0);
        std::fill (std::begin (current), std::end (current), 0.0);
        std::fill (std::begin (step), std::end (step), 0.0);
        designPending = false;
    }

    // A new design: the target of the next ramp (the first one at once).
    void takeDesign (const double* design) noexcept
    {
        std::copy (design, design + numCoefficients, target);
        designPending = true;
        if (firstSet)
        {
            std::copy (std::begin (target), std::end (target), current);
            firstSet = false;
        }
    }

    // The ramp towards the pending design starts from the values in use.
    void startSteps() noexcept
    {
        for (int k = 0; k < numCoefficients; ++k)
            step[k] = (target[k] - current[k]) * inverseTransitionLength;
        transitionCount = 0;
        designPending = false;
    }

    // One step; an interpolated ramp counts from its start set.
    template <CoefficientRamp ramp>
    void advance (const double* start) noexcept
    {
        if (transitionCount < transitionLength)
        {
            ++transitionCount;
            if constexpr (ramp == CoefficientRamp::interpolated)
            {
                const double n = (double) transitionCount;
                for (int k = 0; k < numCoefficients; ++k)
                    current[k] = start[k] + n * step[k];
            }
            else
            {
                for (int k = 0; k < numCoefficients; ++k)
                    current[k] = current[k] + step[k];
            }
            if (transitionCount == transitionLength)
                std::copy (std::begin (target), std::end (target), current);
        }
    }
};

// longRamp: the accumulated ramps' longer lengths (RateBands.h).
template <class Base, int N, typename Count, bool longRamp = false, int stateSize = 2 * N>
class GlidingForm : public BilinearForm<Base, N, stateSize>
    , protected CoefficientGlide<BilinearDesign::numCoefficients (N), Count>
{
public:
    void setSampleRate (float rate) override
    {
        Base::setSampleRate (rate);
        this->setTransitionLength (longRamp ? RateBands::accumulatingRampLength (rate) : RateBands::rampLength (rate));
    }

    void initialise() override
    {
        a0 = 1.0;
        this->clearGlide();
    }

    double getA0() const noexcept { return a0; }
    const double* getTargetCoefficients() const noexcept { return this->target; }
    const double* getCurrentCoefficients() const noexcept { return this->current; }
    int getTransitionCount() const noexcept { return (int) this->transitionCount; }
    int getTransitionLength() const noexcept { return this->transitionLength; }
    bool isDesignPending() const noexcept { return this->designPending; }

protected:
    double a0 = 1.0;
};
