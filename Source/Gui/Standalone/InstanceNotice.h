#pragma once

// The other-instance notice between two starts of the program on the same
// data folders. The first start holds the instance lock and listens on a
// named pipe beside it; a second start finds the lock taken, hands its
// command line to the first through the pipe and ends. The first hears it
// on the message thread and brings its window to the front (the
// application's anotherInstanceStarted), so the player sees where the
// program already is. JUCE delivers this notice itself only on some
// systems, and not between processes here.
//
// The listener's thread sleeps in poll() until a notice or its end comes:
// it costs nothing while the program is idle.

#include <juce_events/juce_events.h>

#include <functional>

class InstanceNotice : private juce::Thread
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    // Listens under `name`; each notice reaches the handler on the message
    // thread. Without a pipe (a file of that name not ours, a system
    // without them) it hears nothing and a second start simply ends.
    InstanceNotice (const juce::String& name, Handler handler);
    ~InstanceNotice() override;

    bool isListening() const noexcept { return fifo >= 0; }

    // From a second start: tells the copy listening under `name`, waiting up
    // to timeoutMs for it to listen (it may be starting itself); whether the
    // notice was handed over.
    static bool tell (const juce::String& name, const juce::String& commandLine, int timeoutMs);

    static juce::File pipeFile (const juce::String& name);

private:
    void run() override;

    Handler handler;
    juce::File file;
    int fifo = -1;
    int wake[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (InstanceNotice)
};
