#pragma once

// Pedal circuit filters of orders 1 to 4 (input buffers, tone controls, gain
// and volume networks of the drive pedals), on float blocks in place. Design
// and coefficient layout as in SZBase.h / BilinearDesign.h; the recursion runs
// in double and each output sample is rounded to float.
//
// A new design glides in over 1024/2048/4096/8192 samples by rate band, the
// coefficients accumulating one step per sample (per index of a stereo block)
// and landing exactly on the target on the ramp's last step. The ramp starts
// by itself at the beginning of the next processing call; the first design
// after construction or reset applies at once.
//
// Stage hand-over (see SZBase.h and StageUpdate.h): a pedal stage keeps its
// knobs in StageControl members and calls requestUpdate() when one changes,
// on any thread; each processMono/processStereo call first runs a requested
// update() (which calls setCoefficients) on the audio thread, then starts the
// ramp towards the new design, then filters the block. A stage that replaces
// the two processing operations calls beginBlock() and startPendingRamp()
// itself.

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Blocks/StageUpdate.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <iterator>
#include <cstdint>

class FxSZBase : public StageUpdateHost<FxModuleBase>
{
public:
    FxSZBase() noexcept { sampleRate = 44100.0f; }

    // den and num: N+1 doubles each, ascending powers of s; read during the call only.
    virtual void setCoefficients (const double* den, const double* num) = 0;

    static double bilinearCoefficient (const double* polynomial, int order, int k, double sampleRate) noexcept
    {
        return BilinearDesign::bilinearCoefficient (polynomial, order, k, sampleRate);
    }
};

template <int N>
class FxSZBaseN : public FxSZBase
{
public:
    static constexpr int order = N;
    static constexpr int numCoefficients = BilinearDesign::numCoefficients (N);

    FxSZBaseN() noexcept
    {
        FxSZBaseN::clearState();
        FxSZBaseN::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxSZBase::setSampleRate (rate);
        transitionLength = RateBands::rampLength (rate);
        inverseTransitionLength = 1.0 / (double) transitionLength;
    }

    void clearState() override
    {
        std::fill (std::begin (left), std::end (left), 0.0);
        std::fill (std::begin (right), std::end (right), 0.0);
    }

    void initialise() override
    {
        firstSet = true;
        transitionCount = 0;
        a0 = 1.0;
        std::fill (std::begin (target), std::end (target), 0.0);
        std::fill (std::begin (current), std::end (current), 0.0);
        std::fill (std::begin (step), std::end (step), 0.0);
        designPending = false;
    }

    void setCoefficients (const double* den, const double* num) override
    {
        double newA0 = 1.0, newTarget[numCoefficients];
        if (! BilinearDesign::design (den, num, N, (double) sampleRate, newA0, newTarget, current))
            return;

        a0 = newA0;
        std::copy (std::begin (newTarget), std::end (newTarget), target);
        designPending = true;
        if (firstSet)
        {
            std::copy (std::begin (target), std::end (target), current);
            firstSet = false;
        }
    }

    void processMono (float* samples, int numSamples) override
    {
        beginBlock();
        startPendingRamp();
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            samples[i] = (float) BilinearKernels::directFormI<N, true> (current, left, (double) samples[i]);
        }
    }

    void processStereo (float* l, float* r, int numSamples) override
    {
        beginBlock();
        startPendingRamp();
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            l[i] = (float) BilinearKernels::directFormI<N, true> (current, left, (double) l[i]);
            r[i] = (float) BilinearKernels::directFormI<N, true> (current, right, (double) r[i]);
        }
    }

    double getA0() const noexcept { return a0; }
    const double* getTargetCoefficients() const noexcept { return target; }
    const double* getCurrentCoefficients() const noexcept { return current; }
    int getTransitionCount() const noexcept { return transitionCount; }
    int getTransitionLength() const noexcept { return transitionLength; }
    bool isDesignPending() const noexcept { return designPending; }

protected:
    // Starts the glide towards a design made since the last processing call.
    void startPendingRamp() noexcept
    {
        if (! designPending)
            return;
        for (int k = 0; k < numCoefficients; ++k)
            step[k] = (target[k] - current[k]) * inverseTransitionLength;
        transitionCount = 0;
        designPending = false;
    }

    void advanceRamp() noexcept
    {
        if (transitionCount < transitionLength)
        {
            ++transitionCount;
            for (int k = 0; k < numCoefficients; ++k)
                current[k] = current[k] + step[k];
            if (transitionCount == transitionLength)
                std::copy (std::begin (target), std::end (target), current);
        }
    }

    double a0 = 1.0;
    double target[numCoefficients] = {};
    double current[numCoefficients] = {};
    double step[numCoefficients] = {};
    double left[2 * N] = {};
    double right[2 * N] = {};
    int16_t transitionCount = 0;
    bool firstSet = true;
    int transitionLength = 2048;
    bool designPending = false;
    double inverseTransitionLength = 1.0 / 2048.0;
};

using FxSZBase1 = FxSZBaseN<1>;
using FxSZBase2 = FxSZBaseN<2>;
using FxSZBase3 = FxSZBaseN<3>;
using FxSZBase4 = FxSZBaseN<4>;
