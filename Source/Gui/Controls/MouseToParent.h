#pragma once

// A component that lies over a larger one (a label on a button, a veil or a
// page over a panel, the floor's container) must not swallow the gestures
// meant for what is beneath: it hands the mouse events it does not use on to
// its parent, in the parent's coordinates, so the parent can still be
// pressed, dragged and opened as if nothing lay over it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace MouseToParent
{
    using Handler = void (juce::Component::*) (const juce::MouseEvent&);

    // Calls the parent's handler (&juce::Component::mouseDown, ...) with
    // the event seen from the parent; nothing when there is no parent.
    inline void pass (juce::Component& child, const juce::MouseEvent& e, Handler handler)
    {
        if (auto* parent = child.getParentComponent())
            (parent->*handler) (e.getEventRelativeTo (parent));
    }
}
