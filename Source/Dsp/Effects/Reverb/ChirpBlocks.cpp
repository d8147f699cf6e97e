/*
 * Splits a chirp cascade's delay at one frequency into whole samples and an all-pass coefficient
 * for the fraction.
 */
#include "Dsp/Effects/Reverb/ChirpBlocks.h"

#include <cmath>

double ChirpFractionalDelay::matchChirpDelay (float M, float K, float a, float f) noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * (double) f / (double) sampleRate;
    const float mk = M * K;
    const float a2 = a * a;
    h = (double) mk * (1.0 - (double) a2) / (1.0 + 2.0 * (double) a * std::cos ((double) K * w) + (double) a2);
    // The ring holds 16384 samples; a longer match is out of reach.
    const double whole = std::floor (h);
    D = whole < 0.0 ? 0 : whole > (double) (ringSize - 1) ? ringSize - 1
                                                          : (int) whole;
    const double o = h - whole;
    const double t = std::cos (w);
    // With h = 100.5 and w near 0, o = 0.5 and t = 1 give c = 1/3, whose delay (1 - c) / (1 + c)
    // is 0.5.
    c = (std::sqrt (o * o * t * t + 1.0 - o * o) - t * o) / (o + 1.0);
    return c;
}
