// A bare X server (Xvfb, as the tests run under) has no window manager, so
// the window-manager atoms JUCE looks up "if they exist" are missing, and
// JUCE then sends property changes with atom 0, which the server rejects.
// Before anything else runs we create those atoms and keep our connection
// open for the whole run, so the server does not reset and drop them.

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            const char* names[] = { "KWM_WIN_DECORATION", "WM_CHANGE_STATE", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_STATE",
                                    "WM_TAKE_FOCUS", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_MOTIF_WM_HINTS",
                                    "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING", "_NET_WM_STATE",
                                    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
                                    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL",
                                    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WORKAREA", "_WIN_HINTS", "_NET_WM_ACTION_MOVE",
                                    "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
                                    "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT" };
            for (auto* name : names)
                XInternAtom (display, name, False);
            XSync (display, False);
        }

        Display* display = nullptr; // deliberately kept open until the process ends
    };

    const WindowManagerAtoms atoms;
}
