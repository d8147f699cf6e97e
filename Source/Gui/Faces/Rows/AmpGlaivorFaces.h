#pragma once

// The Glaivor amps A, B and C (ids 112 to 114): heads with two channels,
// five knobs and the trims on the front panel, names in lower case; the
// faces differ in covering, front, lamp and trim.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Glaivor
{
    using namespace Faces::Amp;
    using L = Legend;

    // Master stands 42 pixels on from High, not 43 as the others.
    inline constexpr auto controls = rows (
        power ({ 60, 156, 40, 62 }, "power", L::above),
        caption ({ 130, 100, 63, 11 }, "channel"),
        lamps ({ 135, 125, 20, 20 }, 33, 0, { "I", "II" }, L::above),
        knobs ({ 100, 164, 40, 48 }, 43, { { "Gain", "gain" }, { "Low", "low" }, { "Mid", "mid" }, { "High", "high" } }),
        knob ("Master", { 271, 164, 40, 48 }, "master"),
        trims ({ 317, 157, 20, 25 }, 25, "bias", L::above, "sag", L::below),
        cog ({ 69, 90, 17, 17 }));

    inline constexpr FaceRow faces[] = {
        face (112, "amp_glaivor_a_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_40 trim=trim_black_20x25 "
              "cog=amp_cog_dark_17x51"),
        face (113, "amp_glaivor_b_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_black_40 trim=trim_black_20x25 "
              "cog=amp_cog_dark_17x51"),
        face (114, "amp_glaivor_c_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_40 trim=trim_silver_20x25 "
              "cog=amp_cog_dark_17x51"),
    };

    inline const Family family { faces };
}
