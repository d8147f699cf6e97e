/*
 * Turns settings into glide targets and sizes the ring for the two wandering delay lines. setDelay
 * and setDepth only store clamped targets; a new value is reached through a glide begun by the
 * start calls or update, or at once through jumpToTargets. setSampleRate and setMaxDelay
 * reallocate the ring, so they come before processing.
 */
#include "Dsp/Blocks/TapeDelayLines.h"
#include "Dsp/Base/RateBands.h"

#include <cmath>

WanderingDelayLine::WanderingDelayLine() noexcept : DspBase ("DspBase")
{
    // The delay's glide length is not set here, because delayGlideLength is pure virtual until the
    // derived object exists.
    depth.length = RateBands::rampLength (sampleRate);
    ring.allocate ((double) bufferMs, sampleRate); // a line is usable from construction on
}

void WanderingDelayLine::setSampleRate (float fs)
{
    DspBase::setSampleRate (fs);
    wanderFilter.setSampleRate (fs);
    depth.length = RateBands::rampLength (fs);
    delay.length = delayGlideLength();
    ring.allocate ((double) bufferMs, fs);
}

void WanderingDelayLine::setMaxDelay (float ms)
{
    maxDelay = ms;
    bufferMs = ms + maxDepth + marginMs;
    ring.allocate ((double) bufferMs, sampleRate);
}

void WanderingDelayLine::setDelay (float ms) noexcept
{
    float d = ms < maxDelay ? ms : maxDelay;
    const float lowest = minimumDelay();
    if (! (d >= lowest))
        d = lowest; // NaN too
    delay.target = d;
}

void WanderingDelayLine::setDepth (float ms) noexcept
{
    const float d = ms < maxDepth ? ms : maxDepth;
    depth.target = d >= 0.0f ? d : 0.0f;
}

void WanderingDelayLine::startDelayGlide() noexcept
{
    // The length can depend on the target, so setDelay has to run first.
    delay.length = delayGlideLength();
    delay.begin();
}

void WanderingDelayLine::update()
{
    ring.writeIndex = 0;
    wanderFilter.setCutoff (1.0f);
    wanderFilter.update();
    startDelayGlide();
    startDepthGlide();
}

void WanderingDelayLine::jumpToTargets() noexcept
{
    delay.jump();
    depth.jump();
    ring.writeIndex = 0;
    ring.clear();
}

void WanderingDelayLine::clearState()
{
    ring.writeIndex = 0;
    wanderFilter.clearState();
    ring.clear();
}

void WanderingDelayLine::initialise()
{
    ring.writeIndex = 0;
    wanderFilter.initialise();
}

//==============================================================================
int ModulatingTapeDelayLine::delayGlideLength() const noexcept
{
    // A 500 ms target at 48 kHz gives 0.5 x 48000 x 3 = 72000 samples.
    const double samples = std::floor ((double) delay.target * 0.001 * (double) sampleRate * 3.0);
    // The cap keeps the cast within int; NaN fails the first test and gives 1.
    return samples >= 1.0 ? (samples < 1.0e9 ? (int) samples : 1000000000) : 1;
}

int ModulatingSmearingDelayLine::delayGlideLength() const noexcept
{
    return 16384 << RateBands::bandIndex (sampleRate);
}
