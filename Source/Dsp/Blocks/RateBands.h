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

    // Device-table readers and the output transformer work out their own
    // effective rate: the oversampling factor 2^exponent (exponent taken as
    // 0..3), at most 4 above 68100 Hz and at most 2 above 136200 Hz (both
    // strict), with no further cap, times the base rate.
    inline float tableEffectiveRate (float baseRate, int exponent) noexcept
    {
        const int e = exponent < 0 ? 0 : exponent > 3 ? 3 : exponent;
        int factor = 1 << e;
        if (baseRate > 68100.0f && factor > 4)
            factor = 4;
        if (baseRate > 136200.0f && factor > 2)
            factor = 2;
        return (float) factor * baseRate;
    }

    // The rate column (0..7) of data stored per standard rate: 44.1, 48, 88.2,
    // 96, 176.4, 192, 352.8 and 384 kHz, chosen by the whole number of
    // kilohertz of the effective rate. Any other rate keeps the previous column.
    inline int rateColumn (float effectiveRate, int previousColumn) noexcept
    {
        const float kiloHertz = effectiveRate / 1000.0f;
        if (! (kiloHertz >= 0.0f && kiloHertz < 1000.0f))
            return previousColumn;
        switch ((int) kiloHertz)
        {
            case 44:  return 0;
            case 48:  return 1;
            case 88:  return 2;
            case 96:  return 3;
            case 176: return 4;
            case 192: return 5;
            case 352: return 6;
            case 384: return 7;
            default:  return previousColumn;
        }
    }
}
