/*
 * Runs a pedal's circuit between an input gain and a dry/wet mix, on top of the module frame's
 * fades and rebuilds. Settings arrive through applyParameter, mostly as atomics that a block or a
 * rebuild reads later. An oversampling change goes from performRequest to a rebuild, which sets
 * the circuit and the dry path to the same factor so the two stay aligned. A circuit that needs
 * warming up sits behind a gate: clearing it leaves a request, the timer runs it on silence, and
 * processBody plays it once the gate lets it in.
 */
#include "Dsp/Drives/DriveEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    using K = ParameterKind;
    // The position in this list is the exponent of the factor: a stored value of 2/3 gives step 2,
    // which is 4x.
    constexpr const char* oversamplingChoices = "1x, 2x, 4x, 8x";

    // The timer polls the rebuild flag this often (the gap of silence during
    // an oversampling change is at most one period).
    constexpr int driveTimerIntervalMs = 10;
}

// The rows stand in the order of the Parameter enum, because applyParameter tells them apart by
// index alone.
const ParameterSpec DriveEngine::overdriveParameters[numDriveParameters] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
    { "Overdrive", K::continuous, 0, 0.5f, -1, "Overdrive" },
    { "Tone", K::continuous, 0, 0.5f, -1, "Tone" },
    { "Level", K::continuous, 0, 0.5f, -1, "Level" },
    { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, oversamplingChoices },
};

const ParameterSpec DriveEngine::distortionParameters[numDriveParameters] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
    { "Distortion", K::continuous, 0, 0.5f, -1, "Distortion" },
    { "Tone", K::continuous, 0, 0.5f, -1, "Tone" },
    { "Level", K::continuous, 0, 0.5f, -1, "Level" },
    { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, oversamplingChoices },
};

