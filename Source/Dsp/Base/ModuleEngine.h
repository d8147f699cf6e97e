#pragma once

// ModuleEngine: the frame every module engine is built on. An engine supplies
// its parameter table and its process body; the frame does the rest:
//
//   parameters      stored from the table (clamped to 0..1, NaN giving the
//                   default), named, defaulted and written to and read from
//                   the module state by TableModuleModel
//   requests        parameterChanged (any thread) stamps the parameter with a
//                   global sequence number; at the start of each block the
//                   audio thread carries out the pending requests in stamp
//                   order (a parameter changed twice counts once, at the place
//                   of its last change): the on/off fade and the rebuild
//                   behind silence itself, every other one through the
//                   engine's performRequest
//   chunking        a block longer than the prepared size runs in pieces of
//                   the prepared size, so the audio thread never allocates
//   on/off          a linear wet/dry crossfade over 4.5 ms (WetDryFade); a
//                   fade reversed half-way continues from the gains it reached.
//                   Switched off, the engine's state is cleared; switched on
//                   again, its input rises from 0 over the same 4.5 ms, so a
//                   clean start never hears a jump that rings past the fade,
//                   unless the engine starts warm (startWarm) from what it
//                   heard while off (heardWhileOff)
//   rebuild         what cannot change while audio runs (the oversampling
//                   filters) is rebuilt behind a fade to silence: the output
//                   fades out over 0.25 s; once silent, the message thread's
//                   timer (100 ms) calls the engine's rebuild and the output
//                   fades back in over 0.25 s; a rebuild whose fade to
//                   silence is turned into an off fade completes once the
//                   engine is off (the input passing meanwhile)
//
// The fade record (BypassFadeState): 0 Bypassed (input untouched), 1 FadingIn,
// 2 Active, 3 FadingOut (after which the engine's state is cleared), 4 Fading-
// InFromSilence, 5 FadingOutToSilence, 6 Silent. It is written by the audio
// thread only, except while silentReached holds the audio thread still: then
// the timer rebuilds and sets the record, and clears the flag with release
// order; the audio thread sees the whole rebuild at its next block and carries
// on with the requests that waited. While held, the audio thread performs no
// request and touches nothing; it outputs silence (Silent) or leaves the input
// alone (Bypassed).
//
// Every ramp moves by the fade's one step (WetDryFade::step): the start that
// ran last sets it, so a ramp overtaken by a newer start continues at the
// newer pace. An engine's own ramps (the channel amps' channel crossfade) may
// share it through setFadeLength.
//
// An engine without channels (a drive pedal, a chorus, the cabinet) derives
// from ModuleEngine, passes its Table, calls initialiseEngine once its members
// exist, and overrides processBody (and, as it needs them, applyParameter,
// performRequest, rebuild, prepareBody, clearState, allocateBodyBuffers,
// captureDry). A request other than the rebuild parameter's may start a
// rebuild too (startRebuild from performRequest).

#include "Dsp/Base/WetDryFade.h"
#include "Dsp/Base/ModuleModel.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

