#pragma once

// "slider": a fader over its parameter, vertical unless the row says
// "horizontal". The vertical fader (the graphic equalisers' band sliders)
// is macro-assignable to the two expression knobs from its right-click menu;
// only its thumb is drawn, at the top for 1 and at the bottom for 0, and the
// face's picture carries the slot and the scale. The horizontal fader (the
// cabinet's and the IRQuad's mix, volume and pan faders) takes no macro; the
// row's picture is its thumb. Either writes the module on every movement and
// reports the finished gesture itself ("HalvexVerticalSlider" or
// "HalvexHorizontalSlider"); the scroll wheel is off, a double-click or an
// Alt-click returns it to the parameter's default, and its value shows in a
// pop-up while dragged and on hover (2000 ms) inside the panel's pop-up
// parent.
//
// Options: "text=<name>" the value text, one of the panel sliders' texts
// (gainEq: value x 30 - 15 dB; log15; times10; leftRight; aToB; mixLevel),
// the plain value when none; "horizontal"; "reset=v" a double-click value
// other than the parameter's default.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind sliderKind;
inline const FaceKinds::Registration sliderRegistration { sliderKind };
