#pragma once

// StereoPanner: picks its source (silence, the left input, the right input
// or both), applies a level (a log pot to x2, ramped by SmoothVolumeFx),
// narrows the image by Width (1 keeps the channels apart, 0 sums them to the
// middle), places the result with an equal-power pan law read from a
// breakpoint table (the centre is unity on both sides, a hard side +3 dB),
// and can invert the phase. Always stereo out: a mono input is copied to
// the right channel first.
//
// Panning, Width and the phase sign glide to a new setting over a short
// crossfade (128 samples at 44.1/48 kHz, by rate band) instead of stepping at
// the block edge: a pan knob swept or automated would otherwise move in
// audible steps, and the phase switch would click.

#include "Dsp/Effects/Utility/VolumeRampEngine.h"

class StereoPanner : public VolumeRampEngine
{
    // What the rows drive: the level's target at once, its ramp at block
    // start. Source, Width, Panning and the phase are read at each block.
    void setLevelTarget (float value) noexcept;
    void startLevelRamp() noexcept;

    using Rows = EffectRows<StereoPanner>;

public:
    static constexpr auto rows = Rows::engine ({
        Rows::choice ("Source", "Source", "Off, Left, Right, Stereo", 1.0f),
        Rows::design<&StereoPanner::startLevelRamp> (
            Rows::setAtOnce<&StereoPanner::setLevelTarget> (Rows::knob ("Level", "Level", EffectKnobs::logPotUnity))),
        Rows::knob ("Width", "WIDTH", 1.0f),
        Rows::knob ("Panning", "PAN"),
        Rows::toggle ("PhaseOn", "PHASE"),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int source = ParameterRows::at (rows, "Source");
    static constexpr int level = ParameterRows::at (rows, "Level");
    static constexpr int width = ParameterRows::at (rows, "Width");
    static constexpr int panning = ParameterRows::at (rows, "Panning");
    static constexpr int phaseOn = ParameterRows::at (rows, "PhaseOn");
    static constexpr int numPannerParameters = (int) rows.size();

    enum Source
    {
        silence,
        leftInput,
        rightInput,
        stereo
    };

    StereoPanner();

    // (32^x - 1) / 31 x 2: 1 at the default, 2 at full.
    static float levelGain (float x) noexcept;

    // Left and right gains of a pan position 0..1 (before the phase sign).
    static void panGains (float position, float& gainLeft, float& gainRight) noexcept;

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    // The per-sample mix: left gain, right gain (both with the phase sign)
    // and the width weight u, gliding linearly to their targets.
    struct Mix
    {
        float gainLeft = 1.0f, gainRight = 1.0f, u = 1.0f;
    };
    Mix targetMix() const noexcept;

    Mix mix, mixTarget, mixStep;
    int mixRemaining = 0;
};
