#include "Gui/Standalone/WindowStacking.h"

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
        if (! topLevelWindow.isOnDesktop())
            return;
        if (auto* peer = topLevelWindow.getPeer(); peer != nullptr && peer->isMinimised())
            peer->setMinimised (false);
        raiseOne (topLevelWindow);

        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = desktop.getComponent (i);
                other != nullptr && other != &topLevelWindow && other->isVisible() && other->isAlwaysOnTop())
                raiseOne (*other);
    }

#if ! (JUCE_LINUX || JUCE_BSD)
    // Elsewhere the window system honours toFront itself.
    void raiseOnTheServer (juce::ComponentPeer&) { }
#endif
}
