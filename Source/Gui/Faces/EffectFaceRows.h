#pragma once

// The effect faces' row helpers: the effect panel frame in its two forms, as
// one call per control, so a family's table reads like its control table.
//
//   drive form    power switch, the pedal's knobs and the settings gear that
//                 opens the settings page (input volume, dry/wet, the 1x-8x
//                 choice and the input meter); face form "drive"
//   options form  power switch, knobs and the options gear whose menu
//                 switches the boolean parameters that have no control of
//                 their own, one option row per menu item; face form
//                 "options". A face whose gear chooses the oversampling
//                 instead (the treble booster) uses the amps' cog row.
//
// Pictures are roles ("power", "knob", "gear") each face maps to its strips
// (FaceRow::pictures). Every effect face has the gear at the top left and
// the power switch at the top right.

#include "Gui/Faces/FaceRow.h"
#include "Gui/Faces/RowRuns.h"

namespace Faces::Effect
{
    inline constexpr Box gearBox { 8, 8, 17, 17 };
    // Where the power switch stands on a 100-pixel face and on a 200-pixel one.
    inline constexpr Box narrowPower { 67, 7, 28, 28 }, widePower { 167, 7, 28, 28 };

    // The power switch of a 100-pixel face; a wide face passes its own box.
    // Its legend is the module's label for "OnBypass" and is not printed.
    constexpr ControlRow power (Box bounds = narrowPower, const char* picture = "power")
    {
        return { "switch", "OnBypass", bounds, picture, -1, "On", Legend::none };
    }

    // A pedal knob (40 x 48 strip frames); options as the knob kind's ("text=gateThreshold").
    constexpr ControlRow knob (const char* key, Box bounds, const char* legend, Legend at = Legend::below,
                               const char* options = nullptr, const char* picture = "knob")
    {
        return { "knob", key, bounds, picture, -1, legend, at, options };
    }

    // The drive form's settings gear over its oversampling parameter; the
    // page it opens drives the input volume and dry/wet parameters too.
    // "wide" puts the wide page on a 200-pixel face.
    constexpr ControlRow settings (const char* options = "input=InputVolume mix=DryWet",
                                   const char* oversampling = "Oversampling", const char* picture = "gear")
    {
        return { "settings", oversampling, gearBox, picture, -1, "Oversampling", Legend::none, options };
    }

    // The options form's gear, "prefButton_". It opens on the press; with
    // "release" in its options on the release.
    constexpr ControlRow options (const char* picture = "gear", const char* words = "name=prefButton_")
    {
        return { "options", nullptr, gearBox, picture, -1, nullptr, Legend::none, words };
    }

    // One item of the options menu: its switch parameter and its text, in
    // menu order; it stands where the gear that reaches it stands.
    // "separated" in its words draws a line above it.
    constexpr ControlRow option (const char* key, const char* menuText, const char* words = nullptr)
    {
        return { "option", key, gearBox, nullptr, -1, menuText, Legend::none, words };
    }
}
