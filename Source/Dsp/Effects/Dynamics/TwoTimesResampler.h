#pragma once

// The compressors run their circuits at twice the module's rate: each input
// sample becomes two steps, 2x the sample and then a zero, each through an
// eighth-order elliptic low-pass (image rejection), the circuit and the same
// low-pass again (anti-aliasing); the first step's result is the output and
// the second's is dropped. The filter is flat within 0.001 dB up to 0.196 of
// the doubled rate and at least 59.5 dB down from 0.248 on; its coefficients
// are fixed numbers, the same at every rate. Direct form I in double
// precision, the symmetric numerator's pairs added first.

#include <array>
#include <cstddef>

class EllipticHalfBand
{
public:
    static constexpr int order = 8;
    static constexpr double b[order + 1] = { 0.0179811925752567, 0.0520184648868891, 0.111076083331042,
                                             0.162692441967315, 0.186182187149753, 0.162692441967315,
                                             0.111076083331042, 0.0520184648868891, 0.0179811925752567 };
    static constexpr double a[order + 1] = { 1.0, -1.87829739333524, 3.28029009339528,
                                             -3.20117252326803, 2.63489105252041, -1.42724211876421,
                                             0.593608301928373, -0.147910651653134, 0.0195517918473075 };

    void clear() noexcept
    {
        x.fill (0.0);
        y.fill (0.0);
    }

    double step (double in) noexcept
    {
        // x[k] holds x(n-1-k), y[k] holds y(n-1-k).
        double sum = b[0] * (in + x[7]) + b[1] * (x[0] + x[6]) + b[2] * (x[1] + x[5]) + b[3] * (x[2] + x[4]) + b[4] * x[3];
        for (int k = 1; k <= order; ++k)
            sum -= a[k] * y[(std::size_t) k - 1];
        sum = (sum + 1e-20) - 1e-20;
        for (int k = order - 1; k > 0; --k)
        {
            x[(std::size_t) k] = x[(std::size_t) k - 1];
            y[(std::size_t) k] = y[(std::size_t) k - 1];
        }
        x[0] = in;
        y[0] = sum;
        return sum;
    }

private:
    std::array<double, order> x {}, y {};
};

class TwoTimesResampler
{
public:
    void clearState() noexcept
    {
        for (auto* f : { &upLeft, &downLeft, &upRight, &downRight })
            f->clear();
    }

    // One module sample through `circuit` (a callable double -> double run at
    // the doubled rate), left channel.
    template <typename Circuit>
    double processMono (double input, Circuit&& circuit) noexcept
    {
        const double out = downLeft.step (circuit (upLeft.step (2.0 * input)));
        downLeft.step (circuit (upLeft.step (0.0)));
        return out;
    }

    // Both channels; `circuit` takes and returns the pair in place.
    template <typename Circuit>
    void processStereo (double& left, double& right, Circuit&& circuit) noexcept
    {
        double l = upLeft.step (2.0 * left), r = upRight.step (2.0 * right);
        circuit (l, r);
        left = downLeft.step (l);
        right = downRight.step (r);
        l = upLeft.step (0.0);
        r = upRight.step (0.0);
        circuit (l, r);
        downLeft.step (l);
        downRight.step (r);
    }

private:
    EllipticHalfBand upLeft, downLeft, upRight, downRight;
};
