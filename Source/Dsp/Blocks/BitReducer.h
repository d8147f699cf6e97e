#pragma once

// BitReducer: the converter of the lo-fi delay. The sample is soft-limited
// with tanh (the converter's input clips gently, never hard) and quantised to
// a signed word: round (tanh (x) x 2^(bits - 1)) / 2^(bits - 1), halves away
// from zero. With 12 bits every output is a multiple of 1/2048 in -1..1.
// Until the first update it quantises at 24 bits.

#include "Dsp/Base/DspBase.h"

#include <cmath>

class BitReducer final : public ModuleBase
{
public:
    BitReducer() noexcept
    {
        name = "BitReducer";
        BitReducer::reset();
    }

    void setBits (int newBits) noexcept { bits = newBits; }
    int getBits() const noexcept { return bits; }

    void initialise() override
    {
        scale = 8388608.0;
        inverseScale = 1.0 / 8388608.0;
    }

    // 1 to 31 bits; other widths keep the last usable step.
    void update() override
    {
        if (bits < 1 || bits > 31)
            return;
        scale = std::ldexp (1.0, bits - 1);
        inverseScale = 1.0 / scale;
    }

    void processMono (double& x) override { x = quantise (x); }

    void processStereo (double& left, double& right) override
    {
        left = quantise (left);
        right = quantise (right);
    }

    double quantise (double x) const noexcept
    {
        const double y = std::round (std::tanh (x) * scale) * inverseScale;
        return y == y ? y : 0.0; // NaN in, silence out
    }

private:
    int bits = 8;
    double scale = 8388608.0;
    double inverseScale = 1.0 / 8388608.0;
};
