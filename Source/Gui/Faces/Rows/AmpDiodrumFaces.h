#pragma once

// The Diodrum amps A, B and C (ids 118 to 120): three channels, six knobs and
// the trims on a black plate under the diamond plate; Master comes before
// the trims among the parameters. The faces differ only in the background.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Diodrum
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 26, 153, 40, 58 }, "POWER", L::above),
        caption ({ 28, 214, 34, 12 }, "CHN"),
        lamps ({ 66, 210, 20, 20 }, 50, 0, { "1", "2", "3" }, L::right),
        knobs ({ 81, 156, 40, 48 }, 44,
               { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Presence", "PRES" }, { "Master", "MASTER" } }),
        trims ({ 358, 147, 20, 25 }, 26, "BIAS", L::above, "SAG", L::below),
        cog ({ 368, 209, 17, 17 }));

    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_lamp_dark_20x40 knob=knob_amp_dome_40 trim=trim_black_20x25 "
        "cog=amp_cog_white_17x51";

    inline constexpr auto faces = sameLook (118, controls, pictures,
                                            { "amp_diodrum_a_400x244", "amp_diodrum_b_400x244", "amp_diodrum_c_400x244" });

    inline const Family family { faces };
}
