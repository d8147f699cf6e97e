/*
 * Computes the coefficients of one second-order section and runs the samples through it twice in a
 * row, in place. The processing calls use whatever coefficients are stored, so update must follow
 * a change of frequency, sample rate or band, and after initialise the output is zero until it has
 * run. The history in memory joins one block to the next.
 */
#include "Processor/Floor/LinkwitzRiley4th.h"

#include <cmath>

void LinkwitzRiley4th::update()
{
    const float w = frequency * 6.2831855f / sampleRate;
    const float c = std::cos (w);
    const float s = std::sin (w);
    // Equals s / (2Q) with Q = 1/sqrt 2.
    const float alpha = s / 1.4142f;
    const float a0 = 1.0f + alpha;

    if (isLowpass)
    {
        b0 = (1.0f - c) / 2.0f / a0;
        b1 = (1.0f - c) / a0;
    }
    else
    {
        b0 = (1.0f + c) / 2.0f / a0;
        b1 = -(1.0f + c) / a0;
    }
    b2 = b0;
    a1 = -2.0f * c / a0;
    a2 = (1.0f - alpha) / a0;
}

void LinkwitzRiley4th::processChannel (float* samples, int numSamples, float* st) noexcept
{
    float x1 = st[0], x2 = st[1], y1 = st[2], y2 = st[3];
    float u1 = st[4], u2 = st[5], v1 = st[6], v2 = st[7];

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;

        // The second section filters the first one's output y with the same coefficients but its
        // own history.
        const float v = b0 * y + b1 * u1 + b2 * u2 - a1 * v1 - a2 * v2;
        u2 = u1;
        u1 = y;
        v2 = v1;
        v1 = v;

        samples[i] = v;
    }

    float values[8] = { x1, x2, y1, y2, u1, u2, v1, v2 };
    for (int k = 0; k < 8; ++k)
        st[k] = std::abs (values[k]) < 1.0e-15f ? 0.0f : values[k];
}

void LinkwitzRiley4th::processStereo (float* left, float* right, int numSamples)
{
    processChannel (left, numSamples, memory);
    processChannel (right, numSamples, memory + 8);
}

void LinkwitzRiley4th::processMono (float* samples, int numSamples)
{
    processChannel (samples, numSamples, memory);
}
