#include "Dsp/Effects/Reverb/ReverbEngine.h"

#include <algorithm>
#include <cmath>

const ParameterSpec ReverbEngine::parameters[numReverbParameters] = {
    { "OnBypass", ParameterKind::toggle, 0, 1.0f, -1, "On" },
    { "StereoOn", ParameterKind::toggle, 0, 0.0f, -1, "Stereo" },
    { "Reverb", ParameterKind::continuous, 0, 0.5f, -1, "REVERB" },
    { "Tone", ParameterKind::continuous, 0, 0.5f, -1, "TONE" },
    { "DryLevel", ParameterKind::continuous, 0, 0.5f, -1, "DRY" },
    { "WetLevel", ParameterKind::continuous, 0, 0.5f, -1, "WET" },
};

ReverbEngine::ReverbEngine (const char* dspName, float reference, bool lengthsUpward)
    : EffectEngine (dspName, { parameters, numReverbParameters, onBypass, -1 },
                    Frame { Dispatch::stereoOption, stereoOnParameter, { -1, -1 } }),
      referenceRate (reference), upward (lengthsUpward)
{
}

float ReverbEngine::toneLaw (float x) noexcept { return 1.0f - (std::pow (16.0f, 1.0f - x) - 1.0f) / 15.0f; }

float ReverbEngine::decayLaw (float x) noexcept { return toneLaw (x) * 0.99f; }

void ReverbEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    wetRamp.setSampleRate (rate);
    dryRamp.setSampleRate (rate);
    for (OscBaseClass* lfo : { (OscBaseClass*) &lfo1, (OscBaseClass*) &lfo2, (OscBaseClass*) &lfo3, (OscBaseClass*) &lfo4 })
        lfo->setSampleRate (rate);
    smoothingCoefficient = std::exp (-6.2831853f / (0.05f * rate));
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

void ReverbEngine::applyEffectParameter (int index, float value)
{
    switch (index)
    {
        case reverb:
            decayGain.store (decayLaw (value), std::memory_order_relaxed);
            break;
        case tone:
            toneValue.store (toneOf (value), std::memory_order_relaxed);
            break;
        default:
            break;
    }
}

bool ReverbEngine::performRequest (int index)
{
    if (index == dryLevel)
    {
        dryRamp.setTargetGain (2.0f * getParameter (dryLevel));
        dryRamp.startRamp();
    }
    else if (index == wetLevel)
    {
        wetRamp.setTargetGain (2.0f * getParameter (wetLevel));
        wetRamp.startRamp();
    }
    else if (index == tone)
    {
        toneChanged();
    }
    return true;
}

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
    wetRamp.setTargetGain (2.0f * getParameter (wetLevel));
    dryRamp.setTargetGain (2.0f * getParameter (dryLevel));
    wetRamp.startRamp();
    dryRamp.startRamp();
}

void ReverbEngine::prepareBody()
{
    if (prepareClears)
        clearState();
    inputFadeLeft = 0;
    prepareTank();
    smoothed = smoothedTarget();
    smoothedDecay = getDecayGain();
    lastStereoMode = isStereoOn();
    startRamps();
}

void ReverbEngine::processBody (float* left, float* right, int numSamples)
{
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
