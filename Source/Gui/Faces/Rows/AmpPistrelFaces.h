#pragma once

// The Pistrel amps A, B and C (ids 109 to 111): every control in a strip
// along the top over the speaker grille; no gain or master, a bright switch,
// the jewel-lamp power switch; the faces differ in covering and lamp.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Pistrel
{
    using namespace Faces::Amp;
    using L = Legend;

    // The knobs stand 49 or 50 pixels apart, each where its printed name is.
    inline constexpr auto controls = rows (
        power ({ 16, 52, 77, 50 }, "POWER", L::below),
        caption ({ 63, 40, 24, 11 }, "ON"),
        toggle ("BrightOn", { 305, 52, 40, 50 }, "amp_bright_40x100", "BRIGHT", L::below),
        caption ({ 313, 40, 24, 11 }, "ON"),
        caption ({ 118, 16, 58, 12 }, "CHANNEL"),
        lamps ({ 178, 12, 20, 20 }, 35, 0, { "1", "2" }, L::right),
        knob ("Low", { 106, 44, 40, 48 }, "LOW"),
        knob ("Mid", { 155, 44, 40, 48 }, "MID"),
        knob ("High", { 205, 44, 40, 48 }, "HIGH"),
        knob ("Volume", { 254, 44, 40, 48 }, "VOLUME"),
        trims ({ 356, 39, 20, 25 }, 26, "BIAS", L::above, "SAG", L::below),
        cog ({ 334, 13, 17, 17 }));

    // A and C share their pictures; B has the light lamp.
    inline constexpr const char* darkPictures =
        "power=amp_jewel_77x100 lamp=amp_lamp_dark_20x40 knob=knob_amp_cream_40 trim=trim_black_20x25 "
        "cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        face (109, "amp_pistrel_a_400x244", controls, darkPictures),
        face (110, "amp_pistrel_b_400x244", controls,
              "power=amp_jewel_77x100 lamp=amp_lamp_light_20x40 knob=knob_amp_cream_40 trim=trim_black_20x25 "
              "cog=amp_cog_white_17x51"),
        face (111, "amp_pistrel_c_400x244", controls, darkPictures),
    };

    inline const Family family { faces };
}
