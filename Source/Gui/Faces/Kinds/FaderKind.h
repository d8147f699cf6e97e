#pragma once

// "fader": the volume's level fader, a vertical fader (the slider kind's
// widget, macro-assignable) whose value text is the gain the level gives in
// dB for the module's current taper and maximum output, so the text follows
// a change of either at once. Options: "taper=<key>" the taper choice
// (Linear, Log, AntiLog, W-Taper), "max=<key>" the maximum-output choice
// (0, +6, +12 dB), "reset=v" as the slider's.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind faderKind;
inline const FaceKinds::Registration faderRegistration { faderKind };

namespace FaderTexts
{
    // "<20 log10 g> dB" with two decimals for the gain g the volume applies
    // at level x; "-Inf dB" where it is silent, "--" for the W-taper there;
    // "" for a taper that does not exist.
    juce::String gain (int taper, int maxOutput, double x);
}
