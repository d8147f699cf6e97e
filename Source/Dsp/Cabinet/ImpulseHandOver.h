#pragma once

// The hand-over of a newly built impulse response from the thread that builds
// it to the audio thread, without a lock and without the audio thread ever
// waiting:
//
//   builder   idle/ready -> building (waits only while a take-over runs),
//             writes the next response and spectra, then -> ready (release)
//   audio     at block start: ready -> committing (acquire) or nothing;
//             takes the next response over, then -> idle (release)
//
// An install that starts while an earlier one is still ready replaces it, so
// the audio thread only ever takes over complete installs. Only one builder
// may run at a time (the owner serialises its builds).

#include <atomic>
#include <thread>

enum class ImpulseHandOverState : int
{
    idle,
    building,
    ready,
    committing
};

class ImpulseHandOver
{
public:
    // Builder: claims the next buffers. A take-over lasts a few pointer swaps,
    // so yielding until it ends is enough.
    void beginBuilding() noexcept
    {
        for (;;)
        {
            auto current = state.load (std::memory_order_acquire);
            if (current == ImpulseHandOverState::committing)
            {
                std::this_thread::yield();
                continue;
            }
            if (state.compare_exchange_weak (current, ImpulseHandOverState::building, std::memory_order_acq_rel))
                return;
        }
    }

    void markReady() noexcept { state.store (ImpulseHandOverState::ready, std::memory_order_release); }

    // Audio thread: true when a complete install may be taken over now; the
    // caller then calls endTakeOver.
    bool tryBeginTakeOver() noexcept
    {
        auto expected = ImpulseHandOverState::ready;
        return state.compare_exchange_strong (expected, ImpulseHandOverState::committing,
                                              std::memory_order_acquire, std::memory_order_relaxed);
    }

    void endTakeOver() noexcept { state.store (ImpulseHandOverState::idle, std::memory_order_release); }

    // Owner's initialise (nothing is processing).
    void resetToIdle() noexcept { state.store (ImpulseHandOverState::idle, std::memory_order_release); }

    ImpulseHandOverState getState() const noexcept { return state.load (std::memory_order_acquire); }

private:
    std::atomic<ImpulseHandOverState> state { ImpulseHandOverState::idle };
};
