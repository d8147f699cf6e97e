#include "OversamplingBase2.h"

namespace
{
    template <int Factor>
    void interpolateAll (OversamplingFilter& interpolator, const OversamplingFilterCoefficients& c, const float* left,
                         const float* right, int numSamples, double* upLeft, double* upRight) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            OversamplingLoop::interpolateOne<Factor> (interpolator, c, (double) left[i],
                                                      right != nullptr ? (double) right[i] : 0.0,
                                                      upLeft + (size_t) i * Factor,
                                                      upRight != nullptr ? upRight + (size_t) i * Factor : nullptr,
                                                      std::make_integer_sequence<int, Factor>());
    }
}

void OversamplingBase2::interpolateBlock (const float* left, const float* right, int numSamples, double* upLeft,
                                          double* upRight) noexcept
{
    if (right == nullptr)
        upRight = nullptr;
    switch (activeExponent)
    {
        case 1: interpolateAll<2> (interpolator, coefficients, left, right, numSamples, upLeft, upRight); break;
        case 2: interpolateAll<4> (interpolator, coefficients, left, right, numSamples, upLeft, upRight); break;
        case 3: interpolateAll<8> (interpolator, coefficients, left, right, numSamples, upLeft, upRight); break;
        default:
            for (int i = 0; i < numSamples; ++i)
            {
                upLeft[i] = (double) left[i];
                if (upRight != nullptr)
                    upRight[i] = (double) right[i];
            }
            break;
    }
}

void OversamplingBase2::decimateBlock (const double* upLeft, const double* upRight, int numSamples, float* left,
                                       float* right) noexcept
{
    if (right == nullptr)
        upRight = nullptr;
    const int factor = getOversamplingFactor();
    for (int i = 0; i < numSamples; ++i)
    {
        double first = 0.0, firstRight = 0.0;
        for (int k = 0; k < factor; ++k)
        {
            const size_t index = (size_t) i * (size_t) factor + (size_t) k;
            double l = upLeft[index];
            double r = upRight != nullptr ? upRight[index] : 0.0;
            if (OversamplingFilter::usesSections (activeExponent))
                decimator.stepSections (OversamplingFilter::eightTimesSections(), l, r);
            else if (filtersEnabled)
                decimator.step (coefficients, l, r);
            if (k == 0)
            {
                first = l;
                firstRight = r;
            }
        }
        left[i] = (float) first;
        if (right != nullptr)
            right[i] = (float) firstRight;
    }
}
