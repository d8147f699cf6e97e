// The built standalone program under the test's X server (xvfb-run), with
// temporary folders for its documents, user data and common data and no
// sound card: the window comes up, a close request ends it promptly, the
// properties it leaves hold the device state, the patch and the window
// position, a restart brings them back, and a quit while the audio dialog
// is open ends after the dialog has been dismissed.
//
// The program allows one instance per set of data folders: a copy the
// player runs with the default folders does not stop these tests, and a
// second copy on the same folders ends at once. The tests share one X
// display, so they run one at a time (a ctest resource lock). A test knows
// its program's windows by the process that made them (_NET_WM_PID), never
// by their title alone, and raises its window before it clicks into it: a
// player's own copy on the same display is never touched.
//
// Every wait is for something the program does (a window shown, painted or
// moved, the process ended), polled up to a limit that a sanitized build
// (several times slower) gets longer. One pause stays: see settle().

#include "Processor/Plugin/PluginProcessor.h"
#include "support/NestedXml.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

extern char** environ;

#ifndef FDEK_STANDALONE_PATH
#error "FDEK_STANDALONE_PATH must name the built standalone program"
#endif

namespace
{
    // The limit of a wait for something the program does: a sanitized build
    // runs several times slower, so it gets a longer one. A wait still ends
    // as soon as what it waits for has happened.
    constexpr int waitLimit (int normalMilliseconds)
    {
        return SanitizerBudget::thinned ? 6 * normalMilliseconds : normalMilliseconds;
    }

