#pragma once

// The oversampling factor of a pedal that rebuilds its circuit for it, as
// three exponents: the one the knob asks for (stored on any thread), the one
// in force or on its way (the audio thread's: a request for it starts no
// second rebuild) and the one the last build applied (for tests and the
// panel). The rebuild itself is the engine's (ModuleEngine::startRebuild).

#include <atomic>

class OversamplingRequest
{
public:
    // Any thread.
    void ask (int exponent) noexcept { requested.store (exponent, std::memory_order_relaxed); }
    int asked() const noexcept { return requested.load (std::memory_order_relaxed); }
    int applied() const noexcept { return appliedExponent.load (std::memory_order_relaxed); }

    // Audio thread, at the request: true (and the factor scheduled) when the
    // factor asked for is neither in force nor on its way.
    bool schedule() noexcept
    {
        const int wanted = asked();
        if (wanted == scheduled)
            return false;
        scheduled = wanted;
        return true;
    }

    // Out of the audio path (the audio thread holds still), once the circuit
    // is built for that factor.
    void markApplied (int exponent) noexcept
    {
        appliedExponent.store (exponent, std::memory_order_relaxed);
        scheduled = exponent;
    }

private:
    std::atomic<int> requested { 0 };
    std::atomic<int> appliedExponent { 0 };
    int scheduled = 0;
};
