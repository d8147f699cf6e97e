/*
 * Turns the stored parameters into delay time, LFO rate, depth and level targets, and hands the
 * line's share to the derived engine through virtual hooks. While running, changes of delay, depth
 * and level glide or ramp; prepareBody sets the same targets and then jumps the line to them. Each
 * block takes the feedback gain once, advances the tempo LED and passes the audio to the derived
 * per-sample loop, which shares the LFO, volumes and feedback memories held here.
 */
#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Dsp/Effects/Frame/WetDryLevel.h"
#include "Dsp/Effects/Frame/ModulationRate.h"

#include <cmath>

// Triplet, straight and dotted run in threes up to 1/2D, in the same order as syncLabels, since
// one index serves both. Thirds are cut to three decimals: 1/8T at 120 BPM gives 166.5 ms.
const float DelayEngine::syncEighths[numSyncEntries] = { 0.166f, 0.25f, 0.375f, 0.333f, 0.5f, 0.75f,
                                                         0.666f, 1.0f, 1.5f, 1.333f, 2.0f, 3.0f,
                                                         2.666f, 4.0f, 6.0f, 8.0f, 16.0f };

const char* const DelayEngine::syncLabels[numSyncEntries] = { "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D",
                                                              "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D",
                                                              "1/2T", "1/2", "1/2D", "1/1", "2/1" };

DelayEngine::DelayEngine (const char* dspName)
    : EffectEngine (dspName, rows, parameters, Frame { Dispatch::stereoOption, -1, { delaySyncOn, rateSyncOn } })
{
    // This base constructor runs before the derived one, so the corner is in place when
    // initialiseEngine is called there.
    lfoSmoother.setCutoff (1.0f);
}

//==============================================================================
int DelayEngine::syncIndex (float delaySync) noexcept
{
    const float product = delaySync * 16.0f;
    // Written as a negated range test so that NaN, which fails both comparisons, also gives -1.
    if (! (product >= 0.0f && product <= 16.0f))
        return -1;
    // For example 0.625 x 16 = 10, the 1/4 entry.
    return (int) std::nearbyint (product); // ties to even
}

float DelayEngine::freeDelayMs (float delayValue) noexcept
{
    // The knob's middle gives (3 - 1) x 0.25 = 0.5 s, its top (9 - 1) x 0.25 = 2 s.
    const float seconds = (std::pow (9.0f, delayValue) - 1.0f) * 0.125f * 2.0f;
    return std::floor (seconds * 1000.0f);
}

float DelayEngine::syncedDelayMs (int index, float beatsPerMinute) noexcept
{
    if (! (beatsPerMinute > 0.0f) || ! std::isfinite (beatsPerMinute))
        return maxDelayMs; // an endless beat, held at the lines' length
    const float eighths = index >= 0 && index < numSyncEntries ? syncEighths[index] : 1.0f;
    // A 1/4 (2 eighths) at 120 BPM: 0.5 s x 1 x 1000 = 500 ms. A 2/1 at 60 BPM would be 8000 ms
    // and is held at 4000.
    const float ms = (60.0f / beatsPerMinute) * (eighths * 0.5f) * 1000.0f;
    return ms < maxDelayMs ? ms : maxDelayMs;
}

float DelayEngine::depthMs (float depthValue) noexcept
{
    // 0 at the bottom, (9 - 1) x 0.3125 = 2.5 ms at the middle, 25 ms at the top.
    return (std::pow (81.0f, depthValue) - 1.0f) * 0.0125f * 25.0f;
}

float DelayEngine::requestedDelayMs (float beatsPerMinute) const noexcept
{
    if (getParameter (delaySyncOn) > 0.5f)
        return syncedDelayMs (syncIndex (getParameter (delaySync)), beatsPerMinute);
    return freeDelayMs (getParameter (delay));
}

//==============================================================================
void DelayEngine::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    StageList::setSampleRate (std::tie (lfo, lfoSmoother, wetVolume, dryVolume), rate);
    setBlocksSampleRate (rate);
}

void DelayEngine::clearState()
{
    lfo.clearState();
    lfoSmoother.clearState();
    clearBlocks();
    // Otherwise the last fed-back sample would enter the line again after the clear.
    feedbackMemory[0] = feedbackMemory[1] = 0.0;
    ledCounter = 0.0f;
    tempoLedOn.store (getParameter (onBypass) > 0.5f, std::memory_order_relaxed);
}

