#pragma once

// EffectEngine: the frame of every effect and utility engine (dynamics,
// equalisers, filters, modulation, pitch, delays, reverbs, utilities). It is
// the module-engine frame (ModuleEngine: parameter store clamped to 0..1 with
// NaN giving the default, requests stamped on any thread and carried out by
// the audio thread at block start, the 4.5 ms on/off crossfade that a toggle
// turns round from the weights reached, clearState after a fade-out, dry
// copies by capacity with longer blocks run in pieces) plus what effects add:
//
//   dispatch     how process feeds the engine (Dispatch below): the base
//                rule (mono processed mono, then copied right), a stereo
//                option that widens a mono input, or always stereo
//   stereo rule  setStereoOn tells the floor, once per change of need, that
//                a mono-fed module starts or stops giving two channels
//                ("ModuleViewController arrangeModelInputsOutputs"). Sending
//                locks and allocates, so off the message thread it only
//                raises a flag that the engine's timer (message thread)
//                turns into the message
//   tempo        engines locked to the tempo name their sync switches; at
//                the start of each block with a switch on, a tempo that moved
//                since the last look reaches tempoChanged (audio thread), so
//                a tempo change acts at a block boundary, never mid-block.
//                A tempo that is not finite or not positive is handed on as
//                it is; rate laws treat it as tempo 0 (EffectRate)
//
// An engine: derives from EffectEngine, passes its parameter rows
// (EffectRows.h; row 0 "OnBypass"), their ParameterSpec array and its Frame,
// calls initialiseEngine once its members exist, and overrides processBody
// (right null in mono). A stored value reaches what its row drives: the
// row's setter at once (any thread: keep it in atomics) or at the start of
// the next block after a request (audio thread: coefficients, ramps, rates),
// then the row's design. A reset goes through clearState and prepareBody. A
// block of no samples changes nothing.

#include "Dsp/Effects/Frame/ChoiceTexts.h"
#include "Dsp/Effects/Frame/EffectRows.h"
#include "Dsp/Base/ModuleEngine.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

class EffectEngine : public ModuleEngine
{
public:
    static constexpr const char* arrangeMessage = "ModuleViewController arrangeModelInputsOutputs";

    // How process feeds the engine for the inputs the floor uses.
    enum class Dispatch
    {
        base,         // 1 input: processMono, then left copied to right; 2: processStereo
        stereoOption, // 1 input with the stereo option on: left copied to right, then processStereo
        alwaysStereo  // 1 input: left copied to right, then processStereo
    };

    struct Frame
    {
        Dispatch dispatch = Dispatch::base;
        int stereoOnParameter = -1;         // its switch runs the stereo rule; -1 none
        int syncParameters[2] = { -1, -1 }; // tempo-lock switches; -1 none
    };

    // ModuleModel: the dispatch table above; other input counts process nothing.
    void process (float* left, float* right, int numSamples) override;

    // Tempo check, then the module-engine frame. Nothing for numSamples <= 0.
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // Sends the arrangement message raised off the message thread.
    void timerCallback() override;

    // The stereo rule (any thread; sends at most one message per change of need).
    void setStereoOn (bool on);
    bool isStereoOn() const noexcept { return stereoOn.load (std::memory_order_relaxed); }

    // Whether a mono-fed module of this engine gives two channels (the stereo
    // option; delays widen for either of two switches and override it).
    virtual bool isWideOutputOn() const noexcept { return isStereoOn(); }

    // Arrangement messages sent so far, and one waiting for the timer.
    int getArrangeMessagesSent() const noexcept { return messagesSent.load (std::memory_order_relaxed); }
    bool isArrangeMessagePending() const noexcept { return messagePending.load (std::memory_order_relaxed); }

protected:
    // The engine's rows (static storage, Target the engine or a base of it
    // that derives from EffectEngine) and their ParameterSpec array.
    template <class Target, std::size_t N>
    EffectEngine (const char* dspName, const std::array<ParameterRow<Target>, N>& rows,
                  const std::array<ParameterSpec, N>& specs, const Frame& effectFrame)
        : EffectEngine (dspName, Table { specs.data(), (int) N, ParameterRows::indexOf (rows, "OnBypass"), -1 },
                        effectFrame, Delivery { rows.data(), &deliverThrough<Target> })
    {
    }

    // An engine without rows (the impulse-response loader, whose requests
    // rebuild its response): its table, and values through
    // applyEffectParameter.
    EffectEngine (const char* dspName, const Table& engineTable, const Frame& effectFrame);

    // ModuleEngine: the stereo switch runs the stereo rule, then the row's
    // setter (atOnce), then applyEffectParameter.
    void applyParameter (int index, float value) final;

    // Audio thread, block start: the row's setter (blockStart), then its design.
    bool performRequest (int index) final;

    // Any thread: a parameter other than on/off was stored (0..1), for an
    // engine without rows.
    virtual void applyEffectParameter (int /*index*/, float /*value*/) { }

    // Audio thread, block start: a sync switch is on and the tempo moved.
    virtual void tempoChanged (float /*beatsPerMinute*/) { }

    const Frame frame;

private:
    // The rows, their type known only to deliverThrough.
    struct Delivery
    {
        const void* rows = nullptr;
        void (*deliver) (EffectEngine&, const void* rows, int index, float value, bool atRequest) = nullptr;
    };

    EffectEngine (const char* dspName, const Table& engineTable, const Frame& effectFrame, const Delivery& rows);

    template <class Target>
    static void deliverThrough (EffectEngine& engine, const void* rows, int index, float value, bool atRequest)
    {
        static_assert (std::is_base_of_v<EffectEngine, Target>, "rows drive an effect engine");
        const auto& row = static_cast<const ParameterRow<Target>*> (rows)[index];
        auto& target = static_cast<Target&> (engine);
        if (! atRequest)
        {
            ParameterRows::store (row, target, value);
            return;
        }
        ParameterRows::request (row, target, value);
        if (row.design != nullptr)
            row.design (target);
    }

    void checkTempo() noexcept;
    void sendArrangeMessage();

    std::atomic<bool> stereoOn { false };
    // The need last seen on a mono input, and the need last announced.
    std::atomic<bool> wideWanted { false };
    std::atomic<bool> wideAnnounced { true };
    std::atomic<bool> messagePending { false };
    std::atomic<int> messagesSent { 0 };

    const Delivery delivery;
};
