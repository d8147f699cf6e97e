#pragma once

// "pad": a microphone position pad (XYPadComponent) over two parameters,
// the row's key on the horizontal axis and "y=<key>" on the vertical one. A
// drag writes both values as the pad reports them and has the module
// rebuild (its update) at once and then at most once per tick while the
// drag goes on, so a fast drag costs one rebuild per tick, not one per mouse
// event; the finished gesture is one "XYPadComponent" message for the undo
// history. A double-click on the thumb returns it to the parameters'
// defaults.
//
// The pad shows what its cabinet is: the "di=" thumb with its "diTravel=" while
// the "cabinet=" text is the DI box, otherwise the row's picture (a straight
// microphone) with "travel=", or, while the "angle=" switch is on, the
// "angled=" thumb with "angledTravel=". "invertX" mirrors the horizontal
// axis (the parameter is 1 - the pad value); "framePicture=" is drawn over the
// thumb at "frameAt=x,y" (its own size).

#include "Gui/Faces/FaceKind.h"

class XYPadComponent;

extern const FaceKind padKind;
inline const FaceKinds::Registration padRegistration { padKind };

namespace PadControls
{
    // The pad of a control built by padKind, or nullptr.
    XYPadComponent* padOf (FaceControl& control);
    // True while a drag's last values wait for the next tick's rebuild.
    bool isRebuildPending (FaceControl& control);
    // Milliseconds between two rebuilds during a drag.
    constexpr int rebuildTickMs = 40;
}
