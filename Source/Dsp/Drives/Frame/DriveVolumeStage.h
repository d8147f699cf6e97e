#pragma once

// The output volume of a drive pedal: the Level knob times the pedal's
// fixed factor, reached by a straight ramp over 1024/2048/4096/8192 samples
// (by rate band). After initialise the gain stands at 0, so a freshly reset
// pedal ramps its output up from silence; a new target mid-ramp ramps on
// from the gain reached. The gain advances before it is applied, so the
// first sample of a ramp already carries one step.
//
// The target is the stage's copy of Level (times the factor), plain: the
// engine sets it on the audio thread at a block start, or out of the audio
// path; the block that follows notices the change.

#include "Dsp/Blocks/RateBands.h"
#include "Dsp/Base/DspBase.h"

class DriveVolumeStage final : public FxModuleBase
{
public:
    DriveVolumeStage()
    {
        DriveVolumeStage::setSampleRate (44100.0f);
        DriveVolumeStage::clearState();
        DriveVolumeStage::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        rampLength = RateBands::rampLength (rate);
        rampPosition = rampLength;
    }

    void initialise() override
    {
        rampPosition = 0;
        rampStep = 0.0f;
        currentGain = 0.0f;
        lastTarget = 0.0f;
    }

    void setTargetGain (float gain) noexcept { targetGain = gain; }
    float getTargetGain() const noexcept { return targetGain; }
    float getCurrentGain() const noexcept { return currentGain; }
    int getRampLength() const noexcept { return rampLength; }

    void processMono (float* samples, int numSamples) override
    {
        noticeTarget();
        for (int i = 0; i < numSamples; ++i)
        {
            advance();
            samples[i] *= currentGain;
        }
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        noticeTarget();
        for (int i = 0; i < numSamples; ++i)
        {
            advance();
            left[i] *= currentGain;
            right[i] *= currentGain;
        }
    }

private:
    void noticeTarget() noexcept
    {
        float t = targetGain;
        if (! (t == t))
            t = 0.0f; // never ramp towards NaN
        if (t != lastTarget)
        {
            rampPosition = 0;
            lastTarget = t;
            rampStep = (t - currentGain) / (float) rampLength;
        }
    }

    void advance() noexcept
    {
        if (rampPosition < rampLength)
        {
            currentGain += rampStep;
            if (++rampPosition == rampLength)
                currentGain = lastTarget; // no rounding drift at the end
        }
    }

    float targetGain = 0.0f;
    int rampPosition = 0;
    int rampLength = 1024;
    float rampStep = 0.0f;
    float currentGain = 0.0f;
    float lastTarget = 0.0f;
};

// The output volume stages of six pedals are this one class.
using LittleGreenVolumeStage = DriveVolumeStage;
using Distortion3VolumeStage = DriveVolumeStage;
using DS1VolumeStage = DriveVolumeStage;
using CrunchBoxVolumeStage = DriveVolumeStage;
using RatVolumeStage = DriveVolumeStage;
using BigMuffVolumeStage = DriveVolumeStage;
