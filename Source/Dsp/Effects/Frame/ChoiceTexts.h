#pragma once

// The step texts of the effects' stepped parameters, one list per kind of
// step, shared by every engine whose choice steps through it (a row's
// choices, comma separated, as the panels and the artwork read them).

namespace ChoiceTexts
{
    // The modulation rate locked to the tempo (19 steps), slowest first.
    inline constexpr const char* rateDivisions =
        "8/1, 4/1, 2/1, 1/1, 1/2D, 1/2, 1/2T, 1/4D, 1/4, 1/4T, 1/8D, 1/8, 1/8T, 1/16D, 1/16, 1/16T, 1/32D, "
        "1/32, 1/32T";

    // The delay time locked to the tempo (17 steps), shortest first.
    inline constexpr const char* delayDivisions =
        "1/32T, 1/32, 1/32D, 1/16T, 1/16, 1/16D, 1/8T, 1/8, 1/8D, 1/4T, 1/4, 1/4D, 1/2T, 1/2, 1/2D, 1/1, "
        "2/1";

    // Semitones -24 .. +24 (49 steps).
    inline constexpr const char* semitones =
        "-24, -23, -22, -21, -20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5, "
        "-4, -3, -2, -1, 0, +1, +2, +3, +4, +5, +6, +7, +8, +9, +10, +11, +12, +13, +14, +15, +16, +17, "
        "+18, +19, +20, +21, +22, +23, +24";

    // The pitch pedal's heel and toe: two octaves down to two up, with
    // three octaves down below them (50 steps).
    inline constexpr const char* heelToeSemitones =
        "-36, -24, -23, -22, -21, -20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6, "
        "-5, -4, -3, -2, -1, 0, +1, +2, +3, +4, +5, +6, +7, +8, +9, +10, +11, +12, +13, +14, +15, +16, "
        "+17, +18, +19, +20, +21, +22, +23, +24";
}
