#pragma once

// The 14th-order elliptic low-pass used on both sides of every oversampled
// section: once to interpolate the zero-stuffed input, once to band-limit the
// section's output before it is decimated. One fixed set per factor (2x, 4x,
// 8x), designed at the oversampled rate: flat to about 0.89 of the base rate's
// Nyquist frequency and at least 80 dB down from about 0.96 (2x), 0.98 (4x)
// and 1.0 (8x) of it, unity gain at DC. The sets are tabulated in direct form
// (coefficientsFor, the design's own form).
//
// They run in parallel form: the transfer function split into partial
// fractions, a constant plus seven second-order sections that all take the
// filter's input, each
//     w = u - a1 w' - a2 w''        (w', w'': its w one and two steps back)
//     section output = c0 w + c1 w'
// and the filter's output is direct u plus the sum of the section outputs.
// The sections were found from the poles of each set in 60-digit arithmetic
// (the residues stay below 3.3 in size, so the sum cancels little); the 8x set
// in particular, whose poles crowd near z = 1, would reach -70 dB of rounding
// noise as one 14th-order recursion but stays far below -130 dB this way.
// Why this form:
//   - the recursion is 2 multiplies and 2 adds per section and step; the
//     output sum is needed only for the outputs that are kept, so the
//     decimator skips it on the sub-samples it throws away, and the
//     interpolator skips the input terms of the stuffed zeros;
//   - the sections are independent, so a mono filter runs them two by two
//     in the two lanes of a packed register (about half the work of stereo),
//     while stereo runs left and right in the two lanes.
// A mono step gives bit for bit the left output of a stereo step: both sum
// the even sections and the odd sections apart, in the same order, and add
// the two sums last. The two layouts keep their own state; switching from
// one to the other moves the left lane's state over and starts a stereo
// right lane from silence.
//
// Leaving out exact zeros (a stuffed input, the products of an all-zero
// section) changes nothing but possibly the sign of a zero, so the loop's
// shortcuts give the same samples as the full per-sample steps.
//
// Subnormals: the states are flushed as (w + 1e-20) - 1e-20 every 8 steps,
// off the recursion: a state that starts a stretch at 0 or a multiple of
// about 1e-36 cannot decay to a subnormal in 8 steps (nor can a sum or
// difference of such values with the coefficients' products come out below
// about 1e-52). The decimator's outputs are flushed the same way, as they
// leave as floats.

#include "Dsp/Blocks/StereoLanes.h"

// A set in the direct form of its design.
struct OversamplingFilterCoefficients
{
    double b[8];  // b0..b7; b8..b14 mirror b6..b0
    double a[15]; // a0..a14, a0 = 1 (all zero for the unused 1x set)
};

// A set in parallel form: direct + sum of c0, c1 over 1 + a1 z^-1 + a2 z^-2.
struct OversamplingFilterParallelSet
{
    static constexpr int numSections = 7;
    double direct;
    double s[numSections][4]; // c0, c1, a1, a2
};

// A parallel set laid out for the packed steps: stereo with each coefficient
// in both lanes, mono with sections 2p and 2p + 1 side by side (the eighth
// section all zero). The feedback coefficients are stored negated (m = -a).
struct OversamplingFilterKernel
{
    static constexpr int numSections = OversamplingFilterParallelSet::numSections;
    static constexpr int numPairs = (numSections + 1) / 2;

    struct Section
    {
        StereoLanes m2, m1, c0, c1;
    };

    Section stereo[numSections];
    Section mono[numPairs];
    StereoLanes direct;
};

class OversamplingFilter
{
public:
    static constexpr int order = 14;

    // The set for exponent 1, 2 or 3; exponent 0 and any other value give the
    // all-zero set.
    static const OversamplingFilterCoefficients& coefficientsFor (int exponent) noexcept;
    static const OversamplingFilterParallelSet& parallelSetFor (int exponent) noexcept;
    static const OversamplingFilterKernel& kernelFor (int exponent) noexcept;

    OversamplingFilter() noexcept { clear(); }

    void clear() noexcept
    {
        const StereoLanes zero = StereoLanes::splat (0.0);
        for (auto& r : stereoState)
            for (auto& w : r)
                w = zero;
        for (auto& r : monoState)
            for (auto& w : r)
                w = zero;
        newest = 0;
        stepsSinceFlush = 0;
        monoLayout = false;
    }

