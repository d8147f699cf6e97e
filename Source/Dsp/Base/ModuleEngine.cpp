#include "Dsp/Base/ModuleEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <thread>

ModuleEngine::ModuleEngine (const char* dspName, const Table& engineTable)
    : table (engineTable)
{
    jassert (table.numParameters > 0 && table.numParameters <= maxParameters);
    name = dspName;
}

ModuleEngine::~ModuleEngine()
{
    stopTimer();
}

void ModuleEngine::initialiseEngine()
{
    // Allocates the value and macro arrays and applies every default as
    // setParameter does.
    initialiseParameters (table.parameters, table.numParameters);

    allocateBuffers (512, true);
    clearState();
    initialise();
}

int ModuleEngine::stepOf (float value, int steps) noexcept
{
    const float product = value * (float) steps;
    if (! std::isfinite (product))
        return 0;
    return (int) std::nearbyint (product); // to nearest, ties to even
}

//==============================================================================
void ModuleEngine::setParameter (int index, float value)
{
    if (index < 0 || index >= table.numParameters)
        return;

    // A value from a preset, a host or a macro is limited to 0..1, so that no
    // step can select a choice that does not exist.
    const float stored = storeParameter (index, value);
    if (index == table.onBypassParameter)
        setOnBypassFlag (stored > 0.5f);
    else
        applyParameter (index, stored);
}

void ModuleEngine::parameterChanged (int index)
{
    if (index < 0 || index >= table.numParameters)
        return;

    const uint32_t stamp = requestCounter.fetch_add (1, std::memory_order_relaxed) + 1u;
    requestStamp[index].store (stamp, std::memory_order_release);

    // A rebuild request restarts the timer's period, as far as the calling
    // thread may touch the timer (it runs idle from prepare on anyway).
    if (index == table.rebuildParameter && juce::MessageManager::existsAndIsCurrentThread())
        startTimer (timerIntervalMs);
}

//==============================================================================
void ModuleEngine::allocate (std::unique_ptr<float[]>& buffer, int numSamples, bool reallocate)
{
    if (reallocate || buffer == nullptr)
        buffer.reset (new float[(size_t) numSamples]);
    std::fill (buffer.get(), buffer.get() + numSamples, 0.0f);
}

void ModuleEngine::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void ModuleEngine::allocateBuffers (int numSamples, bool reallocate)
{
    // Never smaller than a usable piece; grown whenever the size asked for
    // exceeds what is held, whatever the caller's flag says.
    const int n = juce::jmax (64, numSamples);
    const bool grow = reallocate || n > bufferCapacity;
    allocate (dryBufferLeft, n, grow);
    allocate (dryBufferRight, n, grow);
    allocateBodyBuffers (n, grow);
    if (grow)
        bufferCapacity = n;
}

