#pragma once

// The requests of a module that builds its response off the audio thread
// (the IR loader, the cabinet modeller) for a new build:
// a row or a text that shapes the response moved, on any thread. On the
// message thread the build runs at once; elsewhere it waits for the
// module's timer. While a stored state is read (a batch) the requests are
// gathered, and one request follows at the batch's end if any came.

#include <juce_events/juce_events.h>

#include <atomic>

class BatchedRebuild
{
public:
    // build() now on the message thread, else marked for the timer; inside
    // a batch only remembered.
    template <class Build>
    void request (Build&& build)
    {
        if (batchDepth > 0)
        {
            batchWants = true;
            return;
        }
        if (juce::MessageManager::existsAndIsCurrentThread())
            build();
        else
            waiting.store (true, std::memory_order_release); // the timer builds it
    }

    // Whether a build waits for the timer.
    bool isWaiting (std::memory_order order = std::memory_order_acquire) const noexcept { return waiting.load (order); }

    // At the start of a build, before it reads the values: a change made
    // during the build asks for another one.
    void buildStarts() noexcept { waiting.store (false, std::memory_order_release); }

    // read() with its requests gathered, then requestOnce() if any came.
    template <class Read, class RequestOnce>
    void batch (Read&& read, RequestOnce&& requestOnce)
    {
        ++batchDepth;
        read();
        --batchDepth;
        if (batchDepth == 0 && batchWants)
        {
            batchWants = false;
            requestOnce();
        }
    }

private:
    std::atomic<bool> waiting { false };
    int batchDepth = 0; // message thread only
    bool batchWants = false;
};