    // Polls `done` until it holds, for at most timeoutMs; whether it held.
    template <typename Condition>
    bool waitUntil (Condition&& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    // The tests leave a new window a moment after its first paint before they
    // act on it, as a player would; longer in a sanitized build. The program
    // once missed a close request in those first moments (an X event read
    // off the connection during the window's set-up waited unread); a close
    // request sent the moment the window maps has a test of its own.
    void settle()
    {
        juce::Thread::sleep (waitLimit (500));
    }

    // WM_NAME as set, whatever its encoding's type (the program sets UTF-8).
    juce::String windowName (Display* display, Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        juce::String name;
        if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &items, &after,
                                &data)
                == Success
            && data != nullptr && format == 8)
            name = juce::String::fromUTF8 ((const char*) data, (int) items);
        if (data != nullptr)
            XFree (data);
        return name;
    }

    // The process that made w (_NET_WM_PID, which JUCE sets), or -1.
    pid_t windowPid (Display* display, Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty (display, w, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                                &format, &items, &after, &data)
                == Success
            && data != nullptr && format == 32 && items == 1)
            pid = (pid_t) * reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return pid;
    }

    // One X connection for the whole run; the window-manager atoms the
    // program looks up are created here (a bare server has none).
    struct X
    {
        Display* display = nullptr;
        Atom protocols = 0, deleteWindow = 0;

        X()
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;
            for (auto* name : { "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                                "_NET_WM_PING", "WM_TAKE_FOCUS", "WM_CHANGE_STATE" })
                XInternAtom (display, name, False);
            protocols = XInternAtom (display, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
            // A window that goes while the test reads it is no failure
            // (Xlib's default handler would end the test program on it).
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            XSync (display, False);
        }

        juce::String nameOf (Window w) { return windowName (display, w); }
        pid_t pidOf (Window w) { return windowPid (display, w); }

        void collectBelow (Window parentWindow, pid_t pid, const juce::String& name, int depth, std::vector<Window>& out)
        {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, parentWindow, &rootReturn, &parent, &children, &count) == 0)
                return;
            for (unsigned int i = count; i-- > 0;)
            {
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, children[i], &a) == 0 || a.map_state != IsViewable)
                    continue;
                if (pidOf (children[i]) == pid && nameOf (children[i]) == name)
                    out.push_back (children[i]);
                else if (depth > 1)
                    collectBelow (children[i], pid, name, depth - 1, out);
            }
            if (children != nullptr)
                XFree (children);
        }

        // The viewable window of process pid named exactly `name`, at the
        // top of the tree or one level down (a window manager's frame).
        std::optional<Window> windowOf (pid_t pid, const juce::String& name)
        {
            const auto all = windowsOf (pid, name);
            return all.empty() ? std::nullopt : std::optional<Window> (all.front());
        }

        // Every such window (a window manager's frames looked into too).
        std::vector<Window> windowsOf (pid_t pid, const juce::String& name)
        {
            std::vector<Window> out;
            collectBelow (DefaultRootWindow (display), pid, name, 2, out);
            return out;
        }

        std::optional<Window> waitForWindowOf (pid_t pid, const juce::String& name, int timeoutMs)
        {
            std::optional<Window> w;
            waitUntil ([&] { return (w = windowOf (pid, name)).has_value(); }, timeoutMs);
            return w;
        }

        // Above every other window, and given the keyboard, before the test
        // clicks or types into it (a window of another program may lie over
        // the same place).
        void raise (Window w)
        {
            XRaiseWindow (display, w);
            XSetInputFocus (display, w, RevertToPointerRoot, CurrentTime);
            XSync (display, False);
        }

        // The top-level windows from the bottom of the stack to the top.
        std::vector<Window> stack()
        {
            std::vector<Window> out;
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) != 0)
                out.assign (children, children + count);
            if (children != nullptr)
                XFree (children);
            return out;
        }

        // Whether the screen shows more than one colour in `area` (the
        // window's own coordinates): the program has painted it. Read from
        // the root window, clipped to the screen, so a window that is going
        // away cannot make the read fail.
        bool painted (Window w, juce::Rectangle<int> area)
        {
            const auto screen = juce::Rectangle<int> (0, 0, DisplayWidth (display, DefaultScreen (display)),
                                                      DisplayHeight (display, DefaultScreen (display)));
            const auto r = area.translated (bounds (w).getX(), bounds (w).getY()).getIntersection (screen);
            if (r.isEmpty())
                return false;
            XImage* image = XGetImage (display, DefaultRootWindow (display), r.getX(), r.getY(), (unsigned) r.getWidth(),
                                       (unsigned) r.getHeight(), AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            const auto first = XGetPixel (image, 0, 0);
            bool varied = false;
            for (int py = 0; py < r.getHeight() && ! varied; ++py)
                for (int px = 0; px < r.getWidth() && ! varied; ++px)
                    varied = XGetPixel (image, px, py) != first;
            XDestroyImage (image);
            return varied;
        }

        // Until the window's whole area has been painted (its first paint
        // draws everything at once).
        bool waitUntilPainted (Window w, int timeoutMs)
        {
            return waitUntil ([&] { return painted (w, { 0, 0, bounds (w).getWidth(), bounds (w).getHeight() }); }, timeoutMs);
        }

        // What a window manager sends when the user closes a window; through
        // another connection to the same server when one is given.
        void requestClose (Window w, Display* through = nullptr)
        {
            auto* d = through != nullptr ? through : display;
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long) deleteWindow;
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent (d, w, False, NoEventMask, &e);
            XFlush (d);
        }

        juce::Rectangle<int> bounds (Window w)
        {
            XWindowAttributes a;
            XGetWindowAttributes (display, w, &a);
            Window child;
            int x = 0, y = 0;
            XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child);
            return { x, y, a.width, a.height };
        }
    };

    X& x()
    {
        static X connection;
        return connection;
    }

    int run (const juce::String& command)
    {
        return std::system (command.toRawUTF8());
    }

    constexpr const char* title = "Ferrocanto Deck";

    // The program with its own folders under root, known by its process id;
    // what it prints goes to program.log there.
    struct Program
    {
        juce::File root;
        std::string path = FDEK_STANDALONE_PATH;
        juce::File commonData; // the program's common data folder, when not its own
        pid_t pid = -1;
        int exitStatus = -1;

        explicit Program (const juce::File& folders) : root (folders) { }
        ~Program()
        {
            if (running())
            {
                ::kill (pid, SIGKILL);
                reap (true);
            }
        }

        bool start()
        {
            std::vector<std::string> variables;
            for (char** e = environ; e != nullptr && *e != nullptr; ++e)
                if (! juce::String (*e).startsWith ("FERROCANTO_"))
                    variables.emplace_back (*e);
            for (auto [variable, folder] : { std::pair { "FERROCANTO_DOCUMENTS_DIR", "docs" },
                                             std::pair { "FERROCANTO_USER_DATA_DIR", "user" },
                                             std::pair { "FERROCANTO_COMMON_DATA_DIR", "common" } })
            {
                auto place = root.getChildFile (folder);
                if (juce::String (folder) == "common" && commonData != juce::File())
                    place = commonData;
                place.createDirectory();
                variables.push_back (std::string (variable) + "=" + place.getFullPathName().toStdString());
            }
            std::vector<char*> envp;
            for (auto& v : variables)
                envp.push_back (v.data());
            envp.push_back (nullptr);

            const auto log = root.getChildFile ("program.log").getFullPathName().toStdString();
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
            char* argv[] = { path.data(), nullptr };
            exitStatus = -1;
            const bool started = posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
            posix_spawn_file_actions_destroy (&actions);
            if (! started)
                pid = -1;
            return started;
        }

        // Collects the ended process; whether it has ended.
        bool reap (bool block = false)
        {
            if (pid <= 0)
                return true;
            int status = 0;
            const auto r = waitpid (pid, &status, block ? 0 : WNOHANG);
            if (r == 0)
                return false;
            exitStatus = r == pid && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            pid = -1;
            return true;
        }

        bool running() { return ! reap(); }

        // Its main window (or another one of its own, by name).
        std::optional<Window> window (const juce::String& name = title) { return pid > 0 ? x().windowOf (pid, name) : std::nullopt; }
        std::optional<Window> waitForWindow (int timeoutMs, const juce::String& name = title)
        {
            std::optional<Window> w;
            waitUntil ([&] { return ! running() || (w = window (name)).has_value(); }, timeoutMs);
            return w;
        }

        // Milliseconds until the process ended, or -1 after the time-out;
        // then, before the process is stopped, `describe` says what it left
        // (kept in whyStillRunning for the failure message).
        int waitForEnd (int timeoutMs, const std::function<juce::String (Program&)>& describe = {})
        {
            const auto start = juce::Time::getMillisecondCounter();
            if (! waitUntil ([this] { return ! running(); }, timeoutMs))
            {
                if (describe)
                    whyStillRunning = describe (*this);
                ::kill (pid, SIGKILL);
                reap (true);
                return -1;
            }
            return (int) (juce::Time::getMillisecondCounter() - start);
        }

        juce::String whyStillRunning;

        juce::File propertiesFile() const
        {
            return root.getChildFile ("user").getChildFile ("Halvex").getChildFile ("FerrocantoDeck.settings");
        }

        std::unique_ptr<juce::XmlElement> properties() const { return juce::parseXML (propertiesFile()); }

        juce::String value (const juce::String& key) const
        {
            if (auto xml = properties())
                for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                    if (e->getStringAttribute ("name") == key)
                        return e->getStringAttribute ("val", e->getAllSubText());
            return {};
        }
    };

    struct StandaloneShell : ::testing::Test
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("fdek-standalone-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        void SetUp() override
        {
            if (std::getenv ("DISPLAY") == nullptr || x().display == nullptr)
                GTEST_SKIP() << "needs an X display (run under xvfb-run)";
            root.createDirectory();
        }
        void TearDown() override { root.deleteRecursively(); }
    };

    // The program started and its window up, painted and settled; none (the
    // failure said) where the program or its window never came.
    std::optional<Window> shownWindow (Program& program)
    {
        if (! program.start())
        {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        const auto window = program.waitForWindow (waitLimit (20000));
        if (! window.has_value())
        {
            ADD_FAILURE() << "no window";
            return {};
        }
        if (! x().waitUntilPainted (*window, waitLimit (20000)))
        {
            ADD_FAILURE() << "the window was never painted";
            return {};
        }
        settle();
        return window;
    }

    // A connection of a test's own, told of every window mapped on the root:
    // the server reports the map to it as it reports it to the program, so
    // the test can act in the program's first moments on screen.
    struct MapWatch
    {
        Display* display = XOpenDisplay (nullptr);
        // A window mapped and gone before its name is read is no failure
        // (Xlib's default handler would end the test program on it).
        XErrorHandler previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        MapWatch()
        {
            if (display == nullptr)
                return;
            XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
            XSync (display, False);
        }

        ~MapWatch()
        {
            if (display != nullptr)
                XCloseDisplay (display);
            XSetErrorHandler (previousHandler);
        }

        // The first window of process pid named exactly `name` that maps
        // from now on.
        std::optional<Window> waitForMap (pid_t pid, const juce::String& name, int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (juce::Time::getMillisecondCounter() < end)
            {
                if (XPending (display) == 0)
                {
                    pollfd connection { ConnectionNumber (display), POLLIN, 0 };
                    poll (&connection, 1, 50);
                    continue;
                }
                XEvent e {};
                XNextEvent (display, &e);
                if (e.type == MapNotify && e.xmap.event == DefaultRootWindow (display)
                    && windowPid (display, e.xmap.window) == pid && windowName (display, e.xmap.window) == name)
                    return e.xmap.window;
            }
            return std::nullopt;
        }

        // Starts the program and waits for its main window to map; a watch
        // with no display, a program that does not start or no window mapped
        // fails the test and gives nothing.
        std::optional<Window> startAndWaitForMainWindow (Program& program)
        {
            if (display == nullptr)
            {
                ADD_FAILURE() << "no display to watch";
                return std::nullopt;
            }
            if (! program.start())
            {
                ADD_FAILURE() << "the program did not start";
                return std::nullopt;
            }
            const auto window = waitForMap (program.pid, title, waitLimit (20000));
            if (! window.has_value())
                ADD_FAILURE() << "no window was mapped";
            return window;
        }

        JUCE_DECLARE_NON_COPYABLE (MapWatch)
    };

    // Folders under `root` whose settings file asks for the view at `percent`.
    juce::File foldersAtViewSize (const juce::File& root, int percent)
    {
        const auto folders = root.getChildFile (juce::String (percent));
        auto settings = folders.getChildFile ("docs/Halvex/Settings/FerrocantoDeck.setting");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("<halvexFDekProperty><StandaloneProperties viewSizeType=\"3\"/><SharedProperties viewSize4=\""
                                  + juce::String (percent) + "\"/></halvexFDekProperty>");
        return folders;
    }

    // After a close request that did not end the program: whether the request
    // was not acted on, or the program hung on its way out.
    juce::String closeOutcome (Program& program)
    {
        return program.window().has_value() ? "its window is still up: the close request was not acted on"
                                            : "its window is gone: it hung on its way out";
    }
}

