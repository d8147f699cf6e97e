/*
 * Carries whole blocks up to the oversampled rate and back, for owners that run their stages
 * between the two calls. Both directions take their factor from the active exponent, so it must
 * not change between a call up and the matching call down. The filter histories live in the object
 * and carry on from block to block. Interpolation picks a factor fixed at compile time; decimation
 * steps through the sub-samples with a run-time factor.
 */
#include "Dsp/Blocks/OversamplingBase2.h"

namespace
{
    template <int Factor, typename Up>
    void interpolateAll (OversamplingFilter& interpolator, const OversamplingFilterKernel& k, const float* left,
                         const float* right, int numSamples, Up* upLeft, Up* upRight) noexcept
    {
        double subL[Factor], subR[Factor];
        for (int i = 0; i < numSamples; ++i)
        {
            OversamplingLoop::interpolateOne<Factor> (interpolator, k, (double) left[i],
                                                      right != nullptr ? (double) right[i] : 0.0, subL,
                                                      upRight != nullptr ? subR : nullptr,
                                                      std::make_integer_sequence<int, Factor>());
            // This index hides the kernel k, which is needed only in the call above. With Factor
            // 4, input 3 fills elements 12 to 15.
            for (int k = 0; k < Factor; ++k)
            {
                upLeft[(size_t) i * Factor + (size_t) k] = (Up) subL[k];
                if (upRight != nullptr)
                    upRight[(size_t) i * Factor + (size_t) k] = (Up) subR[k];
            }
        }
    }
}

template <typename Up>
void OversamplingBase2::interpolateBlock (const float* left, const float* right, int numSamples, Up* upLeft,
                                          Up* upRight) noexcept
{
    // The 1x branch reads right whenever upRight is set, so a null right has to clear upRight
    // first.
    if (right == nullptr)
        upRight = nullptr;
    switch (activeExponent)
    {
        case 1: interpolateAll<2> (interpolator, *kernel, left, right, numSamples, upLeft, upRight); break;
        case 2: interpolateAll<4> (interpolator, *kernel, left, right, numSamples, upLeft, upRight); break;
        case 3: interpolateAll<8> (interpolator, *kernel, left, right, numSamples, upLeft, upRight); break;
        default:
            for (int i = 0; i < numSamples; ++i)
            {
                upLeft[i] = (Up) left[i];
                if (upRight != nullptr)
                    upRight[i] = (Up) right[i];
            }
            break;
    }
}

template <typename Up>
void OversamplingBase2::decimateBlock (const Up* upLeft, const Up* upRight, int numSamples, float* left,
                                       float* right) noexcept
{
    if (right == nullptr)
        upRight = nullptr;
    const int factor = getOversamplingFactor();
    for (int i = 0; i < numSamples; ++i)
    {
        double first = 0.0, firstRight = 0.0;
        // Every sub-sample must pass the filter to advance its history, though only the first
        // output is kept: at factor 4, sample 2 filters elements 8 to 11 and keeps the result of
        // 8. At 1x the steps leave the value unchanged.
        for (int k = 0; k < factor; ++k)
        {
            const size_t index = (size_t) i * (size_t) factor + (size_t) k;
            double l = (double) upLeft[index];
            double r = 0.0;
            if (upRight == nullptr)
                decimateMono (l);
            else
            {
                r = (double) upRight[index];
                decimateStereo (l, r);
            }
            if (k == 0)
            {
                first = l;
                firstRight = r;
            }
        }
        left[i] = (float) first;
        // If right is given without upRight, it is filled with zeros.
        if (right != nullptr)
            right[i] = (float) firstRight;
    }
}

// The template bodies are visible only here, so another sub-sample type needs its own
// instantiations.
template void OversamplingBase2::interpolateBlock (const float*, const float*, int, double*, double*) noexcept;
template void OversamplingBase2::interpolateBlock (const float*, const float*, int, float*, float*) noexcept;
template void OversamplingBase2::decimateBlock (const double*, const double*, int, float*, float*) noexcept;
template void OversamplingBase2::decimateBlock (const float*, const float*, int, float*, float*) noexcept;