void DelayEngine::initialise()
{
    lfo.initialise();
    lfoSmoother.initialise();
    initialiseBlocks();
    wetVolume.resetRamp();
    dryVolume.resetRamp();
}

//==============================================================================
void DelayEngine::updateDelayTime() noexcept { setLineDelay (requestedDelayMs (getTempo())); }

void DelayEngine::updateLfoRate() noexcept
{
    ModulationRate::updateRate (lfo, ModulationRate::FreeLaw::modulation, getParameter (rateSyncOn) > 0.5f,
                                getParameter (rate), getParameter (rateSync), getTempo());
}

void DelayEngine::updateDepth() noexcept
{
    setLineDepth (depthMs (getParameter (depth)));
    startLineDepthGlide();
}

void DelayEngine::updateDryLevel() noexcept { WetDryLevel::rampTo (dryVolume, getParameter (dryLevel)); }

void DelayEngine::updateWetLevel() noexcept { WetDryLevel::rampTo (wetVolume, getParameter (wetLevel)); }

void DelayEngine::tempoChanged (float)
{
    // Both laws read getTempo themselves; with DelaySyncOn off the delay comes out as the same
    // free time.
    updateLfoRate();
    updateDelayTime();
}

void DelayEngine::prepareBody()
{
    setStereoOn (getParameter (pingpongOn) > 0.5f || getParameter (stereoModOn) > 0.5f);
    // No depth glide is started here, unlike in updateDepth: jumpLineToTargets below takes the
    // line to its target.
    setLineDepth (depthMs (getParameter (depth)));
    wetVolume.setTargetGain (WetDryLevel::gainOf (getParameter (wetLevel)));
    dryVolume.setTargetGain (WetDryLevel::gainOf (getParameter (dryLevel)));

    updateLfoRate();
    lfoSmoother.update();
    updateDelayTime();
    // Both laws now hold this tempo. Without this the first block compares
    // the tempo with the frame's never-seen mark (-1), and a host tempo of
    // exactly -1 would keep the laws of the tempo before it.
    lastTempo = getTempo();
    updateBlocks();
    dryVolume.startRamp();
    wetVolume.startRamp();

    lfo.snapIncrement();
    // Has to follow the depth, delay and block updates above, as it jumps to the targets they set.
    jumpLineToTargets();
    ledCounter = 0.0f;
    tempoLedOn.store (getParameter (onBypass) > 0.5f, std::memory_order_relaxed);
}

//==============================================================================
void DelayEngine::advanceTempoLed (int numSamples) noexcept
{
    const float period = sampleRate * (getLineTargetDelay() * 0.001f);
    const double half = (double) (period * 0.5f);
    // At 48 kHz the limit is 2400 samples; a 500 ms delay has a period of 24000 and is lit while
    // the counter is below 12000.
    const bool longDelay = period > sampleRate * 0.05f;
    bool lit = true;
    for (int i = 0; i < numSamples; ++i)
    {
        if (longDelay)
            lit = half > (double) ledCounter;
        ledCounter += 1.0f;
        // A period that has just become shorter than the count restarts the cycle at the next
        // sample.
        if (ledCounter > period)
            ledCounter = 0.0f;
    }
    // Only the state at the block's last sample is published.
    tempoLedOn.store (lit, std::memory_order_relaxed);
}

void DelayEngine::processBody (float* left, float* right, int numSamples)
{
    if (getFadeState() == BypassFadeState::active)
        advanceTempoLed (numSamples);
    feedbackGain = (double) getParameter (feedback);
    runChain (left, right, numSamples, getParameter (pingpongOn) > 0.5f, getParameter (stereoModOn) > 0.5f);
}

void DelayEngine::processStereo (float* left, float* right, int numSamples)
{
    EffectEngine::processStereo (left, right, numSamples);
    // Checked after the base call, so a fade state that changed during this block already counts.
    if (getFadeState() != BypassFadeState::active)
        tempoLedOn.store (false, std::memory_order_relaxed);
}

void DelayEngine::processMono (float* samples, int numSamples)
{
    EffectEngine::processMono (samples, numSamples);
    if (getFadeState() != BypassFadeState::active)
        tempoLedOn.store (false, std::memory_order_relaxed);
}
