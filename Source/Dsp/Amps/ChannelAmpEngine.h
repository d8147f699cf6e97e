#pragma once

// ChannelAmpEngine: the switching machinery that every channel amp engine
// shares. The engine owns one ChannelCore per amp channel and must switch the
// module on and off, change channel and change the oversampling factor while
// audio runs, without clicks:
//
//   on/off          a linear crossfade between the dry input and the processed
//                   signal over 4.5 ms (the fade record's wet and dry gains)
//   channel         the new channel's core is reinitialised with the current
//                   knobs and crossfaded in over 1024/2048/4096/8192 samples
//                   (by rate band) while the old one still runs
//   oversampling    the output fades to silence over 0.25 s; once silent, the
//                   message thread's timer (100 ms period) rebuilds the
//                   channel's oversampling filters and the output fades back
//                   in over 0.25 s
//
// Every ramp moves by one shared step (fadeStep): the start operation that ran
// last sets it, so a ramp overtaken by another start continues at the newer
// pace. Fade states (BypassFadeState): 0 Bypassed (input untouched), 1 FadingIn,
// 2 Active, 3 FadingOut (after which every core is cleared), 4 FadingIn-
// FromSilence, 5 FadingOutToSilence, 6 Silent.
//
// Threads and hand-over (no locks):
// - setParameter may run on any thread. It stores the value (clamped to 0..1,
//   NaN giving the default) and hands knobs and the oversampling exponent to
//   every core, where they are only stored in atomics.
// - parameterChanged may run on any thread. It never touches the fade record
//   or a core: it stamps the parameter's request with a global sequence
//   number. At the start of each block the audio thread performs the pending
//   requests in stamp order (a parameter changed twice counts once, at the
//   place of its last change): the bypass fade, the channel crossfade with
//   the reinitialisation of its core, the start of an oversampling switch and
//   the knob updates of the target core. The fade record is therefore written
//   by the audio thread only.
// - The oversampling rebuild runs on the message thread. When a switch is
//   pending and the engine has gone Silent (or is Bypassed) at the end of a
//   block, the audio thread raises silentReached; from then on it performs no
//   request and touches no core or fade field, it only outputs silence
//   (Silent) or leaves the input alone (Bypassed). The timer, seeing the flag,
//   rebuilds the target core, sets the fade record (fade-in from silence, or
//   Bypassed) and clears the flag with release order; the audio thread sees
//   the whole rebuild at its next block and carries on with the requests that
//   waited.
//
// Mended behaviours (kept from clicking or from racing):
// - A block longer than the prepared block size is processed in pieces of the
//   prepared size, so the audio thread never allocates.
// - A bypass fade reversed half-way continues from the gains it has reached
//   instead of restarting from its end, and a channel request made while a
//   crossfade runs waits for that crossfade to end (asking for the channel
//   that is still sounding reverses the running crossfade), so no fade ever
//   jumps.
// - An oversampling switch whose fade to silence is turned into a bypass
//   fade-out completes its rebuild once the engine is Bypassed.

#include "Dsp/Amps/ChannelCore.h"
#include "Processor/Module/ModuleModel.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

enum BypassFadeState : int32_t
{
    bypassed = 0,
    fadingIn = 1,
    active = 2,
    fadingOut = 3,
    fadingInFromSilence = 4,
    fadingOutToSilence = 5,
    silent = 6
};

