#pragma once

// The Veltra amp (id 127): three channels in a column at the left under the
// cog, six knobs in a row, the power switch at the right.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

namespace Faces::Veltra
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr auto controls = rows (
        power ({ 345, 165, 40, 62 }, "POWER", L::above),
        lamps ({ 57, 169, 20, 20 }, 0, 20, { "CLEAN", "CRUNCH", "LEAD" }, L::left),
        knobs ({ 81, 173, 40, 48 }, 44,
               { { "Gain", "GAIN" }, { "Low", "LOW" }, { "Mid", "MID" }, { "High", "HIGH" }, { "Presence", "PRES" }, { "Master", "MASTER" } }),
        cog ({ 14, 148, 17, 17 }));

    inline constexpr FaceRow faces[] = {
        face (127, "amp_veltra_400x244", controls,
              "power=amp_power_40x124 lamp=amp_chbutton_20x40 knob=knob_amp_blue_40 cog=amp_cog_dark_17x51"),
    };

    inline const Family family { faces };
}
