#pragma once

// VolumeRampEngine: the frame of the utility engines whose level runs
// through the effects' volume ramp (SmoothVolumeFx: linear, 1024..8192
// samples by rate band), the volume pedal and the stereo panner. It keeps
// the ramp at the engine's rate and initialises it with the engine.

#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Base/SmoothVolume.h"

#include <array>
#include <cstddef>

class VolumeRampEngine : public EffectEngine
{
public:
    void setSampleRate (float rate) override
    {
        EffectEngine::setSampleRate (rate);
        volumeRamp.setSampleRate (rate);
    }
    void initialise() override { volumeRamp.initialise(); }

protected:
    template <class Target, std::size_t N>
    VolumeRampEngine (const char* dspName, const std::array<ParameterRow<Target>, N>& rows,
                      const std::array<ParameterSpec, N>& specs, const Frame& effectFrame)
        : EffectEngine (dspName, rows, specs, effectFrame)
    {
        volumeRamp.setSampleRate (sampleRate);
    }

    SmoothVolumeFx volumeRamp;
};
