#include "Dsp/Drives/Frame/DriveEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The timer polls the rebuild flag this often (the gap of silence during
    // an oversampling change is at most one period).
    constexpr int driveTimerIntervalMs = 10;

    // The frame's rows, once, for the delivery.
    constexpr auto driveFrameRows = DriveEngine::frameRows();
}

DriveEngine::DriveEngine (const char* dspName, const ParameterSpec* parameters, int numKnobs)
    : ModuleEngine (dspName, Table { parameters, numKnobs + numFrameRows, onBypass, -1 }), knobCount (numKnobs)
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
    gate.publish();
}

void DriveEngine::timerCallback()
{
    ModuleEngine::timerCallback();
    if (warmsUp)
        gate.serviceRequest ([this] {
            if (! tablesLoaded)
                return;
            // The gate is closed: the audio thread leaves the chain (and the
            // knobs' requests) alone until it opens again.
            handStoredKnobs();
            chainClearState();
            chainWarmUp (WarmUpGate::length (sampleRate));
        });
}

void DriveEngine::initialise()
{
    // A new engine's defaults reach its chain here, the first time.
    handStoredKnobs();
    inputVolumeStage.initialise();
    chainInitialise();
    // The alignment keeps its filter set: only a rebuild or prepare changes it.
}

void DriveEngine::prepare()
{
    ModuleEngine::prepare();
    startTimer (driveTimerIntervalMs);
}

void DriveEngine::allocateBodyBuffers (int numSamples, bool grow)
{
    allocate (dryLeft, numSamples, grow);
    allocate (dryRight, numSamples, grow);
}

//==============================================================================
const DriveEngine::FrameRow* DriveEngine::frameRowAt (int index) const noexcept
{
    if (isKnob (index))
        return nullptr; // a knob of the chain
    const int row = index < drive ? index : index - knobCount;
    return row >= 0 && row < numFrameRows ? &driveFrameRows[(std::size_t) row] : nullptr;
}

void DriveEngine::applyParameter (int index, float value)
{
    // A knob stays in the store until its request (or the next prepare); the
    // frame's own rows hand their value on now.
    if (const auto* row = frameRowAt (index))
        ParameterRows::store (*row, *this, value);
}

void DriveEngine::handStoredKnobs()
{
    for (int k = 0; k < knobCount; ++k)
        chainSetKnob (k, getParameter (drive + k));
}

bool DriveEngine::performRequest (int index)
{
    if (isKnob (index))
    {
        // A whole-circuit chain being warmed up on the timer is not ours to
        // touch: the request waits for the gate to open (the warm-up took
        // the store as it stood).
        if (warmsUp && ! gate.isReady())
            return false;
        chainSetKnob (index - drive, getParameter (index));
        return true;
    }

    // The frame's rows reached their targets when stored: only the hand-over is left.
    const auto* row = frameRowAt (index);
    if (row == nullptr || row->applies != ParameterApplies::handOver)
        return true;

    if (oversamplingRequest.schedule())
        startRebuild();
    return true;
}

void DriveEngine::applyOversampling (int exponent)
{
    dryAlignment.setOversampling (exponent);
    dryAlignment.clearState();
    dryAlignment.update();
    oversamplingRequest.markApplied (exponent);
}

void DriveEngine::rebuild()
{
    // The audio thread holds still: the factor asked for last is the one built.
    const int exponent = oversamplingRequest.asked();
    handStoredKnobs();
    chainRebuildOversampling (exponent);
    applyOversampling (exponent);
    warmUpAndPublish();
}

void DriveEngine::prepareBody()
{
    inputVolumeStage.jumpToTarget();
    handStoredKnobs();
    chainUpdate();
    const int exponent = oversamplingRequest.asked();
    chainPrepareOversampling (exponent);
    applyOversampling (exponent);
    warmUpAndPublish();

    inputPeak = 0.0f;
    inputPeakShared.store (0.0f, std::memory_order_relaxed);
    peakRelease = peakReleaseFor (sampleRate);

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
        std::fill (left, left + n, 0.0f);
        if (right != nullptr)
            std::fill (right, right + n, 0.0f);
    }

    // Dry/wet, with a short ramp to a new setting.
    const float target = dryWetTarget.load (std::memory_order_relaxed);
    if (target != dryWetRampTarget)
    {
        dryWetRampTarget = target;
        dryWetCount = dryWetRampLength (sampleRate);
        dryWetStep = (target - dryWetGain) / (float) dryWetCount;
    }
    for (int i = 0; i < n; ++i)
    {
        if (dryWetCount > 0)
        {
            dryWetGain = --dryWetCount == 0 ? dryWetRampTarget : dryWetGain + dryWetStep;
        }
        const float w = dryWetGain;
        left[i] = (1.0f - w) * dl[i] + w * left[i];
        if (right != nullptr)
            right[i] = (1.0f - w) * dr[i] + w * right[i];
    }
}
