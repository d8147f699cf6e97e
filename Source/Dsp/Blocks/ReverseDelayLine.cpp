/*
 * Sets up what the per-sample process() runs on: ring size, glide lengths and the window derived
 * from the glided delay. Setters only store clamped targets; starting a glide or jumping puts them
 * into effect. Rate and maximum-delay changes reallocate the ring.
 */
#include "Dsp/Blocks/ReverseDelayLine.h"
#include "Dsp/Base/RateBands.h"

ModulatingReverseDelayLine::ModulatingReverseDelayLine() : DspBase ("DspBase")
{
    // At 44100 Hz (band 1) this is 32768 samples, about 0.74 s.
    delay.length = 16384 << RateBands::bandIndex (sampleRate);
    depth.length = RateBands::rampLength (sampleRate);
    ring.allocate ((double) bufferMs, sampleRate);
    ModulatingReverseDelayLine::reset();
}

void ModulatingReverseDelayLine::setSampleRate (float fs)
{
    DspBase::setSampleRate (fs);
    delay.length = 16384 << RateBands::bandIndex (fs);
    depth.length = RateBands::rampLength (fs);
    ring.allocate ((double) bufferMs, fs);
}

void ModulatingReverseDelayLine::setMaxDelay (float ms)
{
    maxDelay = ms;
    bufferMs = 2.0f * ms + maxDepth + marginMs;
    ring.allocate ((double) bufferMs, sampleRate);
}

void ModulatingReverseDelayLine::setDelay (float ms) noexcept
{
    const float d = ms < maxDelay ? ms : maxDelay;
    delay.target = d >= 0.0f ? d : 0.0f;
}

void ModulatingReverseDelayLine::setDepth (float ms) noexcept
{
    const float d = ms < maxDepth ? ms : maxDepth;
    depth.target = d >= 0.0f ? d : 0.0f;
}

void ModulatingReverseDelayLine::deriveWindow() noexcept
{
    const float samples = delay.value * 0.001f * sampleRate;
    // The range test comes first because casting NaN or an oversized float to int is undefined.
    windowLength = samples >= 0.0f && samples < 2.0e9f ? (int) samples : 0;
    inverseWindowLength = windowLength > 1 ? 1.0f / (float) windowLength : 1.0f;
    const float shortChunk = shortChunkMs * 0.001f * sampleRate;
    // 5 ms at 48 kHz: about 240 / 480 = 0.5, scale 2, so the window's ends stay at 0.5 - 2 x 0.25
    // = 0.
    shortChunkGain = (float) windowLength < shortChunk ? (float) windowLength / shortChunk : 1.0f;
    windowScale = 4.0f * shortChunkGain;
    // Past the end of a shortened window the parabola would go negative.
    if (windowPosition > windowLength)
        windowPosition = windowLength; // the next sample starts a new chunk
}

void ModulatingReverseDelayLine::restartIndices() noexcept
{
    ring.writeIndex = 0;
    head = 0;
    windowPosition = 0;
    deriveWindow();
}

void ModulatingReverseDelayLine::update()
{
    restartIndices();
    startDelayGlide();
    startDepthGlide();
}

void ModulatingReverseDelayLine::jumpToTargets() noexcept
{
    delay.jump();
    depth.jump();
    // Follows the jumps so that the window is derived from the new delay.
    restartIndices();
    ring.clear();
}

void ModulatingReverseDelayLine::clearState()
{
    restartIndices();
    ring.clear();
}

void ModulatingReverseDelayLine::initialise()
{
    ring.writeIndex = 0;
    head = 0;
    windowLength = 0;
    // Keeps the reversed output silent until deriveWindow() runs.
    shortChunkGain = windowScale = 0.0f;
    windowPosition = 0;
}
