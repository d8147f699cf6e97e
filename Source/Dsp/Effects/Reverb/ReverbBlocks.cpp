#include "Dsp/Effects/Reverb/ReverbBlocks.h"

#include <algorithm>

namespace
{
    // Trial division up to n / 2, the rule the length tables were made with.
    bool countsAsPrime (int n) noexcept
    {
        for (int i = 2; i <= n / 2; ++i)
            if (n % i == 0)
                return false;
        return true;
    }
}

int nearestPrime (int n, bool upward)
{
    while (! countsAsPrime (n))
        n += upward ? 1 : -1;
    return n;
}

int reverbLength (int length, float fs, float referenceRate, bool upward)
{
    const float r = fs / referenceRate;
    return nearestPrime ((int) (r * (float) length), upward);
}

namespace ReverbDetail
{
    void TwinRing::allocate (int samples)
    {
        length = std::max (1, samples);
        memory.reset (new double[(size_t) length * 2]);
        write = 0;
        clear();
    }

    void TwinRing::clear() noexcept
    {
        if (memory != nullptr)
            std::fill (memory.get(), memory.get() + (size_t) length * 2, 0.0);
        write = 0;
    }
}
