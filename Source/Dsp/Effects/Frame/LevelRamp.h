#pragma once

// The output level ramp of the effect engines (compressors, equalisers): a
// float gain moving linearly to its target over the rate band's sample count
// (1024 below 34.05 kHz, 2048 at 44.1/48 kHz, up to 8192), exactly the target at the end. A
// restart during a ramp continues from the gain reached. Audio thread only:
// the target arrives through the engine's request at block start.

#include "Dsp/Base/RateBands.h"

struct LevelRamp
{
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    int counter = 0;
    int length = RateBands::rampLength (44100.0f); // until the first prepare

    void setLength (int samples) noexcept { length = samples > 0 ? samples : 1; }

    // From the gain reached to the target.
    void restart() noexcept
    {
        counter = 0;
        step = (target - current) / (float) length;
    }

    // At the target at once (prepare).
    void jump() noexcept
    {
        current = target;
        step = 0.0f;
        counter = length;
    }

    // n samples' gains into out (as doubles), next ()'s bit for bit, the
    // ramp in locals over the run.
    void fill (double* out, int n) noexcept
    {
        float now = current;
        int count = counter;
        for (int k = 0; k < n; ++k)
        {
            if (count < length)
            {
                ++count;
                now += step;
                if (count >= length)
                    now = target;
            }
            out[k] = (double) now;
        }
        current = now;
        counter = count;
    }

    // One sample's gain.
    float next() noexcept
    {
        if (counter < length)
        {
            ++counter;
            current += step;
            if (counter >= length)
                current = target;
        }
        return current;
    }
};