const ParameterSpec DriveEngine::fuzzParameters[numDriveParameters] = {
    { "OnBypass", K::toggle, 0, 1.0f, -1, "On" },
    { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" },
    { "Fuzz", K::continuous, 0, 0.5f, -1, "Fuzz" },
    { "Tone", K::continuous, 0, 0.5f, -1, "Tone" },
    { "Level", K::continuous, 0, 0.5f, -1, "Level" },
    { "DryWet", K::continuous, 0, 1.0f, -1, "Dry/Wet" },
    { "Oversampling", K::choice, 3, 0.0f, -1, "Oversampling", nullptr, oversamplingChoices },
};

// The four added to the knobs are on/off, input volume, dry/wet and oversampling: three knobs make
// seven parameters.
DriveEngine::DriveEngine (const char* dspName, const ParameterSpec* parameters, int numKnobs)
    : ModuleEngine (dspName, Table { parameters, numKnobs + 4, onBypass, -1 }), knobCount (numKnobs)
{
}

//==============================================================================
void DriveEngine::setSampleRate (float rate)
{
    ModuleEngine::setSampleRate (rate);
    inputVolumeStage.setSampleRate (rate);
    chainSetSampleRate (rate);
    dryAlignment.setSampleRate (rate);
}

void DriveEngine::clearState()
{
    inputVolumeStage.clearState();
    // A warm-up chain is cleared (and warmed up) by the timer: this may be
    // the audio thread at the end of a fade to bypass.
    if (warmsUp)
        gate.requestWarmUp();
    else
        chainClearState();
    dryAlignment.clearState();
}

void DriveEngine::warmUpAndPublish()
{
    if (! warmsUp)
        return;
    if (tablesLoaded)
        chainWarmUp (WarmUpGate::length (sampleRate));
    // The gate opens even without tables; processBody then returns silence before it reaches the
    // gate.
    gate.publish();
}

void DriveEngine::timerCallback()
{
    ModuleEngine::timerCallback();
    if (warmsUp)
        gate.serviceRequest ([this] {
            if (! tablesLoaded)
                return;
            // Cleared first, so that the warm-up settles from a known state and not from the tail
            // of the last sound.
            chainClearState();
            chainWarmUp (WarmUpGate::length (sampleRate));
        });
}

void DriveEngine::initialise()
{
    inputVolumeStage.initialise();
    chainInitialise();
    // The alignment keeps its filter set: only a rebuild or prepare changes it.
}

void DriveEngine::prepare()
{
    ModuleEngine::prepare();
    startTimer (driveTimerIntervalMs);
}

// processBody copies its n samples into these buffers without a check, so they must hold the
// longest block it is given.
void DriveEngine::allocateBodyBuffers (int numSamples, bool grow)
{
    allocate (dryLeft, numSamples, grow);
    allocate (dryRight, numSamples, grow);
}

//==============================================================================
void DriveEngine::applyParameter (int index, float value)
{
    // The middle of the knob is unity gain: 0.5 gives 1, and 1 gives 2.
    if (index == inputVolume)
        inputVolumeStage.setTargetGain (2.0f * value);
    else if (index >= drive && index < drive + knobCount)
        chainSetKnob (index, value);
    else if (index == dryWetIndex())
        dryWetTarget.store (value, std::memory_order_relaxed);
    else if (index == oversamplingIndex())
        requestedExponent.store (stepOf (value, 3), std::memory_order_relaxed);
}

bool DriveEngine::performRequest (int index)
{
    if (index != oversamplingIndex())
        return true; // knobs reach their stages at the start of the block

    const int requested = requestedExponent.load (std::memory_order_relaxed);
    // Compared with the factor on its way, not the one in force: going from 0 to 2 and back to 0
    // before the rebuild still counts as a change.
    if (requested == scheduledExponent)
        return true;
    scheduledExponent = requested;
    startRebuild();
    return true;
}

void DriveEngine::applyOversampling (int exponent)
{
    dryAlignment.setOversampling (exponent);
    dryAlignment.clearState();
    dryAlignment.update();
    appliedExponent.store (exponent, std::memory_order_relaxed);
    // The rebuild may have read a newer request than the one that started it, so the record
    // follows what was really built.
    scheduledExponent = exponent;
}

void DriveEngine::rebuild()
{
    // The audio thread holds still: the factor asked for last is the one built.
    const int exponent = requestedExponent.load (std::memory_order_relaxed);
    // The order matters: both paths get their new filters first, then the warm-up runs through
    // them, and the gate opens last.
    chainRebuildOversampling (exponent);
    applyOversampling (exponent);
    warmUpAndPublish();
}

void DriveEngine::prepareBody()
{
    inputVolumeStage.jumpToTarget();
    chainUpdate();
    const int exponent = requestedExponent.load (std::memory_order_relaxed);
    chainPrepareOversampling (exponent);
    applyOversampling (exponent);
    warmUpAndPublish();

    inputPeak = 0.0f;
    inputPeakShared.store (0.0f, std::memory_order_relaxed);
    // The decay factor depends on the rate: at 48 kHz it is exp(-1/9600), so a peak falls to about
    // 37% in 0.2 s.
    peakRelease = peakReleaseFor (sampleRate);

    // Playback starts at the stored mix; a count of zero means no ramp is running.
    dryWetGain = dryWetRampTarget = dryWetTarget.load (std::memory_order_relaxed);
    dryWetStep = 0.0f;
    dryWetCount = 0;
}

//==============================================================================
void DriveEngine::processBody (float* left, float* right, int n)
{
    // Without its diode table the pedal has nothing to play: silence where
    // it would sound (the frame still fades and bypasses around it).
    if (! tablesLoaded)
    {
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
        return;
    }

    float* dl = dryLeft.get();
    float* dr = right != nullptr ? dryRight.get() : nullptr;
    // Copied before the input gain, so InputVolume does not change the dry level.
    std::copy (left, left + n, dl);
    if (right != nullptr)
    {
        std::copy (right, right + n, dr);
        dryAlignment.processStereo (dl, dr, n);
        inputVolumeStage.processStereo (left, right, n);
    }
    else
    {
        dryAlignment.processMono (dl, n);
        inputVolumeStage.processMono (left, n);
    }

    // Input meter after the gain.
    for (int i = 0; i < n; ++i)
    {
        float a = std::abs (left[i]);
        if (right != nullptr)
            a = std::max (a, std::abs (right[i]));
        a = std::min (a, 1.0f);
        if (a > inputPeak)
        {
            inputPeak = a;
        }
        else
        {
            inputPeak *= peakRelease;
            // Below the floor the peak becomes exactly zero, which ends a decay that would
            // otherwise creep on through ever smaller values.
            if (inputPeak < meterFloor)
                inputPeak = 0.0f;
        }
    }
    inputPeakShared.store (inputPeak, std::memory_order_relaxed);

    // A warm-up chain not yet warmed up is left alone (silent wet path).
    if (! warmsUp)
    {
        chainProcess (left, right, n);
    }
    else if (gate.enter())
    {
        chainProcess (left, right, n);
        gate.fadeIn (left, right, n, bypassFadeLength (sampleRate));
    }
    else
    {
        // Just the wet signal is silenced; the mix below still runs, so at DryWet 0.3 the dry part
        // is heard at 0.7.
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
    }

    // Dry/wet, with a short ramp to a new setting.
    const float target = dryWetTarget.load (std::memory_order_relaxed);
    // Compared with the ramp's target and not the current gain, so a ramp that spans several
    // blocks is not restarted by each of them.
    if (target != dryWetRampTarget)
    {
        dryWetRampTarget = target;
        dryWetCount = dryWetRampLength (sampleRate);
        // Starts from the gain reached, so a turn during a ramp makes no jump: 1 to 0.5 over 200
        // samples steps by -0.0025. The length is at least 1, so the division is defined.
        dryWetStep = (target - dryWetGain) / (float) dryWetCount;
    }
    for (int i = 0; i < n; ++i)
    {
        if (dryWetCount > 0)
        {
            // The last step takes the target itself, so rounding errors from the repeated
            // additions do not remain in the mix.
            dryWetGain = --dryWetCount == 0 ? dryWetRampTarget : dryWetGain + dryWetStep;
        }
        const float w = dryWetGain;
        left[i] = (1.0f - w) * dl[i] + w * left[i];
        if (right != nullptr)
            right[i] = (1.0f - w) * dr[i] + w * right[i];
    }
}
