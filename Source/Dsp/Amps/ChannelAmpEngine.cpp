/*
 * Runs one or two of several amp cores on a stereo or mono signal and ramps between states when a
 * setting changes. Setters leave values in atomics and parameterChanged stamps the request;
 * processStereo and processMono cut a block into pieces, and processChunk performs stamped
 * requests before it renders through processChannels and mixes in the dry signal. The audio thread
 * works on the fade fields until it raises silentReached, which hands them to timerCallback until
 * that clears it. attachCores must run before anything that uses a core, and a value must be set
 * before parameterChanged announces it.
 */
#include "Dsp/Amps/ChannelAmpEngine.h"

#include "Dsp/Blocks/RateBands.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <thread>

ChannelAmpEngine::ChannelAmpEngine (const char* dspName, const Layout& engineLayout)
    : layout (engineLayout)
{
    // The core pointers, request stamps and pending list are arrays of fixed size, so the layout's
    // counts must fit them. The layout is copied, but its parameter and knob tables are held by
    // pointer and must outlive the engine.
    jassert (layout.numChannels > 0 && layout.numChannels <= maxChannels);
    jassert (layout.numParameters > 0 && layout.numParameters <= maxParameters);
    name = dspName;
}

ChannelAmpEngine::~ChannelAmpEngine()
{
    // Stopped here while the flags and fade fields that timerCallback uses still exist; the Timer
    // base is destroyed only after these members.
    stopTimer();
}

void ChannelAmpEngine::attachCores (ChannelCore* const* channelCores)
{
    // The pointers must be in place first: applying the defaults below ends in setKnob and
    // setOversamplingExponent, which use the cores without a null check.
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c] = channelCores[c];

    // Allocates the value and macro arrays and applies every default as
    // setParameter does (flags, knobs and exponent handed to every core).
    initialiseParameters (layout.parameters, layout.numParameters);

    // Gives bufferCapacity a usable value, so the piece loops can advance even before a host sets
    // a block size.
    allocateBuffers (512, true);
    clearState();
    initialise();
}

void ChannelAmpEngine::setModuleIdentity (const char* displayName, const char* description, const char* moduleVersion)
{
    name = displayName;
    // Decoded explicitly as UTF-8, because juce::String's plain char constructor expects ASCII.
    descriptiveName = juce::String::fromUTF8 (description);
    format = "Effect";
    category = "Amp";
    version = juce::String::fromUTF8 (moduleVersion);
    availableInputs = 2;
    availableOutputs = 2;
    allocateMacroIndices();
}

//==============================================================================
void ChannelAmpEngine::setSampleRate (float rate)
{
    // Fade lengths are not recomputed here. prepare and the start operations derive them from
    // sampleRate, so a ramp already running keeps its step.
    DspBase::setSampleRate (rate);
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->setSampleRate (rate);
}

void ChannelAmpEngine::clearState()
{
    // Skips cores not attached yet. Besides the setup in attachCores, the audio thread calls this
    // when a bypass fade-out ends.
    for (int c = 0; c < layout.numChannels; ++c)
        if (cores[c] != nullptr)
            cores[c]->clearState();
}

void ChannelAmpEngine::initialise()
{
    for (int c = 0; c < layout.numChannels; ++c)
        if (cores[c] != nullptr)
            cores[c]->initialise();
}

//==============================================================================
int ChannelAmpEngine::stepOf (float value, int steps) noexcept
{
    // With three channels (steps = 2), 0.5 gives 1, while the ties 0.25 (0.5) and 0.75 (1.5) go to
    // 0 and 2. A product that is not finite gives step 0, since converting it to int would be
    // undefined.
    const float product = value * (float) steps;
    if (! std::isfinite (product))
        return 0;
    return (int) std::nearbyint (product); // to nearest, ties to even
}

int ChannelAmpEngine::channelCrossfadeLength (float rate) noexcept
{
    return RateBands::rampLength (rate); // 1024, 2048, 4096, 8192 by band
}

void ChannelAmpEngine::setChannelIndex (int channel) noexcept
{
    // Only the request is stored; channelTarget and channelSounding change later, in
    // startChannelCrossfade or prepare.
    channelRequested.store (juce::jlimit (0, layout.numChannels - 1, channel), std::memory_order_relaxed);
}

