#pragma once

// The Lattora amps I, II and III (ids 100 to 102): three channels, five
// knobs, the power switch at the right; one layout, three looks.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Lattora
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 338, 157, 40, 62 }, "POWER", L::above),
        caption ({ 20, 122, 40, 18 }, "CHN"),
        lamp (0, { 65, 121, 20, 20 }, "1", L::right),
        lamp (1, { 116, 121, 20, 20 }, "2", L::right),
        lamp (2, { 167, 121, 20, 20 }, "3", L::right),
        knob ("Gain", { 26, 154, 60, 72 }, "GAIN"),
        knob ("Low", { 86, 154, 60, 72 }, "LOW"),
        knob ("Mid", { 146, 154, 60, 72 }, "MID"),
        knob ("High", { 206, 154, 60, 72 }, "HIGH"),
        knob ("Master", { 266, 154, 60, 72 }, "MASTER"),
        cog ({ 364, 123, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);

    inline constexpr FaceRow faces[] = {
        { 100, "amp_lattora_1_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_cream_60 cog=amp_cog_white_17x51" },
        { 101, "amp_lattora_2_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_black_60 cog=amp_cog_dark_17x51" },
        { 102, "amp_lattora_3_400x244", "amp", controls, n,
          "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_black_60 cog=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
