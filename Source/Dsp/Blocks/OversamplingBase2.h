#pragma once

// Oversampling for nonlinear sections (tube stages, clippers, power amps): the
// section runs at 1, 2, 4 or 8 times the module's rate so that the harmonics
// it creates do not fold back into the audible band.
//
// OversamplingBase2 is a mix-in that an oversampled section carries beside its
// FxModuleBase base. It keeps the factor bookkeeping (exponent 0..3, capped by
// the base rate), the oversampled rate that the owner hands to its members,
// and the interpolation and decimation filters (14th-order elliptic, one fixed
// set per factor, OversamplingFilter, run in parallel form), each running left
// and right together in packed lanes.
//
// The owner's loop, per input sample x and factor L:
//   sub-samples s0 = L x, s1..s(L-1) = 0 (zero stuffing; L restores the level)
//   -> interpolation filter -> the section at L fs -> decimation filter (every
//   sub-sample, so its history is that of the full signal) -> output s0.
// processOversampledStereo / processOversampledMono run that loop over a
// block with the section as an inlined callable (no virtual call per
// sub-sample), the factor fixed at compile time, the interpolator skipping
// the terms of the stuffed zeros and the decimator forming only the outputs
// it keeps (all of its steps still advance its state, so its history is that
// of the full signal). Owners that run stage by stage use the
// block forms (interpolateBlock / decimateBlock), and the per-sample
// operations remain for owners with loops of their own; all forms give the
// same samples.
//
// Mono processing runs the filters' sections two by two in the packed lanes
// (about half the work of stereo), bit for bit the left channel of stereo; a
// later stereo block carries the left state over and starts the right lane
// from silence.
//
// Rebuild protocol (the owner's prepareFilters override): updateRate; hand
// getOversampledRate() and the capped exponent to the members; this class's
// prepareFilters; the owner's own clearState and update. A rebuild clears all
// histories, so engines change the factor only behind a fade to silence.

#include "Dsp/Blocks/OversamplingFilter.h"
#include "Dsp/Base/RateBands.h"

#include <utility>

namespace OversamplingLoop
{
    using Kernel = OversamplingFilterKernel;

    // How the loop calls the section for a host sample's sub-samples: written
    // out once per sub-sample (the section's work on each one known apart,
    // fastest for small sections), or, at 4x and 8x, in a loop (one copy of
    // the section: for a whole amp circuit that copy is the better use of
    // the instruction cache, measured up to 20 % faster at 8x, and compiling
    // it once instead of once per sub-sample saves minutes of build time per
    // amp family; at 2x the two copies stay, which measured 3-6 % faster).
    // Both call it on the same sub-samples in the same order.
    enum class SubSamples
    {
        unrolled,
        looped
    };

    // The whole loop over a stereo block for a factor known at compile time.
    template <SubSamples calls, int Factor, typename Section, int... Phase>
    inline void runStereo (OversamplingFilter& interpolator, OversamplingFilter& decimator, const Kernel& k,
                           float* left, float* right, int numSamples, Section& section,
                           std::integer_sequence<int, Phase...>) noexcept
    {
        interpolator.useStereoLayout();
        decimator.useStereoLayout();
        for (int i = 0; i < numSamples; ++i)
        {
            double subL[Factor] = {}, subR[Factor] = {};
            subL[0] = (double) Factor * (double) left[i];
            subR[0] = (double) Factor * (double) right[i];
            interpolator.interpolateSample<Factor> (k, subL, subR);
            if constexpr (calls == SubSamples::unrolled || Factor == 2)
                (section (subL[Phase], subR[Phase]), ...);
            else
                for (int p = 0; p < Factor; ++p)
                    section (subL[p], subR[p]);
            decimator.decimateSample<Factor> (k, subL, subR);
            left[i] = (float) subL[0];
            right[i] = (float) subR[0];
        }
    }

