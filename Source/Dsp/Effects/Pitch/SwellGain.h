#pragma once

// SwellGain: the onset envelope of the harmonizer. A fast (peak-holding) and
// a slow (10 ms) level follow the signal; when their ratio jumps above a
// threshold a note has started, and the gain falls linearly to 0 over a short
// ramp, then recovers exponentially toward 1. The follower takes the signed
// sample, not its magnitude: a negative sample counts as 1e-20, so onsets are
// seen on the positive half-waves only (which is how the harmonizer has
// always responded; a rectified follower would fire twice as readily).
//
// Per channel, audio thread only: configure once per block, then one
// processFollower per sample and channel, or one process per sample pair.

#include <cmath>
#include <cstdint>

class SwellGain
{
public:
    SwellGain() noexcept
    {
        init();
        reset();
    }
    virtual ~SwellGain() = default;

    void setSampleRate (float rate) noexcept { sampleRate = rate; }

    // Gains 0 when enabled (the next note swells in from silence), else 1;
    // levels, countdowns and fall steps 0.
    void reset() noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            gain[c] = enabled != 0.0 ? 0.0 : 1.0;
            fast[c] = slow[c] = 0.0;
            countdown[c] = 0;
            fallStep[c] = 0.0;
        }
    }

    // Defaults of the settings; gains and levels stay.
    void init() noexcept
    {
        rampLength = 128;
        inverseRampLength = 0.0078125;
        threshold = 0.0;
        enabled = 0.0;
        recovery = 1.0;
        smoothing = 1.0;
    }

    // Once per block: sensitivity 0..1 (0 disables detection), the per-sample
    // recovery coefficient v (0 returns to 1 at once), the window whose half
    // is the downward ramp.
    void configure (double sensitivity, double recoveryCoefficient, int window) noexcept
    {
        recovery = recoveryCoefficient;
        threshold = (1.0 - sensitivity) * 15.0 + 5.0;
        enabled = sensitivity > 0.0 ? 1.0 : 0.0;
        smoothing = std::exp (-1000.0 / ((double) sampleRate * 10.0));
        rampLength = (int) ((double) window * 0.5);
        if (rampLength < 1)
            rampLength = 1; // a window under 2 would divide by zero
        inverseRampLength = 1.0 / (double) rampLength;
    }

    // One sample of channel c (0 or 1).
    void processFollower (double* gainOut, const double* input, int c) noexcept
    {
        double a = *input;
        if (! (a >= 1e-20))
            a = 1e-20;
        const double k = smoothing;
        fast[c] = (fast[c] - a) * k + a;
        if (a > fast[c])
            fast[c] = a;
        slow[c] = (slow[c] - a) * k + a;

        if (fast[c] / slow[c] > threshold && enabled != 0.0)
        {
            countdown[c] = rampLength;
            fallStep[c] = gain[c] * inverseRampLength;
        }
        if (countdown[c] > 0)
        {
            --countdown[c];
            gain[c] -= fallStep[c];
            if (gain[c] <= 0.0)
            {
                gain[c] = 0.0;
                countdown[c] = 0;
            }
        }
        else
        {
            gain[c] = (gain[c] - 1.0) * recovery + 1.0;
        }
        *gainOut = gain[c];
    }

    // One sample pair; linked: the louder channel (right on a tie) drives
    // channel 0 and both take its state.
    void process (double* gainLeft, double* gainRight, const double* left, const double* right,
                  const bool* linked) noexcept
    {
        if (*linked)
        {
            const double* louder = std::abs (*left) > std::abs (*right) ? left : right;
            processFollower (gainLeft, louder, 0);
            *gainRight = *gainLeft;
            gain[1] = gain[0];
            fast[1] = fast[0];
            slow[1] = slow[0];
            countdown[1] = countdown[0];
            fallStep[1] = fallStep[0];
        }
        else
        {
            processFollower (gainLeft, left, 0);
            processFollower (gainRight, right, 1);
        }
    }

    double getGain (int c) const noexcept { return gain[c]; }
    int getRampLength() const noexcept { return rampLength; }
    double getSmoothing() const noexcept { return smoothing; }
    double getThreshold() const noexcept { return threshold; }

private:
    float sampleRate = 44100.0f;
    double gain[2] {};
    double fast[2] {};
    double slow[2] {};
    int32_t countdown[2] {};
    double fallStep[2] {};
    double threshold = 0.0;
    double enabled = 0.0;
    double recovery = 1.0;
    double smoothing = 1.0;
    int32_t rampLength = 128;
    double inverseRampLength = 0.0078125;
};
