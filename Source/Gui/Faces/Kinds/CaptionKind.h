#pragma once

// "caption": a legend that belongs to no single control (a group's name
// beside its lamps, "BOOST" over three knobs). Only the artwork prints it,
// inside the row's bounds; the panel puts nothing there.

#include "Gui/Faces/FaceKind.h"

inline const FaceKind captionKind { "caption", nullptr, false, nullptr };
inline const FaceKinds::Registration captionRegistration { captionKind };
