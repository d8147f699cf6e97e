#pragma once

// The Lattora amps I, II and III (ids 100 to 102): three channels, five
// knobs, the power switch at the right; one layout, three looks.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Lattora
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 338, 157, 40, 62 }, "POWER", L::above),
        caption ({ 20, 122, 40, 18 }, "CHN"),
        lamps ({ 65, 121, 20, 20 }, 51, 0, { "1", "2", "3" }, L::right),
        knobs ({ 26, 154, 60, 72 }, 60, { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Master", "MASTER" } }),
        cog ({ 364, 123, 17, 17 }));

    inline constexpr FaceRow faces[] = {
        face (100, "amp_lattora_1_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_cream_60 cog=amp_cog_white_17x51"),
        face (101, "amp_lattora_2_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_60 cog=amp_cog_dark_17x51"),
        face (102, "amp_lattora_3_400x244", controls,
              "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_black_60 cog=amp_cog_white_17x51"),
    };

    inline const Family family { faces };
}
