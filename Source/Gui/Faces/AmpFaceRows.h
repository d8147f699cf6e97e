#pragma once

// The amp faces' row helpers: the amp panels' frame (power switch, channel
// lamps, knobs, trims, the oversampling cog) as one call per control, so a
// family's table reads like the amp's own control table. Pictures are roles
// ("power", "lamp", "knob", "trim", "cog") that each face maps to its own
// strips (FaceRow::pictures); a face with one picture for all its faces may
// name the picture itself. The knobs of a row and the channel lamps stand
// evenly spaced on most faces, so each such run is one call (knobs, lamps).

#include "Gui/Faces/FaceRow.h"
#include "Gui/Faces/RowRuns.h"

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
    // A row of knobs `step` pixels apart, the first at `first`.
    template <std::size_t n>
    constexpr Rows<n> knobs (Box first, int step, const Named (&named)[n], Legend at = Legend::above)
    {
        return evenly<n> (first, step, 0, [&] (int i, Box b) { return knob (named[i].key, b, named[i].legend, at); });
    }

    // The lamps of the channels, channel 0 first, each (dx, dy) on from the
    // one before.
    template <std::size_t n>
    constexpr Rows<n> lamps (Box first, int dx, int dy, const char* const (&legends)[n], Legend at)
    {
        return evenly<n> (first, dx, dy, [&] (int i, Box b) { return lamp (i, b, legends[i], at); });
    }

    // The Bias trim and the Sag trim `below` pixels under it, as the
    // tube-table amps stack them.
    constexpr Rows<2> trims (Box bias, int below, const char* biasLegend, Legend biasAt, const char* sagLegend,
                             Legend sagAt)
    {
        return { trim ("Bias", bias, biasLegend, biasAt),
                 trim ("Sag", { bias.x, bias.y + below, bias.width, bias.height }, sagLegend, sagAt) };
    }

    // One face of an amp family: the family's controls on the amp form, with
    // the face's own background and pictures.
    template <std::size_t n>
    constexpr FaceRow face (int moduleId, const char* background, const Rows<n>& controls, const char* pictures)
    {
        return { moduleId, background, "amp", controls.data(), (int) n, pictures };
    }

    // The faces of a family that differ only in their background: one face
    // per background, with the family's controls and pictures, the module ids
    // counting up from `firstId`.
    template <std::size_t n, std::size_t m>
    constexpr std::array<FaceRow, m> sameLook (int firstId, const Rows<n>& controls, const char* pictures,
                                               const char* const (&backgrounds)[m])
    {
        std::array<FaceRow, m> out {};
        for (std::size_t i = 0; i < m; ++i)
            out[i] = face (firstId + (int) i, backgrounds[i], controls, pictures);
        return out;
    }
}