class ChannelAmpEngine : public ModuleModel,
                         public juce::Timer
{
public:
    static constexpr int maxChannels = 3;
    static constexpr int maxParameters = 16;
    static constexpr int timerIntervalMs = 100;
    static constexpr float bypassFadeSeconds = 0.0045f;
    static constexpr double silenceFadeSeconds = 0.25;

    // What sets one engine apart: its parameter table and the role of each
    // parameter, its channel count and its input and output gains.
    struct Layout
    {
        const ParameterSpec* parameters;
        int numParameters;
        int onBypassParameter;     // toggle
        int channelParameter;      // choice of numChannels steps
        int oversamplingParameter; // choice of 4 steps (1x..8x)
        const int* knobOfParameter; // per parameter: the cores' knob number, or -1
        int numChannels;
        float inputGain;
        float outputGain;
    };

    ~ChannelAmpEngine() override;

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    // FxModuleBase
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // FxBase
    void setParameter (int index, float value) override;
    void parameterChanged (int index) override;
    float getDefaultValue (int index) override;
    const char* getParameterName (int index) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void prepare() override;

    // juce::Timer: finishes an oversampling switch once the engine is silent.
    void timerCallback() override;

    // Stores of the requested values (any thread); the start operations below
    // pick them up.
    void setOnBypassFlag (bool on) noexcept { onBypassRequested.store (on, std::memory_order_relaxed); }
    void setChannelIndex (int channel) noexcept;
    void setOversamplingExponent (int exponent) noexcept;
    void setKnob (int knob, float value) noexcept;

    // Inspection (any thread; values as last published by the audio thread).
    BypassFadeState getFadeState() const noexcept { return (BypassFadeState) fadeStateShared.load (std::memory_order_relaxed); }
    int getChannelRequested() const noexcept { return channelRequested.load (std::memory_order_relaxed); }
    int getOversamplingExponent() const noexcept { return oversamplingExponent.load (std::memory_order_relaxed); }
    bool isSilentReached() const noexcept { return silentReached.load (std::memory_order_acquire); }
    int getNumChannels() const noexcept { return layout.numChannels; }
    ChannelCore* getCore (int channel) const noexcept
    {
        return channel >= 0 && channel < layout.numChannels ? cores[channel] : nullptr;
    }

    // Audio-thread state, for tests (read between blocks on the audio thread).
    int getFadeLength() const noexcept { return fadeLength; }
    float getFadeStep() const noexcept { return fadeStep; }
    float getWetGain() const noexcept { return wetGain; }
    float getDryGain() const noexcept { return dryGain; }
    int getChannelTarget() const noexcept { return channelTarget; }
    int getChannelSounding() const noexcept { return channelSoundingShared.load (std::memory_order_relaxed); }
    bool isCrossfading() const noexcept { return crossfadingShared.load (std::memory_order_relaxed); }
    bool isBypassApplied() const noexcept { return onBypassApplied; }

    // Fade lengths in samples at a rate.
    static int bypassFadeLength (float rate) noexcept { return (int) (rate * bypassFadeSeconds); }
    static int silenceFadeLength (float rate) noexcept { return (int) ((double) rate * silenceFadeSeconds); }
    static int channelCrossfadeLength (float rate) noexcept;

    // The step of an N+1-step choice for a normalised value: the single-
    // precision product value * N taken to the nearest integer, ties to even.
    static int stepOf (float value, int steps) noexcept;

protected:
    ChannelAmpEngine (const char* dspName, const Layout& engineLayout);

    // The derived engine's constructor calls this once its cores exist: it
    // allocates the parameters, applies the defaults (as setParameter does),
    // then runs clearState and initialise.
    void attachCores (ChannelCore* const* channelCores);

    // For the module classes built on an engine: the module's catalogue identity.
    void setModuleIdentity (const char* displayName, const char* description, const char* moduleVersion);

private:
    // The start operations (audio thread, or prepare).
    void startBypassFade();
    bool startChannelCrossfade(); // false: the request waits for the running crossfade
    void startOversamplingSwitch();
    void finishOversamplingSwitch (int channel);
    void rebuildChannel (int channel);
    void updateChannelKnob (int channel, int knob);

    void performRequests();
    void performRequest (int parameter);
    void processChunk (float* left, float* right, int numSamples);
    void processChannels (float* left, float* right, int numSamples);
    void publishFadeState() noexcept
    {
        fadeStateShared.store ((int32_t) fadeState, std::memory_order_relaxed);
        channelSoundingShared.store (channelSounding, std::memory_order_relaxed);
        crossfadingShared.store (crossfading, std::memory_order_relaxed);
    }
    void allocate (std::unique_ptr<float[]>& buffer, int numSamples, bool reallocate);

    const Layout layout;
    ChannelCore* cores[maxChannels] {};

    // Raised by the audio thread when a pending oversampling rebuild may run;
    // cleared by the timer once the rebuild is complete (release order).
    std::atomic<bool> silentReached { false };
    // Guards the rebuild against a prepare running on another thread.
    std::atomic<bool> rebuildBusy { false };

    // Requested values (any thread).
    std::atomic<bool> onBypassRequested { true };
    std::atomic<int> channelRequested { 0 };
    std::atomic<int> oversamplingExponent { 0 };
    std::atomic<float> knobValues[ChannelCore::maxKnobs] {};

    // Requests: per parameter, the stamp of its last parameterChanged, and the
    // stamp the audio thread has performed.
    std::atomic<uint32_t> requestCounter { 0 };
    std::atomic<uint32_t> requestStamp[maxParameters] {};
    uint32_t performedStamp[maxParameters] {};

    // The fade record (audio thread; the timer writes it while silentReached holds it).
    bool onBypassApplied = true;
    BypassFadeState fadeState = active;
    std::atomic<int32_t> fadeStateShared { active };
    std::atomic<int> channelSoundingShared { 0 };
    std::atomic<bool> crossfadingShared { false };
    int fadeLength = 0;
    float fadeStep = 0.0f;
    float wetGain = 1.0f;
    float dryGain = 0.0f;
    int channelTarget = 0;
    int channelSounding = 0;
    bool crossfading = false;
    float crossfadeOldGain = 0.0f;
    float crossfadeNewGain = 1.0f;
    bool rebuildPending = false; // an oversampling switch waits for its rebuild
    bool holdMute = false;       // what a held block outputs: silence (true) or the input

    std::unique_ptr<float[]> dryBufferLeft, dryBufferRight, crossfadeBufferLeft, crossfadeBufferRight;
    int bufferCapacity = 0;
};
