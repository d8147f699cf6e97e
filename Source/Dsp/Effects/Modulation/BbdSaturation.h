#pragma once

// The saturation after a bucket-brigade line: the BBD's output stage clips
// softly and asymmetrically. Modelled as a cubic
//     p(u) = u - u^2/8 - u^3/18 + 1/8
// that runs flat into constants at its two turning points (where
// 1 - u/4 - u^2/6 = 0), so the curve has no step and no slope jump.
//
//   BBDNonLinear        p(x) - 1/8: the flangers' curve, slope 1 at 0,
//                       limits +1.0711 and -2.6648
//   BbdBiasedNonLinear  p(x - 0.74) - p(-0.74): the choruses' and BBD
//                       delays' curve, biased next to the inflection point
//                       (-0.75) so small signals see a nearly odd curve
//
// Both map 0 to 0. Double precision, term by term.

#include "Dsp/Base/DspBase.h"

#include <cstring>

namespace BbdSaturation
{
    constexpr double upperKnee = 1.811737835407257;
    constexpr double lowerKnee = -3.311737847328186;
    constexpr double upperLimit = 1.1960587333780515;
    constexpr double lowerLimit = -2.539808733338052;

    inline double curve (double u) noexcept
    {
        if (u >= upperKnee)
            return upperLimit;
        if (u <= lowerKnee)
            return lowerLimit;
        return u - 0.125 * u * u - 0.0555555555555556 * u * u * u + 0.125;
    }

    constexpr double bias = 0.74;
    constexpr double biasOffset = 0.6609375555555556; // -p(-0.74)
}

class BBDNonLinear : public ModuleBase
{
public:
    static double apply (double x) noexcept { return BbdSaturation::curve (x) - 0.125; }

    // apply over a run in place: the cubic for every sample and the knees
    // as selections, so the loop has no branch and runs four samples a
    // step (one register where the caller is built for AVX, two SSE2 ones
    // otherwise; left to itself the compiler kept the branches); each
    // sample's value is apply's, bit for bit.
    static void applyRun (double* x, int n) noexcept
    {
        using namespace BbdSaturation;
        int k = 0;
#if defined(__GNUC__) || defined(__clang__)
        typedef double Four __attribute__ ((vector_size (32)));
        typedef long long FourMask __attribute__ ((vector_size (32)));
        const Four upper = Four {} + upperLimit, lower = Four {} + lowerLimit;
        for (; k + 4 <= n; k += 4)
        {
            Four u;
            std::memcpy (&u, x + k, sizeof u);
            const Four cubic = u - 0.125 * u * u - 0.0555555555555556 * u * u * u + 0.125;
            // The selections as bit masks (a lambda would hand the vectors
            // by value, which needs the AVX calling convention).
            const FourMask high = (FourMask) (u >= upperKnee), low = (FourMask) (u <= lowerKnee);
            const Four inner = (Four) (((FourMask) lower & low) | ((FourMask) cubic & ~low));
            const Four v = (Four) (((FourMask) upper & high) | ((FourMask) inner & ~high)) - 0.125;
            std::memcpy (x + k, &v, sizeof v);
        }
#endif
        for (; k < n; ++k)
        {
            const double u = x[k];
            const double cubic = u - 0.125 * u * u - 0.0555555555555556 * u * u * u + 0.125;
            x[k] = (u >= upperKnee ? upperLimit : u <= lowerKnee ? lowerLimit
                                                                 : cubic)
                   - 0.125;
        }
    }

    void processMono (double& x) override { x = apply (x); }

    void processStereo (double& left, double& right) override
    {
        left = apply (left);
        right = apply (right);
    }
};

class BbdBiasedNonLinear
{
public:
    static double apply (double x) noexcept
    {
        return BbdSaturation::curve (x - BbdSaturation::bias) + BbdSaturation::biasOffset;
    }

    void process (double& x) const noexcept { x = apply (x); }

    void processStereo (double& left, double& right) const noexcept
    {
        left = apply (left);
        right = apply (right);
    }
};
