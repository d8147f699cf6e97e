#pragma once

// ChannelAmpEngine: the channel amps on the module-engine frame
// (ModuleEngine: requests, chunking, on/off fade, the rebuild behind silence).
// The engine owns one ChannelCore per amp channel and adds what channels need:
//
//   channel         the new channel's core is reinitialised with the current
//                   knobs and crossfaded in over 1024/2048/4096/8192 samples
//                   (by rate band) while the old one still runs; the ramp
//                   moves by the frame's shared fade step
//   oversampling    the frame's rebuild: once the output has faded to
//                   silence, the message thread reinitialises the target
//                   channel's core (its oversampling filters, coefficient
//                   sets and smoothers at their targets for the new rate)
//   knobs           stored once, in the module's parameter store
//                   (setParameter, any thread). At block start a knob's
//                   request reads the store through the rows, hands the
//                   stored knobs to every core and makes the target core's
//                   stage take the one asked for. Prepare, the rebuild, a
//                   channel brought into play and a reversed crossfade hand
//                   the stored knobs to the cores they restart, so a core
//                   never plays a value older than the store. That is the
//                   channel-stage cores' road (their designs read several
//                   knobs by name from a copy of their own); an engine whose
//                   cores read the store themselves takes another
//                   (requestKnob, handStoredKnobs, retakeKnobs)
//
// A channel request made while a crossfade runs waits for that crossfade to
// end (asking for the channel that is still sounding reverses the running
// crossfade), so no fade ever jumps. The body is: input gain, the sounding
// core (and the target one while crossfading), output gain.

#include "Dsp/Amps/Frame/ChannelCore.h"
#include "Dsp/Base/ModuleEngine.h"
#include "Dsp/Base/ParameterRow.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <tuple>

class ChannelAmpEngine : public ModuleEngine
{
public:
    static constexpr int maxChannels = 3;

    // A parameter of a channel amp: a knob of the cores (its spec's target
    // numbers it; every core stores it, the request makes the target
    // channel's stage take it) or one of the engine's own switches below.
    using Row = ParameterRow<ChannelAmpEngine>;

    // What sets one engine apart: its rows and their specs (in index order),
    // where its own switches are, its channel count and its input and output
    // gains. layoutOf derives it from the rows.
    struct Layout
    {
        const Row* rows;
        const ParameterSpec* parameters;
        int numParameters;
        int onBypassParameter;     // toggle
        int channelParameter;      // choice of numChannels steps; -1 without channels
        int oversamplingParameter; // choice of 4 steps (1x..8x)
        int numChannels;
        float inputGain;
        float outputGain;
    };

    // The choice texts every channel amp's oversampling parameter shows.
    static constexpr const char* oversamplingChoices = "1x, 2x, 4x, 8x";

    // The engine's own rows: the power switch (the frame's on/off fade), the
    // channel (one step per channel, crossfaded at the request) and the
    // oversampling factor (rebuilt behind silence).
    static constexpr Row onBypassRow (const char* label) noexcept
    {
        return { { "OnBypass", ParameterKind::toggle, 0, 1.0f, -1, label } };
    }
    static constexpr Row channelRow (const char* choices, const char* label) noexcept
    {
        return { { "Channel", ParameterKind::choice, ParameterRows::choiceCount (choices) - 1, 0.0f, -1, label, nullptr,
                   choices },
                 [] (ChannelAmpEngine& e, float v) { e.setChannelIndex (stepOf (v, e.layout.numChannels - 1)); } };
    }
    static constexpr Row oversamplingRow() noexcept
    {
        return { { "Oversampling", ParameterKind::choice, 3, 0.0f, -1, "OVERSAMPLING", nullptr, oversamplingChoices },
                 [] (ChannelAmpEngine& e, float v) { e.setOversamplingExponent (stepOf (v, 3)); },
                 ParameterApplies::handOver };
    }

    template <std::size_t N>
    static constexpr Layout layoutOf (const std::array<Row, N>& rows, const std::array<ParameterSpec, N>& specs,
                                      float inputGain, float outputGain) noexcept
    {
        const int channel = ParameterRows::indexOf (rows, "Channel");
        return { rows.data(),
                 specs.data(),
                 (int) N,
                 ParameterRows::indexOf (rows, "OnBypass"),
                 channel,
                 ParameterRows::indexOf (rows, "Oversampling"),
                 channel >= 0 ? rows[(std::size_t) channel].spec.steps + 1 : 1,
                 inputGain,
                 outputGain };
    }

    ~ChannelAmpEngine() override;

