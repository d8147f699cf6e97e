#pragma once

// The Tollwick amps A, B and C (ids 115 to 117): one channel, so parameter 1
// is the normal channel's volume knob; six knobs and the trims in a strip
// across the top, grouped NORMAL and BOOST; the faces differ in the strip's
// colour, knob and trim.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Tollwick
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 33, 35, 40, 62 }, "POWER", L::below),
        caption ({ 70, 10, 56, 12 }, "NORMAL"),
        caption ({ 123, 10, 122, 12 }, "BOOST"),
        caption ({ 247, 10, 56, 12 }, "TONE"),
        knob ("NormalVolume", { 78, 37, 40, 48 }, "VOLUME"),
        knobs ({ 123, 37, 40, 48 }, 41, { { "BoostVolume", "VOLUME" }, { "BoostLow", "LOW" }, { "BoostHigh", "HIGH" } }),
        knob ("ToneCut", { 255, 37, 40, 48 }, "CUT"),
        knob ("Master", { 297, 37, 40, 48 }, "MASTER"),
        trims ({ 343, 32, 20, 25 }, 26, "BIAS", L::right, "SAG", L::right),
        cog ({ 377, 13, 17, 17 }));

    // A and C share their pictures; B has cream knobs and silver trims.
    inline constexpr const char* darkPictures =
        "power=amp_power_40x124 knob=knob_amp_dark_40 trim=trim_black_20x25 cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        face (115, "amp_tollwick_a_400x244", controls, darkPictures),
        face (116, "amp_tollwick_b_400x244", controls,
              "power=amp_power_40x124 knob=knob_amp_cream_40 trim=trim_silver_20x25 cog=amp_cog_white_17x51"),
        face (117, "amp_tollwick_c_400x244", controls, darkPictures),
    };

    inline const Family family { faces };
}
