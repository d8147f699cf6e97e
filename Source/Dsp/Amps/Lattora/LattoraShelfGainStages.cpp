#include "Dsp/Amps/Lattora/LattoraShelfGainStages.h"

#include <cmath>

void AZLowShelf::setShelf (float frequency, float q, float gainDb) noexcept
{
    frequency = frequency < 20.0f ? 20.0f : (frequency > 20000.0f ? 20000.0f : frequency);
    q = q < 0.001f ? 0.001f : (q > 24.0f ? 24.0f : q);
    gainDb = gainDb < -24.0f ? -24.0f : (gainDb > 24.0f ? 24.0f : gainDb);

    constexpr double twoPi = 6.283185307179586476925286766559;
    const double A = std::pow (10.0, (double) gainDb / 40.0);
    // The design holds for the rate set at this moment, so a later rate change needs another
    // setShelf.
    const double w0 = (double) frequency * twoPi / (double) sampleRate;
    const double c = std::cos (w0);
    const double k = (std::sqrt (A) / (double) q) * std::sin (w0);

    const double a0 = (A + 1.0) + (A - 1.0) * c + k;
    // Order matches b0, b1, b2, a1, a2; run() subtracts the last two. At 0 dB, A is 1 and the
    // numerator equals the denominator, so the shelf is flat.
    const double design[5] = { A * ((A + 1.0) - (A - 1.0) * c + k) / a0,
                               2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0,
                               A * ((A + 1.0) - (A - 1.0) * c - k) / a0,
                               -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0,
                               ((A + 1.0) + (A - 1.0) * c - k) / a0 };

    // A rate that is not set (0) or arguments that are not numbers give no
    // usable design: the shelf keeps what it had.
    for (double v : design)
        if (! std::isfinite (v))
            return;

    b0 = design[0];
    b1 = design[1];
    b2 = design[2];
    a1 = design[3];
    a2 = design[4];
}

void AZLowShelf::clear() noexcept
{
    left = {};
    right = {};
}

//==============================================================================
void LattoraLaws::krkGain (float position, double* den, double* num) noexcept
{
    const float upper = 1000000.0f * position;
    const float lower = 1000000.0f * (1.0f - position);
    const auto GA = (double) upper;
    const auto GB = (double) lower;

    den[0] = 1.0;
    // GA + GB stays at 1 MΩ, so apart from rounding the denominator is the same at every position
    // (den[1] = 0.0325609) and the knob only scales the numerator: 0.25 gives num[1] = 0.0055, and
    // 0 gives silence.
    den[1] = 2.2e-8 * GA + 2.2e-8 * GB + 0.0105609;
    den[2] = 4.8598e-12 * GA + 4.8598e-12 * GB;
    num[0] = 0.0;
    num[1] = 2.2e-8 * GA;
    num[2] = 4.8598e-12 * GA;
}
