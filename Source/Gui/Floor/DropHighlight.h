#pragma once

// The highlight a drop target on the floor (the trash, an insert point, a
// module's panel) shows while a drag it takes is over it. Changing it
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
}