TEST_F (StandaloneShell, ComesUpAndEndsOnCloseWithItsState)
{
    Program program (root);
    ASSERT_TRUE (program.start());
    const auto window = program.waitForWindow (waitLimit (20000));
    ASSERT_TRUE (window.has_value()) << "no window";
    ASSERT_TRUE (x().waitUntilPainted (*window, waitLimit (20000))) << "the window was never painted";
    const auto area = x().bounds (*window);
    EXPECT_EQ (area.getWidth(), 1080);
    EXPECT_GE (area.getHeight(), 748); // the editor plus the menu bar

    // A screenshot for the review, when the X tools are there.
    run ("command -v xwd >/dev/null && xwd -root -silent > '" + root.getChildFile ("window.xwd").getFullPathName()
         + "' 2>/dev/null");

    // The close writes the state below; how long that takes on a loaded
    // machine is not the program's fault, so only a close that never ends
    // fails here.
    settle();
    x().requestClose (*window);
    const int ms = program.waitForEnd (waitLimit (20000), closeOutcome);
    ASSERT_GE (ms, 0) << "still running " << waitLimit (20000) << " ms after the close request; "
                      << program.whyStillRunning;

    // The three keys; the patch decodes (JUCE's base-64 form) to a patch.
    ASSERT_TRUE (program.propertiesFile().existsAsFile());
    EXPECT_TRUE (program.value ("mainWindowPos").isNotEmpty());
    auto xml = program.properties();
    ASSERT_NE (xml, nullptr);
    bool hasDeviceKey = false;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        hasDeviceKey = hasDeviceKey || e->getStringAttribute ("name") == "audioDeviceState";
    EXPECT_TRUE (hasDeviceKey);

    const auto stateText = program.value ("filterState");
    ASSERT_TRUE (stateText.containsChar ('.'));
    EXPECT_GT (stateText.upToFirstOccurrenceOf (".", false, false).getIntValue(), 0);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (stateText));
    auto patch = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (patch, nullptr);
    EXPECT_TRUE (patch->hasTagName ("halvexPatch")) << patch->getTagName();
    EXPECT_TRUE (patch->hasAttribute ("presetPath"));

    // The editor wrote its view settings on the way out.
    EXPECT_TRUE (root.getChildFile ("docs/Halvex/Settings/FerrocantoDeck.setting").existsAsFile());
    // Nothing in JUCE's default places.
    EXPECT_FALSE (juce::File ("~/.config/FerrocantoDeck.settings").existsAsFile());
}

