#pragma once

// The bucket-brigade delay of the choruses, flangers and BBD-style delays: a
// modulated fractional delay line in double precision. The clocked BBD chip's
// delay follows the clock driven by the sweep oscillator; here the read point
// sits (delay + lfo x depth) milliseconds behind the write point and is read
// with linear interpolation. Delay and depth settings glide to new values
// (16384..131072 samples for the delay, 1024..8192 for the depth, by rate
// band), as the clock circuit's RC would, and end exactly on their targets.
//
// The read position is computed in single precision, as the sweep is: its
// rounding is part of the line's sound and is kept.
//
// Owner's order: setSampleRate (then setMaxDelay for a longer line), setDelay
// and setDepth, reset or clearState, jumpToTargets at prepare, then one
// process or processStereo per sample. Only setSampleRate and setMaxDelay
// allocate; the lfo value must lie in -1..1. Stereo shares one write index.

#include "Dsp/Base/DspBase.h"

#include <cmath>
#include <memory>

class ModulatingDelayLine : public DspBase
{
public:
    ModulatingDelayLine();

    void setSampleRate (float fs) override;
    void setMaxDelay (float ms);

    void setDelay (float ms) noexcept { targetDelay = ms < maxDelay ? ms : maxDelay; }
    void setDepth (float ms) noexcept { targetDepth = ms < maxDepth ? ms : maxDepth; }
    float getDelay() const noexcept { return targetDelay; }

    void startDelayGlide() noexcept;
    void startDepthGlide() noexcept;

    // Both glides restart; the write index returns to 0, the audio stays.
    void update() override;
    // Settings at once, no glide pending, empty buffers.
    void jumpToTargets() noexcept;
    void clearState() override;
    void initialise() override { writeIndex = 0; }

    // One sample in place; the delayed value is also written to tap.
    void process (double& sample, double& tap, float lfo) noexcept
    {
        if (length <= 0)
        {
            tap = sample;
            return;
        }
        stepGlides();
        const float pos = readPosition (lfo);
        sample = readWrite (left.get(), sample, pos);
        tap = sample;
        advance();
    }

    void processStereo (double& l, double& r, double& tapL, double& tapR, float lfoL, float lfoR) noexcept
    {
        if (length <= 0)
        {
            tapL = l;
            tapR = r;
            return;
        }
        stepGlides();
        l = readWrite (left.get(), l, readPosition (lfoL));
        tapL = l;
        r = readWrite (right.get(), r, readPosition (lfoR));
        tapR = r;
        advance();
    }

    // No delay or depth glide running: the read point is the sweep's alone.
    bool isSteady() const noexcept
    {
        return delayGlideCounter >= delayGlideLength && depthGlideCounter >= depthGlideLength;
    }

    // While steady, a loop that must go one sample at a time (a feedback
    // loop) takes the sweep's offsets of a run first (sweepOffsets: one loop
    // the compiler turns into vector code, the same float operations in the
    // same order as process), then one writeRead per sample: process's
    // delayed value, bit for bit (no tap).
    void sweepOffsets (const float* lfo, float* offsets, int n) const noexcept
    {
        const float depth = currentDepth, delay = currentDelay, fs = sampleRate;
        for (int k = 0; k < n; ++k)
            offsets[k] = (lfo[k] * depth + delay) * 0.001f * fs;
    }

    double writeRead (double input, float offset) noexcept
    {
        if (length <= 0)
            return input;
        const double out = readWrite (left.get(), input, wrapped ((float) writeIndex - offset));
        advance();
        return out;
    }

    // A loop closed through the line can still take a run's reads apart
    // from its writes where no read of the run reaches a sample the run
    // writes: readsBehind gives how many samples from the run's start, at
    // most n, read only what was written before it (offsets[k] at least
    // k + 2 behind, and short of the buffer's length); readRun gives their
    // delayed values before any of them is written, writeRun then writes
    // the run. Together, writeRead's values bit for bit (steady only).
    int readsBehind (const float* offsets, int n) const noexcept
    {
        // Beyond this a position wraps back towards the run's writes (or is
        // pinned to the write point); NaN fails both tests.
        const float far = (float) (length - 2 * maxRunBehind);
        if (n > maxRunBehind)
            n = maxRunBehind;
        int k = 0;
        while (k < n && offsets[k] >= (float) (k + 2) && offsets[k] <= far)
            ++k;
        return k;
    }