class ModuleEngine : public TableModuleModel
    , public juce::Timer
{
public:
    static constexpr int maxParameters = 64;
    static constexpr int timerIntervalMs = 100;
    static constexpr float bypassFadeSeconds = 0.0045f;
    static constexpr double silenceFadeSeconds = 0.25;

    // What the frame needs of an engine's parameter table.
    struct Table
    {
        const ParameterSpec* parameters;
        int numParameters;
        int onBypassParameter; // toggle: the on/off fade
        int rebuildParameter;  // its requests rebuild behind silence (the oversampling choice); -1 none
    };

    ~ModuleEngine() override;

    // FxModuleBase: chunks of the prepared size through the fade machinery.
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // FxBase
    void setParameter (int index, float value) override;
    void parameterChanged (int index) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void prepare() override;

    // juce::Timer: finishes a rebuild once the engine is silent.
    void timerCallback() override;

    // Any thread: the requested on/off state; the next bypass request picks it up.
    void setOnBypassFlag (bool on) noexcept { onBypassRequested.store (on, std::memory_order_relaxed); }

    // Inspection (any thread; as last published by the audio thread).
    BypassFadeState getFadeState() const noexcept { return (BypassFadeState) fadeStateShared.load (std::memory_order_relaxed); }
    bool isSilentReached() const noexcept { return silentReached.load (std::memory_order_acquire); }

    // Audio-thread state, for tests (read between blocks on the audio thread).
    int getFadeLength() const noexcept { return fadeLength; }
    float getFadeStep() const noexcept { return fade.step; }
    float getWetGain() const noexcept { return fade.wetGain; }
    float getDryGain() const noexcept { return fade.dryGain; }
    bool isBypassApplied() const noexcept { return onBypassApplied; }

    // Fade lengths in samples at a rate.
    static int bypassFadeLength (float rate) noexcept { return (int) (rate * bypassFadeSeconds); }
    static int silenceFadeLength (float rate) noexcept { return (int) ((double) rate * silenceFadeSeconds); }

    // The step of an N+1-step choice for a normalised value: the single-
    // precision product value * N taken to the nearest integer, ties to even.
    static int stepOf (float value, int steps) noexcept;

protected:
    ModuleEngine (const char* dspName, const Table& engineTable);

    // The derived engine's constructor calls this once its members exist: it
    // allocates the parameters, applies the defaults (as setParameter does),
    // sizes the buffers for 512 samples, then runs clearState and initialise.
    void initialiseEngine();

    //==========================================================================
    // What an engine supplies.

    // The wet path: processes the block in place (right is null in mono).
    virtual void processBody (float* left, float* right, int numSamples) = 0;

    // Any thread: a parameter other than on/off was stored (value clamped to
    // 0..1); the engine hands it on to atomics of its own.
    virtual void applyParameter (int /*index*/, float /*value*/) { }

    // Audio thread, block start: carries out the request of a parameter other
    // than on/off and the rebuild parameter. False: the request stays pending
    // and is asked again at the next block.
    virtual bool performRequest (int /*index*/) { return true; }

    // Message thread, while the audio thread is held: rebuilds what cannot
    // change while audio runs.
    virtual void rebuild() { }

    // prepare, before the fade record is set at rest: bring every member back
    // into the audio path with the stored values.
    virtual void prepareBody() { }

    // Out of the audio path: buffers of the body for blocks of numSamples
    // (grown when `grow`; to be zeroed either way).
    virtual void allocateBodyBuffers (int /*numSamples*/, bool /*grow*/) { }

    // Audio thread: a block the engine let pass untouched while off
    // (Bypassed). An engine whose sound rests on what it heard before (a
    // resonant filter settled on the tone) may keep the input here; the
    // output is the input either way.
    virtual void heardWhileOff (const float* /*left*/, const float* /*right*/, int /*numSamples*/) noexcept { }

    // Audio thread, block start: the engine is switched on from a clean
    // state (switched off to the end, or prepared off). True when it has
    // brought itself to the state the input it heard puts it in (from what
    // heardWhileOff kept): its input then comes in at once rather than
    // rising from nothing, which would ring a resonant body against the
    // tone it joins.
    virtual bool startWarm() noexcept { return false; }

    // Audio thread, before the body of a fading block: the dry signal the
    // fade mixes in, into dryLeft/dryRight (right null in mono). The input
    // itself when fromInput (on/off fades), else silence (the fades around a
    // rebuild). An engine whose wet path is delayed (oversampling latency)
    // may align its dry path here.
    virtual void captureDry (const float* left, const float* right, float* dryLeft, float* dryRight, int numSamples,
                             bool fromInput) noexcept;

    //==========================================================================
    // For engines, from performRequest: starts a rebuild behind a fade to
    // silence, as a request of the rebuild parameter does.
    void startRebuild();

    // For engines: an own ramp sharing the fade's step (see above).
    void setFadeLength (int length) noexcept
    {
        fadeLength = juce::jmax (1, length);
        fade.setLength (fadeLength);
    }

    // Zeroed buffer of numSamples, reallocated when asked.
    static void allocate (std::unique_ptr<float[]>& buffer, int numSamples, bool reallocate);

    int getBufferCapacity() const noexcept { return bufferCapacity; }

    const Table table;

private:
    void startBypassFade();
    void finishRebuild();
    void performRequests();
    void processChunk (float* left, float* right, int numSamples);
    void feedBody (float* left, float* right, int numSamples) noexcept;
    void publishFadeState() noexcept { fadeStateShared.store ((int32_t) fade.state, std::memory_order_relaxed); }

    // Raised by the audio thread when a pending rebuild may run; cleared by
    // the timer once the rebuild is complete (release order).
    std::atomic<bool> silentReached { false };
    // Guards the rebuild against a prepare running on another thread.
    std::atomic<bool> rebuildBusy { false };

    std::atomic<bool> onBypassRequested { true };

    // Requests: per parameter, the stamp of its last parameterChanged, and the
    // stamp the audio thread has performed.
    std::atomic<uint32_t> requestCounter { 0 };
    std::atomic<uint32_t> requestStamp[maxParameters] {};
    uint32_t performedStamp[maxParameters] {};

    // The fade record (audio thread; the timer writes it while silentReached holds it).
    bool onBypassApplied = true;
    WetDryFade fade;
    std::atomic<int32_t> fadeStateShared { (int32_t) BypassFadeState::active };
    int fadeLength = 0;
    bool rebuildPending = false; // a rebuild waits for silence
    bool holdMute = false;       // what a held block outputs: silence (true) or the input
    float feedGain = 1.0f;       // the body's input gain: rises from 0 after a clean start

    std::unique_ptr<float[]> dryBufferLeft, dryBufferRight;
    int bufferCapacity = 0;
};
