#pragma once

// Hand-over of a circuit stage's design from the thread that changes a
// control to the audio thread.
//
// A stage's controls (pot positions, switches) may change on any thread: the
// message thread (panels), a host's automation thread, or the audio thread
// itself (MIDI mapping). The filter coefficients, ramps and histories belong
// to the audio thread alone. So a control change never designs the filter
// where it happens: it stores the new value in a StageControl (a lock-free
// atomic) and raises the stage's "update requested" flag. At the start of the
// next block the audio thread sees the flag, clears it and runs the stage's
// update(), which reads its controls, computes the analog polynomials and
// calls setCoefficients, all on the audio thread, before the block's first
// sample and before any ramp start. A request raised while update() runs is
// kept for the next block, so no change is lost; several requests between two
// blocks make one design.
//
// The cost on the audio thread is one design per changed stage and block:
// bounded work, no allocation, no lock.

#include <atomic>

// One control value of a stage, written on any thread and read by the
// stage's update() on the audio thread.
class StageControl
{
public:
    explicit StageControl (double initial = 0.0) noexcept : value (initial) { }

    void set (double newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    double get() const noexcept { return value.load (std::memory_order_relaxed); }
    operator double() const noexcept { return get(); }

private:
    std::atomic<double> value;
};

// The "update requested" flag. request() may be called on any thread;
// take() on the audio thread reports (and clears) a pending request.
class StageUpdateRequest
{
public:
    void request() noexcept { pending.store (true, std::memory_order_release); }
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }
    bool take() noexcept
    {
        // A cheap load first: most blocks have nothing to do.
        return pending.load (std::memory_order_relaxed) && pending.exchange (false, std::memory_order_acq_rel);
    }

private:
    std::atomic<bool> pending { false };
};

// A filter stage's root with the hand-over: Base is the processing flavour
// (ModuleBase for per-sample stages, FxModuleBase for float blocks).
template <typename Base>
class StageUpdateHost : public Base
{
public:
    // Any thread: asks for update() at the start of the next block.
    void requestUpdate() noexcept { updateRequest.request(); }
    bool isUpdateRequested() const noexcept { return updateRequest.isPending(); }

    // Audio thread, at the start of every block: runs a requested update().
    void beginBlock()
    {
        if (updateRequest.take())
            this->update();
    }

private:
    StageUpdateRequest updateRequest;
};
