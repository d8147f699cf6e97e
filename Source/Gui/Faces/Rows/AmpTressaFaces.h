#pragma once

// The Tressa amps A, B and C (ids 121 to 123): three channels, seven knobs
// with Resonance, the trims; Master is a knob after Resonance among the
// parameters but stands last in the row. The faces differ only in the
// background.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Tressa
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 16, 154, 40, 62 }, "POWER", L::above),
        lamps ({ 79, 210, 20, 20 }, 53, 0, { "CH 1", "CH 2", "CH 3" }, L::right),
        knobs ({ 65, 158, 40, 48 }, 40,
               { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Presence", "PRES" }, { "Resonance", "RESO" }, { "Master", "MASTER" } }),
        trims ({ 357, 154, 20, 25 }, 26, "BIAS", L::above, "SAG", L::below),
        cog ({ 368, 213, 17, 17 }));

    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_chbutton_20x40 knob=knob_amp_red_40 trim=trim_black_20x25 "
        "cog=amp_cog_white_17x51";

    inline constexpr auto faces = sameLook (121, controls, pictures,
                                            { "amp_tressa_a_400x244", "amp_tressa_b_400x244", "amp_tressa_c_400x244" });

    inline const Family family { faces };
}
