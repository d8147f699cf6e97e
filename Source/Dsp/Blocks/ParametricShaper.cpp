/*
 * Fills the table that the header's inline lookup reads, so a changed threshold or knee reaches
 * the output only after update.
 */
#include "Dsp/Blocks/ParametricShaper.h"

#include <algorithm>
#include <cmath>

ParametricShaper::ParametricShaper() : DspBase ("DspBase"), table (new double[(size_t) tableSize])
{
    // Until the first update scale is 0, so a finite input reads entry 0, which is 0.
    std::fill (table.get(), table.get() + tableSize, 0.0);
}

double ParametricShaper::shape (double x) const noexcept
{
    const double tp = positiveThreshold, tn = negativeThreshold;
    if (x > tp)
    {
        const double t = std::tanh (tp);
        // t * t - 1 is negative, so this term adds: with tp 1 and knee 2 the shape levels off near
        // 0.76 + 0.42 / 2 = 0.97.
        return t - std::tanh ((x - tp) * positiveKnee) * (t * t - 1.0) / positiveKnee;
    }
    if (x < -tn)
    {
        const double t = std::tanh (tn);
        return -t - std::tanh ((tn + x) * negativeKnee) * (t * t - 1.0) / negativeKnee;
    }
    return std::tanh (x);
}

void ParametricShaper::update()
{
    upperBound = 2.0 * positiveThreshold;
    lowerBound = -2.0 * negativeThreshold;
    const double span = upperBound - lowerBound;
    // Entries per unit of input: thresholds of 1 give span 4 and scale 16384, so x = 0 lands on
    // entry 32768.
    scale = 65536.0 / span;

    if (upperBound == builtUpper && lowerBound == builtLower && positiveKnee == builtPositiveKnee
        && negativeKnee == builtNegativeKnee)
        return;

    std::fill (table.get(), table.get() + tableSize, 0.0);
    const double step = span / 65536.0;
    double x = lowerBound;
    for (std::int64_t i = 0; i < tableSize; ++i)
    {
        table[i] = shape (x);
        x += step;
    }
    builtUpper = upperBound;
    builtLower = lowerBound;
    builtPositiveKnee = positiveKnee;
    builtNegativeKnee = negativeKnee;
    ++builds;
}
