#pragma once

// WetDryFade: the linear crossfade between a dry signal and the processed
// (wet) one that switches a module, or the whole processor, on and off
// without a click. Also the fade to and from silence behind which a module
// rebuilds what cannot change while audio runs (the dry signal is then
// silence).
//
// The gains move by one step per sample; a fade ends on the sample after the
// gain it raises has reached 1, which is then set exactly (1 and 0), so a
// fade of length L plays the gains 0, 1/L, 2/L, .. and holds 1 from sample L
// on. A fade started while the opposite one runs continues from the gains it
// has reached (the start operations below leave the gains alone; the owner
// sets them only where a fade starts from rest), so a reversal never jumps.
// The two gains need not add up to 1: a module switched off while it fades
// to silence lets its wet gain fall on from where it stands while the dry
// input rises from 0; a gain that gets to its end first rests there.
//
// The step is public state: a module may let other ramps of its own move by
// the same step (the channel crossfade of the channel amps does), so that a
// ramp overtaken by a newer start continues at the newer pace.

#include <cstdint>

// The states of a module's on/off fade (and of the processor's, which uses
// the first four only).
enum class BypassFadeState : int32_t
{
    bypassed = 0,            // input untouched
    fadingIn = 1,            // dry input -> wet
    active = 2,              // wet only
    fadingOut = 3,           // wet -> dry input
    fadingInFromSilence = 4, // silence -> wet
    fadingOutToSilence = 5,  // wet -> silence
    silent = 6               // silence
};

class WetDryFade
{
public:
    BypassFadeState state = BypassFadeState::active;
    float wetGain = 1.0f;
    float dryGain = 0.0f;
    float step = 1.0f / 2048.0f;

    // At rest, on (wet only) or off (dry only).
    void setAtRest (bool on) noexcept
    {
        state = on ? BypassFadeState::active : BypassFadeState::bypassed;
        wetGain = on ? 1.0f : 0.0f;
        dryGain = 1.0f - wetGain;
    }

    // Sets the step for a fade of `length` samples (at least one).
    void setLength (int length) noexcept { step = 1.0f / (float) (length > 1 ? length : 1); }

    bool isFadingIn() const noexcept
    {
        return state == BypassFadeState::fadingIn || state == BypassFadeState::fadingInFromSilence;
    }
    bool isFadingOut() const noexcept
    {
        return state == BypassFadeState::fadingOut || state == BypassFadeState::fadingOutToSilence;
    }
    bool isFading() const noexcept { return isFadingIn() || isFadingOut(); }

    // The state a running fade ends in.
    BypassFadeState endState() const noexcept
    {
        switch (state)
        {
            case BypassFadeState::fadingIn:
            case BypassFadeState::fadingInFromSilence: return BypassFadeState::active;
            case BypassFadeState::fadingOut: return BypassFadeState::bypassed;
            case BypassFadeState::fadingOutToSilence: return BypassFadeState::silent;
            default: return state;
        }
    }

    // wet[i] = dry gain * dry[i] + wet gain * wet[i] for both channels (right
    // may be null), the gains advancing per sample while a fade runs.
    void mix (float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight, int numSamples) noexcept
    {
        const bool in = isFadingIn();
        const bool fading = in || isFadingOut();
        const BypassFadeState end = endState();
        for (int i = 0; i < numSamples; ++i)
        {
            wetLeft[i] = dryGain * dryLeft[i] + wetGain * wetLeft[i];
            if (wetRight != nullptr)
                wetRight[i] = dryGain * dryRight[i] + wetGain * wetRight[i];

            if (! fading || state == end)
                continue;
            if (in)
            {
                if (wetGain < 1.0f)
                {
                    // A gain that started nearer its end than its partner
                    // rests there (never below 0).
                    dryGain = dryGain > step ? dryGain - step : 0.0f;
                    wetGain = wetGain + step < 1.0f ? wetGain + step : 1.0f; // no float overshoot
                }
                else
                {
                    dryGain = 0.0f;
                    wetGain = 1.0f;
                    state = end;
                }
            }
            else
            {
                if (dryGain < 1.0f)
                {
                    dryGain = dryGain + step < 1.0f ? dryGain + step : 1.0f;
                    wetGain = wetGain > step ? wetGain - step : 0.0f;
                }
                else
                {
                    dryGain = 1.0f;
                    wetGain = 0.0f;
                    state = end;
                }
            }
        }
    }
};
