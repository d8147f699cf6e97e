/*
 * Applies two gains in series: the level ramp held by volumeRamp, then a polarity factor kept
 * here. Parameter changes only set targets and steps at block start; processBody moves the
 * polarity sample by sample while phaseCount lasts, then scales the rest of the block by a
 * constant. prepareBody skips the glide and takes the polarity at once.
 */
#include "Dsp/Effects/Utility/Volume.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The W-shaped taper's breakpoints at level 0, 0.1, .. 1, and the last again
    // so that full level reads a defined entry with weight 0.
    constexpr float wTaperTable[12] = { 0.0f, 1.0f / 30.0f, 2.0f / 30.0f, 0.1f, 0.2f, 0.5f,
                                        0.8f, 0.9f, 28.0f / 30.0f, 29.0f / 30.0f, 1.0f, 1.0f };
} // namespace

Volume::Volume() : VolumeRampEngine ("Volume", rows, parameters, Frame {}) { initialiseEngine(); }

float Volume::gainOf (int taper, int maxOutput, float x) noexcept
{
    const float multiplier = (float) (int) std::pow (2.0f, (float) std::clamp (maxOutput, 0, 2));
    float t = x;
    switch (taper)
    {
        case log:
            t = (std::pow (32.0f, x) - 1.0f) / 31.0f;
            break;
        case antiLog:
            // The log curve turned about its midpoint: level 0.5 gives about 0.85 here against
            // 0.15 for log.
            t = 1.0f - (std::pow (32.0f, 1.0f - x) - 1.0f) / 31.0f;
            break;
        case wTaper:
        {
            // Level 0.45 gives p = 4.5, so i = 4, f = 0.5 and t = 0.35, halfway between 0.2 and
            // 0.5.
            const float p = x * 10.0f;
            // The breakpoint pair stays in the table for any level.
            const int i = p >= 10.0f ? 10 : p >= 0.0f ? (int) p
                                                      : 0; // compared before the cast
            const float d = p - (float) i;
            const float f = d >= 0.0f && d <= 1.0f ? d : (d > 1.0f ? 1.0f : 0.0f); // NaN: 0
            t = (1.0f - f) * wTaperTable[i] + f * wTaperTable[i + 1];
            break;
        }
        case linear:
        default:
            break;
    }
    return t * multiplier;
}

void Volume::showPotType (float value) noexcept
{
    potTypeShown.store (std::clamp (stepOf (value, 3), 0, 3), std::memory_order_relaxed);
}

void Volume::showMaxOutput (float value) noexcept
{
    maxOutputShown.store (std::clamp (stepOf (value, 2), 0, 2), std::memory_order_relaxed);
}

void Volume::computeGain() noexcept
{
    // The target must be set before update, which starts the ramp towards it.
    volumeRamp.setTargetGain (gainOf (getPotType(), getMaxOutputType(), getParameter (level)));
    volumeRamp.update();
}

void Volume::startPhaseGlide() noexcept
{
    const float target = phaseTarget();
    const int length = juce::jmax (1, bypassFadeLength (sampleRate));
    // Measured from the polarity reached, so a switch thrown back in mid-glide turns round without
    // a jump and still takes the full length. With no distance to cover, the count stays 0 and the
    // per-sample loop is skipped.
    phaseStep = (target - phaseGain) / (float) length;
    phaseCount = phaseStep != 0.0f ? length : 0;
}

void Volume::prepareBody()
{
    computeGain();
    phaseGain = phaseTarget();
    phaseCount = 0;
}

void Volume::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
        volumeRamp.processMono (left, numSamples);
    else
        volumeRamp.processStereo (left, right, numSamples);

    // The glide's samples, then the rest of the block at the polarity reached.
    int i = 0;
    for (; i < numSamples && phaseCount > 0; ++i)
    {
        // The final sample takes the target itself rather than a rounded sum, so the exact
        // comparison with 1 below holds after a glide back to normal polarity.
        phaseGain = --phaseCount == 0 ? phaseTarget() : phaseGain + phaseStep;
        left[i] *= phaseGain;
        if (right != nullptr)
            right[i] *= phaseGain;
    }
    // At unity the remaining samples need no multiplication; at -1 they still do, in every block.
    if (phaseGain == 1.0f || i == numSamples)
        return;
    juce::FloatVectorOperations::multiply (left + i, phaseGain, numSamples - i);
    if (right != nullptr)
        juce::FloatVectorOperations::multiply (right + i, phaseGain, numSamples - i);
}
