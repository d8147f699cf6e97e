#pragma once

// Volume: a volume pedal. The Level knob turns into a gain through one of
// four pot tapers (Linear, Log, AntiLog and a W-shaped taper read from a
// breakpoint table), times a maximum output of x1, x2 or x4; the gain moves
// to a new setting along a linear ramp (SmoothVolumeFx, 1024..8192 samples by
// rate band), and a phase switch inverts the signal, gliding from one
// polarity to the other through silence over 4.5 ms (the on/off fade's
// length), so that the flip never steps.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Processor/Module/SmoothVolume.h"

#include <atomic>

class Volume : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        potType,
        maxOutputType,
        level,
        phaseOn,
        numVolumeParameters
    };

    enum Taper
    {
        linear,
        log,
        antiLog,
        wTaper
    };

    static const ParameterSpec parameters[numVolumeParameters];

    Volume();

    void setSampleRate (float rate) override;
    void initialise() override;

    // What the panel shows (any thread).
    int getPotType() const noexcept { return potTypeShown.load (std::memory_order_relaxed); }
    int getMaxOutputType() const noexcept { return maxOutputShown.load (std::memory_order_relaxed); }

    // The gain of a taper at a level (0..1), times the maximum output 0..2.
    static float gainOf (int taper, int maxOutput, float levelValue) noexcept;

    float getCurrentGain() const noexcept { return volumeRamp.getCurrentGain(); }
    float getPhaseGain() const noexcept { return phaseGain; }

protected:
    void applyEffectParameter (int index, float value) override;
    bool performRequest (int index) override;
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    void computeGain() noexcept;
    float phaseTarget() const noexcept { return getParameter (phaseOn) > 0.5f ? -1.0f : 1.0f; }
    void startPhaseGlide() noexcept;

    SmoothVolumeFx volumeRamp;
    // Audio thread: the polarity in use and its glide.
    float phaseGain = 1.0f, phaseStep = 0.0f;
    int phaseCount = 0;
    std::atomic<int> potTypeShown { 0 }, maxOutputShown { 0 };
};
