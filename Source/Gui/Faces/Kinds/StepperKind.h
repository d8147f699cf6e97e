#pragma once

// "stepper": a choice shown as one frame of a picture per step, with a
// previous and a next arrow beside it that step round (before the first
// comes the last, after the last the first). A step writes k / steps and
// composes "PopupMenuNumber paramName:<key> oldValue:<old> curValue:<new>".
// The picture shows the nearest step of the value (halves to even).
//
// Options: "previous=x,y,w,h" and "next=x,y,w,h" the arrows' bounds,
// "upPicture=" and "downPicture=" their two-frame pictures (the previous
// arrow points up), "steps=N" for a parameter without a table.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind stepperKind;
inline const FaceKinds::Registration stepperRegistration { stepperKind };

namespace Steppers
{
    // For tests: an arrow of a control built by stepperKind (step 1 next, 2
    // previous), or nullptr.
    juce::Button* arrowOf (FaceControl& control, int step);
}
