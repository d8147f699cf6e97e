#pragma once

// "knob": a filmstrip knob over its parameter, macro-assignable to the two
// expression knobs. It writes the module on every movement and reports the
// finished gesture itself ("HalvexKnob"); the scroll wheel is off, a
// double-click or an Alt-click returns it to the parameter's default, and
// its value shows in a pop-up while dragged and on hover (2000 ms) inside
// the panel's pop-up parent. Any strip size, so the trims are knobs too.
//
// Options: "text=<variant>" a value text other than ten times the value
// (the variants of HalvexKnobVariants.h by name: midLowFrequency, ...; or
// "irQuadDelay", the IRQuad slot delay in samples, whose range follows the
// module's rate), "frames=N" a strip of N frames (default 101), "reset=v" a
// double-click value other than the parameter's default, "interval=v" the
// knob's step, "plain" a knob without the macro menu.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind knobKind;
inline const FaceKinds::Registration knobRegistration { knobKind };
