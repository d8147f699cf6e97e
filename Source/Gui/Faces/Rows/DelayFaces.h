#pragma once

// The delay faces: digital (id 1900), analog (1901), tape (1902), lo-fi
// (1903) and reverse (1904), one set of rows in five colours. The time and
// the rate each show one of two knobs on one spot: the free knob unless its
// sync switch is on, the tempo division while it is (FacePanel's
// when/unless rule); the options menu switches the two syncs, ping-pong and
// the stereo modulation. The tempo LED beside the time knob blinks with the
// echo, lit by the engine.

#include "Gui/Faces/EffectFaceRows.h"
#include "Gui/Faces/FaceTable.h"

#include <iterator>

namespace Faces::DelayFx
{
    using namespace Faces::Effect;
    using L = Legend;

    constexpr Box timeSpot { 9, 45, 40, 48 }, rateSpot { 103, 124, 40, 48 };

    inline constexpr ControlRow controls[] = {
        power ({ 167, 7, 28, 28 }),
        knob ("Delay", timeSpot, "Delay", L::below, "text=delay2000MsLog unless=DelaySyncOn"),
        knob ("Feedback", { 56, 45, 40, 48 }, "Feedback"),
        knob ("WetLevel", { 103, 45, 40, 48 }, "Wet"),
        knob ("DryLevel", { 150, 45, 40, 48 }, "Dry"),
        knob ("Rate", rateSpot, "Rate", L::below, "text=modFrequencyLog10 unless=RateSyncOn"),
        knob ("Depth", { 150, 124, 40, 48 }, "Depth"),
        // The divisions on the free knobs' spots, created after them so they
        // lie above them; the free knobs' legends serve both.
        knob ("DelaySync", timeSpot, nullptr, L::none, "text=delaySync frames=17 when=DelaySyncOn", "timeDivision"),
        knob ("RateSync", rateSpot, nullptr, L::none, "text=modDelaySync frames=19 when=RateSyncOn", "rateDivision"),
        { "led", nullptr, { 45, 32, 15, 18 }, "led", -1, nullptr, L::none, "name=delayLed_" },
        options(),
        option ("DelaySyncOn", "Delay Sync"),
        option ("PingpongOn", "Ping-Pong"),
        option ("RateSyncOn", "Rate Sync", "separated"),
        option ("StereoModOn", "Stereo Mod"),
    };

    inline constexpr int n = (int) std::size (controls);

#define FDEK_DELAY_PICTURES(gear)                                                             \
    "power=fxface_power_28x56 knob=knob_fx_delay_40 timeDivision=knob_fx_delay_time_step_40 " \
    "rateDivision=knob_fx_delay_rate_step_40 led=fxdelay_led_15x36 gear=" gear

    inline constexpr FaceRow faces[] = {
        { 1900, "fx_delay_digital_200x244", "options", controls, n, FDEK_DELAY_PICTURES ("amp_cog_dark_17x51") },
        { 1901, "fx_delay_analog_200x244", "options", controls, n, FDEK_DELAY_PICTURES ("amp_cog_white_17x51") },
        { 1902, "fx_delay_tape_200x244", "options", controls, n, FDEK_DELAY_PICTURES ("amp_cog_white_17x51") },
        { 1903, "fx_delay_lofi_200x244", "options", controls, n, FDEK_DELAY_PICTURES ("amp_cog_dark_17x51") },
        { 1904, "fx_delay_reverse_200x244", "options", controls, n, FDEK_DELAY_PICTURES ("amp_cog_dark_17x51") },
    };

#undef FDEK_DELAY_PICTURES

    inline const Family family { faces };
}
