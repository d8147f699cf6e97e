#pragma once

// The system-wide sample-rate bands. Every bound belongs to the band above it
// and the rate is compared as a float: below 34050 Hz, below 68000 Hz, below
// 136000 Hz, and above. Smoothing, ramp and crossfade lengths are chosen by
// band; the oversampling exponent is capped by the base rate.

namespace RateBands
{
    // 0..3 for the four bands.
    constexpr int bandIndex (float sampleRate) noexcept
    {
        return sampleRate < 34050.0f ? 0 : sampleRate < 68000.0f ? 1 : sampleRate < 136000.0f ? 2 : 3;
    }

    // Gain smoothers, ramped and time-varying filters, pedal filters, EQ bands.
    constexpr int rampLength (float sampleRate) noexcept { return 1024 << bandIndex (sampleRate); }

    // Accumulating time-varying filters.
    constexpr int accumulatingRampLength (float sampleRate) noexcept { return 2048 << bandIndex (sampleRate); }

    // Crossfading filters.
    constexpr int crossfadeLength (float sampleRate) noexcept { return 64 << bandIndex (sampleRate); }

    // Largest oversampling exponent (0..3 = 1x..8x) allowed at a base rate:
    // at most 4x from 68100 Hz, 2x from 136200 Hz, 1x from 272400 Hz.
    constexpr int maxOversamplingExponent (float baseRate) noexcept
    {
        return baseRate >= 272400.0f ? 0 : baseRate >= 136200.0f ? 1 : baseRate >= 68100.0f ? 2 : 3;
    }
}
