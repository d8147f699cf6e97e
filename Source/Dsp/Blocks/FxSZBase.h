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
#include "Dsp/Blocks/BilinearForms.h"
#include "Dsp/Base/RateBands.h"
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
class FxSZBaseN : public GlidingForm<FxSZBase, N, int16_t>
{
public:
    FxSZBaseN() noexcept { FxSZBaseN::initialise(); }

    void setCoefficients (const double* den, const double* num) override
    {
        double newA0 = 1.0, newTarget[BilinearDesign::numCoefficients (N)];
        if (! BilinearDesign::design (den, num, N, (double) this->sampleRate, newA0, newTarget, this->current))
            return;
        this->a0 = newA0;
        this->takeDesign (newTarget);
    }

    void processMono (float* samples, int numSamples) override
    {
        this->beginBlock();
        startPendingRamp();
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            samples[i] = (float) BilinearKernels::directFormI<N, true> (this->current, this->left, (double) samples[i]);
        }
    }

    void processStereo (float* l, float* r, int numSamples) override
    {
        this->beginBlock();
        startPendingRamp();
        for (int i = 0; i < numSamples; ++i)
        {
            advanceRamp();
            l[i] = (float) BilinearKernels::directFormI<N, true> (this->current, this->left, (double) l[i]);
            r[i] = (float) BilinearKernels::directFormI<N, true> (this->current, this->right, (double) r[i]);
        }
    }

protected:
    // Starts the glide towards a design made since the last processing call.
    void startPendingRamp() noexcept
    {
        if (this->designPending)
            this->startSteps();
    }

    void advanceRamp() noexcept { this->template advance<CoefficientRamp::accumulated> (nullptr); }
};

using FxSZBase1 = FxSZBaseN<1>;
using FxSZBase2 = FxSZBaseN<2>;
using FxSZBase3 = FxSZBaseN<3>;
using FxSZBase4 = FxSZBaseN<4>;
