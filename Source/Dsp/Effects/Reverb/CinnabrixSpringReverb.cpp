/*
 * Passes rate changes, clearing and initialisation to the base class first and then to the spring.
 * Changing a level sets it on the spring before starting its ramp; preparing does this for both
 * levels. Audio takes the spring's mono path when there is no right channel, the stereo path
 * otherwise.
 */
#include "Dsp/Effects/Reverb/CinnabrixSpringReverb.h"

CinnabrixSpringReverb::CinnabrixSpringReverb()
    : EffectEngine ("Cinnabrix Spring Reverb", rows, parameters,
                    Frame { Dispatch::stereoOption, stereoOnParameter, { -1, -1 } })
{
    CinnabrixSpringReverb::setSampleRate (sampleRate);
    initialiseEngine();
}

void CinnabrixSpringReverb::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    spring.setSampleRate (rate);
}

void CinnabrixSpringReverb::clearState()
{
    EffectEngine::clearState();
    spring.clearState();
}

void CinnabrixSpringReverb::initialise()
{
    EffectEngine::initialise();
    spring.initialise();
}

void CinnabrixSpringReverb::setSpringStereo (float value) noexcept { spring.setStereoOn (value > 0.5f); }

void CinnabrixSpringReverb::startWetRamp() noexcept
{
    spring.setWetLevel (getParameter (wetLevel));
    spring.startWetRamp();
}

void CinnabrixSpringReverb::startDryRamp() noexcept
{
    // A knob at 0.5 gives a gain of 1.0. prepareBody uses the same factor of two; the two must
    // agree, or preparing would change the dry level.
    spring.setDryLevel (2.0f * getParameter (dryLevel));
    spring.startDryRamp();
}

void CinnabrixSpringReverb::prepareBody()
{
    spring.setWetLevel (getParameter (wetLevel));
    spring.setDryLevel (2.0f * getParameter (dryLevel));
    spring.startWetRamp();
    spring.startDryRamp();
}

void CinnabrixSpringReverb::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
        spring.processMono (left, numSamples);
    else
        spring.processStereo (left, right, numSamples);
}
