#include "Platform/PlatformDisplay.h"

#include "Platform/JuceXWindowSystem.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#include <poll.h>
#endif

#include <atomic>
#include <cstdio>

namespace Platform
{
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        std::atomic<bool> editorMade { false };

        // The Xlib JUCE loaded (it opens libX11 itself, not through the linker).
        using IoErrorHandler = int (*) (::Display*);
        using ExitHandler = void (*) (::Display*, void*);
        struct Xlib
        {
            IoErrorHandler (*setIoErrorHandler) (IoErrorHandler) = nullptr;
            void (*setIoErrorExitHandler) (::Display*, ExitHandler, void*) = nullptr;
        };

        const Xlib& xlib()
        {
            static const auto functions = [] {
                Xlib x;
                void* lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
                if (lib == nullptr)
                    lib = dlopen ("libX11.so.6", RTLD_NOW);
                if (lib != nullptr)
                {
                    x.setIoErrorHandler = (decltype (x.setIoErrorHandler)) dlsym (lib, "XSetIOErrorHandler");
                    x.setIoErrorExitHandler = (decltype (x.setIoErrorExitHandler)) dlsym (lib, "XSetIOErrorExitHandler");
                }
                return x;
            }();
            return functions;
        }

        // The connections guarded (JUCE keeps one at a time; a few slots
        // cover a connection released and opened again).
        std::atomic<::Display*> guarded[4] {};
        IoErrorHandler hostHandler = nullptr;

        bool isGuarded (::Display* display) noexcept
        {
            for (auto& g : guarded)
                if (g.load() == display)
                    return true;
            return false;
        }

        // Xlib's handler of a broken connection is process-wide, and its
        // default ends the process itself. For a guarded connection ours says
        // what the default says and returns, so that the connection's exit
        // handler (below) decides; any other connection (the host's own) goes
        // to the handler that was there before, as it did.
        int reportBrokenConnection (::Display* display)
        {
            if (! isGuarded (display))
                return hostHandler != nullptr ? hostHandler (display) : 0;
            std::fprintf (stderr, "X connection to %s broken; the plug-in goes on without it.\n", DisplayString (display));
            return 0;
        }

        // Xlib would now end the process. Instead the event loop stops
        // watching the connection (it would poll as readable for ever) and
        // the program goes on; Xlib calls on a broken connection return at
        // once. Xlib (1.8) took the connection's user lock for the exit it
        // meant to make and keeps it: given back here, or the next thread to
        // lock the connection (closing the editor, on another thread) waits
        // for ever.
        void keepGoing (::Display* display, void*)
        {
            juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
            if (auto* symbols = juce::X11Symbols::getInstanceWithoutCreating())
                symbols->xUnlockDisplay (display);
        }
    }

    namespace
    {
        // True when the connection has input waiting for the window system.
        bool displayHasInput (::Display* display)
        {
            pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };
            return ::poll (&descriptor, 1, 0) > 0;
        }

        // The message loop calls every descriptor it found ready in one round,
        // even one whose callback an earlier callback of that round removed:
        // deleting the window system while its connection has input would let
        // the connection's callback run on the deleted object. Input stays
        // ready until that callback reads it, so the release waits for a round
        // in which the connection is quiet (and gives up, keeping it, if it
        // never is).
        void releaseDisplayWhenQuiet (int triesLeft)
        {
            if (editorMade.load() || juce::ComponentPeer::getNumPeers() > 0)
                return;
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            if (windowSystem == nullptr)
                return;
            if (auto* display = windowSystem->getDisplay(); display != nullptr && displayHasInput (display))
            {
                if (triesLeft > 0)
                    juce::MessageManager::callAsync ([triesLeft] { releaseDisplayWhenQuiet (triesLeft - 1); });
                return;
            }
            juce::XWindowSystem::deleteInstance();
        }
    }

    void releaseDisplayUntilAnEditorOpens()
    {
        juce::MessageManager::callAsync ([] { releaseDisplayWhenQuiet (1000); });
    }

    void openDisplayForEditor()
    {
        editorMade.store (true);
        if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
            surviveLossOfDisplay (display);
    }

    bool surviveLossOfDisplay (void* display)
    {
        const auto& x = xlib();
        auto* d = static_cast<::Display*> (display);
        if (x.setIoErrorHandler == nullptr || x.setIoErrorExitHandler == nullptr || d == nullptr)
            return false;
        if (! isGuarded (d))
        {
            static std::atomic<int> next { 0 };
            guarded[(size_t) (next++ & 3)].store (d);
        }
        static const bool handlerInstalled = [&x] {
            hostHandler = x.setIoErrorHandler (reportBrokenConnection);
            return true;
        }();
        juce::ignoreUnused (handlerInstalled);
        x.setIoErrorExitHandler (d, keepGoing, nullptr);
        return true;
    }
#else
    void releaseDisplayUntilAnEditorOpens()
    { }
    void openDisplayForEditor() { }
    bool surviveLossOfDisplay (void*) { return false; }
#endif
}