//==============================================================================
void ModuleEngine::prepare()
{
    // Keep a rebuild that the timer may be running on another thread out.
    while (rebuildBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    prepareBody();

    onBypassApplied = onBypassRequested.load (std::memory_order_relaxed);
    fade.setAtRest (onBypassApplied);
    setFadeLength (bypassFadeLength (sampleRate));
    feedGain = onBypassApplied ? 1.0f : 0.0f;

    // Everything asked for so far is in place now.
    for (int p = 0; p < table.numParameters; ++p)
        performedStamp[p] = requestStamp[p].load (std::memory_order_acquire);
    rebuildPending = false;
    holdMute = false;
    publishFadeState();
    silentReached.store (false, std::memory_order_release);
    rebuildBusy.store (false, std::memory_order_release);

    startTimer (timerIntervalMs);
}

void ModuleEngine::timerCallback()
{
    if (! silentReached.load (std::memory_order_acquire))
        return;
    if (rebuildBusy.exchange (true, std::memory_order_acquire))
        return;

    // The audio thread holds still (silence or untouched input) and performs
    // nothing until the flag clears; the release publishes the whole rebuild.
    if (silentReached.load (std::memory_order_acquire))
    {
        rebuild();
        finishRebuild();
        silentReached.store (false, std::memory_order_release);
    }
    rebuildBusy.store (false, std::memory_order_release);
}

//==============================================================================
void ModuleEngine::startBypassFade()
{
    const bool requested = onBypassRequested.load (std::memory_order_relaxed);
    if (requested == onBypassApplied)
        return;

    setFadeLength (bypassFadeLength (sampleRate));

    // A fade reversed half-way turns back from where it stands.
    if (requested)
    {
        if (fade.state != BypassFadeState::fadingOut)
        {
            fade.wetGain = 0.0f;
            fade.dryGain = 1.0f;
        }
        fade.state = BypassFadeState::fadingIn;
        if (feedGain < 1.0f && startWarm())
            feedGain = 1.0f;
    }
    else
    {
        if (fade.state == BypassFadeState::fadingOutToSilence || fade.state == BypassFadeState::fadingInFromSilence
            || fade.state == BypassFadeState::silent)
        {
            // The dry weight was silence's: the input rises from nothing
            // while the wet signal falls from the gain it reached.
            fade.dryGain = 0.0f;
        }
        else if (fade.state != BypassFadeState::fadingIn)
        {
            fade.wetGain = 1.0f;
            fade.dryGain = 0.0f;
        }
        fade.state = BypassFadeState::fadingOut;
    }
    onBypassApplied = requested;
}

void ModuleEngine::startRebuild()
{
    rebuildPending = true;
    setFadeLength (silenceFadeLength (sampleRate));

    if (onBypassApplied)
    {
        // Already on the way down (or up) from silence: turn from where it stands.
        if (fade.state != BypassFadeState::fadingOutToSilence && fade.state != BypassFadeState::fadingInFromSilence)
        {
            fade.wetGain = 1.0f;
            fade.dryGain = 0.0f;
        }
        fade.state = BypassFadeState::fadingOutToSilence;
    }
    else if (fade.state == BypassFadeState::bypassed)
    {
        // Nothing sounds: the rebuild may run at the next tick.
        holdMute = false;
        silentReached.store (true, std::memory_order_release);
    }
}

void ModuleEngine::finishRebuild()
{
    onBypassApplied = onBypassRequested.load (std::memory_order_relaxed);
    fade.wetGain = 0.0f;
    fade.dryGain = 1.0f;
    if (! onBypassApplied && holdMute)
    {
        // Switched off while silent: the input fades in rather than jumping in.
        fade.state = BypassFadeState::fadingOut;
        fade.dryGain = 0.0f;
        setFadeLength (bypassFadeLength (sampleRate));
    }
    else if (! onBypassApplied)
    {
        fade.state = BypassFadeState::bypassed;
        setFadeLength (silenceFadeLength (sampleRate));
    }
    else if (holdMute)
    {
        fade.state = BypassFadeState::fadingInFromSilence;
        setFadeLength (silenceFadeLength (sampleRate));
    }
    else
    {
        // Switched on while the input was passing untouched: fade in over the
        // input rather than from silence (which would cut the input off).
        fade.state = BypassFadeState::fadingIn;
        setFadeLength (bypassFadeLength (sampleRate));
    }
    rebuildPending = false;
    publishFadeState();
}

//==============================================================================
void ModuleEngine::performRequests()
{
    struct Pending
    {
        int parameter;
        uint32_t stamp;
    };
    Pending pending[maxParameters];
    int count = 0;

    for (int p = 0; p < table.numParameters; ++p)
    {
        const uint32_t stamp = requestStamp[p].load (std::memory_order_acquire);
        if (stamp != performedStamp[p])
            pending[count++] = { p, stamp };
    }
    if (count == 0)
        return;

    // In the order of the calls (stamps compared across wrap-around).
    std::sort (pending, pending + count,
               [] (const Pending& a, const Pending& b) { return (int32_t) (a.stamp - b.stamp) < 0; });

    for (int i = 0; i < count; ++i)
    {
        const int p = pending[i].parameter;
        if (p == table.onBypassParameter)
            startBypassFade();
        else if (p == table.rebuildParameter)
            startRebuild();
        else if (! performRequest (p))
            continue; // stays pending

        performedStamp[p] = pending[i].stamp;

        // A rebuild with the module off holds the engine at once: what follows waits.
        if (silentReached.load (std::memory_order_relaxed))
            break;
    }
}

void ModuleEngine::processStereo (float* left, float* right, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    int done = 0;
    do
    {
        const int n = juce::jmin (numSamples - done, bufferCapacity);
        processChunk (left + done, right + done, n);
        done += n;
    } while (done < numSamples);
}

void ModuleEngine::processMono (float* samples, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    int done = 0;
    do
    {
        const int n = juce::jmin (numSamples - done, bufferCapacity);
        processChunk (samples + done, nullptr, n);
        done += n;
    } while (done < numSamples);
}

void ModuleEngine::captureDry (const float* left, const float* right, float* dryLeft, float* dryRight, int n,
                               bool fromInput) noexcept
{
    if (fromInput)
    {
        std::copy (left, left + n, dryLeft);
        if (right != nullptr)
            std::copy (right, right + n, dryRight);
    }
    else
    {
        std::fill (dryLeft, dryLeft + n, 0.0f);
        if (right != nullptr)
            std::fill (dryRight, dryRight + n, 0.0f);
    }
}

void ModuleEngine::feedBody (float* left, float* right, int n) noexcept
{
    // A body that starts clean hears the input rise over one fade length
    // rather than jump in: a jump would excite whatever rings in it (a
    // resonant response, a filter), and that ringing could outlast the
    // crossfade that brings the body in. The rise moves by the fade's step
    // and reaches 1 when the fade-in does; it goes on rising if the fade is
    // turned back meanwhile, so it never steps.
    if (feedGain < 1.0f)
    {
        float g = feedGain;
        for (int i = 0; i < n; ++i)
        {
            left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
            g = g + fade.step < 1.0f ? g + fade.step : 1.0f;
        }
        feedGain = g;
    }
    processBody (left, right, n);
}

void ModuleEngine::processChunk (float* left, float* right, int numSamples)
{
    const int n = juce::jmax (0, numSamples);
    auto silence = [&] {
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
    };

    // Held for a rebuild on the message thread: nothing here may be touched.
    if (silentReached.load (std::memory_order_acquire))
    {
        if (holdMute)
            silence();
        return;
    }

    performRequests();
    if (silentReached.load (std::memory_order_relaxed))
        return; // held from this block on (module off: the input passes)

    switch (fade.state)
    {
        case BypassFadeState::bypassed:
            heardWhileOff (left, right, n);
            break;

        case BypassFadeState::active:
            feedBody (left, right, n);
            break;

        case BypassFadeState::fadingIn:
        case BypassFadeState::fadingInFromSilence:
        case BypassFadeState::fadingOut:
        case BypassFadeState::fadingOutToSilence:
        {
            const bool toBypass = fade.state == BypassFadeState::fadingOut;
            captureDry (left, right, dryBufferLeft.get(), dryBufferRight.get(), n,
                        fade.state == BypassFadeState::fadingIn || fade.state == BypassFadeState::fadingOut);
            feedBody (left, right, n);
            fade.mix (left, right, dryBufferLeft.get(), dryBufferRight.get(), n);

            // Switched off: the engine starts clean when it is switched on
            // again, and its input rises from nothing then (feedBody).
            if (toBypass && fade.state == BypassFadeState::bypassed)
            {
                clearState();
                feedGain = 0.0f;
            }
            break;
        }

        case BypassFadeState::silent:
        default:
            silence();
            break;
    }

    publishFadeState();

    // A pending rebuild may run once nothing sounds.
    if (rebuildPending && (fade.state == BypassFadeState::silent || fade.state == BypassFadeState::bypassed))
    {
        holdMute = fade.state == BypassFadeState::silent;
        silentReached.store (true, std::memory_order_release);
    }
}
