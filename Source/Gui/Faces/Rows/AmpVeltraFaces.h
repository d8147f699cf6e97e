#pragma once

// The Veltra amp (id 127): three channels in a column at the left under the
// cog, six knobs in a row, the power switch at the right.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Veltra
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 345, 165, 40, 62 }, "POWER", L::above),
        lamp (0, { 57, 169, 20, 20 }, "CLEAN", L::left),
        lamp (1, { 57, 189, 20, 20 }, "CRUNCH", L::left),
        lamp (2, { 57, 209, 20, 20 }, "LEAD", L::left),
        knob ("Gain", { 81, 173, 40, 48 }, "GAIN"),
        knob ("Low", { 125, 173, 40, 48 }, "LOW"),
        knob ("Mid", { 169, 173, 40, 48 }, "MID"),
        knob ("High", { 213, 173, 40, 48 }, "HIGH"),
        knob ("Presence", { 257, 173, 40, 48 }, "PRES"),
        knob ("Master", { 301, 173, 40, 48 }, "MASTER"),
        cog ({ 14, 148, 17, 17 }),
    };

    inline constexpr FaceRow faces[] = {
        { 127, "amp_veltra_400x244", "amp", controls, (int) std::size (controls),
          "power=amp_power_40x124 lamp=amp_chbutton_20x40 knob=knob_amp_blue_40 cog=amp_cog_dark_17x51" },
    };

    inline const Family family { faces };
}
