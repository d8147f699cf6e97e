#pragma once

// "overlay": a gear that opens a translucent settings layer over the whole
// face (the harmonizer's pans and switches). The gear (the row's "name=",
// "prefButton_") stands at the row's bounds and fires on a normal click; it
// shows the layer, whose own gear "closeSwitch_" lies exactly over it (its
// frames inverted) and hides it again. Neither writes a parameter or sends
// a message.
//
// The layer is named by the option "layer=" ("settingComponent_"); rows
// with "on=<that name>" stand on it (FacePanel), so while it shows only its
// controls are reachable, and presses, drags and releases on its background
// (or on a caption) go on to the panel: a drag there moves the module in
// the rack, a right-click opens the panel's menu. It paints black at 0.75
// with a white outline and, with "frame=x_y_w_h", a second outline round a
// group. It lies below the live overlay and the missing-data warning.

#include "Gui/Faces/FaceKind.h"

extern const FaceKind overlayKind;
inline const FaceKinds::Registration overlayRegistration { overlayKind };

// The parts of a control built by overlayKind, for the panel's tests.
namespace FaceOverlay
{
    juce::Component* layer (FaceControl& overlay);
    juce::Button* closeSwitch (FaceControl& overlay);
}
