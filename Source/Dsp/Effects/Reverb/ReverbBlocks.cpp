#include "Dsp/Effects/Reverb/ReverbBlocks.h"

#include <algorithm>

namespace
{
    // The rule the length tables were made with is "no i in 2..n/2 divides
    // n", which lets 0..3 and negatives through. For n >= 4 that is plain
    // primality, and a divisor up to n/2 implies one up to sqrt(n), so odd
    // trial divisors up to sqrt(n) decide it (about 30 divisions for the
    // longest lines at 384 kHz instead of tens of thousands).
    bool countsAsPrime (int n) noexcept
    {
        if (n < 4)
            return true;
        if (n % 2 == 0)
            return false;
        for (int i = 3; i <= n / i; i += 2)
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
