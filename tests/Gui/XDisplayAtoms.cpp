// A bare X server (Xvfb, as the tests run under) has no window manager, so
// the window-manager atoms JUCE looks up "if they exist" are missing, and
// JUCE then sends property changes with atom 0, which the server rejects.
// Before anything else runs we create those atoms and keep our connection
// open for the whole run, so the server does not reset and drop them.
//
// A test program hosts JUCE windows without a JUCE application, so Xlib's
// default error handler stays in place, and it ends the process on the
// first asynchronous error. The program itself (JUCE's standalone
// application) and every host install their own handler and go on: a
// window torn down while JUCE still asks the server about its tree gives a
// BadWindow they never see. The tests do the same, and print each error.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    int reportError (Display* display, XErrorEvent* event)
    {
        char text[160] = {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        std::fprintf (stderr, "X error (request %d, resource 0x%lx): %s\n", (int) event->request_code,
                      (unsigned long) event->resourceid, text);
        return 0;
    }

    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            XSetErrorHandler (reportError);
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
