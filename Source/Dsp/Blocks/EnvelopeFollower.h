#pragma once

// Envelope follower for envelope filters and auto-wahs: turns the level of an
// audio signal into a control value.
//
//   d        = |sensitivity * input|
//   peak     = max(d, peak * (1 - release))      instant attack, exponential release
//   smoothed = smoothed + (peak - smoothed) * attack
//   control  = 10 Hz one-pole low-pass of (control + smoothed)
//
// with coefficient = 1 - exp(-1 / (fs * max(time, 0.5 ms) * 0.001)), so each
// time is the time constant of its exponential. Level and envelope are single
// precision, one peak and one smoothed value per channel. The decaying values
// pass through a 1e-20 flush so that a long silence ends in zero, not in
// subnormal numbers.

#include "Dsp/Blocks/OnePole.h"

#include <cmath>

class EnvelopeFollower
{
public:
    EnvelopeFollower() noexcept
    {
        initialise();
        clearState();
    }

    void setSampleRate (float rate) noexcept
    {
        sampleRate = rate;
        lowpass.setSampleRate (rate);
        lowpass.setCutoff (10.0f);
        lowpass.update();
    }

    float getSampleRate() const noexcept { return sampleRate; }

    void clearState() noexcept
    {
        peakL = peakR = 0.0f;
        smoothedL = smoothedR = 0.0f;
        lowpass.clearState();
    }

    void initialise() noexcept
    {
        lowpass.initialise();
        lowpass.setCutoff (10.0f);
        lowpass.update();
    }

    void setSensitivity (float gain) noexcept { sensitivity = gain; }
    void setAttack (float milliseconds) noexcept { attackMs = milliseconds; }
    void setRelease (float milliseconds) noexcept { releaseMs = milliseconds; }

    void updateAttack() noexcept { attackCoefficient = coefficientFor (attackMs); }
    void updateRelease() noexcept { releaseCoefficient = coefficientFor (releaseMs); }
    void update() noexcept { }

    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    float getPeak (int channel) const noexcept { return channel == 0 ? peakL : peakR; }
    float getEnvelope (int channel) const noexcept { return channel == 0 ? smoothedL : smoothedR; }

    // Adds the envelope of `input` to *control and smooths the sum, in place.
    void processMono (double input, float* control) noexcept
    {
        *control += follow (input, peakL, smoothedL);
        lowpass.lowpassMonoFloat (*control);
    }

    void processStereo (double left, double right, float* leftControl, float* rightControl) noexcept
    {
        *leftControl += follow (left, peakL, smoothedL);
        *rightControl += follow (right, peakR, smoothedR);
        lowpass.lowpassStereoFloat (*leftControl, *rightControl);
    }

    // Whether processMono with this control (processStereo with it on both
    // channels, when stereo) leaves every state as it is, so that each
    // further call gives the same control: no sensitivity, no envelope left,
    // and the 10 Hz smoothing at a fixed point for that control. The caller
    // may then take heldControl once for a whole block.
    bool holds (float control, bool stereo) const noexcept
    {
        if (! (sensitivity == 0.0f && peakL == 0.0f && smoothedL == 0.0f))
            return false;
        if (stereo && ! (peakR == 0.0f && smoothedR == 0.0f))
            return false;
        // What the call adds (the envelope, 0) and the smoothing's step.
        const double in = (double) (control + 0.0f);
        const auto fixed = [this, in] (double state) {
            return OnePoleDetail::flushTiny (lowpass.getB0() * in - lowpass.getA1() * state) == state;
        };
        return fixed (lowpass.getLeftState()) && (! stereo || fixed (lowpass.getRightState()));
    }

    // The control a holding follower gives on a channel (0 left, 1 right).
    float heldControl (int channel) const noexcept
    {
        return (float) (channel == 0 ? lowpass.getLeftState() : lowpass.getRightState());
    }

    // Another follower's settings and state, as if this one had heard what
    // it heard (the sample rate apart).
    void takeStateOf (const EnvelopeFollower& other) noexcept
    {
        sensitivity = other.sensitivity;
        attackMs = other.attackMs;
        releaseMs = other.releaseMs;
        attackCoefficient = other.attackCoefficient;
        releaseCoefficient = other.releaseCoefficient;
        peakL = other.peakL;
        peakR = other.peakR;
        smoothedL = other.smoothedL;
        smoothedR = other.smoothedR;
        lowpass.setStates (other.lowpass.getLeftState(), other.lowpass.getRightState());
    }

    // The 10 Hz smoothing at rest on a control (both channels), as if it had
    // been given that control for ever: a follower started from its clean
    // state otherwise carries the control up from 0.
    void settleOn (float control) noexcept { lowpass.setStates ((double) control, (double) control); }

    // 1 - exp(-1 / (fs * max(time, 0.5) * 0.001)) in single precision.
    float coefficientFor (float milliseconds) const noexcept
    {
        const float t = milliseconds >= 0.5f ? milliseconds : 0.5f; // NaN counts as 0.5 ms too
        return 1.0f - std::exp (-1.0f / (sampleRate * t * 0.001f));
    }

private:
    static float flushTiny (float v) noexcept { return (v + 1e-20f) - 1e-20f; }

    float follow (double input, float& peak, float& smoothed) const noexcept
    {
        const float d = (float) std::abs ((double) sensitivity * input);
        const float released = flushTiny (peak - peak * releaseCoefficient);
        peak = d > released ? d : released;
        smoothed = flushTiny (smoothed + (peak - smoothed) * attackCoefficient);
        return smoothed;
    }

    float sampleRate = 44100.0f;
    float sensitivity = 1.0f;
    float attackMs = 10.0f, releaseMs = 100.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float peakL = 0.0f, peakR = 0.0f;
    float smoothedL = 0.0f, smoothedR = 0.0f;
    OnePole lowpass;
};
