#pragma once

// Bilinear transform of analog circuit sections, and the per-sample kernels
// that run the result.
//
// A circuit section is H(s) = Num(s) / Den(s): two polynomials of order N
// (1..6) given as N+1 doubles in ascending powers of s. It becomes a digital
// filter of order N by s = 2 fs (1 - z^-1) / (1 + z^-1), without pre-warping,
// normalised by a0 = Den(2 fs).
//
// Realisation. Orders 1 and 2 are transformed as one polynomial each: the
// result is the plain direct form y = b0 x + .. + bN x[n-N] - a1 y[n-1] - ..
// A single polynomial in z^-1 cannot carry higher orders in double precision:
// with a low corner at an oversampled rate the poles crowd around z = 1 and
// the rounded coefficients of a fifth-order polynomial miss the response by
// up to 100 %. From order 3 on the analog polynomials are therefore factored
// (their roots found once per design, never per sample), the roots grouped
// into second-order sections (plus one first-order section for an odd order),
// each section transformed on its own and the filter run as a cascade. The
// transfer function is the same; the cascade holds it to round-off.
//
// Coefficient set layout (numCoefficients (N) doubles): for each of the N/2
// biquads a1 a2 b0 b1 b2, then, for an odd order, a1 b0 b1 of the first-order
// section, which runs last. For orders 1 and 2 this is exactly the direct
// form's a1..aN b0..bN. Each section's denominator is normalised to a0 = 1;
// the overall gain sits in the first section's numerator. Ramping such a set
// element by element ramps every section on its own: a straight line between
// two stable sections is stable, which is not true of a line between two
// stable fifth-order polynomials.
//
// Filter state per channel: 2N doubles for direct form I (x1 x2 y1 y2 per
// biquad, then x1 y1), N for direct form II and transposed direct form II
// (two per biquad, then one).

namespace BilinearDesign
{
    constexpr int maxOrder = 6;

    constexpr int numBiquads (int order) noexcept { return order / 2; }
    constexpr int numCoefficients (int order) noexcept { return 5 * (order / 2) + 3 * (order % 2); }

    double factorial (int n) noexcept;

    // Coefficient of z^-k of P(s) (1 + z^-1)^N under s = 2 fs (1 - z^-1) / (1 + z^-1):
    // sum over i of (2 fs)^i p[i] sum over j of (-1)^j C(i, j) C(N - i, k - j).
    double bilinearCoefficient (const double* polynomial, int order, int k, double sampleRate) noexcept;

    // Designs the digital filter of (den, num) at the given rate into a0 (= Den(2 fs))
    // and the coefficient set. Returns false and writes nothing when Den(2 fs) is zero
    // or not finite, or when any coefficient of the design would not be finite.
    // 'reference', if given, is the set in use, which a ramp will start from: the
    // biquads come in the order that matches its sections best.
    bool design (const double* den, const double* num, int order, double sampleRate,
                 double& a0, double* coefficients, const double* reference = nullptr) noexcept;

    // The matched design of a first- or second-order section at rates where
    // the bilinear transform bends the top of the band: each pole and zero s
    // of the analog section goes to z = e^(s / fs) (a zero at s = 0 to
    // z = 1), and the gain is set so that the digital response equals the
    // analog one at 1 kHz (sign included). The bilinear transform maps the
    // whole analog axis into the band, so a network still rising at 20 kHz
    // reaches its high-frequency asymptote at the band edge: a bright RC
    // network at 44.1 or 48 kHz comes out 4-6 dB hot at 20 kHz, where the
    // matched section errs by 1-2 dB the other way. Only networks whose
    // numerator and denominator both have the full degree are matched: one
    // that falls at the top (a zero at infinity) comes out of the bilinear
    // transform cut there, never hot, and the matched form would lift it.
    // Orders 3 and up are matched section by section, the sections grouped
    // as design() groups them, the gain set at 1 kHz for the whole cascade.
    // Falls back to design() for a network of lower degree and for a
    // response that vanishes at 1 kHz; same contract as design() otherwise.
    bool designMatched (const double* den, const double* num, int order, double sampleRate, double& a0,
                        double* coefficients) noexcept;

