#pragma once

// The equaliser and filter faces: the three seven-band graphic equalisers
// (ids 1000 to 1002), the three wahs (1100 to 1102), the Mu filter (1103)
// and the HPLP filter (1104). Faces of one family share their control rows
// and differ in their picture words; the equalisers also in the band names
// printed under their faders, which follow their models' band keys. The
// wahs and the Mu filter are of the effect frame's options form: their gear
// switches the envelope's direction and the link of the two channels'
// envelopes.

#include "Gui/Faces/AmpFaceRows.h"
#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <array>
#include <iterator>

namespace Faces::FilterFx
{
    using Amp::knob;
    using Amp::power;
    using Effect::option;
    using Effect::options;
    using L = Legend;

    // A lamp of a choice group, one row per step; `group` tells the two
    // groups of one face apart.
    constexpr ControlRow led (const char* key, int step, Box bounds, const char* legend, Legend at,
                              const char* options = nullptr)
    {
        return { "lamp", key, bounds, "led", step, legend, at, options };
    }

    //==============================================================================
    // Graphic equalisers: seven band faders, from the lowest band up, and the
    // level knob.
    struct Bands
    {
        const char* keys[7];
        const char* names[7];
    };

    constexpr std::array<ControlRow, 9> equaliser (const Bands& bands)
    {
        std::array<ControlRow, 9> rows {};
        rows[0] = power (Effect::widePower, nullptr, L::none);
        for (int k = 0; k < 7; ++k)
            rows[(size_t) k + 1] = { "slider", bands.keys[k], { 39 + 20 * k, 32, 19, 98 }, "fader", -1, bands.names[k], L::below, "text=gainEq" };
        rows[8] = knob ("Level", { 147, 182, 40, 48 }, "LEVEL", L::above, "knob", "text=graphicEq");
        return rows;
    }

    inline constexpr auto guitarEq = equaliser ({ { "FreqLevel100", "FreqLevel200", "FreqLevel400", "FreqLevel800",
                                                    "FreqLevel1.6k", "FreqLevel3.2k", "FreqLevel6.4k" },
                                                  { "100", "200", "400", "800", "1.6k", "3.2k", "6.4k" } });
    inline constexpr auto bassEq = equaliser ({ { "FreqLevel62", "FreqLevel125", "FreqLevel250", "FreqLevel500",
                                                  "FreqLevel1k", "FreqLevel2k", "FreqLevel4k" },
                                                { "62", "125", "250", "500", "1k", "2k", "4k" } });
    inline constexpr auto wideEq = equaliser ({ { "FreqLevel50", "FreqLevel120", "FreqLevel400", "FreqLevel500",
                                                  "FreqLevel800", "FreqLevel4.5k", "FreqLevel10k" },
                                                { "50", "120", "400", "500", "800", "4.5k", "10k" } });

    //==============================================================================
    // Wahs: pedal, range, Q and level across the top, the envelope's amount,
    // attack and release below. The Mu filter has the same knobs, the lower
    // row a little taller, and its filter type's three lamps on the left.
    constexpr int envelopeHeight = 48, muEnvelopeHeight = 50;

    // The pedal knobs of the wah and the mu filter, their envelope's knobs
    // from x with its caption under them, and their gear's menu.
    inline constexpr auto pedalKnobs = Amp::knobs (
        { 13, 44, 40, 48 }, 44, { { "PedalPos", "PEDAL" }, { "Range", "RANGE" }, { "Q", "Q" }, { "Level", "LEVEL" } }, L::below);

    constexpr Rows<4> envelope (int x, int height, int captionY)
    {
        return rows (Amp::knobs ({ x, 109, 40, height }, 44,
                                 { { "EnvAmount", "AMOUNT" }, { "EnvAttack", "ATTACK" }, { "EnvRelease", "RELEASE" } }, L::below),
                     Amp::caption ({ x, captionY, 128, 12 }, "ENVELOPE"));
    }

    inline constexpr auto pedalMenu =
        rows (options(), option ("SweepDownOn", "Sweep Down"), option ("LinkOn", "LR Envelope Link"));

