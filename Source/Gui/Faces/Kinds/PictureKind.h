#pragma once

// "picture": the row's picture at its bounds, one frame, taking no clicks (a
// strip of the face that changes with the module: the cabinet's speaker or
// DI box, its mono or stereo slider tracks). It drives nothing; the row's
// key is only its component name, and its "when=" or "unless=" rule says
// when it shows.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind pictureKind;
inline const FaceKinds::Registration pictureRegistration { pictureKind };
