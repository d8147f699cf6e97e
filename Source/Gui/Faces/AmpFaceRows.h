#pragma once

// The amp faces' row helpers: the amp panels' frame (power switch, channel
// lamps, knobs, trims, the oversampling cog) as one call per control, so a
// family's table reads like the amp's own control table. Pictures are roles
// ("power", "lamp", "knob", "trim", "cog") that each face maps to its own
// strips (FaceRow::pictures); a face with one picture for all its faces may
// name the picture itself.

#include "Gui/Faces/FaceRow.h"

namespace Faces::Amp
{
    constexpr ControlRow power (Box bounds, const char* legend, Legend at, const char* picture = "power")
    {
        return { "switch", "OnBypass", bounds, picture, -1, legend, at };
    }

    // A further switch over a switch parameter (bright, boost, compressor).
    constexpr ControlRow toggle (const char* key, Box bounds, const char* picture, const char* legend, Legend at)
    {
        return { "switch", key, bounds, picture, -1, legend, at };
    }

    // The lamp of channel `step` (0 for the first), with its printed name.
    constexpr ControlRow lamp (int step, Box bounds, const char* legend, Legend at)
    {
        return { "lamp", "Channel", bounds, "lamp", step, legend, at };
    }

    constexpr ControlRow knob (const char* key, Box bounds, const char* legend, Legend at = Legend::above,
                               const char* picture = "knob", const char* options = nullptr)
    {
        return { "knob", key, bounds, picture, -1, legend, at, options };
    }

    // The small trim knobs of the tube-table amps (Bias and Sag).
    constexpr ControlRow trim (const char* key, Box bounds, const char* legend, Legend at)
    {
        return { "knob", key, bounds, "trim", -1, legend, at };
    }

    constexpr ControlRow cog (Box bounds) { return { "cog", "Oversampling", bounds, "cog" }; }

    // Printed text of no single control: a group's name.
    constexpr ControlRow caption (Box bounds, const char* text)
    {
        return { "caption", nullptr, bounds, nullptr, -1, text, Legend::inside };
    }
}
