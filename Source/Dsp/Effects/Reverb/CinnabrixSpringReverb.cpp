#include "Dsp/Effects/Reverb/CinnabrixSpringReverb.h"

const ParameterSpec CinnabrixSpringReverb::parameters[numSpringParameters] = {
    { "OnBypass", ParameterKind::toggle, 0, 1.0f, -1, "On" },
    { "StereoOn", ParameterKind::toggle, 0, 0.0f, -1, "Stereo" },
    { "WetLevel", ParameterKind::continuous, 0, 0.5f, -1, "WET" },
    { "DryLevel", ParameterKind::continuous, 0, 0.5f, -1, "DRY" },
};

CinnabrixSpringReverb::CinnabrixSpringReverb()
    : EffectEngine ("Cinnabrix Spring Reverb", { parameters, numSpringParameters, onBypass, -1 },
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

void CinnabrixSpringReverb::applyEffectParameter (int index, float value)
{
    if (index == stereoOnParameter)
        spring.setStereoOn (value > 0.5f);
}

bool CinnabrixSpringReverb::performRequest (int index)
{
    if (index == wetLevel)
    {
        spring.setWetLevel (getParameter (wetLevel));
        spring.startWetRamp();
    }
    else if (index == dryLevel)
    {
        spring.setDryLevel (2.0f * getParameter (dryLevel));
        spring.startDryRamp();
    }
    return true;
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
