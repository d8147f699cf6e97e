/*
 * Plays one amp channel at a time through its core and crossfades to another when the channel
 * changes. Setters, on any thread, only store the wanted value; at block start performRequest
 * turns the stored values into core updates or a fade, and processBody then renders.
 * channelSounding is the core heard now and channelTarget the one being faded to; outside a fade
 * they are equal. Cores must be attached before anything is prepared or processed, and a core is
 * restarted only after it holds the current knobs and oversampling exponent.
 */
#include "Dsp/Amps/Frame/ChannelAmpEngine.h"

#include "Dsp/Base/RateBands.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// The base is built from engineLayout, not from the member layout, which is not constructed until
// the base is done.
ChannelAmpEngine::ChannelAmpEngine (const char* dspName, const Layout& engineLayout)
    : ModuleEngine (dspName, { engineLayout.parameters, engineLayout.numParameters, engineLayout.onBypassParameter,
                               engineLayout.oversamplingParameter }),
      layout (engineLayout)
{
    jassert (layout.numChannels > 0 && layout.numChannels <= maxChannels);
}

ChannelAmpEngine::~ChannelAmpEngine()
{
    // Members of derived classes are already destroyed here, so a class that owns cores must stop
    // the timer in its own destructor too, as ChannelAmpEngineWith does.
    stopTimer();
}

void ChannelAmpEngine::attachCores (ChannelCore* const* channelCores)
{
    // Only pointers are copied: the array may be temporary, but the cores must outlive their use
    // here. They must be in place before the defaults run, because setOversamplingExponent uses
    // them without a null test.
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c] = channelCores[c];

    // The defaults hand flags, knobs and exponent to every core.
    initialiseEngine();
}

//==============================================================================
void ChannelAmpEngine::setSampleRate (float rate)
{
    DspBase::setSampleRate (rate);
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->setSampleRate (rate);
}

void ChannelAmpEngine::clearState()
{
    for (int c = 0; c < layout.numChannels; ++c)
        if (cores[c] != nullptr)
            cores[c]->clearState();
}

void ChannelAmpEngine::initialise()
{
    // A new engine's defaults reach its cores here, the first time.
    handStoredKnobsToEveryCore();
    for (int c = 0; c < layout.numChannels; ++c)
        if (cores[c] != nullptr)
            cores[c]->initialise();
}

//==============================================================================
int ChannelAmpEngine::channelCrossfadeLength (float rate) noexcept
{
    return RateBands::rampLength (rate); // 1024, 2048, 4096, 8192 by band
}

void ChannelAmpEngine::setChannelIndex (int channel) noexcept
{
    // Out-of-range requests are clamped: with three channels, 5 becomes 2.
    channelRequested.store (juce::jlimit (0, layout.numChannels - 1, channel), std::memory_order_relaxed);
}

void ChannelAmpEngine::setOversamplingExponent (int exponent) noexcept
{
    // Exponent 0..3 means a factor of 1, 2, 4 or 8. Cores only store it until their next
    // prepareFilters.
    const int e = juce::jlimit (0, 3, exponent);
    oversamplingExponent.store (e, std::memory_order_relaxed);
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->setOversampling (e);
}

void ChannelAmpEngine::applyParameter (int index, float value)
{
    // The engine's own rows hand their value on now; a knob row has no
    // setter: its value stays in the store until its request.
    if (index >= 0 && index < layout.numParameters)
        ParameterRows::store (layout.rows[index], *this, value);
}

void ChannelAmpEngine::handStoredKnobs (ChannelCore& core) const noexcept
{
    // A target of 0 is a valid knob, and -1 marks the engine's own switches, which are skipped. A
    // row 4 with target 2 puts stored value 4 into knob 2.
    for (int p = 0; p < layout.numParameters; ++p)
        if (const int knob = layout.rows[p].spec.target; knob >= 0)
            core.setKnob (knob, values.get (p));
}

void ChannelAmpEngine::handStoredKnobsToEveryCore() const noexcept
{
    for (int c = 0; c < layout.numChannels; ++c)
        if (cores[c] != nullptr)
            handStoredKnobs (*cores[c]);
}

//==============================================================================
void ChannelAmpEngine::allocateBodyBuffers (int numSamples, bool grow)
{
    if (layout.numChannels > 1) // one channel never crossfades
    {
        allocate (crossfadeBufferLeft, numSamples, grow);
        allocate (crossfadeBufferRight, numSamples, grow);
    }
    if (grow)
        for (int c = 0; c < layout.numChannels; ++c)
            if (cores[c] != nullptr)
                cores[c]->setMaxBlockSize (numSamples);
}

void ChannelAmpEngine::prepareBody()
{
    // A pending channel choice is taken at once, without a fade, since every core restarts below.
    const int requested = channelRequested.load (std::memory_order_relaxed);
    channelTarget = channelSounding = requested;

    // Knobs and exponent go in before reinitialise, which builds the filters from them.
    handStoredKnobsToEveryCore();
    setOversamplingExponent (oversamplingExponent.load (std::memory_order_relaxed));

    crossfading = false;
    crossfadeOldGain = 0.0f;
    crossfadeNewGain = 1.0f;
    for (int c = 0; c < layout.numChannels; ++c)
        cores[c]->reinitialise();
    publishChannelState();
}