    // The magnitude-matched design of an RC section still rising (or falling)
    // at 20 kHz, whose upper pole lies past half the rate: designMatched's
    // image of such a section comes out 1-3 dB low at 20 kHz, the bilinear
    // transform's 3-5 dB hot. The magnitude equals the analog one at DC (for
    // a zero at DC, in the limit: the network's slope there), at 4 and at
    // 18 kHz (0.45 fs and 2/9 of it below 40 kHz). Two shapes are fitted:
    // - first order without a zero at DC: the pole, the zero and the gain;
    // - second order with a zero at DC and real poles, s (b1 + b2 s) /
    //   (a0 + a1 s + a2 s^2) (a coupling or volume network): the zero at DC
    //   stays at z = 1 and the lower pole is matched (z = e^(s / fs)); the
    //   other pole and zero and the gain are fitted.
    // The volume networks and treble lift of our preamps then follow their
    // circuit within 0.45 dB up to 20 kHz (0.03 dB up to 2 kHz) at 44.1 and
    // 48 kHz. Other shapes, and a fit that would leave the unit circle, take
    // designMatched; same contract as design() otherwise.
    bool designMagnitudeMatched (const double* den, const double* num, int order, double sampleRate, double& a0,
                                 double* coefficients) noexcept;

    // Real factors of a polynomial: p[degree] times the product of (s - roots[i]) and
    // of (s^2 + c1[i] s + c0[i]) (complex root pairs) equals the polynomial to within
    // round-off in its coefficients, clustered roots included.
    struct RealFactors
    {
        int numLinear = 0;
        double roots[maxOrder] = {};
        int numQuadratic = 0;
        double c1[maxOrder / 2] = {};
        double c0[maxOrder / 2] = {};
    };

    // Factors p[0] + p[1] s + .. + p[degree] s^degree (degree 1..maxOrder, p[0] and
    // p[degree] nonzero). Returns false for other input or coefficients that are not finite.
    bool factorise (const double* polynomial, int degree, RealFactors& factors) noexcept;
}

namespace BilinearKernels
{
    constexpr double guardConstant = 1.0e-20;

    // A direct-form-I section's history, h = { x[n-1], x[n-2], y[n-1], y[n-2] },
    // moved on by one sample that took input x and gave output y.
    template <class T>
    inline void advanceSectionHistory (T* h, T x, T y) noexcept
    {
        h[1] = h[0];
        h[0] = x;
        h[3] = h[2];
        h[2] = y;
    }

    // Direct form I, summed from the oldest input to the newest and then from
    // the oldest output to the newest (the newest output enters last, which
    // keeps the recursion's own latency short). With Guard, each section's
    // output goes through (v - 1e-20) + 1e-20, which sets results below about
    // 7.5e-37 to exactly 0 and keeps the recursion out of subnormal numbers.
    template <int N, bool Guard>
    inline double directFormI (const double* c, double* h, double x) noexcept
    {
        for (int s = 0; s < N / 2; ++s, c += 5, h += 4)
        {
            double v = c[4] * h[1] + c[3] * h[0] + c[2] * x - c[1] * h[3] - c[0] * h[2];
            if constexpr (Guard)
                v = (v - guardConstant) + guardConstant;
            advanceSectionHistory (h, x, v);
            x = v;
        }
        if constexpr (N % 2 != 0)
        {
            double v = c[2] * h[0] + c[1] * x - c[0] * h[1];
            if constexpr (Guard)
                v = (v - guardConstant) + guardConstant;
            h[0] = x;
            h[1] = v;
            x = v;
        }
        return x;
    }

    // Direct form II: w0 = x - a1 w1 - a2 w2, y = b0 w0 + b1 w1 + b2 w2.
    template <int N>
    inline double directFormII (const double* c, double* w, double x) noexcept
    {
        for (int s = 0; s < N / 2; ++s, c += 5, w += 2)
        {
            const double w0 = x - c[0] * w[0] - c[1] * w[1];
            x = c[2] * w0 + c[3] * w[0] + c[4] * w[1];
            w[1] = w[0];
            w[0] = w0;
        }
        if constexpr (N % 2 != 0)
        {
            const double w0 = x - c[0] * w[0];
            x = c[1] * w0 + c[2] * w[0];
            w[0] = w0;
        }
        return x;
    }

    // Transposed direct form II: y = b0 x + s1, s1 = (b1 x + s2) - a1 y, s2 = b2 x - a2 y.
    // With Guard, each section's output goes through the guard of direct form I:
    // a section whose input and output are 0 clears its states in two samples.
    template <int N, bool Guard = false>
    inline double transposedDirectFormII (const double* c, double* s, double x) noexcept
    {
        for (int k = 0; k < N / 2; ++k, c += 5, s += 2)
        {
            double y = c[2] * x + s[0];
            if constexpr (Guard)
                y = (y - guardConstant) + guardConstant;
            s[0] = (c[3] * x + s[1]) - c[0] * y;
            s[1] = c[4] * x - c[1] * y;
            x = y;
        }
        if constexpr (N % 2 != 0)
        {
            double y = c[1] * x + s[0];
            if constexpr (Guard)
                y = (y - guardConstant) + guardConstant;
            s[0] = c[2] * x - c[0] * y;
            x = y;
        }
        return x;
    }
}
