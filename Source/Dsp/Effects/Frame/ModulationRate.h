#pragma once

// The rate of a modulation LFO: free from the Rate knob by the engine
// family's law, or locked to the tempo at a note value from the RateSync
// knob (19 divisions, 8/1 down to 1/32 triplet). Never below 0.01 Hz, so a
// sweep never stops; no upper clamp (1/32 triplets at a fast tempo pass the
// free maximum of 20 Hz).
//
// Single precision throughout, in the order written, so that the rates are
// the same on every build. The knob picks a division by rounding knob x 18
// to the nearest step (ties to even: 0.25 gives 4, 0.75 gives 14); a
// division outside the table plays a quarter note. A tempo that is not
// finite or not positive plays as tempo 0: the 0.01 Hz floor.

#include "Dsp/Blocks/LfoOscillators.h"

namespace ModulationRate
{
    constexpr int numDivisions = 19;

    // LFO period per division, in eighth notes (the note values as stored:
    // 2.666, not 8/3).
    extern const float divisionPeriods[numDivisions];

    // The divisions' texts are the rate choice's (ChoiceTexts::rateDivisions).

    // The division of a RateSync value; 8 (a quarter note) outside the table.
    int divisionIndex (float rateSync) noexcept;

    // Hz of a division at a tempo (before the floor).
    float syncedFrequency (int division, float beatsPerMinute) noexcept;

    enum class FreeLaw
    {
        modulation, // choruses, flangers, phasers: (81^x - 1) * 0.0125 * 20
        tremolo     // (5.445^x - 1) / 4.445 * 20
    };

    float freeFrequency (FreeLaw law, float rate) noexcept;

    constexpr float minimumFrequency = 0.01f;

    // The rate the LFO runs at.
    float frequency (FreeLaw law, bool syncOn, float rate, float rateSync, float beatsPerMinute) noexcept;

    // Sets the LFO's rate and its step (which a table oscillator glides to).
    inline void updateRate (OscBaseClass& lfo, FreeLaw law, bool syncOn, float rate, float rateSync,
                            float beatsPerMinute) noexcept
    {
        lfo.setRate (frequency (law, syncOn, rate, rateSync, beatsPerMinute));
        lfo.update();
    }
}
