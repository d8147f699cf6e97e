#pragma once

// "cursor": the player's position display (AudioCursor) with the row's
// picture as its marker. When a file that does not loop has played to its
// end the player stops and rewinds; the pulse of the "RECORDING" text starts
// again whenever recording starts or ends. The row's key is its component
// name.

#include "Gui/Faces/FaceKind.h"

class AudioCursor;

extern const FaceKind cursorKind;
inline const FaceKinds::Registration cursorRegistration { cursorKind };

namespace Cursors
{
    // For tests: the cursor of a control built by cursorKind, or nullptr.
    AudioCursor* cursorOf (FaceControl& control);
}
