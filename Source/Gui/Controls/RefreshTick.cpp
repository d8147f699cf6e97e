#include "Gui/Controls/RefreshTick.h"

namespace
{
    // While the window's ticks come, the timer only watches that they still
    // do (a window can go without its components hearing of it).
    constexpr int watchMs = 1000;

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
}

RefreshTick::RefreshTick (juce::Component& c, int period, std::function<void()> d)
    : owner (c), periodMs (juce::jmax (1, period)), duty (std::move (d))
{
    owner.addComponentListener (this);
}

RefreshTick::~RefreshTick()
{
    stop();
    owner.removeComponentListener (this);
}

void RefreshTick::start()
{
    if (running)
        return;
    running = true;
    lastRunMs = nowMs();
    lastRefreshMs = 0.0;
    refresh = std::make_unique<juce::VBlankAttachment> (&owner, [this] { onRefresh(); });
    startTimer (periodMs);
}

void RefreshTick::stop()
{
    running = false;
    refresh.reset();
    stopTimer();
}

bool RefreshTick::isOnTimer() const noexcept { return isTimerRunning() && getTimerInterval() == periodMs; }

void RefreshTick::onRefresh()
{
    if (! running)
        return;
    const auto now = nowMs();
    lastRefreshMs = now;
    if (getTimerInterval() != watchMs)
        startTimer (watchMs);
    // Due within half a refresh of the period: at 60 Hz a 50 ms duty runs on
    // every third tick, at 100 Hz on every fifth.
    if (now - lastRunMs >= (double) periodMs - 4.0)
        run();
}

void RefreshTick::timerCallback()
{
    // The window's ticks still come: nothing to do.
    if (owner.getPeer() != nullptr && nowMs() - lastRefreshMs < 4.0 * juce::jmax (periodMs, 50))
        return;
    if (getTimerInterval() != periodMs)
        startTimer (periodMs);
    run();
}

void RefreshTick::run()
{
    lastRunMs = nowMs();
    if (duty)
        duty();
}

void RefreshTick::componentParentHierarchyChanged (juce::Component&)
{
    // Out of its window: the timer stands in at once.
    if (running && owner.getPeer() == nullptr && ! isOnTimer())
        startTimer (periodMs);
}
