#pragma once

// The Glaivor amps A, B and C (ids 112 to 114): heads with two channels,
// five knobs and the trims on the front panel, names in lower case; the
// faces differ in covering, front, lamp and trim.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Glaivor
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 60, 156, 40, 62 }, "power", L::above),
        caption ({ 130, 100, 63, 11 }, "channel"),
        lamp (0, { 135, 125, 20, 20 }, "I", L::above),
        lamp (1, { 168, 125, 20, 20 }, "II", L::above),
        knob ("Gain", { 100, 164, 40, 48 }, "gain"),
        knob ("Low", { 143, 164, 40, 48 }, "low"),
        knob ("Mid", { 186, 164, 40, 48 }, "mid"),
        knob ("High", { 229, 164, 40, 48 }, "high"),
        knob ("Master", { 271, 164, 40, 48 }, "master"),
        trim ("Bias", { 317, 157, 20, 25 }, "bias", L::above),
        trim ("Sag", { 317, 182, 20, 25 }, "sag", L::below),
        cog ({ 69, 90, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);

    inline constexpr FaceRow faces[] = {
        { 112, "amp_glaivor_a_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_40 trim=trim_black_20x25 "
          "cog=amp_cog_dark_17x51" },
        { 113, "amp_glaivor_b_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_black_40 trim=trim_black_20x25 "
          "cog=amp_cog_dark_17x51" },
        { 114, "amp_glaivor_c_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_40 trim=trim_silver_20x25 "
          "cog=amp_cog_dark_17x51" },
    };

    inline const Family family { faces };
}
