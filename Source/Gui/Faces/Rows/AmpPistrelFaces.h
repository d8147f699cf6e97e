#pragma once

// The Pistrel amps A, B and C (ids 109 to 111): every control in a strip
// along the top over the speaker grille; no gain or master, a bright switch,
// the jewel-lamp power switch; the faces differ in covering and lamp.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Pistrel
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 16, 52, 77, 50 }, "POWER", L::below),
        caption ({ 63, 40, 24, 11 }, "ON"),
        toggle ("BrightOn", { 305, 52, 40, 50 }, "amp_bright_40x100", "BRIGHT", L::below),
        caption ({ 313, 40, 24, 11 }, "ON"),
        caption ({ 118, 16, 58, 12 }, "CHANNEL"),
        lamp (0, { 178, 12, 20, 20 }, "1", L::right),
        lamp (1, { 213, 12, 20, 20 }, "2", L::right),
        knob ("Low", { 106, 44, 40, 48 }, "LOW"),
        knob ("Mid", { 155, 44, 40, 48 }, "MID"),
        knob ("High", { 205, 44, 40, 48 }, "HIGH"),
        knob ("Volume", { 254, 44, 40, 48 }, "VOLUME"),
        trim ("Bias", { 356, 39, 20, 25 }, "BIAS", L::above),
        trim ("Sag", { 356, 65, 20, 25 }, "SAG", L::below),
        cog ({ 334, 13, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);

    inline constexpr FaceRow faces[] = {
        { 109, "amp_pistrel_a_400x244", "amp", controls, n,
          "power=amp_jewel_77x100 lamp=amp_lamp_dark_20x40 knob=knob_amp_cream_40 trim=trim_black_20x25 "
          "cog=amp_cog_white_17x51" },
        { 110, "amp_pistrel_b_400x244", "amp", controls, n,
          "power=amp_jewel_77x100 lamp=amp_lamp_light_20x40 knob=knob_amp_cream_40 trim=trim_black_20x25 "
          "cog=amp_cog_white_17x51" },
        { 111, "amp_pistrel_c_400x244", "amp", controls, n,
          "power=amp_jewel_77x100 lamp=amp_lamp_dark_20x40 knob=knob_amp_cream_40 trim=trim_black_20x25 "
          "cog=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
