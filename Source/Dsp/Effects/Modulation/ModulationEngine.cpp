#include "Dsp/Effects/Modulation/ModulationEngine.h"

ModulationEngine::ModulationEngine (const char* dspName, const Table& engineTable, const Controls& engineControls,
                                    OscBaseClass& engineLfo)
    : EffectEngine (dspName, engineTable,
                    Frame { Dispatch::stereoOption, engineControls.stereoOn, { engineControls.syncOn, -1 } }),
      controls (engineControls),
      lfo (engineLfo)
{
}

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

bool ModulationEngine::performRequest (int index)
{
    if (index == controls.rate || index == controls.rateSync || index == controls.syncOn)
        updateRate();
    if (index == controls.level)
    {
        levelRamp.setTargetGain (levelGain());
        levelRamp.startRamp();
    }
    return performModulationRequest (index);
}

void ModulationEngine::prepareModulation() noexcept
{
    levelRamp.setTargetGain (levelGain());
    levelRamp.startRamp();
    updateRate();
    lfo.snapIncrement();
    lastTempo = getTempo();
}
