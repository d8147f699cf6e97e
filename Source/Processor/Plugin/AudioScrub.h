#pragma once

// The scrub at both ends of the audio road: a sample that is not finite (from
// a host, a file or a module) becomes silence, so no NaN or infinity reaches
// the state of a filter, the limiter or the host. Real-time safe. Anything
// else that feeds the floor (the offline render tool) calls the same code.

#include <cmath>

namespace AudioScrub
{
    inline void replaceNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
