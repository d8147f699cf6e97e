#pragma once

// The Tollwick amps A, B and C (ids 115 to 117): one channel, so parameter 1
// is the normal channel's volume knob; six knobs and the trims in a strip
// across the top, grouped NORMAL and BOOST; the faces differ in the strip's
// colour, knob and trim.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Tollwick
{
    using namespace Faces::Amp;
    using L = Legend;

    inline constexpr ControlRow controls[] = {
        power ({ 33, 35, 40, 62 }, "POWER", L::below),
        caption ({ 70, 10, 56, 12 }, "NORMAL"),
        caption ({ 123, 10, 122, 12 }, "BOOST"),
        caption ({ 247, 10, 56, 12 }, "TONE"),
        knob ("NormalVolume", { 78, 37, 40, 48 }, "VOLUME"),
        knob ("BoostVolume", { 123, 37, 40, 48 }, "VOLUME"),
        knob ("BoostLow", { 164, 37, 40, 48 }, "LOW"),
        knob ("BoostHigh", { 205, 37, 40, 48 }, "HIGH"),
        knob ("ToneCut", { 255, 37, 40, 48 }, "CUT"),
        knob ("Master", { 297, 37, 40, 48 }, "MASTER"),
        trim ("Bias", { 343, 32, 20, 25 }, "BIAS", L::right),
        trim ("Sag", { 343, 58, 20, 25 }, "SAG", L::right),
        cog ({ 377, 13, 17, 17 }),
    };

    inline constexpr int n = (int) std::size (controls);

    inline constexpr FaceRow faces[] = {
        { 115, "amp_tollwick_a_400x244", "amp", controls, n,
          "power=amp_power_40x124 knob=knob_amp_dark_40 trim=trim_black_20x25 cog=amp_cog_white_17x51" },
        { 116, "amp_tollwick_b_400x244", "amp", controls, n,
          "power=amp_power_40x124 knob=knob_amp_cream_40 trim=trim_silver_20x25 cog=amp_cog_white_17x51" },
        { 117, "amp_tollwick_c_400x244", "amp", controls, n,
          "power=amp_power_40x124 knob=knob_amp_dark_40 trim=trim_black_20x25 cog=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
