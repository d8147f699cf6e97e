#pragma once

// The Cinnabrix amps A, B and C (ids 103 to 105): two channels (the lamps
// stacked at the left), six knobs along the top plate, the power switch at
// the right; one layout, three coverings.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Cinnabrix
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 334, 33, 40, 62 }, "POWER", L::below),
        lamps ({ 30, 45, 20, 20 }, 0, 14, { "CLN", "OVD" }, L::right),
        caption ({ 14, 80, 60, 12 }, "CHANNEL"),
        knobs ({ 74, 40, 40, 48 }, 44,
               { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Presence", "PRES" }, { "Master", "MASTER" } },
               L::below),
        cog ({ 366, 16, 17, 17 }));

    inline constexpr const char* pictures =
        "power=amp_power_40x124 lamp=amp_lamp_light_20x40 knob=knob_amp_silver_40 cog=amp_cog_white_17x51";

    inline constexpr auto faces = sameLook (103, controls, pictures,
                                            { "amp_cinnabrix_a_400x244", "amp_cinnabrix_b_400x244", "amp_cinnabrix_c_400x244" });

    inline const Family family { faces };
}
