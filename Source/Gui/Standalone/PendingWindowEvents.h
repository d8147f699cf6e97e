#pragma once

// Hands on X events that wait unread in Xlib's queue.
//
// The Linux message loop dispatches X events only when poll() finds the X
// connection readable, and only its own handler drains Xlib's queue. A
// round trip made anywhere else on the message thread (a window property
// read while a window is shown, a sync when it is brought to the front, an
// atom looked up) reads whatever the server has sent into that queue and
// leaves the socket empty. An event read that way (the user's close
// request, a move) then waits for the next traffic from the server, which
// on a quiet desktop may never come: the program sleeps in poll() with the
// close request in its own queue.
//
// While one of these lives, the message thread looks at the queue's length
// as soon as the loop runs and then every 50 ms (a counter read, no I/O),
// on the refresh ticks of the window it watches (no wake-up of its own),
// and, when events wait, runs the loop's own handler for the X connection,
// exactly as poll() would have. Message thread only. Other systems have no
// such queue: there it is an empty object.

#include "Gui/Controls/RefreshTick.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD

class PendingWindowEvents : private juce::Timer
{
public:
    explicit PendingWindowEvents (juce::Component& window);
    ~PendingWindowEvents() override;

    // Hands on what waits now; true when something was waiting.
    bool dispatchQueued();

private:
    void timerCallback() override;

    RefreshTick checks;

    JUCE_DECLARE_NON_COPYABLE (PendingWindowEvents)
};

#else

class PendingWindowEvents
{
public:
    explicit PendingWindowEvents (juce::Component&) { }
    bool dispatchQueued() { return false; }

    JUCE_DECLARE_NON_COPYABLE (PendingWindowEvents)
};

#endif
