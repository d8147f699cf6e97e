#pragma once

// "cog": the oversampling cog and its menu over the oversampling choice. It
// fires on mouse down, never stays on and shows no state: its menu ticks the
// current choice (the nearest of value x 3, halves to even) among "No
// Oversampling", "2x", "4x" and "8x Oversampling". Item k writes (k - 1) / 3
// and composes "PopupMenuNumber paramName:<key> oldValue:<old>
// curValue:<k - 1>"; a dismissed menu or the ticked item does nothing.
// Option "menu=choices": the items are the step texts of the parameter's
// own table instead (the volume's tapers), one per step.

#include "Gui/Faces/FaceKind.h"

class Halvex3StateButton;

extern const FaceKind cogKind;
inline const FaceKinds::Registration cogRegistration { cogKind };

// The cog's menu and its result, reachable from tests without a pop-up.
namespace CogMenu
{
    juce::PopupMenu build (int currentChoice);
    // The menu a cog control shows now, its current choice ticked.
    juce::PopupMenu menuOf (FaceControl& cog);
    // The cog control's result handler, for a control built by cogKind.
    void choose (FaceControl& cog, int result, int choiceWhenOpened);
    int currentChoice (FaceControl& cog);
}
