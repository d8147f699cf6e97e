#pragma once

// The voltage ratio of a small passive RC network as two polynomials in s,
// formed numerically where writing every coefficient out by hand would be
// long and error-prone.
//
// The network is set up in modified nodal form with every resistor as a
// branch of its own (its current an unknown, its row Va - Vb - R I = 0), so
// a resistor of 0 ohms (a pot at its end) needs no special case. Eliminating
// the branch currents multiplies the plain nodal determinant by the product
// of all resistances: the determinant of this matrix is the denominator in
// the form whose terms are products of distinct component values, and
// Cramer's rule gives the numerator in the same form. Both are polynomials
// of degree at most the number of capacitors; they are evaluated at
// `points` complex frequencies on a circle |s| = radius and recovered by an
// inverse DFT, which is exact up to rounding while the degree is below
// `points`. The radius is chosen near the network's poles, so that every
// term contributes at a similar size and the rounding is far below the
// printed digits of any coefficient.
//
// Fixed sizes, no allocation: it may run wherever a stage's update runs.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

template <int MaxNodes, int MaxResistors, int MaxCapacitors>
class RcNetworkPolynomials
{
public:
    static constexpr int ground = 0;
    static constexpr int input = 1; // driven by an ideal 1 V source

    void resistor (int a, int b, double ohms) noexcept { resistors[numResistors++] = { a, b, ohms }; }

    // A capacitance of 0 (a switched capacitor that is out) adds nothing.
    void capacitor (int a, int b, double farads) noexcept
    {
        if (farads != 0.0)
            capacitors[numCapacitors++] = { a, b, farads };
    }

    // den and num get `order + 1` coefficients in ascending powers of s: the
    // ratio V(output) / V(input), unloaded at the output. Terms smaller than
    // the rounding of the evaluation are returned as exact zeros.
    template <int Order>
    void transfer (int output, double radius, double* den, double* num) const noexcept
    {
        static_assert (Order < points, "the DFT would alias");
        std::complex<double> d[points], n[points];
        for (int k = 0; k < points; ++k)
        {
            const double angle = 2.0 * pi * k / points;
            const std::complex<double> s = std::polar (radius, angle);
            solveAt (s, output, d[k], n[k]);
        }
        recover<Order> (d, radius, den);
        recover<Order> (n, radius, num);
        if (den[0] < 0.0)
            for (int i = 0; i <= Order; ++i)
            {
                den[i] = -den[i];
                num[i] = -num[i];
            }
    }

private:
    static constexpr int points = 8;
    static constexpr double pi = 3.14159265358979323846;
    static constexpr int maxUnknowns = MaxNodes + MaxResistors;

    struct Element
    {
        int a, b;
        double value;
    };

    std::array<Element, MaxResistors> resistors {};
    std::array<Element, MaxCapacitors> capacitors {};
    int numResistors = 0, numCapacitors = 0;

    // Unknowns: nodes 2..MaxNodes + 1, then one current per resistor.
    void solveAt (std::complex<double> s, int output, std::complex<double>& determinant,
                  std::complex<double>& numerator) const noexcept
    {
        using C = std::complex<double>;
        constexpr int nodes = MaxNodes;
        const int size = nodes + numResistors;
        C m[maxUnknowns][maxUnknowns + 1] {};

        auto node = [] (int n) { return n - 2; }; // < 0: ground or input
        for (int i = 0; i < numCapacitors; ++i)
        {
            const auto& c = capacitors[(size_t) i];
            const C y = s * c.value;
            // The admittance seen from one end: into its own row, against the
            // other end, or (the other end driven) onto the right-hand side.
            const auto stamp = [&] (int here, int there, int thereNode) {
                if (here < 0)
                    return;
                m[here][here] += y;
                if (there >= 0)
                    m[here][there] -= y;
                else if (thereNode == input)
                    m[here][size] += y;
            };
            const int a = node (c.a), b = node (c.b);
            stamp (a, b, c.b);
            stamp (b, a, c.a);
        }
        for (int i = 0; i < numResistors; ++i)
        {
            const auto& r = resistors[(size_t) i];
            const int row = nodes + i;
            const int a = node (r.a), b = node (r.b);
            // The branch current leaves a and enters b.
            if (a >= 0)
            {
                m[a][row] += 1.0;
                m[row][a] += 1.0;
            }
            else if (r.a == input)
                m[row][size] -= 1.0;
            if (b >= 0)
            {
                m[b][row] -= 1.0;
                m[row][b] -= 1.0;
            }
            else if (r.b == input)
                m[row][size] += 1.0;
            m[row][row] = -r.value;
        }

        // Gaussian elimination with partial pivoting, tracking the determinant.
        C det = 1.0;
        for (int col = 0; col < size; ++col)
        {
            int pivot = col;
            for (int r = col + 1; r < size; ++r)
                if (std::abs (m[r][col]) > std::abs (m[pivot][col]))
                    pivot = r;
            if (pivot != col)
            {
                for (int c = 0; c <= size; ++c)
                    std::swap (m[col][c], m[pivot][c]);
                det = -det;
            }
            const C p = m[col][col];
            det *= p;
            if (p == C())
            {
                determinant = numerator = C();
                return;
            }
            for (int r = col + 1; r < size; ++r)
            {
                const C f = m[r][col] / p;
                if (f == C())
                    continue;
                for (int c = col; c <= size; ++c)
                    m[r][c] -= f * m[col][c];
            }
        }
        C x[maxUnknowns] {};
        for (int r = size - 1; r >= 0; --r)
        {
            C v = m[r][size];
            for (int c = r + 1; c < size; ++c)
                v -= m[r][c] * x[c];
            x[r] = v / m[r][r];
        }
        // The determinant's sign is (-1)^resistors; transfer() turns a
        // negative a0 round.
        determinant = det;
        numerator = x[node (output)] * det;
    }

    template <int Order>
    static void recover (const std::complex<double>* values, double radius, double* coefficients) noexcept
    {
        double largest = 0.0;
        for (int k = 0; k < points; ++k)
            largest = std::max (largest, std::abs (values[k]));
        double scale = 1.0;
        for (int n = 0; n <= Order; ++n)
        {
            std::complex<double> sum;
            for (int k = 0; k < points; ++k)
                sum += values[k] * std::polar (1.0, -2.0 * pi * k * n / points);
            const double atRadius = sum.real() / points; // c_n radius^n
            coefficients[n] = std::abs (atRadius) < 1.0e-11 * largest ? 0.0 : atRadius / scale;
            scale *= radius;
        }
    }
};