    // One step of both lanes, in place. FlushOutput: the output leaves the
    // filter as a float (the decimator).
    template <bool FlushOutput>
    FDEK_FILTER_INLINE void step (const OversamplingFilterKernel& k, double& left, double& right) noexcept
    {
        useStereoLayout();
        const StereoLanes in[1] = { StereoLanes::of (left, right) };
        StereoLanes sums[2][1];
        runSections<1, false, true, Kernel::numSections> (k.stereo, stereoState, in[0], in, sums);
        StereoLanes y = (sums[0][0] + sums[1][0]) + k.direct * in[0];
        if constexpr (FlushOutput)
            y = y.flushed();
        left = y.left();
        right = y.right();
    }

    template <bool FlushOutput>
    FDEK_FILTER_INLINE void stepMono (const OversamplingFilterKernel& k, double& sample) noexcept
    {
        useMonoLayout();
        const StereoLanes in[1] = { StereoLanes::splat (sample) };
        StereoLanes sums[1][1];
        runSections<1, false, true, Kernel::numPairs> (k.mono, monoState, in[0], in, sums);
        const double y = (sums[0][0].left() + sums[0][0].right()) + k.direct.left() * sample;
        sample = FlushOutput ? LaneMath::flushed (y) : y;
    }

    // The interpolation of one input sample into Factor outputs (the input
    // u, then Factor - 1 stuffed zeros whose terms are left out), and the
    // decimation of Factor sub-samples down to the output of the first. Each
    // gives bit for bit what Factor single steps give, but runs section by
    // section: a section's coefficients and states are loaded once for all
    // Factor steps and its recursion stays in registers (loads, not
    // arithmetic, bound the single steps).
    template <int Factor>
    FDEK_FILTER_INLINE void interpolateSample (const OversamplingFilterKernel& k, double* left, double* right) noexcept
    {
        const StereoLanes u = StereoLanes::of (left[0], right[0]);
        StereoLanes sums[2][Factor];
        runSections<Factor, true, false, Kernel::numSections> (k.stereo, stereoState, u, nullptr, sums);
        for (int p = 0; p < Factor; ++p)
        {
            StereoLanes y = sums[0][p] + sums[1][p];
            if (p == 0)
                y = y + k.direct * u;
            left[p] = y.left();
            right[p] = y.right();
        }
    }

    template <int Factor>
    FDEK_FILTER_INLINE void interpolateSampleMono (const OversamplingFilterKernel& k, double* samples) noexcept
    {
        const double input = samples[0];
        StereoLanes sums[1][Factor];
        runSections<Factor, true, false, Kernel::numPairs> (k.mono, monoState, StereoLanes::splat (input), nullptr,
                                                            sums);
        for (int p = 0; p < Factor; ++p)
        {
            double y = sums[0][p].left() + sums[0][p].right();
            if (p == 0)
                y = y + k.direct.left() * input;
            samples[p] = y;
        }
    }

    template <int Factor>
    FDEK_FILTER_INLINE void decimateSample (const OversamplingFilterKernel& k, double* left, double* right) noexcept
    {
        StereoLanes in[Factor];
        for (int p = 0; p < Factor; ++p)
            in[p] = StereoLanes::of (left[p], right[p]);
        StereoLanes sums[2][1];
        runSections<Factor, false, true, Kernel::numSections> (k.stereo, stereoState, in[0], in, sums);
        const StereoLanes y = ((sums[0][0] + sums[1][0]) + k.direct * in[0]).flushed();
        left[0] = y.left();
        right[0] = y.right();
    }

    template <int Factor>
    FDEK_FILTER_INLINE void decimateSampleMono (const OversamplingFilterKernel& k, double* samples) noexcept
    {
        StereoLanes in[Factor];
        for (int p = 0; p < Factor; ++p)
            in[p] = StereoLanes::splat (samples[p]);
        StereoLanes sums[1][1];
        runSections<Factor, false, true, Kernel::numPairs> (k.mono, monoState, in[0], in, sums);
        samples[0] = LaneMath::flushed ((sums[0][0].left() + sums[0][0].right()) + k.direct.left() * samples[0]);
    }

