#pragma once

// "led": a two-frame lamp the engine lights, not the player: the delays'
// tempo LED. It drives no parameter; its row's "name=" is its component
// name ("delayLed_"). Every 20 ms, from the panel's construction to its end,
// a timer on the message thread reads the delay engine's flag
// (DelayEngine::isTempoLedOn, an atomic the audio thread writes, read
// relaxed) and shows frame 1 while it is set, frame 0 while not; the image
// repaints only when its frame changes. A module that is no delay keeps it
// dark.

#include "Gui/Faces/FaceKind.h"

class HalvexImage;

extern const FaceKind ledKind;
inline const FaceKinds::Registration ledRegistration { ledKind };

// The lamp of a control built by ledKind, for the panel's tests.
namespace FaceLed
{
    HalvexImage* of (FaceControl& led);
    bool isTimerRunning (FaceControl& led);
}
