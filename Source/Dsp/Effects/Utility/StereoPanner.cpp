/*
 * Mixes a stereo pair so that each output takes its own input by u and the opposite one by 1 - u,
 * then its pan gain. Each block picks the source, runs the level ramp and compares the wanted mix
 * with the last target; a difference starts a linear glide, which the sample loop works off and
 * which may span several blocks. prepareBody sets the mix directly, so processing begins at the
 * current settings without a glide.
 */
#include "Dsp/Effects/Utility/StereoPanner.h"
#include "Dsp/Base/RateBands.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Pan law breakpoints at 0, 1/12, .. 1, and the last again so that hard right
    // reads a defined entry with weight 0.
    constexpr float panTable[14] = { 0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 1.0f, 1.0f };
} // namespace

StereoPanner::StereoPanner() : VolumeRampEngine ("StereoPanner", rows, parameters, Frame { Dispatch::alwaysStereo }) { initialiseEngine(); }

float StereoPanner::levelGain (float x) noexcept { return (std::pow (32.0f, x) - 1.0f) / 31.0f * 2.0f; }

void StereoPanner::panGains (float position, float& gainLeft, float& gainRight) noexcept
{
    // Position 0.125 gives p = 1.5, so i = 1, f = 0.5 and l = 0.075: gains of about 1.36 and 0.39.
    // The squares of the two gains sum to 2 across the range.
    const float p = position * 12.0f;
    // The breakpoint pair stays in the table for any position.
    const int i = p >= 12.0f ? 12 : p >= 0.0f ? (int) p
                                              : 0; // compared before the cast
    const float d = p - (float) i;
    const float f = d >= 0.0f && d <= 1.0f ? d : (d > 1.0f ? 1.0f : 0.0f); // NaN: 0
    const float l = (1.0f - f) * panTable[i] + f * panTable[i + 1];
    const float r2 = 1.0f / std::sqrt (0.5f);
    gainLeft = std::sqrt (1.0f - l) * r2;
    gainRight = std::sqrt (l) * r2;
}

void StereoPanner::setLevelTarget (float value) noexcept
{
    volumeRamp.setTargetGain (levelGain (value)); // the ramp starts at the next block
}

void StereoPanner::startLevelRamp() noexcept { volumeRamp.update(); }

void StereoPanner::prepareBody()
{
    volumeRamp.setTargetGain (levelGain (getParameter (level)));
    volumeRamp.update();
    mix = mixTarget = targetMix();
    mixRemaining = 0;
}

StereoPanner::Mix StereoPanner::targetMix() const noexcept
{
    const float sign = getParameter (phaseOn) > 0.5f ? -1.0f : 1.0f;
    Mix m;
    panGains (getParameter (panning), m.gainLeft, m.gainRight);
    m.gainLeft *= sign;
    m.gainRight *= sign;
    // Width 0 gives u = 0.5, an equal blend of both inputs; width 1 gives u = 1, no crossfeed.
    m.u = getParameter (width) * 0.5f + 0.5f;
    return m;
}

void StereoPanner::processBody (float* left, float* right, int numSamples)
{
    const float sign = getParameter (phaseOn) > 0.5f ? -1.0f : 1.0f;
    if (right == nullptr)
    {
        // Not reached through process (always stereo); kept whole for direct callers.
        volumeRamp.processMono (left, numSamples);
        for (int i = 0; i < numSamples; ++i)
            left[i] *= sign;
        return;
    }

    switch (std::clamp (stepOf (getParameter (source), 3), 0, 3))
    {
        case silence:
            // The early return also holds an unfinished mix glide where it is, to go on once
            // another source is chosen.
            std::fill (left, left + numSamples, 0.0f);
            std::fill (right, right + numSamples, 0.0f);
            return; // the level ramp stands still
        case leftInput:
            std::copy (left, left + numSamples, right);
            break;
        case rightInput:
            std::copy (right, right + numSamples, left);
            break;
        default:
            break;
    }

    volumeRamp.processStereo (left, right, numSamples);

    const Mix target = targetMix();
    // Compared with the last target, not the moving mix, so that a glide under way isn't restarted
    // at each block.
    if (target.gainLeft != mixTarget.gainLeft || target.gainRight != mixTarget.gainRight || target.u != mixTarget.u)
    {
        const int length = RateBands::crossfadeLength (sampleRate);
        mixTarget = target;
        // Stepping from the mix reached avoids a jump when a setting changes in mid-glide. A phase
        // flip from 1 to -1 over 128 samples moves by -0.015625 a sample.
        mixStep = { (target.gainLeft - mix.gainLeft) / (float) length, (target.gainRight - mix.gainRight) / (float) length,
                    (target.u - mix.u) / (float) length };
        mixRemaining = length;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (mixRemaining > 0)
        {
            // The last step copies the target, which drops the rounding error the additions
            // gathered.
            if (--mixRemaining == 0)
                mix = mixTarget;
            else
            {
                mix.gainLeft += mixStep.gainLeft;
                mix.gainRight += mixStep.gainRight;
                mix.u += mixStep.u;
            }
        }
        const float l = left[i], r = right[i];
        left[i] = (l * mix.u + r * (1.0f - mix.u)) * mix.gainLeft;
        right[i] = (r * mix.u + l * (1.0f - mix.u)) * mix.gainRight;
    }
}
