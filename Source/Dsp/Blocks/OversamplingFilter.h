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
// newest-first history is always one contiguous run and nothing is shifted
// (LaneHistory). Every step also has a mono form (the ...Mono functions): the
// left lane alone, bit for bit as the stereo step computes it, with the
// right lane's state kept silent.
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
// II, the states flushed the same way every 8 steps), which keeps that noise below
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

#include "Dsp/Blocks/StereoLanes.h"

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
        history.clear();
        const StereoLanes zero = StereoLanes::splat (0.0);
        for (auto& section : sectionState)
            section[0] = section[1] = zero;
        stepsSinceFlush = 0;
    }

    // One step of both lanes through the section cascade (transposed direct
    // form II per section), in place.
    inline void stepSections (const OversamplingFilterSections& c, double& left, double& right) noexcept
    {
        unpack (sectionsStep<false> (c, StereoLanes::of (left, right)), left, right);
    }

    inline void stepSectionsMono (const OversamplingFilterSections& c, double& sample) noexcept
    {
        sample = sectionsStep<false> (c, sample);
    }

    // The same for an input known to be a stuffed zero (the interpolator).
    inline void stepSectionsZero (const OversamplingFilterSections& c, double& left, double& right) noexcept
    {
        unpack (sectionsStep<true> (c, StereoLanes::splat (0.0)), left, right);
    }

    inline void stepSectionsZeroMono (const OversamplingFilterSections& c, double& sample) noexcept
    {
        sample = sectionsStep<true> (c, 0.0);
    }

    // One direct-form step of both lanes, in place.
    inline void step (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        unpack (directStep (c, StereoLanes::of (left, right)), left, right);
    }

    inline void stepMono (const OversamplingFilterCoefficients& c, double& sample) noexcept
    {
        sample = directStep (c, sample);
    }

    // One step whose input is zero except at every Factor-th step; Phase is
    // the number of steps since the last non-zero input (0 = this one).
    template <int Factor, int Phase>
    inline void stepZeroStuffed (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        unpack (zeroStuffedStep<Factor, Phase> (c, StereoLanes::of (left, right)), left, right);
    }

    template <int Factor, int Phase>
    inline void stepZeroStuffedMono (const OversamplingFilterCoefficients& c, double& sample) noexcept
    {
        sample = zeroStuffedStep<Factor, Phase> (c, sample);
    }

