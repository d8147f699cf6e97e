#pragma once

// The Brandole amps A, B and C (ids 106 to 108): two channels, six knobs and
// the Bias and Sag trims on a plate across the lower part, their own rocker
// power switch; the faces differ in covering, plate, knob, lamp and cog.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Brandole
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 41, 178, 24, 36 }, "POWER", L::above),
        lamp (0, { 79, 130, 20, 20 }, "1", L::above),
        lamp (1, { 111, 130, 20, 20 }, "2", L::above),
        knob ("Gain", { 71, 176, 40, 48 }, "GAIN"),
        knob ("Low", { 113, 176, 40, 48 }, "LOW"),
        knob ("Mid", { 155, 176, 40, 48 }, "MID"),
        knob ("High", { 197, 176, 40, 48 }, "HIGH"),
        knob ("Presence", { 239, 176, 40, 48 }, "PRES"),
        knob ("Master", { 320, 176, 40, 48 }, "MASTER"),
        trim ("Bias", { 287, 169, 20, 25 }, "BIAS", L::above),
        trim ("Sag", { 287, 195, 20, 25 }, "SAG", L::below),
        cog ({ 344, 130, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);

    inline constexpr FaceRow faces[] = {
        { 106, "amp_brandole_a_400x244", "amp", controls, n,
          "power=amp_rocker_28x72 lamp=amp_lamp_dark_20x40 knob=knob_amp_gold_40 trim=trim_black_20x25 "
          "cog=amp_cog_dark_17x51" },
        { 107, "amp_brandole_b_400x244", "amp", controls, n,
          "power=amp_rocker_28x72 lamp=amp_lamp_dark_20x40 knob=knob_amp_gold_40 trim=trim_black_20x25 "
          "cog=amp_cog_dark_17x51" },
        { 108, "amp_brandole_c_400x244", "amp", controls, n,
          "power=amp_rocker_28x72 lamp=amp_lamp_light_20x40 knob=knob_amp_silver_40 trim=trim_black_20x25 "
          "cog=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
