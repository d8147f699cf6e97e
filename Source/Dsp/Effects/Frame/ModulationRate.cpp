/*
 * Computes an LFO's rate in Hz from a knob position or from a tempo and note division; frequency
 * picks the branch and applies the floor to either result.
 */
#include "Dsp/Effects/Frame/ModulationRate.h"

#include <algorithm>
#include <cmath>

namespace ModulationRate
{
    const float divisionPeriods[numDivisions] = { 64.0f, 32.0f, 16.0f, 8.0f, 6.0f, 4.0f, 2.666f, 3.0f, 2.0f, 1.333f,
                                                  1.5f, 1.0f, 0.666f, 0.75f, 0.5f, 0.333f, 0.375f, 0.25f, 0.166f };

    int divisionIndex (float rateSync) noexcept
    {
        const float product = rateSync * 18.0f;
        // Negated so that NaN fails the test too; it also keeps the cast below within 0 to 18.
        if (! (product >= 0.0f && product <= 18.0f))
            return 8;                          // outside the table, or NaN
        return (int) std::nearbyint (product); // ties to even
    }

    float syncedFrequency (int division, float beatsPerMinute) noexcept
    {
        if (! (beatsPerMinute > 0.0f) || ! std::isfinite (beatsPerMinute))
            return 0.0f; // tempo 0: an infinitely long beat
        const float b = division >= 0 && division < numDivisions ? divisionPeriods[division] : 2.0f;
        const float beat = 60.0f / beatsPerMinute;
        // Halving turns eighth notes into beats: a quarter note (2.0) at 120 BPM lasts 0.5 s x 1 =
        // 0.5 s, so 2 Hz.
        const float period = beat * (b * 0.5f);
        return 1.0f / period;
    }

    float freeFrequency (FreeLaw law, float rate) noexcept
    {
        if (law == FreeLaw::tremolo)
            return (std::pow (5.445f, rate) - 1.0f) / 4.445f * 20.0f;
        // Knob 0 gives 0 Hz, 0.5 gives (9 - 1) * 0.0125 * 20 = 2 Hz and 1 gives 20 Hz.
        return (std::pow (81.0f, rate) - 1.0f) * 0.0125f * 20.0f;
    }

    float frequency (FreeLaw law, bool syncOn, float rate, float rateSync, float beatsPerMinute) noexcept
    {
        const float f = syncOn ? syncedFrequency (divisionIndex (rateSync), beatsPerMinute) : freeFrequency (law, rate);
        return std::isnan (f) ? minimumFrequency : std::max (minimumFrequency, f);
    }
} // namespace ModulationRate
