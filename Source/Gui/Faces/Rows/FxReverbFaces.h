#pragma once

// The reverb faces (ids 2000 to 2005), of the effect frame's options form
// (EffectFaceRows.h): a power switch, the knobs on a two-by-two grid and the
// gear whose one-item menu switches "Stereo", the reverb's stereo output.
// Reverb and Tone stand above the wet and dry levels; the C-Spring reverb,
// which has only the two levels, has them on the upper row. The two levels'
// legends share one LEVEL below them (in full they would run into each
// other on a 100-pixel face).

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Reverb
{
    using namespace Faces::Effect;
    using L = Legend;

    inline constexpr ControlRow reverb[] = {
        power(),
        knob ("Reverb", { 7, 41, 40, 48 }, "REVERB"),
        knob ("Tone", { 53, 41, 40, 48 }, "TONE"),
        knob ("WetLevel", { 7, 102, 40, 48 }, "WET"),
        knob ("DryLevel", { 53, 102, 40, 48 }, "DRY"),
        Amp::caption ({ 7, 163, 86, 11 }, "LEVEL"),
        options(),
        option ("StereoOn", "Stereo"),
    };

    inline constexpr ControlRow spring[] = {
        power(),
        knob ("WetLevel", { 7, 40, 40, 48 }, "WET"),
        knob ("DryLevel", { 53, 40, 40, 48 }, "DRY"),
        Amp::caption ({ 7, 101, 86, 11 }, "LEVEL"),
        options(),
        option ("StereoOn", "Stereo"),
    };

    inline constexpr int n = (int) std::size (reverb);
    inline constexpr const char* onLight = "power=fxface_power_28x56 knob=knob_fx_reverb_40 gear=amp_cog_dark_17x51";
    inline constexpr const char* onDark = "power=fxface_power_28x56 knob=knob_fx_reverb_40 gear=amp_cog_white_17x51";

    inline constexpr FaceRow faces[] = {
        { 2000, "fx_reverb_room_100x244", "options", reverb, n, onLight },
        { 2001, "fx_reverb_hall_100x244", "options", reverb, n, onDark },
        { 2002, "fx_reverb_plate_100x244", "options", reverb, n, onLight },
        { 2003, "fx_reverb_spring_100x244", "options", reverb, n, onDark },
        { 2004, "fx_reverb_shimmer_100x244", "options", reverb, n, onDark },
        { 2005, "fx_reverb_cspring_100x244", "options", spring, (int) std::size (spring),
          "power=fxface_power_28x56 knob=knob_amp_silver_40 gear=amp_cog_dark_17x51" },
    };

    inline const Family family { faces };
}
