#pragma once

// The modulation faces: choruses (ids 1200 to 1202), flangers (1300 to
// 1302), phasers (1400 to 1402) and tremolos (1500 to 1502). Each shows its
// rate by one of two knobs on one spot, the free rate unless "SyncOn" is on
// and the tempo division while it is (FacePanel's when/unless rule); the
// one printed RATE serves both. The Jet flanger's model lists Feedback
// before Delay; the rows bind by key, so its face is the other flangers'.
// All are of the effect frame's options form: the gear's menu holds "Rate
// Sync" (the swap of the two rate knobs) and "Stereo Mod".

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::ModulationFx
{
    using Amp::knob;
    using Amp::power;
    using Effect::option;
    using Effect::options;
    using L = Legend;

    // The free-rate knob, shown while "SyncOn" is off, in its family's curve.
    constexpr ControlRow freeRate (Box bounds, const char* text, Legend at = L::below)
    {
        return { "knob", "Rate", bounds, "knob", -1, "RATE", at, text };
    }

    // The tempo-division knob on the free-rate knob's spot, shown while
    // "SyncOn" is on; created after it, so it lies above it.
    constexpr ControlRow syncedRate (Box bounds)
    {
        return { "knob", "RateSync", bounds, "step", -1, nullptr, L::none, "text=modDelaySync frames=19 when=SyncOn" };
    }

    // The rows after a face's knobs: the tempo-division knob on the free-rate
    // knob's spot `rate`, the gear and its menu.
    constexpr Rows<4> syncAndMenu (Box rate)
    {
        return { syncedRate (rate), options(), option ("SyncOn", "Rate Sync"), option ("StereoOn", "Stereo Mod") };
    }

    inline constexpr auto chorus = rows (
        power (Effect::narrowPower, nullptr, L::none),
        freeRate ({ 7, 41, 40, 48 }, "text=modFrequencyLog10 unless=SyncOn"),
        knob ("Depth", { 53, 41, 40, 48 }, "DEPTH", L::below),
        knob ("Mix", { 7, 102, 40, 48 }, "MIX", L::below),
        knob ("Level", { 53, 102, 40, 48 }, "LEVEL", L::below),
        syncAndMenu ({ 7, 41, 40, 48 }));

    inline constexpr auto flanger = rows (
        power (Effect::widePower, nullptr, L::none),
        freeRate ({ 18, 44, 40, 50 }, "text=modFrequencyLog10 unless=SyncOn"),
        knob ("Depth", { 80, 44, 40, 50 }, "DEPTH", L::below),
        knob ("Delay", { 142, 44, 40, 50 }, "DELAY", L::below, "knob", "text=delay10Ms"),
        knob ("Feedback", { 18, 109, 40, 50 }, "FEEDBACK", L::below),
        knob ("Mix", { 80, 109, 40, 50 }, "MIX", L::below),
        knob ("Level", { 142, 109, 40, 50 }, "LEVEL", L::below),
        syncAndMenu ({ 18, 44, 40, 50 }));

    // The phasers' large knobs: two rows that overlap in height, the lower
    // one set between the upper ones, so the upper legends stand above and
    // the lower ones beside.
    inline constexpr auto phaser = rows (
        power (Effect::widePower, nullptr, L::none),
        freeRate ({ 8, 104, 60, 72 }, "text=modFrequencyLog10 unless=SyncOn", L::above),
        knob ("Depth", { 70, 104, 60, 72 }, "DEPTH", L::above),
        knob ("Feedback", { 132, 104, 60, 72 }, "FEEDBACK", L::above),
        knob ("Mix", { 39, 166, 60, 72 }, "MIX", L::left),
        knob ("Level", { 101, 166, 60, 72 }, "LEVEL", L::right),
        syncAndMenu ({ 8, 104, 60, 72 }));

    inline constexpr auto tremolo = rows (
        power (Effect::narrowPower, nullptr, L::none),
        freeRate ({ 7, 41, 40, 48 }, "text=modFrequencyLog30 unless=SyncOn"),
        knob ("Shape", { 7, 102, 40, 48 }, "SHAPE", L::below),
        knob ("Depth", { 53, 41, 40, 48 }, "DEPTH", L::below),
        knob ("Level", { 53, 102, 40, 48 }, "LEVEL", L::below),
        syncAndMenu ({ 7, 41, 40, 48 }));

    inline constexpr int nChorus = (int) chorus.size(), nFlanger = (int) flanger.size(), nPhaser = (int) phaser.size(),
                         nTremolo = (int) tremolo.size();

    inline constexpr FaceRow faces[] = {
        { 1200, "fx_chorus_ensemble_100x244", "options", chorus.data(), nChorus,
          "power=fxface_power_28x56 knob=knob_fx_chorus_40 step=knob_fx_chorus_step_40 gear=amp_cog_dark_17x51" },
        { 1201, "fx_chorus_dimension_100x244", "options", chorus.data(), nChorus,
          "power=fxface_power_28x56 knob=knob_fx_chorus_40 step=knob_fx_chorus_step_40 gear=amp_cog_dark_17x51" },
        { 1202, "fx_chorus_tribunal_100x244", "options", chorus.data(), nChorus,
          "power=fxface_power_28x56 knob=knob_fx_chorus_40 step=knob_fx_chorus_step_40 gear=amp_cog_white_17x51" },
        { 1300, "fx_flanger_royal_200x244", "options", flanger.data(), nFlanger,
          "power=fxface_power_28x56 knob=knob_fx_flanger_40 step=knob_fx_flanger_step_40 gear=amp_cog_dark_17x51" },
        { 1301, "fx_flanger_jet_200x244", "options", flanger.data(), nFlanger,
          "power=fxface_power_28x56 knob=knob_fx_flanger_40 step=knob_fx_flanger_step_40 gear=amp_cog_dark_17x51" },
        { 1302, "fx_flanger_electro_200x244", "options", flanger.data(), nFlanger,
          "power=fxface_power_28x56 knob=knob_fx_flanger_40 step=knob_fx_flanger_step_40 gear=amp_cog_white_17x51" },
        { 1400, "fx_phaser_one_200x244", "options", phaser.data(), nPhaser,
          "power=fxface_power_28x56 knob=knob_amp_black_60 step=knob_fx_phaser_step_60 gear=amp_cog_dark_17x51" },
        { 1401, "fx_phaser_dual_200x244", "options", phaser.data(), nPhaser,
          "power=fxface_power_28x56 knob=knob_amp_black_60 step=knob_fx_phaser_step_60 gear=amp_cog_dark_17x51" },
        { 1402, "fx_phaser_multi_200x244", "options", phaser.data(), nPhaser,
          "power=fxface_power_28x56 knob=knob_amp_black_60 step=knob_fx_phaser_step_60 gear=amp_cog_dark_17x51" },
        { 1500, "fx_tremolo_sine_100x244", "options", tremolo.data(), nTremolo,
          "power=fxface_power_28x56 knob=knob_fx_tremolo_40 step=knob_fx_tremolo_step_40 gear=amp_cog_dark_17x51" },
        { 1501, "fx_tremolo_square_100x244", "options", tremolo.data(), nTremolo,
          "power=fxface_power_28x56 knob=knob_fx_tremolo_40 step=knob_fx_tremolo_step_40 gear=amp_cog_dark_17x51" },
        { 1502, "fx_tremolo_triangle_100x244", "options", tremolo.data(), nTremolo,
          "power=fxface_power_28x56 knob=knob_fx_tremolo_40 step=knob_fx_tremolo_step_40 gear=amp_cog_dark_17x51" },
    };

    inline const Family family { faces };
}
