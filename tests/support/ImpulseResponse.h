#pragma once

// The impulse response of anything that runs a sample at a time in place.

#include <cstddef>
#include <vector>

namespace ImpulseResponse
{
    // The first `length` samples of a unit impulse through `step`, called on
    // each sample in turn (a processMono on a double, or any call like it).
    template <class Step>
    std::vector<double> of (size_t length, Step&& step)
    {
        std::vector<double> h (length);
        for (size_t i = 0; i < length; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            step (x);
            h[i] = x;
        }
        return h;
    }
}
