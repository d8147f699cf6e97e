#pragma once

// Fourth-order Linkwitz-Riley crossover filter: two identical second-order
// Butterworth sections (Q = 1/sqrt 2) in cascade, low-pass or high-pass, with
// coefficients from the bilinear transform pre-warped to the crossover
// frequency, computed in float. The low and high outputs are in phase and sum
// to an all-pass, so a split-and-sum has a flat magnitude response.
//
// Memory: two sections of (x1, x2, y1, y2) per channel; the mono path uses
// the left channel's. State that decays below 1e-15 is set to zero at the end
// of each block so no denormal lingers.

#include "Dsp/Base/DspBase.h"

class LinkwitzRiley4th : public FxModuleBase
{
public:
    LinkwitzRiley4th() noexcept
    {
        name = "LinkwitzRiley4th";
        LinkwitzRiley4th::clearState();
        LinkwitzRiley4th::initialise();
    }

    void clearState() override
    {
        for (auto& v : memory)
            v = 0.0f;
    }

    void initialise() override { b0 = b1 = b2 = a1 = a2 = 0.0f; }

    void update() override;

    void setLowpass (bool lowpass) noexcept { isLowpass = lowpass; }
    void setFrequency (float hz) noexcept { frequency = hz; }
    float getFrequency() const noexcept { return frequency; }
    bool getIsLowpass() const noexcept { return isLowpass; }

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // Coefficients (already divided by a0): b0, b1, b2, a1, a2.
    void getCoefficients (float* five) const noexcept
    {
        five[0] = b0;
        five[1] = b1;
        five[2] = b2;
        five[3] = a1;
        five[4] = a2;
    }

private:
    void processChannel (float* samples, int numSamples, float* state) noexcept;

    float frequency = 4040.0f;
    bool isLowpass = false;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float memory[16] {}; // per channel: section 1 (x1 x2 y1 y2), section 2 (x1 x2 y1 y2)
};
