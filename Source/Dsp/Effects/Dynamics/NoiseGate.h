#pragma once

// NoiseGate: multiplies the signal by a gain envelope that heads for 1 while
// the magnitude is above the threshold (strictly) and for 0 otherwise, with
// its own attack and decay times (one-pole coefficients exp(-1/(t fs)), so
// the times hold at every rate). In stereo each channel has its envelope,
// or with LinkOn one envelope follows the louder channel. A gate switched
// back on starts closed.

#include "Dsp/Effects/Frame/EffectEngine.h"

class NoiseGate : public EffectEngine
{
    using Rows = EffectRows<NoiseGate>;

public:
    // Every knob is read at each block: no row drives anything.
    static constexpr auto rows = Rows::engine ({
        Rows::toggle ("LinkOn", "LR Envelope Link"),
        Rows::knob ("Threshold", "Threshold", 0.0f),
        Rows::knob ("Attack", "Attack", 0.134f),
        Rows::knob ("Decay", "Decay", 0.367f),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);

    static constexpr int onBypass = ParameterRows::at (rows, "OnBypass");
    static constexpr int linkOn = ParameterRows::at (rows, "LinkOn");
    static constexpr int threshold = ParameterRows::at (rows, "Threshold");
    static constexpr int attack = ParameterRows::at (rows, "Attack");
    static constexpr int decay = ParameterRows::at (rows, "Decay");
    static constexpr int numGateParameters = (int) rows.size();

    NoiseGate();

    void clearState() override;

    // Threshold magnitude of the knob: (81^(x^2) - 1) * 0.0125, 0 .. 1.
    static float thresholdOf (float x) noexcept;
    // Attack 0..200 ms and decay 0..2000 ms of their knobs.
    static float attackMs (float x) noexcept;
    static float decayMs (float x) noexcept;
    // The per-sample coefficient of a time at a rate (0 for no time).
    static float coefficientOf (float ms, float rate) noexcept;

    float getEnvelope (int channel) const noexcept { return channel == 0 ? envelopeLeft : envelopeRight; }

protected:
    void processBody (float* left, float* right, int numSamples) override;

private:
    float envelopeLeft = 0.0f, envelopeRight = 0.0f;
};
