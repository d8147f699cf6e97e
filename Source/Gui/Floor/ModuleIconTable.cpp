/*
 * Holds the fixed table of module kinds shown as icons and derives from an id what a row does not
 * store. find leads from an id to the row with its category and description, while pictureName
 * builds the artwork name from the id and pictureWidth. The category number of a row is an index
 * into categoryTexts, so those two tables must agree. Both are constant data, so the pointers
 * handed out stay valid while the program runs.
 */
#include "Gui/Floor/ModuleIconTable.h"

namespace
{
    // The order here is the order rows() hands out, and it is not sorted by id: 503 stands between
    // 500 and 501, so a search must not rely on ascending ids. Ids are unique, which matters
    // because find stops at the first match. The array takes its length from the list, but a new
    // row also needs a look at pictureWidth, which keeps its own ranges of ids.
    const ModuleIconRow iconRows[] = {
        { 100, 1, "Sharp and bitting, FMV type tonestack model." },
        { 101, 1, "Tighter second channel with a scooped, crunchy voice." },
        { 102, 1, "High gain channel of the family, thick and aggressive." },
        { 103, 1, "Chiming class A breakup with a glassy top end." },
        { 104, 1, "Brighter top boost channel that bites when pushed." },
        { 105, 1, "Cascaded class A lead voice with rich harmonics." },
        { 106, 1, "Warm vintage plexi growl for classic rock rhythm." },
        { 107, 1, "Hot rodded plexi with extra gain and tight lows." },
        { 108, 1, "Modern high gain lead with a focused midrange." },
        { 109, 1, "Clean and sparkling, a pedal platform with headroom." },
        { 110, 1, "Smooth crunch channel with a round low end." },
        { 111, 1, "Saturated lead with long, singing sustain." },
        { 112, 1, "Tight modern metal rhythm with a percussive attack." },
        { 113, 1, "Heavier voice with deep lows and a cutting edge." },
        { 114, 1, "Extreme gain for down-tuned riffs." },
        { 115, 1, "Jangly clean tweed voice that breaks up early." },
        { 116, 1, "Fat tweed crunch, loose and lively under the pick." },
        { 117, 1, "Cranked tweed roar with a thick midrange." },
        { 118, 1, "Solid state clean with a hard, fast attack." },
        { 119, 1, "Solid state crunch with a raw, buzzy edge." },
        { 120, 1, "Solid state lead with compressed, gritty sustain." },
        { 121, 1, "Dark and smooth jazz clean with soft highs." },
        { 122, 1, "Open mid gain voice with a vocal midrange." },
        { 123, 1, "Liquid lead channel for soaring solos." },
        { 124, 1, "Bass amp with a warm valve preamp and deep lows." },
        { 125, 1, "Bass amp with a clear, punchy transistor preamp." },
        { 126, 1, "Bass amp with an overdriven channel for growl." },
        { 127, 1, "Halvex's first generation amp." },
        { 200, 1, "Various cabinet and mic models." },
        { 300, 2, "Imitates overdriven British amps." },
        { 301, 2, "Transparent overdrive that keeps the amp's voice." },
        { 302, 2, "Wild overdrive with lots of gain on tap." },
        { 303, 2, "Tight, modern overdrive for high gain amps." },
        { 304, 2, "Mid-pushed overdrive with a smooth top end." },
        { 400, 2, "Crunchy distortion in the classic pedal style." },
        { 401, 2, "Penetrates from mild to heavy. " },
        { 402, 2, "Singing lead distortion with long sustain." },
        { 403, 2, "Scooped metal distortion with a massive low end." },
        { 404, 2, "Versatile distortion with a wide tone control." },
        { 405, 2, "Bass distortion that keeps the low end intact." },
        { 500, 2, "Huge, woolly fuzz with endless sustain." },
        { 503, 2, "Smooth fuzz with compressed, violin-like sustain." },
        { 501, 2, "Transistor fuzz with a bright, raspy edge." },
        { 502, 2, "Sixties germanium fuzz, warm and spitty." },
        { 504, 2, "Octave-tinged fuzz with a thick, ragged tone." },
        { 600, 2, "Bass preamp with drive, blend and a punchy EQ." },
        { 601, 2, "Bass preamp with tube-like warmth and clarity." },
        { 700, 2, "Treble booster that pushes an amp into crunch." },
        { 800, 3, "Clean VCA compressor for even, transparent levels." },
        { 801, 3, "Fast FET compressor with an aggressive attack." },
        { 802, 3, "Smooth optical compressor with a gentle release." },
        { 900, 3, "Noise gate that silences hum between notes." },
        { 1000, 4, "Graphic equalizer tuned for guitar." },
        { 1001, 4, "Graphic equalizer tuned for bass." },
        { 1002, 4, "Wide range graphic equalizer for any source." },
        { 1100, 4, "Classic wah with a vocal sweep." },
        { 1101, 4, "Wah with a wide, bright sweep." },
        { 1102, 4, "Vintage wah with a throaty, narrow peak." },
        { 1103, 4, "Mutron variable filter with three modes: low pass, high pass, and band pass." },
        { 1104, 4, "High pass and low pass filters to trim the band." },
        { 1200, 5, "Lush ensemble chorus with three voices." },
        { 1201, 5, "Subtle dimension chorus that widens the image." },
        { 1202, 5, "Thick, swirling chorus with deep modulation." },
        { 1300, 5, "Rich flanger with a regal, slow sweep." },
        { 1301, 5, "Jet plane flanger with strong feedback." },
        { 1302, 5, "Electric flanger with a metallic sweep." },
        { 1400, 5, "Four stage phaser with a warm swirl." },
        { 1401, 5, "Two phasers in one for stereo movement." },
        { 1402, 5, "Many stage phaser with a deep, watery sweep." },
        { 1500, 5, "Smooth tremolo with a sine wave." },
        { 1501, 5, "Choppy tremolo with a square wave." },
        { 1502, 5, "Pulsing tremolo with a triangle wave." },
        { 1800, 5, "Pitch shifter for octaves, detune and bends." },
        { 1801, 5, "Quad engine polyphonic pitch shifter/harmonizer." },
        { 1900, 6, "Clean digital delay with precise repeats." },
        { 1901, 6, "Warm analog delay whose repeats darken." },
        { 1902, 6, "Tape echo with wow, flutter and saturation." },
        { 1903, 6, "Lo-fi delay with grainy, filtered repeats." },
        { 1904, 6, "Delay that plays its repeats backwards." },
        { 2000, 6, "Small room reverb for natural ambience." },
        { 2001, 6, "Large hall reverb with a long, smooth tail." },
        { 2002, 6, "Bright plate reverb, dense and shimmering." },
        { 2003, 6, "Spring reverb with the classic drip." },
        { 2004, 6, "Reverb with octave-up shimmer in its tail." },
        { 2005, 6, "Amp style spring reverb, short and splashy." },
        { 2100, 7, "Volume control, also for an expression pedal." },
        { 2101, 7, "Stereo panner to place the sound left or right." },
        { 2102, 7, "Kill switch that mutes the signal at once." },
        { 2103, 7, "Empty panel that leaves room in the rack." },
        { 2104, 7, "Audio player to jam along with a backing track." },
        { 2105, 7, "Multi purpose quad IR loader with various routing configuration." },
        { 2201, 7, "Create serial, parallel or crossover configurations." },
    };

