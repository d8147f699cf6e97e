#pragma once

// Click-free gain changes: the applied gain moves to a new target along a
// straight line over 1024/2048/4096/8192 samples, chosen by sample-rate band.
//
// SmoothVolume   one double sample at a time; ramps only when its owner asks
//                (amp, modulation, delay and reverb engines).
// SmoothVolumeFx float blocks in place; notices a new target at the start of a
//                block and starts a ramp by itself (processor, container,
//                pedals, utilities).
//
// The first ramp after construction or reset jumps straight to the target.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Blocks/RateBands.h"

#include <atomic>
#include <cstdint>

namespace GainRamp
{
    // One sample of a ramp of `length` steps: the gain moves by `step` and
    // lands exactly on `target` at the last one; past it, it stays.
    template <class Gain, class Count>
    inline void advance (Gain& current, Count& count, int length, Gain step, Gain target) noexcept
    {
        if (count < length)
        {
            ++count;
            current += step;
            if (count == length)
                current = target;
        }
    }
}

class SmoothVolume : public CommonBase
{
public:
    SmoothVolume() = default;

    void setSampleRate (float rate) override
    {
        CommonBase::setSampleRate (rate);
        rampLength = RateBands::rampLength (rate);
        rampLengthD = (double) rampLength;
    }

    void reset() override { resetRamp(); }

    void setTargetGain (float gain) noexcept { target = (double) gain; }
    double getTargetGain() const noexcept { return target; }
    double getCurrentGain() const noexcept { return current; }
    int getRampLength() const noexcept { return rampLength; }

    void startRamp() noexcept
    {
        if (firstRamp)
        {
            current = target;
            firstRamp = false;
        }
        step = (1.0 / rampLengthD) * (target - current);
        count = 0;
    }

    void jumpToTarget() noexcept
    {
        current = target;
        count = (int16_t) rampLength;
        step = 0.0;
    }

    void resetRamp() noexcept
    {
        firstRamp = true;
        count = 0;
        current = 0.0;
        step = 0.0;
    }

    void clearState() noexcept { }

    // The steps of a run: the ramp's state in a local object (registers)
    // instead of the members read and written every sample. next () gives
    // the gain processSample / processStereoSample applies to that sample,
    // bit for bit; keep () hands the state back.
    struct Steps
    {
        double current, target, step;
        int count, length;

        double next() noexcept
        {
            GainRamp::advance (current, count, length, step, target);
            return current;
        }
    };

    Steps steps() const noexcept { return { current, target, step, (int) count, rampLength }; }

    void keep (const Steps& s) noexcept
    {
        current = s.current;
        count = (int16_t) s.count;
    }

    void processSample (double& sample) override
    {
        advance();
        sample *= current;
    }

    void processStereoSample (double& left, double& right) override
    {
        advance();
        left *= current;
        right *= current;
    }

private:
    void advance() noexcept { GainRamp::advance (current, count, rampLength, step, target); }

    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int16_t count = 0;
    bool firstRamp = true;
    int rampLength = 2048;
    double rampLengthD = 2048.0;
};

class SmoothVolumeFx : public FxModuleBase
{
public:
    SmoothVolumeFx()
    {
        SmoothVolumeFx::clearState();
        SmoothVolumeFx::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        rampLength = RateBands::rampLength (rate);
    }

    void initialise() override
    {
        firstRamp = true;
        count = 0;
        current = 0.0f;
        step = 0.0f;
    }

    // Starts a ramp from the current gain to the target.
    void update() override
    {
        const float t = target.load (std::memory_order_relaxed);
        if (firstRamp)
        {
            current = t;
            firstRamp = false;
        }
        step = (1.0f / (float) rampLength) * (t - current);
        count = 0;
        rampTarget = t;
    }

    // May be called from any thread; the next block notices the change.
    void setTargetGain (float gain) noexcept { target.store (gain, std::memory_order_relaxed); }
    float getTargetGain() const noexcept { return target.load (std::memory_order_relaxed); }
    float getCurrentGain() const noexcept { return current; }
    int getRampLength() const noexcept { return rampLength; }
    bool isRamping() const noexcept { return count < rampLength; }

    // The gain stands at its target from here on (a prepare); the next
    // target glides to, as any later one does.
    void jumpToTarget() noexcept
    {
        const float t = target.load (std::memory_order_relaxed);
        firstRamp = false;
        current = t;
        lastTarget = t;
        rampTarget = t;
        count = (int16_t) rampLength;
        step = 0.0f;
    }

    void processMono (float* samples, int numSamples) override
    {
        noticeTarget();
        if (count >= rampLength)
        {
            applySettled (samples, numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            advance();
            samples[i] *= current;
        }
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        noticeTarget();
        if (count >= rampLength)
        {
            applySettled (left, numSamples);
            applySettled (right, numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            advance();
            left[i] *= current;
            right[i] *= current;
        }
    }

private:
    // No ramp running: the gain is constant, so the loop has no branch and
    // compiles to vector code.
    void applySettled (float* samples, int numSamples) const noexcept
    {
        const float gain = current;
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gain;
    }

    void noticeTarget() noexcept
    {
        const float t = target.load (std::memory_order_relaxed);
        if (! (lastTarget == t)) // NaN counts as a change
        {
            update();
            lastTarget = t;
        }
    }

    void advance() noexcept { GainRamp::advance (current, count, rampLength, step, rampTarget); }

    float current = 0.0f;
    std::atomic<float> target { 0.0f };
    float rampTarget = 0.0f; // the target the running ramp ends on
    float lastTarget = -1.0f;
    float step = 0.0f;
    int16_t count = 0;
    bool firstRamp = true;
    int rampLength = 2048;
};
