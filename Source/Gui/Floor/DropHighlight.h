#pragma once

// The highlight a drop target on the floor (the trash, an insert point, a
// module's panel) shows while a drag it takes is over it, or while its menu
// shows. Changing it
// repaints the target; setting it to what it already is does nothing, so a
// drag moving over the target costs no repaints.

#include <juce_gui_basics/juce_gui_basics.h>

namespace DropHighlight
{
    inline void set (juce::Component& target, bool& highlighted, bool on)
    {
        if (highlighted == on)
            return;
        highlighted = on;
        target.repaint();
    }

    // A target's pop-up menu (which keeps it highlighted while it shows) has
    // closed: the message its choice makes goes out (none when empty), and
    // the target shows neither the menu's highlight nor a drop's.
    inline void endMenu (juce::Component& target, juce::ActionBroadcaster& sender, const juce::String& message,
                         bool& menuShown, bool& highlighted)
    {
        if (message.isNotEmpty())
            sender.sendActionMessage (message);
        menuShown = false;
        highlighted = false;
        target.repaint();
    }
}
