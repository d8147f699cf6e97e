#pragma once

// ChannelCore: what an amp engine needs of the object that runs one amp
// channel at an oversampled rate (the Lattora and Cinnabrix channel cores,
// the Veltra and Hydrane whole-amp chains).
//
// Knobs are numbered by the engine (the Lattora cores: gain, low, mid, high,
// master). Handing a knob in (setKnob) only stores it, in an atomic, and may
// happen on any thread while the audio thread processes; it changes nothing
// audible.
//
// A core keeps one copy of its knobs, the only copy besides the module's
// parameter store, because it truly needs one: its designs read several
// knobs by name (a tone stack takes low, mid and high at once); a silent
// channel must hold them for when it is brought into play; and a
// tube-table channel is prepared from them on the message thread, away from
// the engine's store and its requests. The engine hands the store's values
// in at a knob's request and before each restart; nothing else writes them. updateKnob makes a stored knob take effect (a smoother ramp or a
// new filter design picked up at the next block start) and runs on the audio
// thread between blocks, or while the core is out of the audio path.
// setOversampling likewise only stores the requested exponent; it takes
// effect at the next prepareFilters, which re-derives everything (rates,
// knobs, designs) and clears all signal state. reinitialise and
// prepareFilters must never run during a block of the same core: the engine
// schedules them.

#include "Dsp/Blocks/OversamplingBase2.h"
#include "Dsp/Base/DspBase.h"

#include <atomic>
#include <type_traits>

class ChannelCore : public FxModuleBase
    , public OversamplingBase2
{
public:
    static constexpr int maxKnobs = 16;

    ChannelCore() = default;
    ~ChannelCore() override = default;

    // DspBase and OversamplingBase2 both declare these; one override serves both.
    void reset() override
    {
        clearState();
        initialise();
    }
    void clearState() override { OversamplingBase2::clearState(); }
    void initialise() override { OversamplingBase2::initialise(); }

    // Any thread: stores the knob (normalised 0..1) for its next update.
    void setKnob (int knob, float value) noexcept
    {
        if (knob >= 0 && knob < maxKnobs)
            knobs[knob].store (value, std::memory_order_relaxed);
    }
    float getKnob (int knob) const noexcept
    {
        return knob >= 0 && knob < maxKnobs ? knobs[knob].load (std::memory_order_relaxed) : 0.0f;
    }

    // The same by a core's own (scoped) knob names.
    template <class Knob, std::enable_if_t<std::is_enum_v<Knob>, int> = 0>
    void setKnob (Knob knob, float value) noexcept
    {
        setKnob (static_cast<int> (knob), value);
    }
    template <class Knob, std::enable_if_t<std::is_enum_v<Knob>, int> = 0>
    float getKnob (Knob knob) const noexcept
    {
        return getKnob (static_cast<int> (knob));
    }

    // Audio thread between blocks (or out of the audio path): the stored knob
    // takes effect on the stage that carries it.
    virtual void updateKnob (int knob) = 0;
    template <class Knob, std::enable_if_t<std::is_enum_v<Knob>, int> = 0>
    void updateKnob (Knob knob)
    {
        updateKnob (static_cast<int> (knob));
    }

    // Any thread: stores the requested exponent (0..3) for the next prepareFilters.
    void setOversampling (int exponent) override
    {
        requestedOversampling.store (exponent, std::memory_order_relaxed);
    }

    // Out of the audio path (prepare, block-size changes): the longest block
    // the engine will hand over; a core that works on whole blocks sizes its
    // buffers here, so that the audio thread never allocates.
    virtual void setMaxBlockSize (int /*numSamples*/) { }

    // The core brought back into the audio path: initialise, then prepareFilters.
    virtual void reinitialise()
    {
        initialise();
        prepareFilters();
    }

protected:
    // The first step of every prepareFilters override: takes over the stored
    // request, caps it by the base rate and computes the oversampled rate.
    void takeOversamplingRequest()
    {
        OversamplingBase2::setOversampling (requestedOversampling.load (std::memory_order_relaxed));
        updateRate();
    }

private:
    std::atomic<float> knobs[maxKnobs] {};
    std::atomic<int> requestedOversampling { 0 };
};
