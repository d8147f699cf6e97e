/*
 * Feeds a module's one or two inputs through the base class's block processing and carries stored
 * parameter values to the rows they drive. Both channel paths look at the tempo before any audio
 * is processed. A stored value updates the stereo state first, then its row, then the engine's own
 * hook; a request delivers it to the row again later. The stereo rule shares atomics with the
 * timer, which sends what another thread could only flag.
 */
#include "Dsp/Effects/Frame/EffectEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <cmath>

EffectEngine::EffectEngine (const char* dspName, const Table& engineTable, const Frame& effectFrame)
    : EffectEngine (dspName, engineTable, effectFrame, Delivery {})
{
}

EffectEngine::EffectEngine (const char* dspName, const Table& engineTable, const Frame& effectFrame,
                            const Delivery& rows)
    : ModuleEngine (dspName, engineTable), frame (effectFrame), delivery (rows)
{
}

//==============================================================================
void EffectEngine::process (float* left, float* right, int numSamples)
{
    const int inputs = getNumInputsUsed();
    if (inputs == 2)
    {
        processStereo (left, right, numSamples);
        return;
    }
    if (inputs != 1)
        return;

    const bool widen = frame.dispatch == Dispatch::alwaysStereo
                       || (frame.dispatch == Dispatch::stereoOption && isStereoOn());
    // Widening copies before processing, so both channels start from the same input but may come
    // out different; the mono path copies afterwards, so the two stay identical.
    if (widen)
    {
        if (numSamples > 0)
            juce::FloatVectorOperations::copy (right, left, numSamples);
        processStereo (left, right, numSamples);
    }
    else
    {
        processMono (left, numSamples);
        if (numSamples > 0)
            juce::FloatVectorOperations::copy (right, left, numSamples);
    }
}

void EffectEngine::processStereo (float* left, float* right, int numSamples)
{
    if (numSamples <= 0)
        return;
    checkTempo();
    ModuleEngine::processStereo (left, right, numSamples);
}

void EffectEngine::processMono (float* samples, int numSamples)
{
    if (numSamples <= 0)
        return;
    checkTempo();
    ModuleEngine::processMono (samples, numSamples);
}

void EffectEngine::checkTempo() noexcept
{
    bool synced = false;
    for (const int p : frame.syncParameters)
        synced = synced || (p >= 0 && getParameter (p) > 0.5f);
    if (! synced)
        return; // the last tempo seen stays, for when a switch comes on

    const float now = getTempo();
    // NaN compares unequal even to itself, so a NaN tempo reaches tempoChanged in every block
    // while a switch is on.
    if (now != lastTempo || std::isnan (now) || std::isnan (lastTempo))
    {
        lastTempo = now;
        tempoChanged (now);
    }
}

//==============================================================================
void EffectEngine::applyParameter (int index, float value)
{
    if (index == frame.stereoOnParameter)
        setStereoOn (value > 0.5f);
    // An engine without rows has a null table here, and the index test keeps deliverThrough from
    // reading outside the rows.
    if (delivery.rows != nullptr && index >= 0 && index < table.numParameters)
        delivery.deliver (*this, delivery.rows, index, value, false);
    applyEffectParameter (index, value);
}

bool EffectEngine::performRequest (int index)
{
    // Reads the value stored now, so several changes before one block arrive as the latest.
    if (delivery.rows != nullptr && index >= 0 && index < table.numParameters)
        delivery.deliver (*this, delivery.rows, index, getParameter (index), true);
    return true;
}

void EffectEngine::setStereoOn (bool on)
{
    stereoOn.store (on, std::memory_order_relaxed);

    if (getNumInputsUsed() == 1)
    {
        wideWanted.store (on, std::memory_order_relaxed);
        // Swapping and comparing in one step lets only one of two threads storing the same need
        // send the message.
        if (wideAnnounced.exchange (on, std::memory_order_relaxed) != on)
            sendArrangeMessage();
    }
    else
    {
        // On a stereo input nothing changes for the floor; the next change on
        // a mono input back to the need seen before must be announced again.
        wideAnnounced.store (! wideWanted.load (std::memory_order_relaxed), std::memory_order_relaxed);
    }
}

void EffectEngine::sendArrangeMessage()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        messagesSent.fetch_add (1, std::memory_order_relaxed);
        sendActionMessage (arrangeMessage);
    }
    else
    {
        messagePending.store (true, std::memory_order_release);
    }
}

void EffectEngine::timerCallback()
{
    ModuleEngine::timerCallback();
    // Clearing the flag before sending keeps a raise that arrives meanwhile for the next tick;
    // several raises before one tick give one message.
    if (messagePending.exchange (false, std::memory_order_acq_rel))
    {
        messagesSent.fetch_add (1, std::memory_order_relaxed);
        sendActionMessage (arrangeMessage);
    }
}
