/*
 * Raises a desktop window in order: restore it if minimised, bring it to the front through JUCE
 * and then through the X server, and repeat that raise for the other visible always-on-top
 * components.
 */
#include "Gui/Standalone/WindowStacking.h"

#if JUCE_LINUX || JUCE_BSD
#include "Platform/JuceXWindowSystem.h"
#endif

namespace
{
    void raiseOne (juce::Component& window)
    {
        window.toFront (true);
        if (auto* peer = window.getPeer())
            WindowStacking::raiseOnTheServer (*peer);
    }
}

namespace WindowStacking
{
    void raise (juce::Component& topLevelWindow)
    {
        // Off the desktop a component has no window of its own to stack.
        if (! topLevelWindow.isOnDesktop())
            return;
        if (auto* peer = topLevelWindow.getPeer(); peer != nullptr && peer->isMinimised())
            peer->setMinimised (false);
        raiseOne (topLevelWindow);

        // This pass comes last because the window raised last ends up on top.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i);
                other != nullptr && other != &topLevelWindow && other->isVisible() && other->isAlwaysOnTop())
                raiseOne (*other);
    }

#if JUCE_LINUX || JUCE_BSD
    void raiseOnTheServer (juce::ComponentPeer& peer)
    {
        // Null until JUCE has opened its X connection; asking this way does not open one.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        if (windowSystem == nullptr || ! windowSystem->isX11Available())
            return;
        if (auto* display = windowSystem->getDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            // On a mapped window: a request to go on top of its siblings.
            juce::X11Symbols::getInstance()->xMapRaised (display, (::Window) (juce::pointer_sized_uint) peer.getNativeHandle());
            // Xlib buffers requests, so without the flush the raise could wait for later X
            // traffic.
            juce::X11Symbols::getInstance()->xFlush (display);
        }
    }
#else
    // Elsewhere the window system honours toFront itself.
    void raiseOnTheServer (juce::ComponentPeer&) { }
#endif
}
