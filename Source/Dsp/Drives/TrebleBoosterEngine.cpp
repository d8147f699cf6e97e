#include "Dsp/Drives/TrebleBoosterEngine.h"

#include <algorithm>

namespace
{
    using K = ParameterKind;

    // The timer polls the rebuild and warm-up flags this often.
    constexpr int boosterTimerIntervalMs = 10;
}

const ParameterSpec TollwickTrebleBooster::parameters[numBoosterParameters] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "HPFreq", K::continuous, 0, 0.5f, -1, "HP Freq", "Hz" },
    { "Level", K::continuous, 0, 0.5f, -1, "Level" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, "1x, 2x, 4x, 8x" },
};

TollwickTrebleBooster::TollwickTrebleBooster()
    : ModuleEngine ("Tollwick Treble Booster", Table { parameters, numBoosterParameters, onBypass, -1 })
{
    initialiseEngine();
}

TollwickTrebleBooster::~TollwickTrebleBooster()
{
    stopTimer();
}

//==============================================================================
void TollwickTrebleBooster::setSampleRate (float rate)
{
    ModuleEngine::setSampleRate (rate);
    chain.setSampleRate (rate);
}

void TollwickTrebleBooster::clearState()
{
    // The audio thread calls this at the end of a fade to bypass: from here
    // on it leaves the chain alone until the timer has warmed it up again.
    gate.requestWarmUp();
}

void TollwickTrebleBooster::initialise()
{
    chain.initialise();
}

void TollwickTrebleBooster::prepare()
{
    ModuleEngine::prepare();
    startTimer (boosterTimerIntervalMs);
}

void TollwickTrebleBooster::timerCallback()
{
    ModuleEngine::timerCallback();
    gate.serviceRequest ([this] {
        if (chain.isLoaded())
        {
            chain.clearState();
            chain.warmUp (warmUpLength (sampleRate));
        }
    });
}

//==============================================================================
void TollwickTrebleBooster::applyParameter (int index, float value)
{
    switch (index)
    {
        case hpFreq: chain.setHPFreq (cornerFor (value)); break;
        case level: chain.setLevel (value); break;
        case oversampling: requestedExponent.store (stepOf (value, 3), std::memory_order_relaxed); break;
        default: break;
    }
}

bool TollwickTrebleBooster::performRequest (int index)
{
    if (index != oversampling)
        return true; // the knobs reach the chain at the start of its block

    const int requested = requestedExponent.load (std::memory_order_relaxed);
    if (requested == scheduledExponent)
        return true;
    scheduledExponent = requested;
    startRebuild();
    return true;
}

void TollwickTrebleBooster::buildAndWarmUp()
{
    const int exponent = requestedExponent.load (std::memory_order_relaxed);
    if (chain.isLoaded())
    {
        chain.setOversampling (exponent);
        chain.updateOversampling();
        chain.warmUp (warmUpLength (sampleRate));
    }
    appliedExponent.store (exponent, std::memory_order_relaxed);
    scheduledExponent = exponent;
    gate.publish();
}

void TollwickTrebleBooster::rebuild()
{
    // The audio thread holds still: the factor asked for last is the one built.
    buildAndWarmUp();
}

void TollwickTrebleBooster::prepareBody()
{
    buildAndWarmUp();
}

//==============================================================================
void TollwickTrebleBooster::processBody (float* left, float* right, int n)
{
    // Without its table, or before a warm-up has finished, nothing sounds.
    if (! chain.isLoaded() || ! gate.enter())
    {
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
        return;
    }
    if (right != nullptr)
        chain.processStereo (left, right, n);
    else
        chain.processMono (left, n);
    gate.fadeIn (left, right, n, bypassFadeLength (sampleRate));
}
