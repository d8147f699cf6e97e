#include "Dsp/Effects/Modulation/ModulationEngine.h"

void ModulationEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    lfo.setSampleRate (rate);
    levelRamp.setSampleRate (rate);
}

void ModulationEngine::clearState() { lfo.clearState(); }

void ModulationEngine::initialise()
{
    lfo.initialise();
    levelRamp.resetRamp();
}

void ModulationEngine::updateRate() noexcept
{
    ModulationRate::updateRate (lfo, controls.law, isSyncOn(), getParameter (controls.rate),
                                getParameter (controls.rateSync), getTempo());
}

void ModulationEngine::startLevelRamp() noexcept
{
    levelRamp.setTargetGain (levelGain());
    levelRamp.startRamp();
}

void ModulationEngine::prepareModulation() noexcept
{
    levelRamp.setTargetGain (levelGain());
    levelRamp.startRamp();
    updateRate();
    lfo.snapIncrement();
    lastTempo = getTempo();
}
