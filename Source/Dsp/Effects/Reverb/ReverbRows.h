#pragma once

// The rows the reverbs with a Reverb and a Tone knob share (room, hall,
// plate, shimmer, spring), in stored order, and their index constants. The
// Reverb and Tone values reach the engine where they are stored (atomics
// that the sample loop reads); a Tone request then runs the engine's tone
// design, and the levels start their ramps, at block start.

#include "Dsp/Effects/Frame/EffectEngine.h"

#include <array>

namespace ReverbRows
{
    inline constexpr int numRows = 6;

    // What an engine's rows drive.
    template <class Target>
    struct Drives
    {
        typename ParameterRow<Target>::Setter decay = nullptr, tone = nullptr;
        typename ParameterRow<Target>::Design toneDesign = nullptr, dryRamp = nullptr, wetRamp = nullptr;
    };

    template <class Target>
    constexpr std::array<ParameterRow<Target>, numRows> rows (const Drives<Target>& d) noexcept
    {
        using Rows = EffectRows<Target>;
        auto out = Rows::engine ({
            Rows::toggle ("StereoOn", "Stereo"), // the frame's stereo rule
            Rows::knob ("Reverb", "REVERB"),
            Rows::knob ("Tone", "TONE"),
            Rows::knob ("DryLevel", "DRY"),
            Rows::knob ("WetLevel", "WET"),
        });
        out[(size_t) ParameterRows::at (out, "Reverb")].setter = d.decay;
        out[(size_t) ParameterRows::at (out, "Tone")].setter = d.tone;
        out[(size_t) ParameterRows::at (out, "Tone")].design = d.toneDesign;
        out[(size_t) ParameterRows::at (out, "DryLevel")].design = d.dryRamp;
        out[(size_t) ParameterRows::at (out, "WetLevel")].design = d.wetRamp;
        return out;
    }

    struct Indices
    {
        static constexpr auto layout = rows<EffectEngine> ({});
        static constexpr int onBypass = ParameterRows::at (layout, "OnBypass");
        static constexpr int stereoOnParameter = ParameterRows::at (layout, "StereoOn");
        static constexpr int reverb = ParameterRows::at (layout, "Reverb");
        static constexpr int tone = ParameterRows::at (layout, "Tone");
        static constexpr int dryLevel = ParameterRows::at (layout, "DryLevel");
        static constexpr int wetLevel = ParameterRows::at (layout, "WetLevel");
    };
}
