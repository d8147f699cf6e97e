#include "Gui/Standalone/PendingWindowEvents.h"

#if JUCE_LINUX || JUCE_BSD

#include "Platform/JuceXWindowSystem.h"

// The loop's registry of descriptor callbacks: calling the X connection's
// entry runs the very handler poll() would have run.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    constexpr int checkIntervalMs = 50;
}

PendingWindowEvents::PendingWindowEvents (juce::Component& window)
    : checks (window, checkIntervalMs, [this] { dispatchQueued(); })
{
    // The first look comes as soon as the loop dispatches timers.
    startTimer (1);
}

PendingWindowEvents::~PendingWindowEvents()
{
    stopTimer();
    checks.stop();
}

bool PendingWindowEvents::dispatchQueued()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || ! windowSystem->isX11Available())
        return false;
    auto* display = windowSystem->getDisplay();
    if (display == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x->xEventsQueued (display, QueuedAlready);
    }
    if (queued <= 0)
        return false;
    // The handler takes the lock itself, and reads until the queue is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x->xConnectionNumber (display));
    return true;
}

void PendingWindowEvents::timerCallback()
{
    stopTimer();
    dispatchQueued();
    checks.start();
}

#endif