void ChannelAmpEngine::setOversamplingExponent (int exponent) noexcept
{
    // The exponent counts doublings, so 0..3 means 1x, 2x, 4x and 8x. All cores receive it, but an
    // oversampling switch reinitialises just the target core; another core is reinitialised when a
    // channel change selects it.
    const int e = juce::jlimit (0, 3, exponent);
    oversamplingExponent.store (e, std::memory_order_relaxed);
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->setOversampling (e);
}

void ChannelAmpEngine::setKnob (int knob, float value) noexcept
{
    if (knob < 0 || knob >= ChannelCore::maxKnobs)
        return;
    // This copy lets prepare hand the knob to the cores again. The value is not limited here;
    // setParameter does that before calling.
    knobValues[knob].store (value, std::memory_order_relaxed);
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->setKnob (knob, value);
}

void ChannelAmpEngine::setParameter (int index, float value)
{
    if (index < 0 || index >= layout.numParameters)
        return;

    // A value from a preset, a host or a macro is limited to 0..1, so that no
    // step can select a channel or an oversampling set that does not exist.
    if (! std::isfinite (value))
        value = layout.parameters[index].defaultValue;
    // The finite check comes first because a NaN fails the comparisons and would pass through the
    // limit unchanged.
    value = juce::jlimit (0.0f, 1.0f, value);
    values.set (index, value);

    // Exactly 0.5 counts as off. A parameter with none of these roles and knob number -1 is merely
    // stored in values.
    if (index == layout.onBypassParameter)
        setOnBypassFlag (value > 0.5f);
    else if (index == layout.channelParameter)
        setChannelIndex (stepOf (value, layout.numChannels - 1));
    else if (index == layout.oversamplingParameter)
        setOversamplingExponent (stepOf (value, 3));
    else if (layout.knobOfParameter[index] >= 0)
        setKnob (layout.knobOfParameter[index], value);
}

void ChannelAmpEngine::parameterChanged (int index)
{
    if (index < 0 || index >= layout.numParameters)
        return;

    // fetch_add returns the old count, so the first stamp is 1 and differs from the initial 0 in
    // performedStamp. The release store pairs with the acquire load in performRequests, making
    // values set earlier on this thread visible there. Announcing before setting could let the
    // audio thread mark the request performed with the old value.
    const uint32_t stamp = requestCounter.fetch_add (1, std::memory_order_relaxed) + 1u;
    requestStamp[index].store (stamp, std::memory_order_release);

    // A switch restarts the timer's period, as far as the calling thread may
    // touch the timer (it runs idle from prepare on anyway).
    if (index == layout.oversamplingParameter && juce::MessageManager::existsAndIsCurrentThread())
        startTimer (timerIntervalMs);
}

float ChannelAmpEngine::getDefaultValue (int index)
{
    const auto* spec = getParameterSpec (index);
    return spec != nullptr ? spec->defaultValue : 0.0f;
}

const char* ChannelAmpEngine::getParameterName (int index)
{
    const auto* spec = getParameterSpec (index);
    return spec != nullptr ? spec->name : "";
}

//==============================================================================
void ChannelAmpEngine::allocate (std::unique_ptr<float[]>& buffer, int numSamples, bool reallocate)
{
    if (reallocate || buffer == nullptr)
        buffer.reset (new float[(size_t) numSamples]);
    // Clears numSamples entries even in a buffer that is kept, so numSamples must not exceed its
    // size; the grow test in allocateBuffers ensures that.
    std::fill (buffer.get(), buffer.get() + numSamples, 0.0f);
}

