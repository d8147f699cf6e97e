#pragma once

// Volume: a volume pedal. The Level knob turns into a gain through one of
// four pot tapers (Linear, Log, AntiLog and a W-shaped taper read from a
// breakpoint table), times a maximum output of x1, x2 or x4; the gain moves
// to a new setting along a linear ramp (SmoothVolumeFx, 1024..8192 samples by
// rate band), and a phase switch inverts the signal, gliding from one
// polarity to the other through silence over 4.5 ms (the on/off fade's
// length), so that the flip never steps.

#include "Dsp/Effects/Utility/VolumeRampEngine.h"

#include <atomic>

class Volume : public VolumeRampEngine
{
    // What the rows drive: the taper and the maximum shown at once (any
    // thread); at block start the gain's ramp and the polarity's glide.
    void showPotType (float value) noexcept;
    void showMaxOutput (float value) noexcept;
    void computeGain() noexcept;
    void startPhaseGlide() noexcept;

    using Rows = EffectRows<Volume>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::design<&Volume::computeGain> (
            Rows::setAtOnce<&Volume::showPotType> (Rows::choice ("PotType", "Pot Type", "Linear, Log, AntiLog, W-Taper"))),
        Rows::design<&Volume::computeGain> (
            Rows::setAtOnce<&Volume::showMaxOutput> (Rows::choice ("MaxOutputType", "Max Output", "0 dB, +6 dB, +12 dB"))),
        Rows::design<&Volume::computeGain> (Rows::knob ("Level", "Level", 1.0f)),
        Rows::design<&Volume::startPhaseGlide> (Rows::toggle ("PhaseOn", "Phase")),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int potType = ParameterRows::at (rows, "PotType");
    static constexpr int maxOutputType = ParameterRows::at (rows, "MaxOutputType");
    static constexpr int level = ParameterRows::at (rows, "Level");
    static constexpr int phaseOn = ParameterRows::at (rows, "PhaseOn");
    static constexpr int numVolumeParameters = (int) rows.size();

    enum Taper
    {
        linear,
        log,
        antiLog,
        wTaper
    };

    Volume();

    // What the panel shows (any thread).
    int getPotType() const noexcept { return potTypeShown.load (std::memory_order_relaxed); }
    int getMaxOutputType() const noexcept { return maxOutputShown.load (std::memory_order_relaxed); }

    // The gain of a taper at a level (0..1), times the maximum output 0..2.
    static float gainOf (int taper, int maxOutput, float levelValue) noexcept;

    float getCurrentGain() const noexcept { return volumeRamp.getCurrentGain(); }
    float getPhaseGain() const noexcept { return phaseGain; }

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    float phaseTarget() const noexcept { return getParameter (phaseOn) > 0.5f ? -1.0f : 1.0f; }

    // Audio thread: the polarity in use and its glide.
    float phaseGain = 1.0f, phaseStep = 0.0f;
    int phaseCount = 0;
    std::atomic<int> potTypeShown { 0 }, maxOutputShown { 0 };
};