private:
    static void unpack (StereoLanes v, double& left, double& right) noexcept
    {
        left = v.left();
        right = v.right();
    }

    template <typename L>
    static L b (const OversamplingFilterCoefficients& c, int k) noexcept { return LaneMath::splat<L> (c.b[k]); }
    template <typename L>
    static L a (const OversamplingFilterCoefficients& c, int k) noexcept { return LaneMath::splat<L> (c.a[k]); }

    // ZeroInput: the input is a stuffed zero, so the first section's input
    // products are known to be 0 and are left out; that changes nothing but
    // possibly the sign of a state that is exactly zero.
    template <bool ZeroInput, typename L>
    inline L sectionsStep (const OversamplingFilterSections& c, L v) noexcept
    {
        int first = 0;
        if constexpr (ZeroInput)
        {
            const double* k = c.s[0];
            StereoLanes* st = sectionState[0];
            const L out = LaneMath::load<L> (st[0]);
            st[0] = LaneMath::widen (LaneMath::load<L> (st[1]) - LaneMath::splat<L> (k[3]) * out);
            st[1] = LaneMath::widen (LaneMath::splat<L> (0.0) - LaneMath::splat<L> (k[4]) * out);
            v = out;
            first = 1;
        }
        for (int i = first; i < OversamplingFilterSections::numSections; ++i)
        {
            const double* k = c.s[i];
            StereoLanes* st = sectionState[i];
            // The zeros lie on the unit circle, so b2 = b0 and b0 x serves twice.
            const L b0x = LaneMath::splat<L> (k[0]) * v;
            const L out = b0x + LaneMath::load<L> (st[0]);
            st[0] = LaneMath::widen ((LaneMath::splat<L> (k[1]) * v + LaneMath::load<L> (st[1])) - LaneMath::splat<L> (k[3]) * out);
            st[1] = LaneMath::widen (b0x - LaneMath::splat<L> (k[4]) * out);
            v = out;
        }
        if (++stepsSinceFlush == flushInterval)
            flushSectionStates();
        return v;
    }

    // The section states are flushed every few steps instead of each
    // section's output every step: the flush stays off the recursion, and a
    // state that starts a stretch at a multiple of about 1e-36 cannot decay
    // to a subnormal in 8 steps (nor can a sum or difference of such values
    // with the coefficients' products come out below about 1e-52).
    void flushSectionStates() noexcept
    {
        stepsSinceFlush = 0;
        for (auto& section : sectionState)
        {
            section[0] = section[0].flushed();
            section[1] = section[1].flushed();
        }
    }

    template <typename L>
    inline L directStep (const OversamplingFilterCoefficients& c, L input) noexcept
    {
        history.push (input);
        auto in = [this] (int k) noexcept { return history.in<L> (k); };
        L num = b<L> (c, 0) * (in (0) + in (14));
        num = num + b<L> (c, 1) * (in (1) + in (13));
        num = num + b<L> (c, 2) * (in (2) + in (12));
        num = num + b<L> (c, 3) * (in (3) + in (11));
        num = num + b<L> (c, 4) * (in (4) + in (10));
        num = num + b<L> (c, 5) * (in (5) + in (9));
        num = num + b<L> (c, 6) * (in (6) + in (8));
        num = num + b<L> (c, 7) * in (7);
        return finish (c, num);
    }

    template <int Factor, int Phase, typename L>
    inline L zeroStuffedStep (const OversamplingFilterCoefficients& c, L input) noexcept
    {
        static_assert (Factor == 2 || Factor == 4 || Factor == 8, "oversampling factor");
        static_assert (Phase >= 0 && Phase < Factor, "phase");
        history.push (input);
        L num = LaneMath::splat<L> (0.0);
        addPair<Factor, Phase, 0> (c, num);
        addPair<Factor, Phase, 1> (c, num);
        addPair<Factor, Phase, 2> (c, num);
        addPair<Factor, Phase, 3> (c, num);
        addPair<Factor, Phase, 4> (c, num);
        addPair<Factor, Phase, 5> (c, num);
        addPair<Factor, Phase, 6> (c, num);
        addPair<Factor, Phase, 7> (c, num);
        return finish (c, num);
    }

    // num - (a14 y14 + ... + a3 y3) - a2 y2 - a1 y1, flushed, stored as y0.
    template <typename L>
    inline L finish (const OversamplingFilterCoefficients& c, L num) noexcept
    {
        auto out = [this] (int k) noexcept { return history.out<L> (k); };
        L older = a<L> (c, 14) * out (14);
        older = older + a<L> (c, 13) * out (13);
        older = older + a<L> (c, 12) * out (12);
        older = older + a<L> (c, 11) * out (11);
        older = older + a<L> (c, 10) * out (10);
        older = older + a<L> (c, 9) * out (9);
        older = older + a<L> (c, 8) * out (8);
        older = older + a<L> (c, 7) * out (7);
        older = older + a<L> (c, 6) * out (6);
        older = older + a<L> (c, 5) * out (5);
        older = older + a<L> (c, 4) * out (4);
        older = older + a<L> (c, 3) * out (3);
        L v = (num - older) - a<L> (c, 2) * out (2);
        v = LaneMath::flushed (v - a<L> (c, 1) * out (1));
        history.setOutput (v);
        return v;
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
    template <int Factor, int Phase, int K, typename L>
    inline void addPair (const OversamplingFilterCoefficients& c, L& num) const noexcept
    {
        constexpr bool first = nonZeroTap<Factor, Phase, K>();
        constexpr bool second = K != 7 && nonZeroTap<Factor, Phase, 14 - K>();
        constexpr bool started = hasTermBefore<Factor, Phase, K>();
        if constexpr (first || second)
        {
            L sum;
            if constexpr (first && second)
                sum = history.in<L> (K) + history.in<L> (14 - K);
            else if constexpr (first)
                sum = history.in<L> (K);
            else
                sum = history.in<L> (14 - K);
            const L term = b<L> (c, K) * sum;
            if constexpr (started)
                num = num + term;
            else
                num = term;
        }
    }

    LaneHistory<16> history; // inputs x0..x14, outputs y1..y14
    alignas (16) StereoLanes sectionState[OversamplingFilterSections::numSections][2];
    static constexpr int flushInterval = 8;
    int stepsSinceFlush = 0;
};
