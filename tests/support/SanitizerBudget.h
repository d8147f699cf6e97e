#pragma once

// Under a sanitizer each sample costs ten to thirty times its normal time,
// and the heaviest sweeps of the suite (every oversampling factor times every
// channel or model, thousands of samples each) would take longer there than
// the rest of the suite together. In a sanitized build (FDEK_SANITIZED_BUILD)
// such a sweep plays a spread subset of its points: what a sanitizer looks for
// (memory errors, undefined behaviour, races) lies in code every point runs,
// and the normal builds keep every point, so every figure the tests assert is
// still checked at all of them there.
namespace SanitizerBudget
{
#if defined(FDEK_SANITIZED_BUILD)
    inline constexpr bool thinned = true;
#else
    inline constexpr bool thinned = false;
#endif

    // Whether point (a, b) of a two-way sweep plays: always in a normal
    // build; under a sanitizer the points with (a + b) % stride == 0, so each
    // value of a and each value of b keeps points when the other runs over
    // at least `stride` values.
    constexpr bool plays (int a, int b = 0, int stride = 2) { return ! thinned || (a + b) % stride == 0; }

    // How many rounds a case that repeats the same work plays: all of them in
    // a normal build, one in `divisor` (at least one) under a sanitizer.
    constexpr int rounds (int normal, int divisor = 10)
    {
        if (! thinned)
            return normal;
        return normal / divisor > 0 ? normal / divisor : 1;
    }
}
