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

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Processor/Module/SmoothVolume.h"

class StereoPanner : public EffectEngine
{
public:
    enum Parameter
    {
        onBypass,
        source,
        level,
        width,
        panning,
        phaseOn,
        numPannerParameters
    };

    enum Source
    {
        silence,
        leftInput,
        rightInput,
        stereo
    };

    static const ParameterSpec parameters[numPannerParameters];

    StereoPanner();

    void setSampleRate (float rate) override;
    void initialise() override;

    // (32^x - 1) / 31 x 2: 1 at the default, 2 at full.
    static float levelGain (float x) noexcept;

    // Left and right gains of a pan position 0..1 (before the phase sign).
    static void panGains (float position, float& gainLeft, float& gainRight) noexcept;

protected:
    void applyEffectParameter (int index, float value) override;
    bool performRequest (int index) override;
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

    SmoothVolumeFx volumeRamp;
    Mix mix, mixTarget, mixStep;
    int mixRemaining = 0;
};
