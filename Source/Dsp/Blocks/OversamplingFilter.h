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

// A left/right pair of doubles with packed arithmetic: GCC and Clang vector
// extensions where available (one SSE2/NEON register), a plain pair elsewhere.
// Each lane is computed exactly as scalar code would.
struct StereoLanes
{
#if defined(__GNUC__) || defined(__clang__)
    typedef double Vector __attribute__ ((vector_size (16)));
    Vector v;

    static StereoLanes of (double left, double right) noexcept { return { Vector { left, right } }; }
    static StereoLanes splat (double value) noexcept { return { Vector { value, value } }; }
    double left() const noexcept { return v[0]; }
    double right() const noexcept { return v[1]; }
    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { a.v + b.v }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { a.v - b.v }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { a.v * b.v }; }
#else
    double v[2];

    static StereoLanes of (double left, double right) noexcept { return { { left, right } }; }
    static StereoLanes splat (double value) noexcept { return { { value, value } }; }
    double left() const noexcept { return v[0]; }
    double right() const noexcept { return v[1]; }
    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
#endif

    // (v + 1e-20) - 1e-20: values too small to survive the sum become 0.
    StereoLanes flushed() const noexcept
    {
        const StereoLanes tiny = splat (1e-20);
        return (*this + tiny) - tiny;
    }
};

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
        const StereoLanes zero = StereoLanes::splat (0.0);
        for (auto& e : x)
            e = zero;
        for (auto& e : y)
            e = zero;
        for (auto& section : sectionState)
            section[0] = section[1] = zero;
        pos = 0;
    }

    // One step of both lanes through the section cascade (transposed direct
    // form II per section), in place.
    inline void stepSections (const OversamplingFilterSections& c, double& left, double& right) noexcept
    {
        StereoLanes v = StereoLanes::of (left, right);
        for (int i = 0; i < OversamplingFilterSections::numSections; ++i)
        {
            const double* k = c.s[i];
            StereoLanes* st = sectionState[i];
            // The zeros lie on the unit circle, so b2 = b0 and b0 x serves twice.
            const StereoLanes b0x = StereoLanes::splat (k[0]) * v;
            const StereoLanes out = (b0x + st[0]).flushed();
            st[0] = (StereoLanes::splat (k[1]) * v + st[1]) - StereoLanes::splat (k[3]) * out;
            st[1] = b0x - StereoLanes::splat (k[4]) * out;
            v = out;
        }
        left = v.left();
        right = v.right();
    }

    // One direct-form step of both lanes, in place.
    inline void step (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        push (left, right);
        StereoLanes num = b (c, 0) * (in (0) + in (14));
        num = num + b (c, 1) * (in (1) + in (13));
        num = num + b (c, 2) * (in (2) + in (12));
        num = num + b (c, 3) * (in (3) + in (11));
        num = num + b (c, 4) * (in (4) + in (10));
        num = num + b (c, 5) * (in (5) + in (9));
        num = num + b (c, 6) * (in (6) + in (8));
        num = num + b (c, 7) * in (7);
        finish (c, num, left, right);
    }

    // One step whose input is zero except at every Factor-th step; Phase is
    // the number of steps since the last non-zero input (0 = this one).
    template <int Factor, int Phase>
    inline void stepZeroStuffed (const OversamplingFilterCoefficients& c, double& left, double& right) noexcept
    {
        static_assert (Factor == 2 || Factor == 4 || Factor == 8, "oversampling factor");
        static_assert (Phase >= 0 && Phase < Factor, "phase");
        push (left, right);
        StereoLanes num = StereoLanes::splat (0.0);
        addPair<Factor, Phase, 0> (c, num);
        addPair<Factor, Phase, 1> (c, num);
        addPair<Factor, Phase, 2> (c, num);
        addPair<Factor, Phase, 3> (c, num);
        addPair<Factor, Phase, 4> (c, num);
        addPair<Factor, Phase, 5> (c, num);
        addPair<Factor, Phase, 6> (c, num);
        addPair<Factor, Phase, 7> (c, num);
        finish (c, num, left, right);
    }

private:
    static constexpr int ringSize = 16; // holds the 15 inputs (x0..x14) and 14 outputs

    static StereoLanes b (const OversamplingFilterCoefficients& c, int k) noexcept { return StereoLanes::splat (c.b[k]); }
    static StereoLanes a (const OversamplingFilterCoefficients& c, int k) noexcept { return StereoLanes::splat (c.a[k]); }

    // k-th newest input (0 = current) and k-th previous output.
    inline StereoLanes in (int k) const noexcept { return x[pos + k]; }
    inline StereoLanes out (int k) const noexcept { return y[pos + k]; }

    inline void push (double left, double right) noexcept
    {
        pos = (pos - 1) & (ringSize - 1);
        x[pos] = x[pos + ringSize] = StereoLanes::of (left, right);
    }

    // num - (a14 y14 + ... + a3 y3) - a2 y2 - a1 y1, flushed, stored as y0.
    inline void finish (const OversamplingFilterCoefficients& c, StereoLanes num, double& left, double& right) noexcept
    {
        StereoLanes older = a (c, 14) * out (14);
        older = older + a (c, 13) * out (13);
        older = older + a (c, 12) * out (12);
        older = older + a (c, 11) * out (11);
        older = older + a (c, 10) * out (10);
        older = older + a (c, 9) * out (9);
        older = older + a (c, 8) * out (8);
        older = older + a (c, 7) * out (7);
        older = older + a (c, 6) * out (6);
        older = older + a (c, 5) * out (5);
        older = older + a (c, 4) * out (4);
        older = older + a (c, 3) * out (3);
        StereoLanes v = (num - older) - a (c, 2) * out (2);
        v = (v - a (c, 1) * out (1)).flushed();
        y[pos] = y[pos + ringSize] = v;
        left = v.left();
        right = v.right();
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
    inline void addPair (const OversamplingFilterCoefficients& c, StereoLanes& num) const noexcept
    {
        constexpr bool first = nonZeroTap<Factor, Phase, K>();
        constexpr bool second = K != 7 && nonZeroTap<Factor, Phase, 14 - K>();
        constexpr bool started = hasTermBefore<Factor, Phase, K>();
        if constexpr (first || second)
        {
            StereoLanes sum;
            if constexpr (first && second)
                sum = in (K) + in (14 - K);
            else if constexpr (first)
                sum = in (K);
            else
                sum = in (14 - K);
            const StereoLanes term = b (c, K) * sum;
            if constexpr (started)
                num = num + term;
            else
                num = term;
        }
    }

    alignas (16) StereoLanes x[2 * ringSize];
    alignas (16) StereoLanes y[2 * ringSize];
    alignas (16) StereoLanes sectionState[OversamplingFilterSections::numSections][2];
    int pos = 0;
};
