#pragma once

// "label": a caption the panel draws live (on a layer the artwork cannot
// paint, the settings overlay): the row's legend in white inside its
// bounds, in the look-and-feel's label font at 11 pixels (two lines fit a
// 25-pixel caption), left-justified or, with the
// option "centred", centred ("\n" breaks a line). It drives nothing and
// takes no press, so a press on it reaches what lies beneath. Its
// component name is the row's "name=".

#include "Gui/Faces/FaceKind.h"

extern const FaceKind labelKind;
inline const FaceKinds::Registration labelRegistration { labelKind };
