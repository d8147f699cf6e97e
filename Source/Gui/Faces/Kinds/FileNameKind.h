#pragma once

// "fileName": the name of the file a path text ("text=<key>") names, as a
// line of text in the row's bounds (grey, centred). It follows the module:
// the file's name when it exists, nothing for an empty text; a path to a
// missing file leaves the line as it was. The row's key is its component
// name.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind fileNameKind;
inline const FaceKinds::Registration fileNameRegistration { fileNameKind };
