#pragma once

// Table-driven waveshaper for op-amp clipping: a hyperbolic tangent whose two
// sides, beyond adjustable thresholds tp and tn, continue into softer knees of
// steepness kp and kn that join tanh with equal value and slope:
//
//   x > tp:   f = t - tanh((x - tp)*kp) * (t^2 - 1)/kp,  t = tanh(tp)
//   x < -tn:  f = -t - tanh((tn + x)*kn) * (t^2 - 1)/kn, t = tanh(tn)
//   else:     f = tanh(x)
//
// tabulated at 65537 points over -2*tn..2*tp and read by linear
// interpolation, held at the end entries outside. update rebuilds the table
// only when the range or a steepness changed.

#include "Dsp/Base/DspBase.h"

#include <cstdint>
#include <memory>

class ParametricShaper : public DspBase
{
public:
    static constexpr std::int64_t tableSize = 65537;
    static constexpr std::int64_t lastIndex = 65536;

    ParametricShaper();

    void setPositiveThreshold (double t) noexcept { positiveThreshold = t; }
    void setNegativeThreshold (double t) noexcept { negativeThreshold = t; }
    void setPositiveKnee (double k) noexcept { positiveKnee = k; }
    void setNegativeKnee (double k) noexcept { negativeKnee = k; }

    void clearState() override { }
    void initialise() override { }
    void update() override;

    void processMono (double& sample) const noexcept { sample = lookup (sample); }
    void processStereo (double& left, double& right) const noexcept
    {
        left = lookup (left);
        right = lookup (right);
    }

    double lookup (double x) const noexcept
    {
        const double p = (x - lowerBound) * scale;
        if (! (p >= 0.0))
            return table[0];
        if (p >= (double) lastIndex)
            return table[lastIndex];
        const auto i = (std::int64_t) p;
        const double f = p - (double) i;
        return (1.0 - f) * table[i] + f * table[i + 1];
    }

    // The shape itself, for tests.
    double shape (double x) const noexcept;

    double getLowerBound() const noexcept { return lowerBound; }
    double getUpperBound() const noexcept { return upperBound; }
    double getPositiveThreshold() const noexcept { return positiveThreshold; }
    double getNegativeThreshold() const noexcept { return negativeThreshold; }
    double entry (std::int64_t i) const noexcept { return table[i < 0 ? 0 : i > lastIndex ? lastIndex
                                                                                          : i]; }
    int getBuildCount() const noexcept { return builds; }

private:
    std::unique_ptr<double[]> table;
    double upperBound = 0.0, lowerBound = 0.0, scale = 0.0;
    double positiveKnee = 2.0, negativeKnee = 2.0;
    double positiveThreshold = 1.0, negativeThreshold = 1.0;
    double builtUpper = 0.0, builtLower = 0.0, builtPositiveKnee = 0.0, builtNegativeKnee = 0.0;
    int builds = 0;
};
