#pragma once

// A periodic duty of a component (its meters, a lamp, a cursor, polling the
// processor) that costs no wake-up of its own while the component is on
// screen. The window system already wakes the program at the screen's
// refresh rate for every window (JUCE repaints on that tick); the duty runs
// on the ticks that fall due, at about its period, and a timer only checks
// once a second that the ticks still come. While the component is in no
// window (a plug-in host's hidden editor, a test), or its window stops
// ticking, a timer of the same period stands in. Each wake-up of the message thread costs far more than
// these duties themselves, so at rest the program then wakes only as often
// as its window system makes it.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RefreshTick : private juce::Timer
    , private juce::ComponentListener
{
public:
    // Stopped until start(); duty runs on the message thread.
    RefreshTick (juce::Component& owner, int periodMs, std::function<void()> duty);
    ~RefreshTick() override;

    void start();
    void stop();
    bool isRunning() const noexcept { return running; }
    // Whether the stand-in timer runs the duty (no window ticks for it).
    bool isOnTimer() const noexcept;

private:
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void onRefresh();
    void run();

    juce::Component& owner;
    const int periodMs;
    std::function<void()> duty;
    bool running = false;
    double lastRunMs = 0.0, lastRefreshMs = 0.0;
    std::unique_ptr<juce::VBlankAttachment> refresh;

    JUCE_DECLARE_NON_COPYABLE (RefreshTick)
};
