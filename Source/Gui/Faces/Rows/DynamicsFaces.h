#pragma once

// The compressors (ids 800 to 802) and the noise gate (900), faces of the
// effect frame's options form (EffectFaceRows.h): a power switch, three
// knobs and the options gear whose menu holds "LR Envelope Link", the link
// of the two channels' envelope detectors. Every compressor has Compressor
// at the left, Release at the right and Level below between them, whatever
// its parameter order; the gate has its three knobs in a column, its power
// switch a pixel lower and its gear opening on the release.

#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Dynamics
{
    using namespace Faces::Effect;

    inline constexpr ControlRow compressorControls[] = {
        power(),
        knob ("Release", { 53, 40, 40, 48 }, "Release"),
        knob ("Compressor", { 7, 40, 40, 48 }, "Comp"),
        knob ("Level", { 30, 102, 40, 48 }, "Level"),
        options(),
        option ("LinkOn", "LR Envelope Link"),
    };

    inline constexpr ControlRow gateControls[] = {
        power ({ 68, 8, 28, 28 }),
        knob ("Threshold", { 17, 28, 40, 48 }, "Threshold", Legend::below, "text=gateThreshold"),
        knob ("Attack", { 17, 98, 40, 48 }, "Attack", Legend::below, "text=gateAttack"),
        knob ("Decay", { 17, 168, 40, 48 }, "Decay", Legend::below, "text=gateDecay"),
        options ("gear", "name=prefButton_ release"),
        option ("LinkOn", "LR Envelope Link"),
    };

    inline constexpr int compressors = (int) std::size (compressorControls);

    inline constexpr FaceRow faces[] = {
        { 800, "fx_vca_compressor_100x244", "options", compressorControls, compressors,
          "power=fx_power_28x56 knob=knob_fx_comp_40 gear=amp_cog_dark_17x51" },
        { 801, "fx_fet_compressor_100x244", "options", compressorControls, compressors,
          "power=fx_power_28x56 knob=knob_fx_comp_40 gear=amp_cog_white_17x51" },
        { 802, "fx_opto_compressor_100x244", "options", compressorControls, compressors,
          "power=fx_power_28x56 knob=knob_fx_comp_40 gear=amp_cog_dark_17x51" },
        { 900, "fx_silencer_gate_100x244", "options", gateControls, (int) std::size (gateControls),
          "power=fx_power_28x56 knob=knob_fx_gate_40 gear=amp_cog_white_17x51" },
    };

    inline const Family family { faces };
}
