#include "Dsp/Effects/Modulation/ModulationEngine.h"

void ModulationEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    lfo.setSampleRate (rate);
    levelRamp.setSampleRate (rate);
}

// The LFO is the pedal's oscillator, not signal memory: a fade-out's
// clearing leaves it and it runs on while the effect is off, so that a
// switch-on joins the sweep where a pedal left running would be (restarted
// at every switch-on, the sweep began from the same point each time, a
// phaser sitting in its notch there for tens of milliseconds). A reset
// (clearState, then initialise) starts it over.
void ModulationEngine::clearState() { }

void ModulationEngine::initialise()
{
    lfo.clearState();
    lfo.initialise();
    levelRamp.resetRamp();
}

void ModulationEngine::heardWhileOff (const float* /*left*/, const float* /*right*/, int numSamples) noexcept
{
    lfo.skip (numSamples);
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
