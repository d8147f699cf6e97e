#pragma once

// "transport": a button of the player's transport, "action=" play (on plays,
// off pauses where it is), loop (loops the file), stop (a momentary button:
// stops and rewinds, and ends a recording) or record (on records the
// player's output, off ends the recording; PlayerSession asks where it
// goes). The buttons show the player's state (playing, looping, recording)
// after every change. Nothing here is a parameter or enters the undo
// history; the row's key is the component name.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind transportKind;
inline const FaceKinds::Registration transportRegistration { transportKind };

class PlayerSession;

namespace Transports
{
    // For tests: the button of a control built by transportKind and the
    // session it shares with the face's other transport controls, or nullptr.
    juce::Button* buttonOf (FaceControl& control);
    PlayerSession* sessionOf (FaceControl& control);
}
