#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"

#include <algorithm>

namespace
{
    using K = ParameterKind;

    // The timer polls the rebuild and warm-up flags this often.
    constexpr int boosterTimerIntervalMs = 10;
}

namespace
{
    using Booster = TollwickTrebleBooster;
    namespace Rows = ParameterRows;

    constexpr auto boosterRows = Booster::rows();
    constexpr auto boosterParameters = Rows::specsOf (boosterRows);

    static_assert (Rows::indexOf (boosterRows, "OnBypass") == Booster::Parameter::onBypass
                       && Rows::indexOf (boosterRows, "HPFreq") == Booster::Parameter::hpFreq
                       && Rows::indexOf (boosterRows, "Level") == Booster::Parameter::level
                       && Rows::indexOf (boosterRows, "Oversampling") == Booster::Parameter::oversampling
                       && (int) boosterRows.size() == Booster::Parameter::numBoosterParameters,
                   "the index constants are the rows' order");
}

TollwickTrebleBooster::TollwickTrebleBooster()
    : ModuleEngine ("Tollwick Treble Booster", Table { boosterParameters.data(), (int) boosterParameters.size(), onBypass, -1 })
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
    // A new engine's defaults reach its chain here, the first time.
    handStoredKnobs();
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
            // The gate is closed: the audio thread leaves the chain (and the
            // knobs' requests) alone until it opens again.
            handStoredKnobs();
            chain.clearState();
            chain.warmUp (warmUpLength (sampleRate));
        }
    });
}

//==============================================================================
void TollwickTrebleBooster::applyParameter (int index, float value)
{
    // The knobs stay in the store until their request; the oversampling
    // factor asked for is recorded now.
    if (index >= 0 && index < (int) boosterRows.size())
        ParameterRows::store (boosterRows[(std::size_t) index], *this, value);
}

void TollwickTrebleBooster::handStoredKnobs()
{
    for (int p = 0; p < (int) boosterRows.size(); ++p)
        if (boosterRows[(std::size_t) p].applies == ParameterApplies::blockStart)
            ParameterRows::request (boosterRows[(std::size_t) p], *this, getParameter (p));
}

bool TollwickTrebleBooster::performRequest (int index)
{
    if (index < 0 || index >= (int) boosterRows.size())
        return true;
    const auto& row = boosterRows[(std::size_t) index];
    if (row.applies == ParameterApplies::blockStart)
    {
        // The chain being warmed up on the timer is not ours to touch: the
        // request waits for the gate to open (the warm-up took the store as
        // it stood).
        if (! gate.isReady())
            return false;
        ParameterRows::request (row, *this, getParameter (index));
        return true;
    }
    if (row.applies != ParameterApplies::handOver)
        return true;

    if (oversamplingRequest.schedule())
        startRebuild();
    return true;
}

void TollwickTrebleBooster::buildAndWarmUp()
{
    const int exponent = oversamplingRequest.asked();
    handStoredKnobs();
    if (chain.isLoaded())
    {
        chain.setOversampling (exponent);
        chain.updateOversampling();
        chain.warmUp (warmUpLength (sampleRate));
    }
    oversamplingRequest.markApplied (exponent);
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
