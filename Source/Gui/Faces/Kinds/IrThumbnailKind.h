#pragma once

// "irThumbnail": the start of an impulse-response slot's built response
// ("slot=N", counting from 0) as two thumbnails over one another, the left
// channel and the right one (IRThumbnail). They follow the module after
// every change and refresh; with stereo off the module builds only the left
// channel, so the right one shows a flat line. The row drives nothing; its
// key is the component name.

#include "Gui/Faces/FaceKind.h"

class IRThumbnail;

extern const FaceKind irThumbnailKind;
inline const FaceKinds::Registration irThumbnailRegistration { irThumbnailKind };

namespace IrThumbnails
{
    // For tests: channel 0 or 1 of a control built by irThumbnailKind, or nullptr.
    IRThumbnail* thumbnailOf (FaceControl& control, int channel);
}