void ChannelAmpEngine::rebuild()
{
    // Reinitialised, not only redesigned: the coefficient sets and smoothers
    // start at their targets for the new rate instead of gliding there from
    // designs made for the old one.
    if (auto* core = getCore (channelTarget))
    {
        handStoredKnobs (*core);
        core->reinitialise();
    }
}

//==============================================================================
bool ChannelAmpEngine::performRequest (int index)
{
    // Returning false keeps the request pending for the next block.
    if (index == layout.channelParameter)
        return startChannelCrossfade();
    if (knobOf (index) >= 0)
        requestKnob (index);
    return true;
}

void ChannelAmpEngine::requestKnob (int parameter)
{
    // Every core holds the store (a silent core for when it comes into
    // play; a design reading several knobs reads them all), then the
    // target channel's stage takes the knob asked for.
    handStoredKnobsToEveryCore();
    // During a crossfade this is the incoming channel; the outgoing core's stages are not updated.
    updateChannelKnob (channelTarget, knobOf (parameter));
}

void ChannelAmpEngine::retakeKnobs (int channel)
{
    if (auto* core = getCore (channel))
        handStoredKnobs (*core);
    // Runs over all 16 numbers, used or not, so a core's updateKnob must accept knobs it does not
    // have.
    for (int k = 0; k < ChannelCore::maxKnobs; ++k)
        updateChannelKnob (channel, k);
}

bool ChannelAmpEngine::startChannelCrossfade()
{
    // Reads the latest store, so going 0, 1, 2 within one block starts a single fade to 2.
    const int requested = channelRequested.load (std::memory_order_relaxed);
    if (requested == channelTarget)
        return true;

    if (crossfading)
    {
        // While fading from 0 to 1, a request for 2 waits and a request for 0 reverses the fade.
        if (requested != channelSounding)
            return false; // waits for the running crossfade to end

        // Back to the channel still sounding: the running crossfade turns round.
        std::swap (channelSounding, channelTarget);
        // Swapping the gains along with the channels keeps the mix continuous: 0.75 old and 0.25
        // new become 0.25 and 0.75.
        std::swap (crossfadeOldGain, crossfadeNewGain);
        // This core is still audible, so it takes its knobs without a reinitialise, which would
        // clear its signal state.
        retakeKnobs (channelTarget);
        setFadeLength (channelCrossfadeLength (sampleRate));
        return true;
    }

    // Nothing has changed yet, so a refusal leaves the sounding channel playing.
    if (! bringIntoPlay (requested))
        return false; // asked again at the next block

    channelTarget = requested;
    crossfadeNewGain = 0.0f;
    crossfadeOldGain = 1.0f;
    crossfading = true;
    setFadeLength (channelCrossfadeLength (sampleRate));
    return true;
}

bool ChannelAmpEngine::bringIntoPlay (int channel)
{
    if (auto* core = getCore (channel))
    {
        handStoredKnobs (*core);
        // No fade is running and the channel is not the target, so this core is silent and may be
        // restarted.
        core->reinitialise();
    }
    return true;
}

void ChannelAmpEngine::updateChannelKnob (int channel, int knob)
{
    if (auto* core = getCore (channel))
        core->updateKnob (knob);
}

//==============================================================================
void ChannelAmpEngine::processBody (float* left, float* right, int numSamples)
{
    const float inputGain = layout.inputGain;
    juce::FloatVectorOperations::multiply (left, inputGain, numSamples);
    if (right != nullptr)
        juce::FloatVectorOperations::multiply (right, inputGain, numSamples);

    // The captured right decides mono or stereo, because r can be a valid crossfade buffer even in
    // mono.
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
        run (getCore (channelSounding), left, right, numSamples);
    }
    else
    {
        float* otherLeft = crossfadeBufferLeft.get();
        float* otherRight = crossfadeBufferRight.get();
        // Cores process in place, so the input is copied before the first one overwrites it.
        std::copy (left, left + numSamples, otherLeft);
        if (right != nullptr)
            std::copy (right, right + numSamples, otherRight);

        run (getCore (channelSounding), left, right, numSamples);
        run (getCore (channelTarget), otherLeft, otherRight, numSamples);

        const float step = getFadeStep();
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = crossfadeOldGain * left[i] + crossfadeNewGain * otherLeft[i];
            if (right != nullptr)
                right[i] = crossfadeOldGain * right[i] + crossfadeNewGain * otherRight[i];

            // Once the old gain reaches zero the gains snap to exactly 0 and 1, removing rounding
            // drift. Later samples of the block repeat that branch harmlessly and take only the
            // new core's output.
            if (crossfading && crossfadeOldGain > 0.0f)
            {
                crossfadeOldGain -= step;
                crossfadeNewGain += step;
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

    const float outputGain = layout.outputGain;
    if (outputGain != 1.0f)
    {
        juce::FloatVectorOperations::multiply (left, outputGain, numSamples);
        if (right != nullptr)
            juce::FloatVectorOperations::multiply (right, outputGain, numSamples);
    }
    // Published once per block, so other threads see the state at the block's end.
    publishChannelState();
}