    void readRun (const float* offsets, double* out, int n) const noexcept
    {
        const double* buffer = left.get();
        const float size = (float) length;
        int w = writeIndex;
        float wf = (float) w;
        for (int k = 0; k < n; ++k)
        {
            // wrappedAt for the offsets readsBehind grants (finite, k + 2 ..
            // length - 256 behind): the position lies in (-length, w - 2],
            // so one wrap at most, and the remainder and pin never apply.
            float pos = wf - offsets[k];
            if (pos < 0.0f)
            {
                pos += size;
                if (pos >= size)
                    pos -= size;
            }
            out[k] = read (buffer, pos);
            wf += 1.0f;
            if (++w >= length)
            {
                w = 0;
                wf = 0.0f;
            }
        }
    }

    void writeRun (const double* in, int n) noexcept
    {
        double* buffer = left.get();
        for (int k = 0; k < n; ++k)
        {
            buffer[writeIndex] = in[k];
            advance();
        }
    }

    // The longest run readsBehind grants.
    static constexpr int maxRunBehind = 128;

    // A run of samples in place, one lfo value each: process sample by
    // sample (the delayed values; no tap), bit for bit.
    void processRun (double* samples, const float* lfo, int n) noexcept
    {
        if (length <= 0)
            return;
        if (! isSteady())
        {
            double unusedTap;
            for (int k = 0; k < n; ++k)
                process (samples[k], unusedTap, lfo[k]);
            return;
        }
        constexpr int chunk = 64;
        float offsets[chunk];
        for (int start = 0; start < n; start += chunk)
        {
            const int m = n - start < chunk ? n - start : chunk;
            sweepOffsets (lfo + start, offsets, m);
            double* const s = samples + start;
            for (int k = 0; k < m; ++k)
            {
                s[k] = readWrite (left.get(), s[k], wrapped ((float) writeIndex - offsets[k]));
                advance();
            }
        }
    }

    float getMaxDelay() const noexcept { return maxDelay; }
    float getMaxDepth() const noexcept { return maxDepth; }
    float getBufferTime() const noexcept { return bufferTime; }
    float getCurrentDelay() const noexcept { return currentDelay; }
    float getCurrentDepth() const noexcept { return currentDepth; }
    float getTargetDepth() const noexcept { return targetDepth; }
    int getBufferLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getDelayGlideLength() const noexcept { return delayGlideLength; }
    int getDepthGlideLength() const noexcept { return depthGlideLength; }

private:
    void allocate();

    void stepGlides() noexcept
    {
        if (delayGlideCounter < delayGlideLength)
        {
            ++delayGlideCounter;
            currentDelay += delayGlideDelta;
            if (delayGlideCounter >= delayGlideLength)
                currentDelay = targetDelay;
        }
        if (depthGlideCounter < depthGlideLength)
        {
            ++depthGlideCounter;
            currentDepth += depthGlideDelta;
            if (depthGlideCounter >= depthGlideLength)
                currentDepth = targetDepth;
        }
    }

    // Single precision, in the order written: the rounding is the line's own.
    float readPosition (float lfo) const noexcept
    {
        return wrapped ((float) writeIndex - (lfo * currentDepth + currentDelay) * 0.001f * sampleRate);
    }

    // A read position brought into [0, length).
    float wrapped (float pos) const noexcept { return wrappedAt (pos, writeIndex); }

    // The same for the write point at index.
    float wrappedAt (float pos, int index) const noexcept
    {
        const float n = (float) length;
        if (pos < 0.0f)
            pos += n;
        // The remainder modulo n: one exact subtraction for the positions a
        // line meets (below 2 n), the library remainder beyond.
        if (pos >= n)
            pos = pos < 2.0f * n ? pos - n : std::fmod (pos, n);
        // An lfo outside -1..1 (or a non-finite one) must not read outside
        // the buffer: such positions are pinned to the write point.
        if (! (pos >= 0.0f && pos < n))
            pos = (float) index;
        return pos;
    }

    double readWrite (double* buffer, double input, float pos) const noexcept
    {
        buffer[writeIndex] = input;
        return read (buffer, pos);
    }

    double read (const double* buffer, float pos) const noexcept
    {
        // pos is in [0, length) (readPosition), so truncation is the floor.
        int i = (int) pos;
        if (i >= length)
            i = length - 1;
        const double f = (double) (pos - (float) i);
        const int j = i + 1 == length ? 0 : i + 1;
        return (1.0 - f) * buffer[i] + f * buffer[j];
    }

    void advance() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    float maxDelay = 2000.0f;
    float bufferTime = 2110.0f;
    float maxDepth = 100.0f;
    float targetDelay = 0.0f;
    float currentDelay = 0.0f;
    float delayGlideDelta = 0.0f;
    int delayGlideCounter = 0;
    int delayGlideLength = 32768;
    float targetDepth = 0.0f;
    float currentDepth = 0.0f;
    float depthGlideDelta = 0.0f;
    int depthGlideCounter = 0;
    int depthGlideLength = 2048;
    std::unique_ptr<double[]> left, right;
    int length = 0;
    int writeIndex = 0;
};
