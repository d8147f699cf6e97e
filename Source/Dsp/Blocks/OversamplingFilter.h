#pragma once

// The 14th-order elliptic low-pass used on both sides of every oversampled
// section: once to interpolate the zero-stuffed input, once to band-limit the
// section's output before it is decimated. One fixed coefficient set per
// factor (2x, 4x, 8x), designed at the oversampled rate: flat to about 0.89 of
// the base rate's Nyquist frequency and at least 80 dB down from about 0.96
// (2x), 0.98 (4x) and 1.0 (8x) of it, unity gain at DC.
//
// Direct form I with a symmetric numerator (b14-k = bk, so 8 multiplies
// instead of 15). The left and right channels run side by side as the two
// lanes of every history entry, so one step filters a stereo pair with packed
// (SIMD) arithmetic; the histories are rings stored twice over so that the
// newest-first history is always one contiguous run and nothing is shifted.
// The feedback sum adds the oldest outputs first and the newest last, which
// keeps the sample-to-sample dependency chain short. Every output passes
// y = (y + 1e-20) - 1e-20, which flushes values too small to matter to zero
// before they can turn subnormal.
//
// The 8x set has its poles crowded close to the unit circle near z = 1; as
// one 14th-order recursion in double precision its rounding noise reaches
// about -70 dB near the band edge (feedback terms of up to 1716 y cancel to a
// result of about y). The 8x filter therefore runs as the same transfer
// function factored into seven second-order sections (transposed direct form
// II, each output flushed the same way), which keeps that noise below
// -130 dB; the sections were found from the poles and zeros of the 8x set in
// quad precision, paired by proximity, lowest Q first, unity DC gain for all
// but the last. The 2x and 4x sets are well conditioned and run in direct
// form as given.
//
// stepZeroStuffed<Factor, Phase> is the same step for an input known to be
// zero except at every Factor-th sample (the interpolator's zero-stuffed
// input, Phase sub-samples after the last non-zero one): it skips the
// products of inputs that are zero. Leaving out exact zeros from a sum
// changes nothing, so it returns bit for bit what step would.

#include <cstddef>

struct OversamplingFilterCoefficients
{
    double b[8];  // b0..b7; b8..b14 mirror b6..b0
    double a[15]; // a0..a14, a0 = 1 (all zero for the unused 1x set)
};

// The 8x set as a cascade of second-order sections b0, b1, b2, a1, a2.
struct OversamplingFilterSections
{
    static constexpr int numSections = 7;
    double s[numSections][5];
};

class OversamplingFilter
{
public:
    static constexpr int order = 14;
    static constexpr int numLanes = 2;

    // The set for exponent 1, 2 or 3; exponent 0 and any other value give the
    // all-zero set.
    static const OversamplingFilterCoefficients& coefficientsFor (int exponent) noexcept;

    // The 8x (exponent 3) set in second-order sections.
    static const OversamplingFilterSections& eightTimesSections() noexcept;

    // Whether the set of an exponent runs as sections (stepSections) rather
    // than in direct form (step, stepZeroStuffed).
    static constexpr bool usesSections (int exponent) noexcept { return exponent == 3; }

    OversamplingFilter() noexcept { clear(); }

    void clear() noexcept
    {
        for (auto& e : x)
            e[0] = e[1] = 0.0;
        for (auto& e : y)
            e[0] = e[1] = 0.0;
        for (auto& section : sectionState)
            for (auto& e : section)
                e[0] = e[1] = 0.0;
        pos = 0;
    }

    // One step of both lanes through the section cascade, in place.
    inline void stepSections (const OversamplingFilterSections& c, double& left, double& right) noexcept
    {
        double v[numLanes] = { left, right };
        for (int i = 0; i < OversamplingFilterSections::numSections; ++i)
        {
            const double* k = c.s[i];
            auto& st = sectionState[i];
            for (int lane = 0; lane < numLanes; ++lane)
            {
                const double in = v[lane];
                double out = k[0] * in + st[0][lane];
                out = (out + 1e-20) - 1e-20;
                st[0][lane] = (k[1] * in - k[3] * out) + st[1][lane];
                st[1][lane] = k[2] * in - k[4] * out;
                v[lane] = out;
            }
        }
        left = v[0];
        right = v[1];
    }

    // One step of both lanes, in place.
    inline void step (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        push (left, right);
        double num[numLanes], out[numLanes];
        for (int k = 0; k < numLanes; ++k)
        {
            num[k] = c.b[0] * (in (0, k) + in (14, k));
            num[k] += c.b[1] * (in (1, k) + in (13, k));
            num[k] += c.b[2] * (in (2, k) + in (12, k));
            num[k] += c.b[3] * (in (3, k) + in (11, k));
            num[k] += c.b[4] * (in (4, k) + in (10, k));
            num[k] += c.b[5] * (in (5, k) + in (9, k));
            num[k] += c.b[6] * (in (6, k) + in (8, k));
            num[k] += c.b[7] * in (7, k);
        }
        feedback (c, num, out);
        left = out[0];
        right = out[1];
    }

