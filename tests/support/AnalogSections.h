#pragma once

// Digital sections made in the test from analog ones, independently of the
// product's filter code: s = 2 fs (1 - 1/z) / (1 + 1/z) (the plain bilinear
// transform), both polynomials times (1 + 1/z)^n, run in direct form in
// long double. For checking a pedal's chain sample for sample.

#include <cmath>
#include <vector>

namespace AnalogSections
{
    using LD = long double;

    // A digital section made here from an analog one: s = 2 fs (1 - 1/z) /
    // (1 + 1/z), both polynomials times (1 + 1/z)^n, run in direct form.
    struct Section
    {
        std::vector<LD> b, a, x, y;

        Section (std::vector<double> num, std::vector<double> den, double fs)
        {
            const int n = (int) den.size() - 1;
            b = transform (num, n, fs);
            a = transform (den, n, fs);
            const LD a0 = a[0];
            for (auto& v : b)
                v /= a0;
            for (auto& v : a)
                v /= a0;
            x.assign ((size_t) n + 1, 0.0L);
            y.assign ((size_t) n + 1, 0.0L);
        }

        static std::vector<LD> multiply (const std::vector<LD>& p, const std::vector<LD>& q)
        {
            std::vector<LD> r (p.size() + q.size() - 1, 0.0L);
            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = 0; j < q.size(); ++j)
                    r[i + j] += p[i] * q[j];
            return r;
        }

        static std::vector<LD> transform (const std::vector<double>& c, int n, double fs)
        {
            std::vector<LD> sum ((size_t) n + 1, 0.0L);
            for (int k = 0; k <= n; ++k)
            {
                std::vector<LD> term { (LD) c[(size_t) k] * std::pow ((LD) (2.0 * fs), (LD) k) };
                for (int i = 0; i < k; ++i)
                    term = multiply (term, { 1.0L, -1.0L });
                for (int i = k; i < n; ++i)
                    term = multiply (term, { 1.0L, 1.0L });
                for (size_t i = 0; i < term.size(); ++i)
                    sum[i] += term[i];
            }
            return sum;
        }

        LD step (LD in)
        {
            for (size_t i = x.size() - 1; i > 0; --i)
            {
                x[i] = x[i - 1];
                y[i] = y[i - 1];
            }
            x[0] = in;
            LD out = 0.0L;
            for (size_t i = 0; i < b.size(); ++i)
                out += b[i] * x[i];
            for (size_t i = 1; i < a.size(); ++i)
                out -= a[i] * y[i];
            y[0] = out;
            return out;
        }
    };

    // A trapezoidal one-pole high-pass: s / (s + wc), wc pre-warped.
    inline Section highpass (double fc, double fs, double gain = 1.0)
    {
        const double wc = 2.0 * fs * std::tan (M_PI * fc / fs);
        return { { 0.0, gain / wc }, { 1.0, 1.0 / wc }, fs };
    }

}
