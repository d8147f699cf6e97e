#pragma once

// The Brandole amps A, B and C (ids 106 to 108): two channels, six knobs and
// the Bias and Sag trims on a plate across the lower part, their own rocker
// power switch; the faces differ in covering, plate, knob, lamp and cog.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Brandole
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 41, 178, 24, 36 }, "POWER", L::above),
        lamps ({ 79, 130, 20, 20 }, 32, 0, { "1", "2" }, L::above),
        knobs ({ 71, 176, 40, 48 }, 42,
               { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Presence", "PRES" } }),
        knob ("Master", { 320, 176, 40, 48 }, "MASTER"),
        trims ({ 287, 169, 20, 25 }, 26, "BIAS", L::above, "SAG", L::below),
        cog ({ 344, 130, 17, 17 }));

    // A and B share their pictures; C has the light lamp, silver knobs and
    // the white cog.
    inline constexpr const char* darkPictures =
        "power=amp_rocker_28x72 lamp=amp_lamp_dark_20x40 knob=knob_amp_gold_40 trim=trim_black_20x25 "
        "cog=amp_cog_dark_17x51";

    inline constexpr FaceRow faces[] = {
        face (106, "amp_brandole_a_400x244", controls, darkPictures),
        face (107, "amp_brandole_b_400x244", controls, darkPictures),
        face (108, "amp_brandole_c_400x244", controls,
              "power=amp_rocker_28x72 lamp=amp_lamp_light_20x40 knob=knob_amp_silver_40 trim=trim_black_20x25 "
              "cog=amp_cog_white_17x51"),
    };

    inline const Family family { faces };
}