    // Mono: the filters in their mono layout.
    template <SubSamples calls, int Factor, typename Section, int... Phase>
    inline void runMono (OversamplingFilter& interpolator, OversamplingFilter& decimator, const Kernel& k,
                         float* samples, int numSamples, Section& section, std::integer_sequence<int, Phase...>) noexcept
    {
        interpolator.useMonoLayout();
        decimator.useMonoLayout();
        for (int i = 0; i < numSamples; ++i)
        {
            double sub[Factor] = {};
            sub[0] = (double) Factor * (double) samples[i];
            interpolator.interpolateSampleMono<Factor> (k, sub);
            if constexpr (calls == SubSamples::unrolled || Factor == 2)
                (section (sub[Phase]), ...);
            else
                for (int p = 0; p < Factor; ++p)
                    section (sub[p]);
            decimator.decimateSampleMono<Factor> (k, sub);
            samples[i] = (float) sub[0];
        }
    }

    template <SubSamples calls = SubSamples::unrolled, typename Section>
    inline void stereo (int exponent, OversamplingFilter& interpolator, OversamplingFilter& decimator,
                        const Kernel& k, float* left, float* right, int numSamples, Section& section) noexcept
    {
        switch (exponent)
        {
            case 1: runStereo<calls, 2> (interpolator, decimator, k, left, right, numSamples, section, std::make_integer_sequence<int, 2>()); break;
            case 2: runStereo<calls, 4> (interpolator, decimator, k, left, right, numSamples, section, std::make_integer_sequence<int, 4>()); break;
            case 3: runStereo<calls, 8> (interpolator, decimator, k, left, right, numSamples, section, std::make_integer_sequence<int, 8>()); break;
            default:
                for (int i = 0; i < numSamples; ++i)
                {
                    double l = (double) left[i], r = (double) right[i];
                    section (l, r);
                    left[i] = (float) l;
                    right[i] = (float) r;
                }
                break;
        }
    }

    template <SubSamples calls = SubSamples::unrolled, typename Section>
    inline void mono (int exponent, OversamplingFilter& interpolator, OversamplingFilter& decimator,
                      const Kernel& k, float* samples, int numSamples, Section& section) noexcept
    {
        switch (exponent)
        {
            case 1: runMono<calls, 2> (interpolator, decimator, k, samples, numSamples, section, std::make_integer_sequence<int, 2>()); break;
            case 2: runMono<calls, 4> (interpolator, decimator, k, samples, numSamples, section, std::make_integer_sequence<int, 4>()); break;
            case 3: runMono<calls, 8> (interpolator, decimator, k, samples, numSamples, section, std::make_integer_sequence<int, 8>()); break;
            default:
                for (int i = 0; i < numSamples; ++i)
                {
                    double s = (double) samples[i];
                    section (s);
                    samples[i] = (float) s;
                }
                break;
        }
    }

    // Zero-stuffed interpolation of one input pair into Factor sub-sample
    // pairs (upR null: mono, left only).
    template <int Factor, int... Phase>
    inline void interpolateOne (OversamplingFilter& interpolator, const Kernel& k, double inL, double inR,
                                double* upL, double* upR, std::integer_sequence<int, Phase...>) noexcept
    {
        double subL[Factor] = {}, subR[Factor] = {};
        subL[0] = (double) Factor * inL;
        if (upR == nullptr)
        {
            interpolator.useMonoLayout();
            interpolator.interpolateSampleMono<Factor> (k, subL);
        }
        else
        {
            interpolator.useStereoLayout();
            subR[0] = (double) Factor * inR;
            interpolator.interpolateSample<Factor> (k, subL, subR);
        }
        for (int j = 0; j < Factor; ++j)
        {
            upL[j] = subL[j];
            if (upR != nullptr)
                upR[j] = subR[j];
        }
    }
}

class OversamplingBase2
{
public:
    OversamplingBase2() noexcept
    {
        kernel = &OversamplingFilter::kernelFor (0);
        OversamplingBase2::clearState();
        OversamplingBase2::initialise();
    }

    virtual ~OversamplingBase2() = default;

    virtual void reset()
    {
        clearState();
        initialise();
    }

    // Zeroes the four filter histories; the coefficients stay.
    virtual void clearState()
    {
        interpolator.clear();
        decimator.clear();
    }

    virtual void initialise() { }

    // Stores the requested exponent (0..3 = 1x..8x); the factor in use changes
    // only at the owner's next rebuild.
    virtual void setOversampling (int exponent) { requestedExponent = exponent; }

