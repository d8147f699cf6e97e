#pragma once

// "stepDisplay": a display of a choice parameter's steps (the pitch
// effects' semitone windows) with a button a step up and a step down. The
// display is a knob over the choice, one frame per step (the parameter's
// N + 1), dragged in 1/N steps; it shows no pop-up, takes no macro, ignores
// the wheel, returns to the parameter's default (or "reset=") on a
// double-click or an Alt-click, and reports its finished drag itself
// ("HalvexKnob", the step numbers as the module's state stores them).
//
// The buttons stand where the options "up=x,y,w,h" and "down=x,y,w,h" put
// them, unnamed, drawn from the face's "stepUp" and "stepDown" pictures. A
// click takes the nearest step of the value (halves to the even one), steps
// it by one and stops at the ends: the parameter is written and the display
// set from it either way, and only a step that moved composes
// "HalvexKnob paramName:<key> oldValue:<i> curValue:<j>", both steps with
// five decimals, as the display's own drag reports them.
//
// Options: "text=<variant>" the display's value text (semitones49, ...),
// "reset=v".

#include "Gui/Faces/FaceKind.h"

class HalvexKnob;

extern const FaceKind stepDisplayKind;
inline const FaceKinds::Registration stepDisplayRegistration { stepDisplayKind };

// The parts of a control built by stepDisplayKind, for the panel's tests.
namespace StepDisplay
{
    HalvexKnob* display (FaceControl& control);
    juce::Button* button (FaceControl& control, bool up);
}
