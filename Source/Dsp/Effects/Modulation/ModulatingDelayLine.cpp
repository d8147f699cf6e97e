/*
 * Sets up and resets a stereo modulated delay line whose per-sample reads and writes are inline in
 * the header. A new sample rate or maximum delay resizes both buffers through allocate. Setters
 * only store targets; the glide starts turn them into per-sample slopes, while jumpToTargets
 * applies them at once and empties the buffers.
 */
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"

#include "Dsp/Base/RateBands.h"

#include <algorithm>

ModulatingDelayLine::ModulatingDelayLine() : DspBase ("DspBase")
{
    // length is still 0 here, so no buffer is touched.
    ModulatingDelayLine::clearState();
    ModulatingDelayLine::initialise();
}

void ModulatingDelayLine::setSampleRate (float fs)
{
    sampleRate = fs;
    const int band = RateBands::bandIndex (fs);
    // Glide counters and slopes are not rescaled, so a glide start or jumpToTargets should follow
    // a rate change.
    delayGlideLength = 16384 << band;
    depthGlideLength = 1024 << band;
    allocate();
}

void ModulatingDelayLine::setMaxDelay (float ms)
{
    maxDelay = ms;
    // Room for the deepest sweep plus 10 ms of margin: 2000 ms gives 2000 + 100 + 10 = 2110 ms.
    bufferTime = ms + maxDepth + 10.0f;
    allocate();
}

void ModulatingDelayLine::allocate()
{
    const double samples = (double) bufferTime * 0.001 * (double) sampleRate;
    // A rate or time that gives no usable length leaves the line empty (it
    // then passes its input); one sample would make every read the write.
    length = samples >= 2.0 && samples < 1.0e9 ? (int) samples : 0;
    left.reset (length > 0 ? new double[(size_t) length] : nullptr);
    right.reset (length > 0 ? new double[(size_t) length] : nullptr);
    if (length > 0)
    {
        // new double[] leaves its values uninitialised, so both buffers must be zeroed before the
        // first read.
        std::fill (left.get(), left.get() + length, 0.0);
        std::fill (right.get(), right.get() + length, 0.0);
    }
    // A shorter buffer could leave the write index past its end.
    if (writeIndex >= length)
        writeIndex = 0;
}

void ModulatingDelayLine::startDelayGlide() noexcept
{
    delayGlideCounter = 0;
    // From 10 to 20 ms over 32768 samples, each step adds about 0.0003 ms; stepGlides sets the
    // exact target on the last one.
    delayGlideDelta = (targetDelay - currentDelay) / (float) delayGlideLength;
}

void ModulatingDelayLine::startDepthGlide() noexcept
{
    depthGlideCounter = 0;
    depthGlideDelta = (targetDepth - currentDepth) / (float) depthGlideLength;
}

void ModulatingDelayLine::update()
{
    startDelayGlide();
    startDepthGlide();
    writeIndex = 0;
}

void ModulatingDelayLine::jumpToTargets() noexcept
{
    currentDelay = targetDelay;
    currentDepth = targetDepth;
    // A counter equal to its length marks the glide finished, so isSteady holds.
    delayGlideCounter = delayGlideLength;
    depthGlideCounter = depthGlideLength;
    delayGlideDelta = 0.0f;
    depthGlideDelta = 0.0f;
    clearState();
}

void ModulatingDelayLine::clearState()
{
    writeIndex = 0;
    if (length > 0)
    {
        std::fill (left.get(), left.get() + length, 0.0);
        std::fill (right.get(), right.get() + length, 0.0);
    }
}
