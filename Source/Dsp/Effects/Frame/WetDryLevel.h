#pragma once

// The wet and dry level knobs of the delays, the pitch shifter and the
// reverbs: the gain is twice the knob (unity at the middle), and a new
// setting is reached along the volume's ramp from the gain it holds.

#include "Dsp/Base/SmoothVolume.h"

namespace WetDryLevel
{
    constexpr float gainOf (float knob) noexcept { return 2.0f * knob; }

    // A request at block start: the ramp from the gain held to the knob's.
    inline void rampTo (SmoothVolume& volume, float knob) noexcept
    {
        volume.setTargetGain (gainOf (knob));
        volume.startRamp();
    }
}