    // The loops call these once per block, then the unchecked steps above.
    void useStereoLayout() noexcept
    {
        if (monoLayout)
            moveToStereoLayout();
    }

    void useMonoLayout() noexcept
    {
        if (! monoLayout)
            moveToMonoLayout();
    }

private:
    using Kernel = OversamplingFilterKernel;

    // Factor steps of every section (N of them, in their layout), section by
    // section. Interpolating: the input u at the first step, zeros after it,
    // and the outputs of all steps wanted; decimating: an input per step (in)
    // and the output of the first step alone. A section's output terms are
    // summed into sums[0] (even sections) and sums[1] (odd ones) in stereo
    // and into sums[0] in mono (where its lanes are those two sums), per
    // step, in the order of the single steps. The states are flushed where
    // the single steps would flush them.
    template <int Factor, bool Interpolating, bool FirstOutputOnly, int N, typename Sums>
    FDEK_FILTER_INLINE void runSections (const Kernel::Section* sections, StereoLanes (&state)[2][N], StereoLanes u,
                                         const StereoLanes* in, Sums& sums) noexcept
    {
        constexpr bool split = N == Kernel::numSections;
        constexpr int numOutputs = FirstOutputOnly ? 1 : Factor;
        const bool flushNow = stepsSinceFlush + Factor >= flushInterval;
        stepsSinceFlush = flushNow ? 0 : stepsSinceFlush + Factor;
        StereoLanes* lastRow = state[newest];
        StereoLanes* olderRow = state[newest ^ 1];
        // Up to four sections at a time, step by step: one section's
        // recursion alone is a chain of dependent multiplies and adds.
        constexpr int maxGroup = 4;
        FDEK_UNROLL for (int i0 = 0; i0 < N; i0 += maxGroup)
        {
            const int group = N - i0 < maxGroup ? N - i0 : maxGroup;
            StereoLanes m2[maxGroup], m1[maxGroup], c0[maxGroup], c1[maxGroup], w1[maxGroup], w2[maxGroup];
            FDEK_UNROLL for (int g = 0; g < group; ++g)
            {
                const Kernel::Section& s = sections[i0 + g];
                m2[g] = s.m2;
                m1[g] = s.m1;
                c0[g] = s.c0;
                c1[g] = s.c1;
                w1[g] = lastRow[i0 + g];
                w2[g] = olderRow[i0 + g];
            }
            for (int p = 0; p < Factor; ++p)
                FDEK_UNROLL for (int g = 0; g < group; ++g)
                {
                    const int i = i0 + g;
                    StereoLanes w = m2[g] * w2[g];
                    if constexpr (Interpolating)
                    {
                        if (p == 0)
                            w = u + w;
                    }
                    else
                        w = in[p] + w;
                    w = w + m1[g] * w1[g];
                    if (p < numOutputs)
                    {
                        const StereoLanes t = c0[g] * w + c1[g] * w1[g];
                        StereoLanes& sum = sums[split ? i % 2 : 0][p];
                        sum = i < (split ? 2 : 1) ? t : sum + t;
                    }
                    w2[g] = w1[g];
                    w1[g] = w;
                }
            FDEK_UNROLL for (int g = 0; g < group; ++g)
            {
                if (flushNow)
                {
                    w1[g] = w1[g].flushed();
                    w2[g] = w2[g].flushed();
                }
                // After an odd number of steps the rows swap roles.
                (Factor % 2 == 0 ? lastRow : olderRow)[i0 + g] = w1[g];
                (Factor % 2 == 0 ? olderRow : lastRow)[i0 + g] = w2[g];
            }
        }
        if constexpr (Factor % 2 != 0)
            newest ^= 1;
    }

    void moveToMonoLayout() noexcept;
    void moveToStereoLayout() noexcept;

    static constexpr int flushInterval = 8;

    // [row][section]: stereoState[newest] holds w', the other row w''. An
    // odd number of steps swaps the rows' roles instead of moving values.
    alignas (16) StereoLanes stereoState[2][Kernel::numSections];
    // [row][pair]: the left lanes of sections 2p and 2p + 1.
    alignas (16) StereoLanes monoState[2][Kernel::numPairs];
    int newest = 0;
    int stepsSinceFlush = 0;
    bool monoLayout = false;
};
