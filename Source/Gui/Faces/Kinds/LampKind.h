#pragma once

// "lamp": one lamp of a group over a choice parameter, one row per step (a
// channel selector of two or three lamps, a filter's type or its order).
// The lamps of one parameter share a radio group, 123 unless their rows'
// option "group=N" names another (two groups on one face need two ids). A
// click on an unlit lamp writes its step, k / steps, and composes
// "RadioButtons paramName:<key> oldValue:<old> curValue:<k>"; a click on the
// lit one changes and sends nothing. A lamp is lit when the nearest step of
// the value (halves to even) is its own. The lamps take no macro index.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind lampKind;
inline const FaceKinds::Registration lampRegistration { lampKind };
