#pragma once

// Bringing the program's window to the front, on systems with a window
// manager and without one.
//
// JUCE's toFront asks a window manager to activate the window; with none
// (a bare X server, a kiosk) nothing honours the request and the window
// stays where it lies in the stack. raise() also asks the X server itself
// to put the window on top (a window manager that redirects the request
// decides, as for any client), then lifts the program's always-on-top
// windows (its open dialogs) above it again, so an open dialog is not
// buried under its own main window. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowStacking
{
    void raise (juce::Component& topLevelWindow);

    // The window system's own part (nothing where toFront does it all).
    void raiseOnTheServer (juce::ComponentPeer& peer);
}
