#pragma once

// Dry-path alignment for engines that mix an oversampled (wet) signal with a
// plain copy of their input: the dry copy passes the same interpolation and
// decimation filters, at the same factor, with nothing in between, so that
// delay and band limit match and the mix does not comb-filter.
//
// The requested exponent stays stored (it is not overwritten by the cap), so
// a later update at a lower rate restores the full factor. At 1x the block is
// left untouched. The loop is the one the oversampled stages run
// (OversamplingLoop), so dry and wet outputs agree sample for sample.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Blocks/OversamplingBase2.h"

class OversamplingAlignment : public FxModuleBase
{
public:
    OversamplingAlignment() noexcept { kernel = &OversamplingFilter::kernelFor (0); }

    // Takes effect at the next update.
    void setOversampling (int exponent) noexcept { requestedExponent = exponent; }

    int getRequestedExponent() const noexcept { return requestedExponent; }
    int getActiveExponent() const noexcept { return activeExponent; }

    void clearState() override
    {
        interpolator.clear();
        decimator.clear();
    }

    void initialise() override { kernel = &OversamplingFilter::kernelFor (0); }

    // Caps the request by the sample rate like the oversampled stages do and
    // loads that factor's filters; the histories are not touched.
    void update() override
    {
        activeExponent = RateBands::cappedOversamplingExponent (requestedExponent, sampleRate);
        kernel = &OversamplingFilter::kernelFor (activeExponent);
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        if (activeExponent < 1 || activeExponent > 3)
            return;
        auto passThrough = [] (double&, double&) noexcept {};
        OversamplingLoop::stereo (activeExponent, interpolator, decimator, *kernel, left, right, numSamples,
                                  passThrough);
    }

    void processMono (float* samples, int numSamples) override
    {
        if (activeExponent < 1 || activeExponent > 3)
            return;
        auto passThrough = [] (double&) noexcept {};
        OversamplingLoop::mono (activeExponent, interpolator, decimator, *kernel, samples, numSamples,
                                passThrough);
    }

private:
    int requestedExponent = 0;
    int activeExponent = 0;
    const OversamplingFilterKernel* kernel;
    OversamplingFilter interpolator, decimator;
};
