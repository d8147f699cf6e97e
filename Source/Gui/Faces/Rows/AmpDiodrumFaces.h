#pragma once

// The Diodrum amps A, B and C (ids 118 to 120): three channels, six knobs and
// the trims on a black plate under the diamond plate; Master comes before
// the trims among the parameters. The faces differ only in the background.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Diodrum
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 26, 153, 40, 58 }, "POWER", L::above),
        caption ({ 28, 214, 34, 12 }, "CHN"),
        lamp (0, { 66, 210, 20, 20 }, "1", L::right),
        lamp (1, { 116, 210, 20, 20 }, "2", L::right),
        lamp (2, { 166, 210, 20, 20 }, "3", L::right),
        knob ("Gain", { 81, 156, 40, 48 }, "GAIN"),
        knob ("Low", { 125, 156, 40, 48 }, "LOW"),
        knob ("Mid", { 169, 156, 40, 48 }, "MID"),
        knob ("High", { 213, 156, 40, 48 }, "HIGH"),
        knob ("Presence", { 257, 156, 40, 48 }, "PRES"),
        knob ("Master", { 301, 156, 40, 48 }, "MASTER"),
        trim ("Bias", { 358, 147, 20, 25 }, "BIAS", L::above),
        trim ("Sag", { 358, 173, 20, 25 }, "SAG", L::below),
        cog ({ 368, 209, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);
    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_dome_40 trim=trim_black_20x25 "
        "cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        { 118, "amp_diodrum_a_400x244", "amp", controls, n, pictures },
        { 119, "amp_diodrum_b_400x244", "amp", controls, n, pictures },
        { 120, "amp_diodrum_c_400x244", "amp", controls, n, pictures },
    };

    inline const Family family { faces };
}