void ChannelAmpEngine::setBlockSize (int numSamples, bool reallocate)
{
    // blockSize keeps the number as asked, while bufferCapacity, which sets the piece length, can
    // differ from it.
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void ChannelAmpEngine::allocateBuffers (int numSamples, bool reallocate)
{
    // Never smaller than a usable piece; grown whenever the size asked for
    // exceeds what is held, whatever the caller's flag says.
    const int n = juce::jmax (64, numSamples);
    // With 512 held, a request for 256 without the flag keeps the buffers and clears their first
    // 256 samples; with the flag the capacity drops to 256. A request for 32 is treated as 64.
    const bool grow = reallocate || n > bufferCapacity;
    allocate (dryBufferLeft, n, grow);
    allocate (dryBufferRight, n, grow);
    allocate (crossfadeBufferLeft, n, grow);
    allocate (crossfadeBufferRight, n, grow);
    if (grow)
    {
        // The cores get the same limit, because processStereo and processMono pass on pieces of up
        // to bufferCapacity samples.
        bufferCapacity = n;
        for (int c = 0; c < layout.numChannels; ++c)
            if (cores[c] != nullptr)
                cores[c]->setMaxBlockSize (n);
    }
}

//==============================================================================
void ChannelAmpEngine::prepare()
{
    // Keep a rebuild that the timer may be running on another thread out.
    while (rebuildBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    // Target and sounding channel are set together, so playback starts on the requested channel
    // without a crossfade.
    const int requested = channelRequested.load (std::memory_order_relaxed);
    channelTarget = channelSounding = requested;

    // Knobs and exponent are handed over before the reinitialise calls below, so that the cores
    // restart from current settings.
    for (int p = 0; p < layout.numParameters; ++p)
        if (layout.knobOfParameter[p] >= 0)
            setKnob (layout.knobOfParameter[p], knobValues[layout.knobOfParameter[p]].load (std::memory_order_relaxed));
    setOversamplingExponent (oversamplingExponent.load (std::memory_order_relaxed));

    crossfading = false;
    crossfadeOldGain = 0.0f;
    crossfadeNewGain = 1.0f;
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->reinitialise();

    // The on/off state is taken over at once, with gains of exactly 0 or 1 and no fade.
    onBypassApplied = onBypassRequested.load (std::memory_order_relaxed);
    fadeState = onBypassApplied ? active : bypassed;
    wetGain = onBypassApplied ? 1.0f : 0.0f;
    dryGain = 1.0f - wetGain;
    // The length is truncated: 44100 Hz gives 198 samples and a step of 1/198. The minimum of 1
    // prevents a division by zero at very low rates.
    fadeLength = juce::jmax (1, bypassFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;

    // Everything asked for so far is in place now.
    for (int p = 0; p < layout.numParameters; ++p)
        performedStamp[p] = requestStamp[p].load (std::memory_order_acquire);
    // Drops an oversampling switch still waiting, since the cores were just reinitialised with the
    // requested exponent.
    rebuildPending = false;
    holdMute = false;
    publishFadeState();
    silentReached.store (false, std::memory_order_release);
    rebuildBusy.store (false, std::memory_order_release);

    startTimer (timerIntervalMs);
}

void ChannelAmpEngine::timerCallback()
{
    if (! silentReached.load (std::memory_order_acquire))
        return;
    // Unlike prepare, this does not wait for the guard: if it is taken, the next tick tries again.
    // The flag is read once more afterwards, because prepare may have cleared it in between.
    if (rebuildBusy.exchange (true, std::memory_order_acquire))
        return;

    // The audio thread holds still (silence or untouched input) and performs
    // nothing until the flag clears; the release publishes the whole rebuild.
    if (silentReached.load (std::memory_order_acquire))
    {
        // Must be complete before the flag is cleared, as the audio thread resumes using the core
        // and fade fields as soon as it sees false.
        finishOversamplingSwitch (channelTarget);
        silentReached.store (false, std::memory_order_release);
    }
    rebuildBusy.store (false, std::memory_order_release);
}

//==============================================================================
void ChannelAmpEngine::startBypassFade()
{
    const bool requested = onBypassRequested.load (std::memory_order_relaxed);
    // Compares with the state last applied, so switching off and on again between two blocks
    // starts no fade.
    if (requested == onBypassApplied)
        return;

    fadeLength = juce::jmax (1, bypassFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;

    // For example, switching on while a fade-out stands at wet 0.3 and dry 0.7 keeps those gains
    // and climbs from there; from bypassed the ramp starts at wet 0 and dry 1.
    if (requested)
    {
        // A fade-out reversed half-way turns back from where it stands.
        if (fadeState != fadingOut)
        {
            wetGain = 0.0f;
            dryGain = 1.0f;
        }
        fadeState = fadingIn;
    }
    else
    {
        if (fadeState != fadingIn)
        {
            wetGain = 1.0f;
            dryGain = 0.0f;
        }
        fadeState = fadingOut;
    }
    // Set when the fade starts, not when it ends, so a later opposite request is recognised as a
    // reversal.
    onBypassApplied = requested;
}

bool ChannelAmpEngine::startChannelCrossfade()
{
    const int requested = channelRequested.load (std::memory_order_relaxed);
    if (requested == channelTarget)
        return true;

    // While channel 0 fades to 1, a request for 2 returns false and stays pending, to be tried
    // again with each piece. A request for 0 turns the fade round.
    if (crossfading)
    {
        if (requested != channelSounding)
            return false; // waits for the running crossfade to end

        // Back to the channel still sounding: the running crossfade turns round.
        std::swap (channelSounding, channelTarget);
        // Roles and gains swap together, so the mix does not jump: old 0.7 and new 0.3 become old
        // 0.3 and new 0.7, each gain still on the same core.
        std::swap (crossfadeOldGain, crossfadeNewGain);
        // Knob requests during a crossfade reach only the target core, so the core that becomes
        // the target again has to catch up on all of them.
        for (int k = 0; k < ChannelCore::maxKnobs; ++k)
            updateChannelKnob (channelTarget, k);
        // The step covers a full ramp, so a turned fade takes just its remaining share: an old
        // gain of 0.3 at 1/1024 per sample ends after about 307 samples.
        fadeLength = channelCrossfadeLength (sampleRate);
        fadeStep = 1.0f / (float) fadeLength;
        return true;
    }

    channelTarget = requested;
    // An idle core receives no knob updates through performRequests, so it is reinitialised before
    // its first sample is mixed in.
    rebuildChannel (channelTarget);
    fadeLength = channelCrossfadeLength (sampleRate);
    crossfadeNewGain = 0.0f;
    crossfadeOldGain = 1.0f;
    crossfading = true;
    fadeStep = 1.0f / (float) fadeLength;
    return true;
}

void ChannelAmpEngine::startOversamplingSwitch()
{
    // Set in all cases. If the module is off but still fading out, neither branch below applies,
    // and the end of processChunk raises the flag once the state is bypassed.
    rebuildPending = true;
    fadeLength = juce::jmax (1, silenceFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;

    if (onBypassApplied)
    {
        // Already on the way down (or up) from silence: turn from where it stands.
        if (fadeState != fadingOutToSilence && fadeState != fadingInFromSilence)
        {
            wetGain = 1.0f;
            dryGain = 0.0f;
        }
        fadeState = fadingOutToSilence;
    }
    else if (fadeState == bypassed)
    {
        // Nothing sounds: the rebuild may run at the next tick.
        holdMute = false;
        // From here the timer may write the fade fields at any moment, so performRequests stops
        // and processChunk returns without reading them.
        silentReached.store (true, std::memory_order_release);
    }
}

void ChannelAmpEngine::finishOversamplingSwitch (int channel)
{
    // Reinitialised, not only redesigned: the coefficient sets and smoothers
    // start at their targets for the new rate instead of gliding there from
    // designs made for the old one.
    if (channel >= 0 && channel < layout.numChannels)
        cores[channel]->reinitialise();

    // Picks up an on/off change made during the hold. When its stamp is performed later,
    // startBypassFade finds nothing left to do.
    onBypassApplied = onBypassRequested.load (std::memory_order_relaxed);
    wetGain = 0.0f;
    dryGain = 1.0f;
    if (! onBypassApplied)
    {
        fadeState = bypassed;
        fadeLength = juce::jmax (1, silenceFadeLength (sampleRate));
    }
    else if (holdMute)
    {
        fadeState = fadingInFromSilence;
        fadeLength = juce::jmax (1, silenceFadeLength (sampleRate));
    }
    else
    {
        // Switched on while the input was passing untouched: fade in over the
        // input rather than from silence (which would cut the input off).
        fadeState = fadingIn;
        fadeLength = juce::jmax (1, bypassFadeLength (sampleRate));
    }
    fadeStep = 1.0f / (float) fadeLength;
    rebuildPending = false;
    // Published here because the audio thread does not publish while it is held.
    publishFadeState();
}

void ChannelAmpEngine::rebuildChannel (int channel)
{
    if (channel >= 0 && channel < layout.numChannels)
        cores[channel]->reinitialise();
}

void ChannelAmpEngine::updateChannelKnob (int channel, int knob)
{
    if (channel >= 0 && channel < layout.numChannels)
        cores[channel]->updateKnob (knob);
}

//==============================================================================
void ChannelAmpEngine::performRequests()
{
    struct Pending
    {
        int parameter;
        // The sort key, compared by signed difference: 0xFFFFFFFF comes before 1, because
        // subtracting them wraps to -2.
        uint32_t stamp;
    };
    // A fixed array on the stack, so collecting requests allocates nothing on the audio thread.
    Pending pending[maxParameters];
    int count = 0;

    for (int p = 0; p < layout.numParameters; ++p)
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

    // Order matters because knob updates go to channelTarget: a knob moved after a channel change
    // must reach the new core. A channel request that has to wait does not hold back the requests
    // behind it.
    for (int i = 0; i < count; ++i)
    {
        const int p = pending[i].parameter;
        if (p == layout.channelParameter)
        {
            if (! startChannelCrossfade())
                continue; // stays pending
        }
        else if (p == layout.onBypassParameter)
            startBypassFade();
        else if (p == layout.oversamplingParameter)
            startOversamplingSwitch();
        else if (layout.knobOfParameter[p] >= 0)
            updateChannelKnob (channelTarget, layout.knobOfParameter[p]);

        // Records the stamp collected above rather than reading it again, so a change that arrived
        // meanwhile still differs and is performed next time.
        performedStamp[p] = pending[i].stamp;

        // A switch with the module off holds the engine at once: what follows waits.
        if (silentReached.load (std::memory_order_relaxed))
            break;
    }
}

void ChannelAmpEngine::processStereo (float* left, float* right, int numSamples)
{
    // Flushes denormal numbers to zero for the duration of the call, since decaying signals can
    // otherwise make the arithmetic very slow.
    juce::ScopedNoDenormals noDenormals;
    int done = 0;
    do
    {
        // With a capacity of 512, a block of 1200 samples runs as 512, 512 and 176. The loop body
        // runs at least once, so even an empty block performs pending requests.
        const int n = juce::jmin (numSamples - done, bufferCapacity);
        processChunk (left + done, right + done, n);
        done += n;
    } while (done < numSamples);
}

void ChannelAmpEngine::processMono (float* samples, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    int done = 0;
    do
    {
        const int n = juce::jmin (numSamples - done, bufferCapacity);
        // The null right pointer marks the signal as mono for all the steps below.
        processChunk (samples + done, nullptr, n);
        done += n;
    } while (done < numSamples);
}

void ChannelAmpEngine::processChunk (float* left, float* right, int numSamples)
{
    const int n = juce::jmax (0, numSamples);

    // Held for a rebuild on the message thread: nothing here may be touched.
    if (silentReached.load (std::memory_order_acquire))
    {
        // holdMute was written before the flag was raised, so the acquire load above makes it
        // readable here.
        if (holdMute)
        {
            std::fill (left, left + n, 0.0f);
            if (right != nullptr)
                std::fill (right, right + n, 0.0f);
        }
        return;
    }

    performRequests();
    // performRequests may just have raised the flag, and the timer may already be writing the fade
    // fields, so the state must not be used below.
    if (silentReached.load (std::memory_order_relaxed))
        return; // held from this block on (module off: the input passes)

    const float outputGain = layout.outputGain;
    auto applyOutputGain = [&] {
        if (outputGain != 1.0f)
        {
            juce::FloatVectorOperations::multiply (left, outputGain, n);
            if (right != nullptr)
                juce::FloatVectorOperations::multiply (right, outputGain, n);
        }
    };
    auto takeDry = [&] (bool fromInput) {
        if (fromInput)
        {
            // Must run before processChannels, which overwrites the input in place.
            std::copy (left, left + n, dryBufferLeft.get());
            if (right != nullptr)
                std::copy (right, right + n, dryBufferRight.get());
        }
        else
        {
            // A dry signal of zeros lets the same mix and gain ramps fade to and from silence.
            std::fill (dryBufferLeft.get(), dryBufferLeft.get() + n, 0.0f);
            if (right != nullptr)
                std::fill (dryBufferRight.get(), dryBufferRight.get() + n, 0.0f);
        }
    };
    auto mix = [&] (int i) {
        left[i] = dryGain * dryBufferLeft[(size_t) i] + wetGain * left[i];
        if (right != nullptr)
            right[i] = dryGain * dryBufferRight[(size_t) i] + wetGain * right[i];
    };

    switch (fadeState)
    {
        case bypassed:
            break;

        case active:
            processChannels (left, right, n);
            applyOutputGain();
            break;

        case fadingIn:
        case fadingInFromSilence:
            takeDry (fadeState == fadingIn);
            processChannels (left, right, n);
            applyOutputGain();
            for (int i = 0; i < n; ++i)
            {
                // Mixed with the gains as they stand, then stepped. Once wet reaches 1, the next
                // sample sets exact end values, removing accumulated rounding; the rest of the
                // piece is mixed at wet 1 and dry 0.
                mix (i);
                if (wetGain < 1.0f)
                {
                    dryGain -= fadeStep;
                    wetGain += fadeStep;
                }
                else
                {
                    dryGain = 0.0f;
                    wetGain = 1.0f;
                    fadeState = active;
                }
            }
            break;

        case fadingOut:
        case fadingOutToSilence:
        {
            // Chosen before the loop, because fadeState changes inside it.
            const BypassFadeState endState = fadeState == fadingOut ? bypassed : silent;
            takeDry (fadeState == fadingOut);
            processChannels (left, right, n);
            applyOutputGain();
            for (int i = 0; i < n; ++i)
            {
                mix (i);
                if (dryGain < 1.0f)
                {
                    dryGain += fadeStep;
                    wetGain -= fadeStep;
                }
                else
                {
                    dryGain = 1.0f;
                    wetGain = 0.0f;
                    fadeState = endState;
                }
            }
            // Switched off: every core starts clean when it is switched on again.
            if (fadeState == bypassed)
                clearState();
            break;
        }

        case silent:
        default:
            std::fill (left, left + n, 0.0f);
            if (right != nullptr)
                std::fill (right, right + n, 0.0f);
            break;
    }

    // Must come before silentReached is raised, as the fields read here pass to the timer at that
    // point.
    publishFadeState();

    // A pending oversampling switch may be rebuilt once nothing sounds.
    if (rebuildPending && (fadeState == silent || fadeState == bypassed))
    {
        // Written before the release store, which publishes it together with the fade fields.
        // Nothing after that store may touch them.
        holdMute = fadeState == silent;
        silentReached.store (true, std::memory_order_release);
    }
}

void ChannelAmpEngine::processChannels (float* left, float* right, int numSamples)
{
    const float inputGain = layout.inputGain;
    // Applied before the signal is split, so both cores of a crossfade get the same input level.
    juce::FloatVectorOperations::multiply (left, inputGain, numSamples);
    if (right != nullptr)
        juce::FloatVectorOperations::multiply (right, inputGain, numSamples);

    ChannelCore* sounding = getCore (channelSounding);
    // Mono is decided by the captured right pointer, not by r: otherRight points to a real buffer
    // even when the signal is mono.
    auto run = [right] (ChannelCore* core, float* l, float* r, int n) {
        if (core == nullptr)
            return;
        if (right != nullptr)
            core->processStereo (l, r, n);
        else
            core->processMono (l, n);
    };

    if (! crossfading)
    {
        run (sounding, left, right, numSamples);
        return;
    }

    float* otherLeft = crossfadeBufferLeft.get();
    float* otherRight = crossfadeBufferRight.get();
    // The second core needs the untouched input, so it is copied before the sounding core
    // overwrites it.
    std::copy (left, left + numSamples, otherLeft);
    if (right != nullptr)
        std::copy (right, right + numSamples, otherRight);

    run (sounding, left, right, numSamples);
    run (getCore (channelTarget), otherLeft, otherRight, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = crossfadeOldGain * left[i] + crossfadeNewGain * otherLeft[i];
        if (right != nullptr)
            right[i] = crossfadeOldGain * right[i] + crossfadeNewGain * otherRight[i];

        // At a step of 1/1024 the old gain reaches 0 after 1024 samples, and the next one makes
        // the target the sounding channel. The rest of the piece still takes the else branch,
        // which repeats the same values, so the output comes from the target core alone.
        if (crossfading && crossfadeOldGain > 0.0f)
        {
            crossfadeOldGain -= fadeStep;
            crossfadeNewGain += fadeStep;
        }
        else
        {
            channelSounding = channelTarget;
            crossfadeNewGain = 1.0f;
            crossfadeOldGain = 0.0f;
            crossfading = false;
        }
    }
}
