#pragma once

// Helpers for the circuit-stage tests: a small nodal-analysis solver for RC
// networks (complex admittance matrix solved by Gaussian elimination in long
// double), the analog response at the frequency the bilinear transform maps a
// digital frequency to, and the measured response of a stage (its impulse
// response run until it has died away, transformed at a few frequencies).

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace StageTest
{
    using Complex = std::complex<long double>;

    // Which controls a stage has.
    template <class S, class = void> struct HasSetLow : std::false_type {};
    template <class S> struct HasSetLow<S, std::void_t<decltype (std::declval<S&>().setLow (0.0f))>> : std::true_type {};
    template <class S, class = void> struct HasSetMaster : std::false_type {};
    template <class S> struct HasSetMaster<S, std::void_t<decltype (std::declval<S&>().setMaster (0.0f))>> : std::true_type {};
    template <class S, class = void> struct HasSetPresence : std::false_type {};
    template <class S> struct HasSetPresence<S, std::void_t<decltype (std::declval<S&>().setPresence (0.0f))>> : std::true_type {};
    template <class S, class = void> struct HasSetGain : std::false_type {};
    template <class S> struct HasSetGain<S, std::void_t<decltype (std::declval<S&>().setGain (0.0f))>> : std::true_type {};
    template <class S, class = void> struct HasRamp : std::false_type {};
    template <class S> struct HasRamp<S, std::void_t<decltype (std::declval<S&>().startCoefficientRamp())>> : std::true_type {};
    constexpr long double pi = 3.14159265358979323846264338327950288L;

    // s = j 2 fs tan (pi f / fs): the analog frequency that the bilinear
    // transform without pre-warping maps to f at the rate fs.
    inline Complex warpedS (double f, double fs)
    {
        return { 0.0L, 2.0L * (long double) fs * std::tan (pi * (long double) f / (long double) fs) };
    }

    inline Complex evaluatePolynomial (const double* p, int order, Complex s)
    {
        Complex v = 0.0L;
        for (int i = order; i >= 0; --i)
            v = v * s + (long double) p[i];
        return v;
    }

    //==========================================================================
    // A linear network of resistors and capacitors between numbered nodes.
    // Node 0 is ground, node 1 the input, driven by an ideal 1 V source.
    class Network
    {
    public:
        static constexpr int ground = 0;
        static constexpr int input = 1;

        // A resistance of 0 ohms (a pot turned to its end) becomes 1 micro-ohm.
        void resistor (int a, int b, double ohms) { elements.push_back ({ a, b, std::max (ohms, 1.0e-6), false }); }
        void capacitor (int a, int b, double farads) { elements.push_back ({ a, b, farads, true }); }

        // Voltage at `output` for the 1 V input, at the complex frequency s.
        Complex transfer (int output, Complex s) const
        {
            int numNodes = 2;
            for (const auto& e : elements)
                numNodes = std::max ({ numNodes, e.a + 1, e.b + 1 });
            const int n = numNodes - 2; // unknowns: nodes 2..
            std::vector<std::vector<Complex>> y ((size_t) n, std::vector<Complex> ((size_t) n + 1, 0.0L));

            for (const auto& e : elements)
            {
                const Complex g = e.capacitor ? s * (long double) e.value : Complex (1.0L / (long double) e.value);
                stamp (y, e.a, e.b, g);
            }

            // Gaussian elimination with partial pivoting.
            for (int col = 0; col < n; ++col)
            {
                int pivot = col;
                for (int r = col + 1; r < n; ++r)
                    if (std::abs (y[(size_t) r][(size_t) col]) > std::abs (y[(size_t) pivot][(size_t) col]))
                        pivot = r;
                std::swap (y[(size_t) col], y[(size_t) pivot]);
                for (int r = 0; r < n; ++r)
                {
                    if (r == col)
                        continue;
                    const Complex f = y[(size_t) r][(size_t) col] / y[(size_t) col][(size_t) col];
                    for (int c = col; c <= n; ++c)
                        y[(size_t) r][(size_t) c] -= f * y[(size_t) col][(size_t) c];
                }
            }
            if (output == input)
                return 1.0L;
            const int row = output - 2;
            return y[(size_t) row][(size_t) n] / y[(size_t) row][(size_t) row];
        }

    private:
        struct Element
        {
            int a, b;
            double value;
            bool capacitor;
        };

        // Rows and columns are unknown nodes 2..; the last column is the
        // right-hand side, fed by elements that touch the 1 V input.
        static void stamp (std::vector<std::vector<Complex>>& y, int a, int b, Complex g)
        {
            const int n = (int) y.size();
            auto addTerm = [&] (int node, int other) {
                if (node < 2)
                    return;
                y[(size_t) node - 2][(size_t) node - 2] += g;
                if (other >= 2)
                    y[(size_t) node - 2][(size_t) other - 2] -= g;
                else if (other == input)
                    y[(size_t) node - 2][(size_t) n] += g; // g * 1 V
            };
            addTerm (a, b);
            addTerm (b, a);
        }

        std::vector<Element> elements;
    };

    //==========================================================================
    // Measured digital response: `step (x)` runs one sample through the stage
    // (in place). The impulse response runs for `length` samples and is
    // transformed at each frequency (Hz at the rate fs).
    template <typename Step>
    std::vector<Complex> measuredResponse (Step&& step, const std::vector<double>& frequencies, double fs, long length)
    {
        const size_t nf = frequencies.size();
        std::vector<Complex> sum (nf, 0.0L), phasor (nf, 1.0L), rotation (nf);
        for (size_t k = 0; k < nf; ++k)
            rotation[k] = std::polar (1.0L, -2.0L * pi * (long double) frequencies[k] / (long double) fs);

        for (long i = 0; i < length; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            step (x);
            for (size_t k = 0; k < nf; ++k)
            {
                sum[k] += (long double) x * phasor[k];
                phasor[k] *= rotation[k];
                if ((i & 4095) == 4095)
                    phasor[k] /= std::abs (phasor[k]);
            }
        }
        return sum;
    }

    // Long enough for the impulse response of a network whose poles are all
    // real and negative to fall below 1e-13 of its start: the sum of the time
    // constants is a1 / a0, so none is longer.
    inline long impulseLength (const double* den, double fs)
    {
        const double longest = std::abs (den[1] / den[0]);
        return (long) std::ceil (30.0 * longest * fs) + 4096;
    }

    //==========================================================================
    // Roots of a real polynomial (ascending coefficients, p[degree] != 0) by
    // Durand-Kerner iteration in long double.
    inline std::vector<Complex> roots (const std::vector<double>& p)
    {
        int degree = (int) p.size() - 1;
        while (degree > 0 && p[(size_t) degree] == 0.0)
            --degree;
        std::vector<Complex> r ((size_t) degree);
        if (degree == 0)
            return r;

        // Scale s so that the roots lie near the unit circle.
        const long double scale = std::pow (std::abs ((long double) p[0] / (long double) p[(size_t) degree]),
                                            1.0L / (long double) degree);
        std::vector<long double> q ((size_t) degree + 1);
        for (int i = 0; i <= degree; ++i)
            q[(size_t) i] = (long double) p[(size_t) i] * std::pow (scale, (long double) (i - degree))
                            / (long double) p[(size_t) degree];

        const Complex seed (0.4L, 0.9L);
        for (int i = 0; i < degree; ++i)
            r[(size_t) i] = std::pow (seed, (long double) i);
        for (int iteration = 0; iteration < 2000; ++iteration)
        {
            long double change = 0.0L;
            for (int i = 0; i < degree; ++i)
            {
                Complex v = 1.0L; // monic: q[degree] is 1
                for (int k = degree - 1; k >= 0; --k)
                    v = v * r[(size_t) i] + q[(size_t) k];
                Complex denominator = 1.0L;
                for (int j = 0; j < degree; ++j)
                    if (j != i)
                        denominator *= r[(size_t) i] - r[(size_t) j];
                const Complex delta = v / denominator;
                r[(size_t) i] -= delta;
                change = std::max (change, std::abs (delta));
            }
            if (change < 1.0e-16L)
                break;
        }
        for (auto& x : r)
            x *= scale;
        return r;
    }

    // Half a unit in the last printed digit of a decimal number such as
    // "1.8056346e-10" or "0.00800637", widened to a full unit: the tolerance
    // within which a value "agrees to the digits printed".
    inline double lastDigitUnit (const std::string& printed)
    {
        const auto e = printed.find_first_of ("eE");
        const std::string mantissa = printed.substr (0, e);
        const int exponent = e == std::string::npos ? 0 : std::stoi (printed.substr (e + 1));
        const auto dot = mantissa.find ('.');
        const int decimals = dot == std::string::npos ? 0 : (int) (mantissa.size() - dot - 1);
        return std::pow (10.0, exponent - decimals);
    }
}