    // Caps the requested exponent by the base rate (at most 4x from 68100 Hz,
    // 2x from 136200 Hz, 1x from 272400 Hz) and to 0..3, stores the capped
    // value back and computes the oversampled rate.
    virtual void updateRate()
    {
        requestedExponent = RateBands::cappedOversamplingExponent (requestedExponent, baseSampleRate);
        oversampledRate = (float) (1 << requestedExponent) * baseSampleRate;
    }

    // Loads the coefficient set of the requested exponent, makes it the active
    // one and clears the histories. Owners override this with their rebuild
    // and call it as one of its steps.
    virtual void prepareFilters()
    {
        const int exponent = requestedExponent >= 0 && requestedExponent <= 3 ? requestedExponent : 0;
        kernel = &OversamplingFilter::kernelFor (exponent);
        activeExponent = exponent;
        filtersEnabled = exponent != 0;
        OversamplingBase2::clearState();
    }

    void setBaseSampleRate (float rate) noexcept { baseSampleRate = rate; }

    float getBaseSampleRate() const noexcept { return baseSampleRate; }
    float getOversampledRate() const noexcept { return oversampledRate; }
    int getRequestedExponent() const noexcept { return requestedExponent; }
    int getActiveExponent() const noexcept { return activeExponent; }
    int getOversamplingFactor() const noexcept { return 1 << activeExponent; }
    bool areFiltersEnabled() const noexcept { return filtersEnabled; }

    // One filter step in place (the mono forms run the left lane alone and
    // keep the right one silent). Nothing happens while the filters are off
    // (1x).
    void interpolateMono (double& sample) noexcept
    {
        if (filtersEnabled)
            interpolator.stepMono<false> (*kernel, sample);
    }

    void decimateMono (double& sample) noexcept
    {
        if (filtersEnabled)
            decimator.stepMono<true> (*kernel, sample);
    }

    void interpolateStereo (double& left, double& right) noexcept
    {
        if (filtersEnabled)
            interpolator.step<false> (*kernel, left, right);
    }

    void decimateStereo (double& left, double& right) noexcept
    {
        if (filtersEnabled)
            decimator.step<true> (*kernel, left, right);
    }

    // The owner's loop over a block, in place. `section` is called once per
    // sub-sample, in order, at the oversampled rate: section (double& left,
    // double& right) for stereo, section (double& sample) for mono; `calls`
    // says how (OversamplingLoop::SubSamples).
    using SubSamples = OversamplingLoop::SubSamples;

    template <SubSamples calls = SubSamples::unrolled, typename Section>
    void processOversampledStereo (float* left, float* right, int numSamples, Section&& section) noexcept
    {
        OversamplingLoop::stereo<calls> (activeExponent, interpolator, decimator, *kernel, left, right, numSamples,
                                         section);
    }

    template <SubSamples calls = SubSamples::unrolled, typename Section>
    void processOversampledMono (float* samples, int numSamples, Section&& section) noexcept
    {
        OversamplingLoop::mono<calls> (activeExponent, interpolator, decimator, *kernel, samples, numSamples,
                                       section);
    }

    // Stage-by-stage form: interpolateBlock writes numSamples x factor
    // sub-samples per channel (right may be null for mono); the owner runs its
    // stages over them in order; decimateBlock filters all of them and writes
    // back every factor-th one.
    // Up is double, or float for owners whose stages run on float blocks: then
    // each interpolated sub-sample is rounded to float, and the decimation
    // filter widens them again.
    template <typename Up>
    void interpolateBlock (const float* left, const float* right, int numSamples, Up* upLeft, Up* upRight) noexcept;
    template <typename Up>
    void decimateBlock (const Up* upLeft, const Up* upRight, int numSamples, float* left, float* right) noexcept;

private:
    int requestedExponent = 0;
    int activeExponent = 0;
    bool filtersEnabled = false;
    float baseSampleRate = 44100.0f;
    float oversampledRate = 44100.0f;
    const OversamplingFilterKernel* kernel;
    OversamplingFilter interpolator, decimator;
};
