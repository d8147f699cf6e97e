#pragma once

// The parts the delay lines of the tape, lo-fi and reverse delays are built
// of (TapeDelayLines.h, ReverseDelayLine.h):
//
//   DelayRing   a left and a right ring of doubles sharing one write index,
//               sized in milliseconds at a rate and read at any fractional
//               position with linear interpolation
//   DelayGlide  a value in milliseconds that moves linearly to its target
//               over a number of samples and lands on it exactly
//
// Rings are allocated only where the owner allows it (a rate or maximum-
// delay change); reading and writing never allocate.

#include <algorithm>
#include <cmath>
#include <vector>

struct DelayRing
{
    std::vector<double> left, right;
    int length = 0; // N samples per channel
    int writeIndex = 0;

    // N = (int) (ms * 0.001 * fs) in double, both rings zeroed. The write
    // index is left alone; owners put it back at 0 before the next sample
    // (and the read folds any index into the ring meanwhile).
    void allocate (double ms, float sampleRate)
    {
        const double n = ms * 0.001 * (double) sampleRate;
        length = n >= 1.0 && n < 2.0e9 ? (int) n : 1;
        left.assign ((size_t) length, 0.0);
        right.assign ((size_t) length, 0.0);
    }

    void clear() noexcept
    {
        std::fill (left.begin(), left.end(), 0.0);
        std::fill (right.begin(), right.end(), 0.0);
    }

    double* channel (int lane) noexcept { return lane == 0 ? left.data() : right.data(); }

    void write (int lane, double x) noexcept { channel (lane)[index (writeIndex)] = x; }

    // The ring read at a position in samples (single precision, as the
    // lines work out their read points): wrapped into 0..N, then the
    // interpolation between its floor and the next sample (the first after
    // the last). A position that is not a number reads the oldest sample.
    double read (int lane, float position) noexcept
    {
        const float n = (float) length;
        float p = position;
        if (p < 0.0f)
            p += n;
        p = std::fmod (p, n);
        if (! (p >= 0.0f && p < n))
            p = p < 0.0f ? p + n : 0.0f; // fmod of a large negative, or NaN
        int i = (int) p;
        if (i >= length)
            i = length - 1;
        const int j = i + 1 >= length ? 0 : i + 1;
        const double f = (double) (p - (float) i);
        const double* x = channel (lane);
        return (1.0 - f) * x[i] + f * x[j];
    }

    void advance() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    // An index kept inside the ring whatever happened to the length.
    int index (int i) const noexcept { return i >= 0 && i < length ? i : 0; }
};

struct DelayGlide
{
    float target = 0.0f;
    float value = 0.0f;
    float delta = 0.0f;
    float start = 0.0f;
    int counter = 0;
    int length = 1;

    // From the value reached towards the target over `length` samples.
    void begin() noexcept
    {
        counter = 0;
        start = value;
        delta = length > 0 ? (target - value) / (float) length : 0.0f;
    }

    // At the target, no glide pending.
    void jump() noexcept
    {
        value = target;
        counter = length;
        delta = 0.0f;
    }

    // One sample of the glide; true while it ran this sample. The value is
    // start + n x delta, not a running sum: summing a float step over tens of
    // thousands of samples drifts by whole samples, and the landing on the
    // target would then jump.
    bool step() noexcept
    {
        if (counter >= length)
            return false;
        ++counter;
        value = (float) ((double) start + (double) delta * (double) counter);
        if (counter >= length)
            value = target;
        return true;
    }
};
