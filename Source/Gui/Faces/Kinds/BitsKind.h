#pragma once

// "bits": one toggle per bit of a choice's step, side by side in the row's
// bounds (square toggles of its height, the first at the left edge, the last
// at the right): the stereo panner's L and R source toggles, bit 1 and bit
// 2, whose four combinations are the four sources (none, left, right, both).
// A toggle is lit while its bit is set in the nearest step of the value; a
// click writes the step of the lit toggles, sum / steps, and composes
// "RadioButtons paramName:<key> oldValue:<old> curValue:<new>" when the step
// changes. The picture is each toggle's two frames (off, on), toggle after
// toggle, top to bottom. The toggles take no macro index.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind bitsKind;
inline const FaceKinds::Registration bitsRegistration { bitsKind };

// The toggles of a control built by bitsKind, first bit first (for tests).
namespace BitToggles
{
    std::vector<juce::Button*> of (FaceControl& bits);
}
