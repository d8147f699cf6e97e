#pragma once

// What a floor view that can be dragged tells its listeners about the
// gesture (the floor shows its insert points and scrolls while it goes on):
// "<sender> mouseDrag" once, at the first movement of a drag, and
// "<sender> mouseUp" when the button is released. Message thread only.

#include <juce_events/juce_events.h>

class DragGestureMessages
{
public:
    explicit DragGestureMessages (const char* senderWord) noexcept : sender (senderWord) { }

    void dragged (juce::ActionBroadcaster& listeners)
    {
        if (! dragSent)
        {
            dragSent = true;
            listeners.sendActionMessage (juce::String (sender) + " mouseDrag");
        }
    }

    void released (juce::ActionBroadcaster& listeners)
    {
        listeners.sendActionMessage (juce::String (sender) + " mouseUp");
        dragSent = false;
    }

private:
    const char* const sender;
    bool dragSent = false;
};
