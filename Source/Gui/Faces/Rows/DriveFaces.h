#pragma once

// The drive pedals (ids 300 to 700), faces of the effect frame's drive form
// (EffectFaceRows.h): a power switch, the pedal's knobs and the settings
// gear whose page holds input volume, dry/wet, the oversampling choice and
// the input meter. The overdrives and distortions have three knobs in a
// column, the fuzzes three in a triangle, the bass pedals five on a face
// twice as wide with the wide page; the treble booster's gear is the
// oversampling cog instead (its two knobs have no page). The faces of one
// group differ only in their pictures.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::Drive
{
    using namespace Faces::Effect;

    // Three knobs down the left, the legends under them.
    inline constexpr Box column[] = { { 17, 28, 40, 48 }, { 17, 98, 40, 48 }, { 17, 168, 40, 48 } };

    // The overdrives and the distortions: the drive knob (its key is its
    // legend), Tone and Level down the column.
    constexpr Rows<5> columnPedal (const char* drive)
    {
        return { power(), knob (drive, column[0], drive), knob ("Tone", column[1], "Tone"),
                 knob ("Level", column[2], "Level"), settings() };
    }

    inline constexpr auto overdriveControls = columnPedal ("Overdrive");
    inline constexpr auto distortionControls = columnPedal ("Distortion");

    // Fuzz at the top left, Level at the top right, Tone below between them.
    inline constexpr ControlRow fuzzControls[] = {
        power(),
        knob ("Fuzz", { 7, 41, 40, 48 }, "Fuzz"),
        knob ("Tone", { 30, 102, 40, 48 }, "Tone"),
        knob ("Level", { 53, 41, 40, 48 }, "Level"),
        settings(),
    };

    // The bass pedals: Low, the middle knob and the top one in a row, Gain
    // under Low and the output ("Level" on the face) under the top one.
    inline constexpr const char* widePage = "input=InputVolume mix=DryWet wide";

    constexpr Rows<7> bassPedal (Named middle, Named top)
    {
        return { power (widePower),
                 knob ("Gain", { 18, 109, 40, 48 }, "Gain"),
                 knob ("Low", { 18, 44, 40, 48 }, "Low"),
                 knob (middle.key, { 80, 44, 40, 48 }, middle.legend),
                 knob (top.key, { 142, 44, 40, 48 }, top.legend),
                 knob ("Volume", { 142, 109, 40, 48 }, "Level"),
                 settings (widePage) };
    }

    inline constexpr auto lowMidHighControls = bassPedal ({ "Mid", "Mid" }, { "High", "High" });
    inline constexpr auto lowHighPresenceControls = bassPedal ({ "High", "High" }, { "Presence", "Pres" });

    // The treble booster: two knobs and the oversampling cog.
    inline constexpr ControlRow boosterControls[] = {
        power(),
        knob ("HPFreq", column[0], "HP Freq"),
        knob ("Level", column[1], "Level"),
        Faces::Amp::cog (gearBox),
    };

// The pictures of a pedal: its knob strip and its gear (dark or light).
#define FDEK_PEDAL_PICTURES(knobStrip, gearStrip) "power=fx_power_28x56 knob=" knobStrip " gear=" gearStrip

    inline constexpr FaceRow faces[] = {
        { 300, "fx_blues_overdrive_100x244", "drive", overdriveControls.data(), (int) overdriveControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_dark_17x51") },
        { 301, "fx_boutique_overdrive_100x244", "drive", overdriveControls.data(), (int) overdriveControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_white_17x51") },
        { 302, "fx_mad_overdrive_100x244", "drive", overdriveControls.data(), (int) overdriveControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_white_17x51") },
        { 303, "fx_modern_overdrive_100x244", "drive", overdriveControls.data(), (int) overdriveControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_dark_17x51") },
        { 304, "fx_pro_overdrive_100x244", "drive", overdriveControls.data(), (int) overdriveControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_dark_17x51") },
        { 400, "fx_classic_distortion_100x244", "drive", distortionControls.data(), (int) distortionControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_light_40", "amp_cog_white_17x51") },
        { 401, "fx_heavy_distortion_100x244", "drive", distortionControls.data(), (int) distortionControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_light_40", "amp_cog_dark_17x51") },
        { 402, "fx_lead_distortion_100x244", "drive", distortionControls.data(), (int) distortionControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_light_40", "amp_cog_dark_17x51") },
        { 403, "fx_metal_distortion_100x244", "drive", distortionControls.data(), (int) distortionControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_light_40", "amp_cog_white_17x51") },
        { 404, "fx_pro_distortion_100x244", "drive", distortionControls.data(), (int) distortionControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_light_40", "amp_cog_dark_17x51") },
        { 405, "fx_bass_grindelo_200x244", "drive", lowMidHighControls.data(), (int) lowMidHighControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_dark_17x51") },
        { 500, "fx_big_fuzz_100x244", "drive", fuzzControls, (int) std::size (fuzzControls),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_dark_17x51") },
        { 501, "fx_trans_fuzz_100x244", "drive", fuzzControls, (int) std::size (fuzzControls),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_dark_17x51") },
        { 502, "fx_vintage_fuzz_100x244", "drive", fuzzControls, (int) std::size (fuzzControls),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_dark_17x51") },
        { 503, "fx_sustainer_fuzz_100x244", "drive", fuzzControls, (int) std::size (fuzzControls),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_dark_17x51") },
        { 504, "fx_zepp_fuzz_100x244", "drive", fuzzControls, (int) std::size (fuzzControls),
          FDEK_PEDAL_PICTURES ("knob_fx_fuzz_40", "amp_cog_white_17x51") },
        { 600, "fx_bass_gritmore_200x244", "drive", lowMidHighControls.data(), (int) lowMidHighControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_dark_17x51") },
        { 601, "fx_bass_thrumbel_200x244", "drive", lowHighPresenceControls.data(), (int) lowHighPresenceControls.size(),
          FDEK_PEDAL_PICTURES ("knob_fx_dark_40", "amp_cog_dark_17x51") },
        { 700, "fx_treble_booster_100x244", "options", boosterControls, (int) std::size (boosterControls),
          "power=fx_power_28x56 knob=knob_fx_booster_40 cog=amp_cog_dark_17x51" },
    };

#undef FDEK_PEDAL_PICTURES

    inline const Family family { faces };
}