TEST_F (StandaloneShell, OneInstancePerSetOfFolders)
{
    if (run ("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    // The player's own copy, running.
    Program player (root.getChildFile ("player"));
    ASSERT_TRUE (player.start());
    const auto playerWindow = player.waitForWindow (waitLimit (20000));
    ASSERT_TRUE (playerWindow.has_value()) << "no window";

    // A second copy on the same folders leaves it alone and ends.
    Program same (root.getChildFile ("player"));
    ASSERT_TRUE (same.start());
    EXPECT_GE (same.waitForEnd (waitLimit (10000)), 0) << "a second copy on the same folders kept running";
    EXPECT_TRUE (player.running());

    // A copy with folders of its own comes up beside it.
    Program own (root.getChildFile ("own"));
    ASSERT_TRUE (own.start());
    const auto ownWindow = own.waitForWindow (waitLimit (20000));
    ASSERT_TRUE (ownWindow.has_value()) << "the copy with its own folders has no window";

    for (auto w : { *playerWindow, *ownWindow })
        EXPECT_TRUE (x().waitUntilPainted (w, waitLimit (20000)));
    settle();
    for (auto w : { *playerWindow, *ownWindow })
        x().requestClose (w);
    EXPECT_GE (own.waitForEnd (waitLimit (10000)), 0);
    EXPECT_GE (player.waitForEnd (waitLimit (10000)), 0);
}

// A player's own copy on the same display (folders of its own) while the
// test moves, closes and restarts its program: the player's copy keeps
// running with its window where it was.
TEST_F (StandaloneShell, APlayersCopyOnTheDisplayIsLeftAlone)
{
    Program player (root.getChildFile ("player"));
    const auto playerWindow = shownWindow (player);
    ASSERT_TRUE (playerWindow.has_value());
    const auto playerArea = x().bounds (*playerWindow);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        Program program (root.getChildFile ("test"));
        const auto window = shownWindow (program);
        ASSERT_TRUE (window.has_value());
        ASSERT_NE (*window, *playerWindow);
        XMoveWindow (x().display, *window, 123, 77);
        XSync (x().display, False);
        EXPECT_TRUE (waitUntil ([&] { return x().bounds (*window).getPosition() == juce::Point<int> (123, 77); },
                                waitLimit (5000)));
        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
        EXPECT_TRUE (program.value ("mainWindowPos").startsWith ("123 77 ")) << program.value ("mainWindowPos");
    }

    EXPECT_TRUE (player.running()) << "the player's copy was closed";
    ASSERT_TRUE (player.window().has_value()) << "the player's window is gone";
    EXPECT_EQ (x().bounds (*player.window()).toString(), playerArea.toString());
    x().requestClose (*playerWindow);
    EXPECT_GE (player.waitForEnd (waitLimit (20000), closeOutcome), 0) << player.whyStillRunning;
}

// A second start on the same folders, with another window over the running
// copy's (as a player's browser may be): the running window comes to the
// front, and the second start ends at once.
TEST_F (StandaloneShell, ASecondStartBringsTheRunningWindowToTheFront)
{
    Program first (root);
    const auto window = shownWindow (first);
    ASSERT_TRUE (window.has_value());

    // Another program's window over it.
    const auto area = x().bounds (*window);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = WhitePixel (x().display, DefaultScreen (x().display));
    const auto cover = XCreateWindow (x().display, DefaultRootWindow (x().display), area.getX() - 10, area.getY() - 10,
                                      (unsigned) area.getWidth() + 20, (unsigned) area.getHeight() + 20, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapRaised (x().display, cover);
    XSync (x().display, False);
    const auto above = [&] (Window a, Window b) {
        const auto stack = x().stack();
        const auto ia = std::find (stack.begin(), stack.end(), a), ib = std::find (stack.begin(), stack.end(), b);
        return ia != stack.end() && ib != stack.end() && ia > ib;
    };
    ASSERT_TRUE (waitUntil ([&] { return above (cover, *window); }, waitLimit (5000))) << "the cover is not on top";

    Program second (root);
    ASSERT_TRUE (second.start());
    const int ms = second.waitForEnd (waitLimit (10000));
    EXPECT_GE (ms, 0) << "the second start kept running";
    EXPECT_EQ (second.exitStatus, 0);
    EXPECT_TRUE (waitUntil ([&] { return above (*window, cover); }, waitLimit (5000)))
        << "the running window was not brought to the front";
    EXPECT_TRUE (first.running());
    std::cout << "the second start ended after " << ms << " ms\n";

    XDestroyWindow (x().display, cover);
    XSync (x().display, False);
    x().requestClose (*window);
    EXPECT_GE (first.waitForEnd (waitLimit (20000), closeOutcome), 0) << first.whyStillRunning;
}

TEST_F (StandaloneShell, RestartRestoresPatchAndWindowPosition)
{
    juce::String firstState;
    juce::Rectangle<int> moved;
    {
        Program program (root);
        const auto window = shownWindow (program);
        ASSERT_TRUE (window.has_value());
        XMoveWindow (x().display, *window, 123, 77);
        XSync (x().display, False);
        ASSERT_TRUE (waitUntil ([&] { return x().bounds (*window).getPosition() == juce::Point<int> (123, 77); },
                                waitLimit (5000)));
        moved = x().bounds (*window);
        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
        firstState = program.value ("filterState");
        ASSERT_TRUE (firstState.isNotEmpty());
    }
    {
        Program program (root);
        const auto window = shownWindow (program);
        ASSERT_TRUE (window.has_value());
        EXPECT_EQ (x().bounds (*window).getPosition(), moved.getPosition());
        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
        // The patch came back as it was and was stored again unchanged.
        EXPECT_EQ (program.value ("filterState"), firstState);
    }
}

TEST_F (StandaloneShell, QuitWithTheAudioDialogOpen)
{
    Program program (root);
    const auto window = shownWindow (program);
    ASSERT_TRUE (window.has_value());

    // "Preference" in the menu bar, then its one item.
    const auto area = x().bounds (*window);
    const auto click = [] (int px, int py) {
        return run ("xdotool mousemove " + juce::String (px) + " " + juce::String (py) + " click 1");
    };
    if (run ("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    // On a loaded machine the menu may open late: a few tries.
    std::optional<Window> dialog;
    for (int attempt = 0; attempt < 3 && ! dialog; ++attempt)
    {
        x().raise (*window);
        click (area.getX() + 30, area.getY() + 10);
        juce::Thread::sleep (600);
        click (area.getX() + 50, area.getY() + 36);
        dialog = x().waitForWindowOf (program.pid, "Audio Settings", waitLimit (3000));
        if (! dialog)
            run ("xdotool key Escape");
    }
    ASSERT_TRUE (dialog.has_value()) << "the audio settings dialog did not open";

    // The dialog is dismissed first, then the retry (500 ms later) ends the
    // program. How much later is the machine's business: under load one run
    // took 2.8 s, so only a hang (a retry that never ends it) fails here.
    x().requestClose (*window);
    const int ms = program.waitForEnd (waitLimit (20000), closeOutcome);
    ASSERT_GE (ms, 0) << "still running " << waitLimit (20000) << " ms after the close request; "
                      << program.whyStillRunning;
    EXPECT_GE (ms, 400); // not before the retry
    // The device state was saved when the dialog went away.
    EXPECT_TRUE (program.properties() != nullptr);
}

// A close request that arrives the moment the main window maps, before any
// paint: a window manager's close button is there that early, and on a quiet
// desktop nothing else arrives after it to wake the program.
TEST_F (StandaloneShell, ACloseRequestTheMomentTheWindowMapsEndsIt)
{
    MapWatch watch;
    Program program (root);
    const auto window = watch.startAndWaitForMainWindow (program);
    ASSERT_TRUE (window.has_value());
    x().requestClose (*window, watch.display);

    // With the program awake it ends in well under a second; a lost request
    // leaves it asleep for good, so only a hang fails, on a busy machine too.
    const int ms = program.waitForEnd (waitLimit (20000), closeOutcome);
    ASSERT_GE (ms, 0) << "still running " << waitLimit (20000) << " ms after the close request; "
                      << program.whyStillRunning;
    std::cout << "ended " << ms << " ms after the close request\n";
}

// A move the moment the main window maps (a player dragging it at once, a
// window manager placing it) stays: the window's own set-up does not put it
// back where it opened, at 100 % nor at 200 % (a larger window).
TEST_F (StandaloneShell, AMoveTheMomentTheWindowMapsStays)
{
    for (int percent : { 100, 200 })
    {
        SCOPED_TRACE (percent);
        MapWatch watch;
        Program program (foldersAtViewSize (root, percent));
        const auto window = watch.startAndWaitForMainWindow (program);
        ASSERT_TRUE (window.has_value());
        const juce::Point<int> moved (123, 77);
        XMoveWindow (watch.display, *window, moved.x, moved.y);
        XSync (watch.display, False);

        // Once painted and settled the program has done its set-up.
        ASSERT_TRUE (x().waitUntilPainted (*window, waitLimit (20000))) << "the window was never painted";
        settle();
        EXPECT_EQ (x().bounds (*window).getPosition().toString(), moved.toString());

        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
        // The program itself took in the move: it stores where the window was.
        EXPECT_TRUE (program.value ("mainWindowPos").startsWith ("123 77 ")) << program.value ("mainWindowPos");
    }
}

// A module icon dragged from the browser onto the empty floor (one insert
// point covers it) adds the module; at 100 % and, when the screen is large
// enough, at 200 %.
TEST_F (StandaloneShell, DraggingABrowserIconOntoTheFloorAddsTheModule)
{
    if (run ("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const auto screen = juce::Rectangle<int> (0, 0, DisplayWidth (x().display, DefaultScreen (x().display)),
                                              DisplayHeight (x().display, DefaultScreen (x().display)));
    for (int percent : { 100, 200 })
    {
        SCOPED_TRACE (percent);
        if (percent == 200 && (screen.getWidth() < 2200 || screen.getHeight() < 1560))
        {
            std::cout << "screen " << screen.toString() << " too small for 200 %: not dragged there\n";
            continue;
        }
        // The view size through the settings file the editor reads.
        const auto folders = foldersAtViewSize (root, percent);

        Program program (folders);
        ASSERT_TRUE (program.start());
        const auto window = program.waitForWindow (waitLimit (20000));
        ASSERT_TRUE (window.has_value());
        XMoveWindow (x().display, *window, 0, 0);
        XSync (x().display, False);
        const double s = percent / 100.0;
        // At the view size and drawn (the browser's icons with it).
        ASSERT_TRUE (waitUntil ([&] { return x().bounds (*window).getWidth() == juce::roundToInt (1080 * s); },
                                waitLimit (20000)))
            << x().bounds (*window).toString();
        ASSERT_TRUE (x().waitUntilPainted (*window, waitLimit (20000)));
        settle();
        x().raise (*window);
        const auto area = x().bounds (*window);
        // Editor coordinates (below the 24-pixel menu bar): the first icon of
        // the browser strip, then the middle of the floor.
        const int menuBar = area.getHeight() - juce::roundToInt (748 * s);
        auto at = [&] (int ex, int ey) {
            return juce::String (area.getX() + juce::roundToInt (ex * s)) + " "
                   + juce::String (area.getY() + menuBar + juce::roundToInt (ey * s));
        };
        juce::String drag = "xdotool mousemove " + at (320, 80) + " sleep 0.3 mousedown 1 sleep 0.2";
        for (int step = 1; step <= 10; ++step)
            drag << " mousemove " << at (320 + (540 - 320) * step / 10, 80 + (390 - 80) * step / 10) << " sleep 0.05";
        drag << " sleep 0.3 mouseup 1";
        ASSERT_EQ (run (drag), 0);

        // The drop is handled with the button's release, which the program
        // reads before the close request sent after it; what the drop asks
        // of the floor is queued before the quit. How soon the program ends
        // is the close tests' business; here it only has to end, on a busy
        // machine too.
        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (program.value ("filterState")));
        auto patch = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (patch, nullptr);
        // The modules of the main line: FILTER elements of Properties > FLOOR.
        int modules = 0;
        if (auto* properties = patch->getChildByName ("Properties"))
            if (auto* floor = properties->getChildByName ("FLOOR"))
                for (auto* filter : floor->getChildWithTagNameIterator ("FILTER"))
                    modules += filter != nullptr ? 1 : 0;
        EXPECT_GE (modules, 1);
    }
}

// What the program costs while a player leaves it alone (no sound card, as
// here), once its window is up, with an empty floor and with a 12-module
// chain: the CPU time of the whole process over some seconds (printed), and
// how often its message thread wakes. Each wake-up costs the program far
// more than the little it does then, and the window system already wakes it
// at the screen's refresh rate (JUCE repaints on that tick; 100 Hz where the
// screen names none, as under Xvfb): the program's own duties ride on that
// tick, so at rest the thread wakes hardly more often. FDEK_IDLE_SECONDS
// sets the length (default 10), FDEK_IDLE_PROGRAM measures another build of
// the program, FDEK_IDLE_COMMON_DATA gives the chain a data library (its
// modules then play their tables, not silence).
TEST_F (StandaloneShell, IdleCostOfTheProgram)
{
    const int seconds = std::getenv ("FDEK_IDLE_SECONDS") != nullptr ? juce::jmax (1, std::atoi (std::getenv ("FDEK_IDLE_SECONDS"))) : 10;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double refreshHz = display != nullptr && display->verticalFrequencyHz.has_value() && *display->verticalFrequencyHz > 0.0
                                 ? *display->verticalFrequencyHz
                                 : 100.0;
    struct Case
    {
        const char* what;
        std::vector<int> modules; // catalogue ids, in chain order
    };
    const Case cases[] = {
        { "empty floor", {} },
        { "12-module chain", { 900, 800, 304, 106, 200, 1000, 1100, 1200, 1400, 1900, 2000, 2100 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folders = root.getChildFile (juce::String (c.what).replaceCharacter (' ', '-'));
        if (! c.modules.empty())
        {
            // The chain as the program's last run left it: the patch in the
            // properties file.
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            std::unique_ptr<FerrocantoOneV2PluginAudioProcessor> p (
                static_cast<FerrocantoOneV2PluginAudioProcessor*> (createPluginFilter()));
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            for (int id : c.modules)
                p->floorModel->addModule (0, id, p->floorController.get());
            ASSERT_EQ (p->floorModel->getNumModules(), (int) c.modules.size());
            juce::MemoryBlock state;
            p->getStateInformation (state);
            juce::XmlElement properties ("PROPERTIES");
            auto* value = properties.createNewChildElement ("VALUE");
            value->setAttribute ("name", "filterState");
            value->setAttribute ("val", state.toBase64Encoding());
            const auto file = folders.getChildFile ("user/Halvex/FerrocantoDeck.settings");
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (properties.writeTo (file));
        }

        Program program (folders);
        if (const char* other = std::getenv ("FDEK_IDLE_PROGRAM"))
            program.path = other;
        if (const char* library = std::getenv ("FDEK_IDLE_COMMON_DATA"); library != nullptr && ! c.modules.empty())
            program.commonData = juce::File::getCurrentWorkingDirectory().getChildFile (library);
        const auto window = shownWindow (program);
        ASSERT_TRUE (window.has_value());
        juce::Thread::sleep (3000); // panels sliding into place, first updates

        const auto cpuTicks = [&program] {
            std::ifstream stat ("/proc/" + std::to_string (program.pid) + "/stat");
            std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
            // The fields after the command name, which is in parentheses.
            std::istringstream fields (text.substr (text.rfind (')') + 2));
            std::string field;
            long long user = 0, system = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i)
            {
                if (i == 14)
                    user = std::stoll (field);
                if (i == 15)
                    system = std::stoll (field);
            }
            return user + system;
        };
        // How often the message thread (the process's first) went to sleep
        // and was woken.
        const auto messageThreadWakes = [&program] {
            std::ifstream status ("/proc/" + std::to_string (program.pid) + "/task/" + std::to_string (program.pid) + "/status");
            std::string line;
            while (std::getline (status, line))
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                    return std::stoll (line.substr (line.find (':') + 1));
            return -1LL;
        };
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        const auto ticks0 = cpuTicks();
        const auto wakes0 = messageThreadWakes();
        juce::Thread::sleep (seconds * 1000);
        const auto ticks1 = cpuTicks();
        const auto wakes1 = messageThreadWakes();
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        const double percent = 100.0 * (double) (ticks1 - ticks0) / (double) sysconf (_SC_CLK_TCK) / elapsed;
        const double wakesPerSecond = (double) (wakes1 - wakes0) / elapsed;
        std::cout << "idle, " << c.what << ": " << percent << " % of one core, the message thread woken "
                  << wakesPerSecond << " times a second (the screen refreshes at " << refreshHz << " Hz), over "
                  << elapsed << " s\n";
        const auto key = juce::String (c.what).replaceCharacter (' ', '_');
        RecordProperty ((key + "_cpu_percent").toStdString(), juce::String (percent, 3).toStdString());
        RecordProperty ((key + "_wakes_per_second").toStdString(), juce::String (wakesPerSecond, 1).toStdString());
        ASSERT_GE (wakes0, 0) << "no wake-up count for the program";
        // At rest nothing but the refresh tick and a few slow timers (the
        // processor's, 4 a second) wake it.
        EXPECT_LE (wakesPerSecond, 1.2 * refreshHz + 10.0);

        x().requestClose (*window);
        ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
    }
}

// Both settings files the program reads at start nested 100,000 deep (JUCE's
// XML reader recursed once per level and overflowed its stack: the program
// died at every start until the file was found and deleted). The program
// starts at its defaults, sets both files aside where the player can find
// them, says so, and ends as usual, leaving readable properties.
TEST_F (StandaloneShell, SettingsNestedTooDeepAreSetAsideAndTheProgramStartsAtItsDefaults)
{
    const auto deep = NestedXml::elements (100000);
    Program program (root);
    const auto view = root.getChildFile ("docs/Halvex/Settings/FerrocantoDeck.setting");
    for (const auto& file : { view, program.propertiesFile() })
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (deep));
    }

    ASSERT_TRUE (program.start());
    ASSERT_TRUE (program.waitForWindow (waitLimit (20000)).has_value()) << "no window (exit code " << program.exitStatus << ")";
    // The program's alert says so: a second window of the program's title
    // (on this bare server), beside the main window at its default size.
    EXPECT_TRUE (waitUntil ([&] { return x().windowsOf (program.pid, title).size() >= 2; }, waitLimit (20000)))
        << "nothing was said";
    std::optional<Window> window;
    for (auto w : x().windowsOf (program.pid, title))
        if (x().bounds (w).getWidth() == 1080)
            window = w;
    ASSERT_TRUE (window.has_value()) << "no window at the default width";
    ASSERT_TRUE (x().waitUntilPainted (*window, waitLimit (20000)));
    EXPECT_GE (x().bounds (*window).getHeight(), 748);
    for (const auto& file : { view, program.propertiesFile() })
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
        EXPECT_EQ (aside.loadFileAsString(), deep) << aside.getFullPathName();
    }

    settle();
    x().requestClose (*window);
    ASSERT_GE (program.waitForEnd (waitLimit (20000), closeOutcome), 0) << program.whyStillRunning;
    EXPECT_TRUE (program.value ("filterState").isNotEmpty()) << "the new properties were not stored";
    EXPECT_TRUE (view.existsAsFile()) << "the editor wrote no new view settings";
}
