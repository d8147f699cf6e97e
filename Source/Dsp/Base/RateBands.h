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
        return sampleRate < 34050.0f ? 0 : sampleRate < 68000.0f ? 1
                                       : sampleRate < 136000.0f  ? 2
                                                                 : 3;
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
        return baseRate >= 272400.0f ? 0 : baseRate >= 136200.0f ? 1
                                       : baseRate >= 68100.0f    ? 2
                                                                 : 3;
    }

    // A requested oversampling exponent after the base rate's cap (a request
    // above the cap becomes the cap). A request outside 0..3 that the cap
    // leaves standing has no filters and becomes 0 (1x), so the result always
    // indexes a per-factor table.
    constexpr int cappedOversamplingExponent (int requested, float baseRate) noexcept
    {
        const int cap = maxOversamplingExponent (baseRate);
        const int capped = cap < 3 && requested > cap ? cap : requested;
        return capped >= 0 && capped <= 3 ? capped : 0;
    }

    // 1, 2, 4 or 8 for exponents 0..3 (other values are limited to that range).
    constexpr int oversamplingFactor (int exponent) noexcept
    {
        return 1 << (exponent < 0 ? 0 : exponent > 3 ? 3
                                                     : exponent);
    }

    // Data stored per processing rate has eight columns, for 44.1, 48, 88.2,
    // 96, 176.4, 192, 352.8 and 384 kHz. The column is picked by the whole
    // number of kilohertz of the effective rate; any other rate keeps the
    // caller's previous column.
    constexpr int numRateColumns = 8;

    constexpr int rateColumn (float effectiveRate, int previousColumn) noexcept
    {
        if (! (effectiveRate >= 0.0f && effectiveRate < 1.0e7f))
            return previousColumn;

        switch ((int) (effectiveRate / 1000.0f))
        {
            case 44: return 0;
            case 48: return 1;
            case 88: return 2;
            case 96: return 3;
            case 176: return 4;
            case 192: return 5;
            case 352: return 6;
            case 384: return 7;
            default: return previousColumn;
        }
    }

    // Device-table readers and the output transformer work out their own
    // effective rate: the oversampling factor 2^exponent (exponent taken as
    // 0..3), at most 4 above 68100 Hz and at most 2 above 136200 Hz (both
    // strict), with no further cap, times the base rate.
    constexpr float tableEffectiveRate (float baseRate, int exponent) noexcept
    {
        const int factor = oversamplingFactor (exponent);
        const int capped = baseRate > 136200.0f  ? (factor > 2 ? 2 : factor)
                           : baseRate > 68100.0f ? (factor > 4 ? 4 : factor)
                                                 : factor;
        return (float) capped * baseRate;
    }
}
