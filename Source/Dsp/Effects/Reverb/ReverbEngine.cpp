/*
 * Turns knob values into loop and tone gains held in atomics, which per-sample smoothers follow,
 * and hands each block to the derived engine's mono, dual mono or wide renderer. The rate must be
 * set first, since it fixes the smoothing coefficient, the fade length and the tank lengths.
 * Preparing then sets up the tank and puts the smoothers on their targets before blocks are
 * processed.
 */
#include "Dsp/Effects/Reverb/ReverbEngine.h"
#include "Dsp/Effects/Frame/WetDryLevel.h"

#include <algorithm>
#include <cmath>

ReverbEngine::ReverbEngine (const char* dspName, float reference, bool lengthsUpward)
    : EffectEngine (dspName, rows, parameters, Frame { Dispatch::stereoOption, stereoOnParameter, { -1, -1 } }),
      referenceRate (reference), upward (lengthsUpward)
{
}

// Maps 0 to 0 and 1 to 1, rising fastest at the low end: 0.5 gives 1 - (4 - 1) / 15 = 0.8.
float ReverbEngine::toneLaw (float x) noexcept { return 1.0f - (std::pow (16.0f, 1.0f - x) - 1.0f) / 15.0f; }

float ReverbEngine::decayLaw (float x) noexcept { return toneLaw (x) * 0.99f; }

void ReverbEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    wetRamp.setSampleRate (rate);
    dryRamp.setSampleRate (rate);
    for (OscBaseClass* lfo : { (OscBaseClass*) &lfo1, (OscBaseClass*) &lfo2, (OscBaseClass*) &lfo3, (OscBaseClass*) &lfo4 })
        lfo->setSampleRate (rate);
    // After 0.05 s the remaining distance to a target is e^-6.28, about 0.2 %.
    smoothingCoefficient = std::exp (-6.2831853f / (0.05f * rate));
    // At 48 kHz this is 240 samples; the minimum of 1 keeps nextInputGain from dividing by zero.
    inputFadeLength = std::max (1, (int) (0.005f * rate));
    setTankRate (rate);
}

void ReverbEngine::clearState()
{
    EffectEngine::clearState();
    for (OscBaseClass* lfo : { (OscBaseClass*) &lfo1, (OscBaseClass*) &lfo2, (OscBaseClass*) &lfo3, (OscBaseClass*) &lfo4 })
        lfo->clearState();
    // Playing on after a clear (bypass, mode change) starts at the set
    // tone or decay, not from 0.
    smoothed = smoothedTarget();
    smoothedDecay = getDecayGain();
    feedback[0] = feedback[1] = 0.0;
    inputFadeLeft = inputFadeLength;
    clearTank();
}

void ReverbEngine::initialise()
{
    EffectEngine::initialise();
    wetRamp.resetRamp();
    dryRamp.resetRamp();
}

void ReverbEngine::storeDecay (float value) noexcept { decayGain.store (decayLaw (value), std::memory_order_relaxed); }

void ReverbEngine::storeTone (float value) noexcept { toneValue.store (toneOf (value), std::memory_order_relaxed); }

void ReverbEngine::startDryRamp() noexcept { WetDryLevel::rampTo (dryRamp, getParameter (dryLevel)); }

void ReverbEngine::startWetRamp() noexcept { WetDryLevel::rampTo (wetRamp, getParameter (wetLevel)); }

void ReverbEngine::setLfoRates (float first, float second) noexcept
{
    lfo1.setRate (first);
    lfo2.setRate (first);
    lfo3.setRate (second);
    lfo4.setRate (second);
    for (OscBaseClass* lfo : { (OscBaseClass*) &lfo1, (OscBaseClass*) &lfo2, (OscBaseClass*) &lfo3, (OscBaseClass*) &lfo4 })
    {
        lfo->update();
        lfo->snapIncrement();
    }
}

void ReverbEngine::startRamps() noexcept
{
    startWetRamp();
    startDryRamp();
}

void ReverbEngine::prepareBody()
{
    if (prepareClears)
        clearState();
    // Must follow clearState, which has just armed the fade.
    inputFadeLeft = 0;
    prepareTank();
    smoothed = smoothedTarget();
    smoothedDecay = getDecayGain();
    // Recorded here so that the first stereo block does not clear the tank again.
    lastStereoMode = isStereoOn();
    startRamps();
}

void ReverbEngine::processBody (float* left, float* right, int numSamples)
{
    // Mono blocks leave before the mode check, so a StereoOn change waits for the next stereo
    // block.
    if (right == nullptr)
    {
        renderMono (left, numSamples);
        return;
    }

    const bool wide = isStereoOn();
    if (wide != lastStereoMode)
    {
        lastStereoMode = wide;
        clearState();
    }
    if (wide)
        renderWide (left, right, numSamples);
    else
        renderDualMono (left, right, numSamples);
}