    // One step whose input is zero except at every Factor-th step; Phase is
    // the number of steps since the last non-zero input (0 = this one).
    template <int Factor, int Phase>
    inline void stepZeroStuffed (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        static_assert (Factor == 2 || Factor == 4 || Factor == 8, "oversampling factor");
        static_assert (Phase >= 0 && Phase < Factor, "phase");
        push (left, right);
        double num[numLanes] = { 0.0, 0.0 }, out[numLanes];
        addPair<Factor, Phase, 0> (c, num);
        addPair<Factor, Phase, 1> (c, num);
        addPair<Factor, Phase, 2> (c, num);
        addPair<Factor, Phase, 3> (c, num);
        addPair<Factor, Phase, 4> (c, num);
        addPair<Factor, Phase, 5> (c, num);
        addPair<Factor, Phase, 6> (c, num);
        addPair<Factor, Phase, 7> (c, num);
        feedback (c, num, out);
        left = out[0];
        right = out[1];
    }

private:
    static constexpr int ringSize = 16; // holds the 15 inputs (x0..x14) and 14 outputs

    // k-th newest input (0 = current) and k-th previous output of a lane.
    inline double in (int k, int lane) const noexcept { return x[pos + k][lane]; }
    inline double out (int k, int lane) const noexcept { return y[pos + k][lane]; }

    inline void push (double left, double right) noexcept
    {
        pos = (pos - 1) & (ringSize - 1);
        x[pos][0] = x[pos + ringSize][0] = left;
        x[pos][1] = x[pos + ringSize][1] = right;
    }

    // num - (a14 y14 + ... + a3 y3) - a2 y2 - a1 y1, flushed, stored as y0.
    inline void feedback (const OversamplingFilterCoefficients& c, const double* num, double* result) noexcept
    {
        for (int k = 0; k < numLanes; ++k)
        {
            double older = c.a[14] * out (14, k);
            older += c.a[13] * out (13, k);
            older += c.a[12] * out (12, k);
            older += c.a[11] * out (11, k);
            older += c.a[10] * out (10, k);
            older += c.a[9] * out (9, k);
            older += c.a[8] * out (8, k);
            older += c.a[7] * out (7, k);
            older += c.a[6] * out (6, k);
            older += c.a[5] * out (5, k);
            older += c.a[4] * out (4, k);
            older += c.a[3] * out (3, k);
            double v = (num[k] - older) - c.a[2] * out (2, k);
            v -= c.a[1] * out (1, k);
            result[k] = (v + 1e-20) - 1e-20;
        }
        for (int k = 0; k < numLanes; ++k)
            y[pos][k] = y[pos + ringSize][k] = result[k];
    }

    // Input k steps back is non-zero only when (k - Phase) is a multiple of Factor.
    template <int Factor, int Phase, int K>
    static constexpr bool nonZeroTap() noexcept
    {
        return K >= Phase && (K - Phase) % Factor == 0;
    }

    template <int Factor, int Phase, int K>
    static constexpr bool hasTerm() noexcept
    {
        return nonZeroTap<Factor, Phase, K>() || (K != 7 && nonZeroTap<Factor, Phase, 14 - K>());
    }

    template <int Factor, int Phase, int K>
    static constexpr bool hasTermBefore() noexcept
    {
        if constexpr (K == 0)
            return false;
        else
            return hasTerm<Factor, Phase, K - 1>() || hasTermBefore<Factor, Phase, K - 1>();
    }

    // Adds bK (xK + x(14-K)) (or b7 x7) to num, in the order step uses,
    // leaving out inputs that are zero.
    template <int Factor, int Phase, int K>
    inline void addPair (const OversamplingFilterCoefficients& c, double* num) const noexcept
    {
        constexpr bool first = nonZeroTap<Factor, Phase, K>();
        constexpr bool second = K != 7 && nonZeroTap<Factor, Phase, 14 - K>();
        constexpr bool started = hasTermBefore<Factor, Phase, K>();
        if constexpr (first || second)
        {
            for (int k = 0; k < numLanes; ++k)
            {
                double sum;
                if constexpr (first && second)
                    sum = in (K, k) + in (14 - K, k);
                else if constexpr (first)
                    sum = in (K, k);
                else
                    sum = in (14 - K, k);
                const double term = c.b[K] * sum;
                num[k] = started ? num[k] + term : term;
            }
        }
    }

    alignas (16) double x[2 * ringSize][numLanes];
    alignas (16) double y[2 * ringSize][numLanes];
    int pos = 0;
    alignas (16) double sectionState[OversamplingFilterSections::numSections][2][numLanes];
};
