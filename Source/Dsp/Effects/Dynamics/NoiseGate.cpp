/*
 * Scales each sample by a one-pole envelope that heads for 1 above a threshold and for 0
 * otherwise. processBody turns the stored knobs into a threshold and two coefficients once a
 * block, then runs a mono, linked or per-channel loop over the same step. The envelopes carry over
 * from block to block until clearState closes the gate.
 */
#include "Dsp/Effects/Dynamics/NoiseGate.h"

#include <algorithm>
#include <cmath>

NoiseGate::NoiseGate()
    : EffectEngine ("Noise Gate", rows, parameters, Frame {})
{
    initialiseEngine();
}

void NoiseGate::clearState()
{
    envelopeLeft = 0.0f;
    envelopeRight = 0.0f;
}

// Squaring the knob spreads out the low thresholds: 0.5 gives 81^0.25 = 3, so (3 - 1) * 0.0125 =
// 0.025.
float NoiseGate::thresholdOf (float x) noexcept { return (std::pow (81.0f, x * x) - 1.0f) * 0.0125f; }

float NoiseGate::attackMs (float x) noexcept { return ((std::pow (81.0f, x) - 1.0f) * 0.0125f) * 200.0f; }

float NoiseGate::decayMs (float x) noexcept { return ((std::pow (81.0f, x) - 1.0f) * 0.0125f) * 2000.0f; }

float NoiseGate::coefficientOf (float ms, float rate) noexcept
{
    if (! (ms > 0.0f) || ! (rate > 0.0f))
        return 0.0f; // the envelope jumps to its target
    return std::exp (-1000.0f / (ms * rate));
}

void NoiseGate::processBody (float* left, float* right, int numSamples)
{
    // Taken from the stored knobs each block: a change from any thread, with
    // or without its request, acts at the next block.
    const float th = thresholdOf (getParameter (threshold));
    const float a = coefficientOf (attackMs (getParameter (attack)), sampleRate);
    const float d = coefficientOf (decayMs (getParameter (decay)), sampleRate);
    constexpr float tiny = 1.0e-20f;

    auto follow = [&] (float& envelope, float magnitude) {
        // The offset lets a closing envelope settle at 1e-20 instead of sinking into denormals;
        // the return takes it off again.
        const float target = (magnitude > th ? 1.0f : 0.0f) + tiny;
        const float c = target > envelope ? a : d;
        envelope = c * (envelope - target) + target;
        return envelope - tiny;
    };

    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] *= follow (envelopeLeft, std::abs (left[i]));
        // Kept equal so that a later switch to separate envelopes starts both channels from the
        // same gain.
        envelopeRight = envelopeLeft;
        return;
    }

    if (getParameter (linkOn) > 0.5f)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = follow (envelopeLeft, std::max (std::abs (left[i]), std::abs (right[i])));
            left[i] *= g;
            right[i] *= g;
        }
        envelopeRight = envelopeLeft;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= follow (envelopeLeft, std::abs (left[i]));
        right[i] *= follow (envelopeRight, std::abs (right[i]));
    }
}
