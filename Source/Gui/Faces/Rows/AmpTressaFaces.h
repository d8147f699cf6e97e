#pragma once

// The Tressa amps A, B and C (ids 121 to 123): three channels, seven knobs
// with Resonance, the trims; Master is a knob after Resonance among the
// parameters but stands last in the row. The faces differ only in the
// background.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Tressa
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 16, 154, 40, 62 }, "POWER", L::above),
        lamp (0, { 79, 210, 20, 20 }, "CH 1", L::right),
        lamp (1, { 132, 210, 20, 20 }, "CH 2", L::right),
        lamp (2, { 185, 210, 20, 20 }, "CH 3", L::right),
        knob ("Gain", { 65, 158, 40, 48 }, "GAIN"),
        knob ("Low", { 105, 158, 40, 48 }, "LOW"),
        knob ("Mid", { 145, 158, 40, 48 }, "MID"),
        knob ("High", { 185, 158, 40, 48 }, "HIGH"),
        knob ("Presence", { 225, 158, 40, 48 }, "PRES"),
        knob ("Resonance", { 265, 158, 40, 48 }, "RESO"),
        knob ("Master", { 305, 158, 40, 48 }, "MASTER"),
        trim ("Bias", { 357, 154, 20, 25 }, "BIAS", L::above),
        trim ("Sag", { 357, 180, 20, 25 }, "SAG", L::below),
        cog ({ 368, 213, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);
    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_chbutton_20x40 knob=knob_amp_red_40 trim=trim_black_20x25 "
        "cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        { 121, "amp_tressa_a_400x244", "amp", controls, n, pictures },
        { 122, "amp_tressa_b_400x244", "amp", controls, n, pictures },
        { 123, "amp_tressa_c_400x244", "amp", controls, n, pictures },
    };

    inline const Family family { faces };
}
