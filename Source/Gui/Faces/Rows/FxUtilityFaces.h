#pragma once

// The utility faces: the volume (id 2100), the stereo panner (2101) and the
// kill switch (2102).
//
//   volume      the level fader, whose text is the gain in dB for the taper
//               and the maximum output; the maximum output's three lamps;
//               the phase and power switches; the gear's menu chooses the
//               taper (the cog kind over the taper's own step texts)
//   panner      the L and R source toggles (two bits of one four-way
//               choice), the level fader with its dB scale, the width and
//               pan knobs and the phase switch
//   kill switch one lever, macro-assignable, that mutes while it is up

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Utility
{
    using namespace Faces::Effect;
    using Amp::caption;
    using L = Legend;

    constexpr ControlRow lamp (int step, Box bounds, const char* legend)
    {
        return { "lamp", "MaxOutputType", bounds, "led", step, legend, L::right };
    }

    inline constexpr ControlRow volume[] = {
        { "switch", "PhaseOn", { 43, 7, 28, 28 }, "phase", -1, nullptr, L::none },
        power(),
        { "fader", "Level", { 6, 48, 35, 181 }, "fader", -1, nullptr, L::none, "taper=PotType max=MaxOutputType" },
        lamp (0, { 45, 59, 20, 20 }, "0 dB"),
        lamp (1, { 45, 78, 20, 20 }, "+6 dB"),
        lamp (2, { 45, 97, 20, 20 }, "+12 dB"),
        { "cog", "PotType", gearBox, "gear", -1, nullptr, L::none, "menu=choices" },
        caption ({ 43, 46, 54, 11 }, "MAX OUTPUT"),
    };

    inline constexpr ControlRow panner[] = {
        power(),
        { "bits", "Source", { 15, 29, 38, 20 }, "source", -1, "Source", L::right },
        { "slider", "Level", { 24, 50, 21, 177 }, "fader", -1, nullptr, L::none, "text=log15" },
        knob ("Width", { 58, 67, 20, 25 }, "WIDTH", L::above, nullptr, "small"),
        knob ("Panning", { 48, 112, 40, 48 }, "PAN", L::above, "text=leftRight"),
        { "switch", "PhaseOn", { 53, 170, 28, 28 }, "phase", -1, "PHASE", L::below },
        caption ({ 42, 157, 10, 11 }, "L"),
        caption ({ 84, 157, 10, 11 }, "R"),
    };

    inline constexpr ControlRow killSwitch[] = {
        { "switch", "OnBypass", { 8, 52, 40, 58 }, "lever", -1, "On", L::none },
    };

    inline constexpr FaceRow faces[] = {
        { 2100, "fx_volume_100x244", "options", volume, (int) std::size (volume),
          "power=fxface_power_28x56 phase=fx_phase_28x56 fader=fx_volume_fader_35x22 led=fxface_led_20x40 "
          "gear=amp_cog_white_17x51" },
        { 2101, "fx_stereo_panner_100x244", "effect", panner, (int) std::size (panner),
          "power=fxface_power_28x56 phase=fx_phase_28x56 fader=fx_panner_fader_21x18 source=fx_source_lr_20x80 "
          "small=knob_fx_small_20 knob=knob_fx_eq_40" },
        { 2102, "fx_kill_switch_100x244", "effect", killSwitch, (int) std::size (killSwitch), "lever=fx_kill_lever_40x116" },
    };

    inline const Family family { faces };
}