    // DspBase (initialise hands the stored knobs to every core first)
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // Stores of the requested values (any thread); the requests pick them up.
    void setChannelIndex (int channel) noexcept;
    void setOversamplingExponent (int exponent) noexcept;
    // The knob of the cores a parameter drives (its row's target), -1 none.
    int knobOf (int parameter) const noexcept
    {
        return parameter >= 0 && parameter < layout.numParameters ? layout.parameters[parameter].target : -1;
    }

    // Inspection (any thread; values as last published by the audio thread).
    int getChannelRequested() const noexcept { return channelRequested.load (std::memory_order_relaxed); }
    int getOversamplingExponent() const noexcept { return oversamplingExponent.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return layout.numChannels; }
    ChannelCore* getCore (int channel) const noexcept
    {
        return channel >= 0 && channel < layout.numChannels ? cores[channel] : nullptr;
    }

    // Audio-thread state, for tests (read between blocks on the audio thread).
    int getChannelTarget() const noexcept { return channelTarget; }
    int getChannelSounding() const noexcept { return channelSoundingShared.load (std::memory_order_relaxed); }
    bool isCrossfading() const noexcept { return crossfadingShared.load (std::memory_order_relaxed); }
    bool hasCrossfadeBuffers() const noexcept { return crossfadeBufferLeft != nullptr; }

    static int channelCrossfadeLength (float rate) noexcept;

protected:
    ChannelAmpEngine (const char* dspName, const Layout& engineLayout);

    // The derived engine's constructor calls this once its cores exist: it
    // allocates the parameters, applies the defaults (as setParameter does),
    // then runs clearState and initialise.
    void attachCores (ChannelCore* const* channelCores);

    // Audio thread, block start: a channel is about to be crossfaded in. The
    // default reinitialises its core at once; an engine whose cores take
    // long to settle prepares them elsewhere and answers false until they
    // are ready (the request then waits, the sounding channel plays on).
    virtual bool bringIntoPlay (int channel);

    // ModuleEngine: the target channel's core reinitialised for the new rate.
    void rebuild() override;

    // The knob road, by default the channel-stage cores' (see above).
    // Audio thread, block start: the request of a knob parameter.
    virtual void requestKnob (int parameter);
    // Before a core's restart (any thread): the stored value of every knob
    // row, read from the module's store, to the core (relaxed atomics; the
    // core's stages take them at their next update or restart).
    virtual void handStoredKnobs (ChannelCore& core) const noexcept;
    void handStoredKnobsToEveryCore() const noexcept;
    // Audio thread, block start: a playing channel's stages take every
    // stored knob (a crossfade turned round to it).
    virtual void retakeKnobs (int channel);

private:
    // ModuleEngine
    void processBody (float* left, float* right, int numSamples) override;
    void applyParameter (int index, float value) override;
    bool performRequest (int index) override;
    void prepareBody() override;
    void allocateBodyBuffers (int numSamples, bool grow) override;

    bool startChannelCrossfade(); // false: the request waits for the running crossfade
    void updateChannelKnob (int channel, int knob);
    void publishChannelState() noexcept
    {
        channelSoundingShared.store (channelSounding, std::memory_order_relaxed);
        crossfadingShared.store (crossfading, std::memory_order_relaxed);
    }

    const Layout layout;
    ChannelCore* cores[maxChannels] {};

    // Requested values (any thread).
    std::atomic<int> channelRequested { 0 };
    std::atomic<int> oversamplingExponent { 0 };

    // The channel record (audio thread; the timer reads the target while it holds the audio thread).
    std::atomic<int> channelSoundingShared { 0 };
    std::atomic<bool> crossfadingShared { false };
    int channelTarget = 0;
    int channelSounding = 0;
    bool crossfading = false;
    float crossfadeOldGain = 0.0f;
    float crossfadeNewGain = 1.0f;

    std::unique_ptr<float[]> crossfadeBufferLeft, crossfadeBufferRight;
};

// A channel amp engine that owns its cores, one per channel in channel order,
// and attaches them: a family's engine class adds only its names.
template <class... Cores>
class ChannelAmpEngineWith : public ChannelAmpEngine
{
public:
    // The timer stops before the cores it may rebuild are gone.
    ~ChannelAmpEngineWith() override { stopTimer(); }

protected:
    ChannelAmpEngineWith (const char* dspName, const Layout& engineLayout)
        : ChannelAmpEngine (dspName, engineLayout)
    {
        std::apply ([this] (auto&... core) {
            ChannelCore* const channelCores[] = { &core... };
            attachCores (channelCores);
        },
                    cores);
    }

    template <int channel>
    auto& coreOf() noexcept
    {
        return std::get<channel> (cores);
    }

private:
    std::tuple<Cores...> cores;
};
