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
#include "Dsp/Drives/Frame/GainGlide.h"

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
        gain.setLength (RateBands::rampLength (rate));
    }

    void initialise() override { gain.standAt (0.0f); }

    void setTargetGain (float g) noexcept { targetGain = g; }
    float getTargetGain() const noexcept { return targetGain; }
    float getCurrentGain() const noexcept { return gain.getCurrent(); }
    int getRampLength() const noexcept { return gain.getLength(); }

    void processMono (float* samples, int numSamples) override
    {
        noticeTarget();
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gain.next();
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        noticeTarget();
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = gain.next();
            left[i] *= g;
            right[i] *= g;
        }
    }

private:
    void noticeTarget() noexcept
    {
        const float t = targetGain;
        gain.glideTo (t == t ? t : 0.0f); // never towards NaN
    }

    float targetGain = 0.0f;
    GainGlide gain;
};

// The output volume stages of six pedals are this one class.
using LittleGreenVolumeStage = DriveVolumeStage;
using Distortion3VolumeStage = DriveVolumeStage;
using DS1VolumeStage = DriveVolumeStage;
using CrunchBoxVolumeStage = DriveVolumeStage;
using RatVolumeStage = DriveVolumeStage;
using BigMuffVolumeStage = DriveVolumeStage;
