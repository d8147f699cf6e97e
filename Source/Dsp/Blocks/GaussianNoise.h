#pragma once

// GaussianNoise: normal deviates of mean 0 and standard deviation 0.5,
// clamped to -1..1 (two standard deviations, so about 4.6 % of the draws come
// out as exactly -1 or 1). The tape and lo-fi delays make their delay time
// wander with it.
//
// The deviates come from Marsaglia's polar method written here on the raw
// 32-bit outputs of std::mt19937 (seeded 5489): std::normal_distribution is
// not the same algorithm in every standard library, and the flutter of a
// delay must not change with the compiler a build used.

#include <random>

class GaussianNoise
{
public:
    GaussianNoise() noexcept : generator (5489u) { }

    // One deviate, clamped to -1..1.
    float next() noexcept;

    // Back to the first deviate (a reset of the owner: a preset reloaded
    // plays as it did the first time). Clearing a line does not restart it.
    void restart() noexcept
    {
        generator.seed (5489u);
        cached = false;
    }

private:
    // One twister output as a uniform single-precision value in [0, 1].
    float uniform() noexcept { return (float) generator() * 2.3283064365386963e-10f; }

    std::mt19937 generator;
    float mean = 0.0f;
    float sigma = 0.5f;
    bool cached = false;
    float cachedValue = 0.0f;
};