    // Row categories index this array, so the order is tied to the numbers in iconRows: 1 is the
    // amps, 7 the last group. Entry 0 is used by no row. The length comes from numCategories, so
    // leaving out a text would still compile and put a null pointer at the end.
    const char* const categoryTexts[ModuleIconTable::numCategories] = {
        "ALL",
        "AMP & CAB",
        "DRIVE\n& BOOSTER",
        "DYNAMIC\n& GATE",
        "EQ & FILTER",
        "MODULATION\n& PITCH",
        "DELAY\n& REVERB",
        "OTHER",
    };
}

namespace ModuleIconTable
{
    // Valid indexes run from 0 to numRows() - 1; the table has no end marker.
    const ModuleIconRow* rows() { return iconRows; }
    int numRows() { return juce::numElementsInArray (iconRows); }

    // Scans from the front and returns the address of the row inside iconRows. The loop must take
    // rows by reference, since the address of a copy would be dead after the return. An id without
    // a row, such as the -1 of a bare icon, gives null, so callers have to test the result.
    const ModuleIconRow* find (ModuleId id)
    {
        for (const auto& row : iconRows)
            if (row.moduleId == id)
                return &row;
        return nullptr;
    }

    const char* categoryText (int category)
    {
        // Valid numbers are 0 to 7. Others, such as -1 or 8, give an empty text instead of a read
        // outside the array.
        return category >= 0 && category < numCategories ? categoryTexts[category] : "";
    }

    // Works from the id alone, whether or not a row exists: 150 gives 85 although the table has no
    // such module. Neighbours can differ, as 1801 gives 85 but 1800 gives 43, and 1103 gives 43
    // but 1104 gives 21. An id that no test covers falls to 21, so a new module with a wider
    // picture needs an entry here.
    int pictureWidth (ModuleId id)
    {
        if ((id >= 100 && id <= 200) || id == 1801 || id == 2105 || id == 2201)
            return 85;
        if (id == 405 || id == 600 || id == 601 || (id >= 1000 && id <= 1103) || (id >= 1300 && id <= 1402)
            || id == 1800 || (id >= 1900 && id <= 1904) || id == 2104)
            return 43;
        return 21;
    }

    juce::String pictureName (ModuleId id)
    {
        // Module 100 gives icon_100_85x52 and module 300 gives icon_300_21x52. The width is part
        // of the name, so a wrong width asks for a different picture, not for the same one in
        // another size. The 52 is written out here as well as in pictureHeight, so the two must
        // change together.
        return "icon_" + juce::String (id) + "_" + juce::String (pictureWidth (id)) + "x52";
    }
}
