#pragma once

// Seeded white noise for tests: the same samples for a seed on every run and
// machine, so that a failing case can be run again as it failed.

#include <cstddef>
#include <random>
#include <vector>

namespace SeededNoise
{
    // n samples uniform in [low, high) from the seed.
    template <class T>
    std::vector<T> uniform (size_t n, unsigned seed, T low, T high)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<T> unit (low, high);
        std::vector<T> v (n);
        for (auto& s : v)
            s = unit (random);
        return v;
    }
}
