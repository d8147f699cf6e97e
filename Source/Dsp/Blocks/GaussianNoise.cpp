/*
 * Draws normal deviates in pairs, returning one and keeping the other for the next call.
 */
#include "Dsp/Blocks/GaussianNoise.h"

#include <cmath>

float GaussianNoise::next() noexcept
{
    float deviate;
    if (cached)
    {
        deviate = cachedValue;
        cached = false;
    }
    else
    {
        float u, v, s;
        do
        {
            u = 2.0f * uniform() - 1.0f;
            v = 2.0f * uniform() - 1.0f;
            // Redrawing when u or v is zero keeps s above zero for the logarithm and division.
            s = u * u + v * v;
        } while (! (s < 1.0f && u != 0.0f && v != 0.0f));

        const float f = std::sqrt (-2.0f * std::log (s) / s);
        deviate = u * f;
        cachedValue = v * f;
        cached = true;
    }

    const float y = deviate * sigma + mean;
    return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
}
