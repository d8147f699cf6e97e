// Keyboard focus is one per X display, and ctest runs several GUI test
// programs side by side on one: a window one of them opens can take the
// focus from another's. A test that needs the focus asks for a server of
// its own (FDEK_TEST_OWN_DISPLAY, set in tests/CMakeLists.txt); it starts
// before anything opens the display and ends with this process.
//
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

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

    struct OwnDisplay
    {
        OwnDisplay()
        {
            if (std::getenv ("FDEK_TEST_OWN_DISPLAY") == nullptr)
                return;
            int fds[2];
            if (pipe (fds) != 0)
                return;
            const pid_t parent = getpid();
            server = fork();
            if (server == 0)
            {
                // The server goes when this process does, however it ends.
                prctl (PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != parent)
                    _exit (1);
                close (fds[0]);
                const auto fd = std::to_string (fds[1]);
                execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2400x1800x24", "-nolisten", "tcp",
                        "-noreset", (char*) nullptr);
                _exit (127);
            }
            close (fds[1]);
            std::string number;
            char c = 0;
            while (server > 0 && read (fds[0], &c, 1) == 1 && c != '\n')
                number += c;
            close (fds[0]);
            if (number.empty())
            {
                std::fprintf (stderr, "No X server of its own could be started; the shared display is used.\n");
                stop();
                return;
            }
            setenv ("DISPLAY", (":" + number).c_str(), 1);
        }

        ~OwnDisplay() { stop(); }

        void stop()
        {
            if (server > 0)
            {
                kill (server, SIGTERM);
                waitpid (server, nullptr, 0);
            }
            server = -1;
        }

        pid_t server = -1;
    };

    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            // A test that counts the connections a display has asks for none.
            if (std::getenv ("DISPLAY") == nullptr || std::getenv ("FDEK_TEST_X_UNTOUCHED") != nullptr)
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

    const OwnDisplay ownDisplay; // first: the atoms are made on the display in use
    const WindowManagerAtoms atoms;
}