    inline constexpr auto wah = rows (power (Effect::widePower, nullptr, L::none), pedalKnobs,
                                      envelope (36, envelopeHeight, 172), pedalMenu);

    inline constexpr auto mu = rows (
        power (Effect::widePower, nullptr, L::none),
        led ("kFilterType", 0, { 18, 101, 20, 20 }, "LP", L::right),
        led ("kFilterType", 1, { 18, 118, 20, 20 }, "BP", L::right),
        led ("kFilterType", 2, { 18, 135, 20, 20 }, "HP", L::right),
        pedalKnobs,
        envelope (57, muEnvelopeHeight, 174),
        pedalMenu);

    // HPLP: the two cut-off knobs over their slopes' four lamps each, the
    // high-pass on the left; the two lamp groups have their own radio ids.
    inline constexpr ControlRow hplp[] = {
        power (Effect::narrowPower, nullptr, L::none),
        led ("HPOrderType", 0, { 17, 116, 20, 20 }, nullptr, L::none),
        led ("HPOrderType", 1, { 17, 132, 20, 20 }, nullptr, L::none),
        led ("HPOrderType", 2, { 17, 148, 20, 20 }, nullptr, L::none),
        led ("HPOrderType", 3, { 17, 164, 20, 20 }, nullptr, L::none),
        led ("LPOrderType", 0, { 62, 116, 20, 20 }, nullptr, L::none, "group=234"),
        led ("LPOrderType", 1, { 62, 132, 20, 20 }, nullptr, L::none, "group=234"),
        led ("LPOrderType", 2, { 62, 148, 20, 20 }, nullptr, L::none, "group=234"),
        led ("LPOrderType", 3, { 62, 164, 20, 20 }, nullptr, L::none, "group=234"),
        knob ("HPFreq", { 6, 40, 40, 48 }, "HP", L::below, "knob", "text=highpassFrequency"),
        knob ("LPFreq", { 52, 40, 40, 48 }, "LP", L::below, "knob", "text=lowpassFrequency"),
        Amp::caption ({ 25, 102, 50, 12 }, "ORDER"),
        Amp::caption ({ 38, 120, 23, 12 }, "1"),
        Amp::caption ({ 38, 136, 23, 12 }, "2"),
        Amp::caption ({ 38, 152, 23, 12 }, "3"),
        Amp::caption ({ 38, 168, 23, 12 }, "4"),
    };

    inline constexpr int nEq = (int) guitarEq.size(), nWah = (int) wah.size();

    inline constexpr FaceRow faces[] = {
        { 1000, "fx_geq_guitar_200x244", "effect", guitarEq.data(), nEq,
          "power=fxface_power_28x56 fader=fxface_fader_19x19 knob=knob_fx_eq_40" },
        { 1001, "fx_geq_bass_200x244", "effect", bassEq.data(), nEq,
          "power=fxface_power_28x56 fader=fxface_fader_19x19 knob=knob_fx_eq_40" },
        { 1002, "fx_geq_wide_200x244", "effect", wideEq.data(), nEq,
          "power=fxface_power_28x56 fader=fxface_fader_19x19 knob=knob_fx_eq_40" },
        { 1100, "fx_wah_cb_200x244", "options", wah.data(), nWah,
          "power=fxface_power_28x56 knob=knob_fx_metal_40 gear=amp_cog_dark_17x51" },
        { 1101, "fx_wah_ax_200x244", "options", wah.data(), nWah,
          "power=fxface_power_28x56 knob=knob_fx_metal_40 gear=amp_cog_dark_17x51" },
        { 1102, "fx_wah_vg_200x244", "options", wah.data(), nWah,
          "power=fxface_power_28x56 knob=knob_fx_metal_40 gear=amp_cog_white_17x51" },
        { 1103, "fx_mu_filter_200x244", "options", mu.data(), (int) mu.size(),
          "power=fxface_power_28x56 knob=knob_fx_metal_40 led=fxface_led_20x40 gear=amp_cog_white_17x51" },
        { 1104, "fx_hplp_filter_100x244", "effect", hplp, (int) std::size (hplp),
          "power=fxface_power_28x56 knob=knob_fx_metal_40 led=fxface_led_20x40" },
    };

    inline const Family family { faces };
}
