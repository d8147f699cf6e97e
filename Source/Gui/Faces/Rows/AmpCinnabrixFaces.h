#pragma once

// The Cinnabrix amps A, B and C (ids 103 to 105): two channels (the lamps
// stacked at the left), six knobs along the top plate, the power switch at
// the right; one layout, three coverings.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Cinnabrix
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 334, 33, 40, 62 }, "POWER", L::below),
        lamp (0, { 30, 45, 20, 20 }, "CLN", L::right),
        lamp (1, { 30, 59, 20, 20 }, "OVD", L::right),
        caption ({ 14, 80, 60, 12 }, "CHANNEL"),
        knob ("Gain", { 74, 40, 40, 48 }, "GAIN", L::below),
        knob ("Low", { 118, 40, 40, 48 }, "LOW", L::below),
        knob ("Mid", { 162, 40, 40, 48 }, "MID", L::below),
        knob ("High", { 206, 40, 40, 48 }, "HIGH", L::below),
        knob ("Presence", { 250, 40, 40, 48 }, "PRES", L::below),
        knob ("Master", { 294, 40, 40, 48 }, "MASTER", L::below),
        cog ({ 366, 16, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);
    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_silver_40 cog=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        { 103, "amp_cinnabrix_a_400x244", "amp", controls, n, pictures },
        { 104, "amp_cinnabrix_b_400x244", "amp", controls, n, pictures },
        { 105, "amp_cinnabrix_c_400x244", "amp", controls, n, pictures },
    };

    inline const Family family { faces };
}
