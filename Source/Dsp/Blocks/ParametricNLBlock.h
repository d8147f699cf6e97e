#pragma once

// Processing blocks around the parametric shaper (ParametricShaper.h):
//
//   ParametricNLBlock  float blocks: y = shaper(x * input gain) * output gain
//   OpampNLBlock       per double sample, with the shaper's asymmetry and the
//                      output scale derived from an op-amp's supply rails and
//                      bias voltage: the bias position d relative to
//                      mid-supply (-0.5..+0.5) pulls in the threshold on the
//                      side it approaches (1 - d or 1 + d), and the output
//                      swings half the rail span. The result is rounded to
//                      single precision.
//
// The two one-pole filters are kept prepared (5 Hz and 10 Hz) but are not in
// the signal path.

#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/ParametricShaper.h"

class ParametricNLBlock : public FxModuleBase
{
public:
    ParametricNLBlock() = default;

    void setInputGain (double gain) noexcept { inputGain = gain; }
    void setOutputGain (double gain) noexcept { outputGain = gain; }
    void setPositiveThreshold (double t) noexcept { shaper.setPositiveThreshold (t); }
    void setNegativeThreshold (double t) noexcept { shaper.setNegativeThreshold (t); }
    void setPositiveKnee (double k) noexcept { shaper.setPositiveKnee (k); }
    void setNegativeKnee (double k) noexcept { shaper.setNegativeKnee (k); }

    void setSampleRate (float rate) override
    {
        sampleRate = rate;
        firstFilter.setSampleRate (rate);
        secondFilter.setSampleRate (rate);
    }

    void clearState() override
    {
        firstFilter.clearState();
        shaper.clearState();
        secondFilter.clearState();
    }

    void initialise() override
    {
        firstFilter.initialise();
        shaper.initialise();
        secondFilter.initialise();
    }

    void update() override
    {
        firstFilter.setCutoff (5.0f);
        firstFilter.update();
        secondFilter.setCutoff (10.0f);
        secondFilter.update();
        shaper.update();
    }

    void processMono (float* samples, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) (shaper.lookup ((double) samples[i] * inputGain) * outputGain);
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i] * inputGain, r = (double) right[i] * inputGain;
            shaper.processStereo (l, r);
            left[i] = (float) (l * outputGain);
            right[i] = (float) (r * outputGain);
        }
    }

    const ParametricShaper& getShaper() const noexcept { return shaper; }
    double getInputGain() const noexcept { return inputGain; }
    double getOutputGain() const noexcept { return outputGain; }

protected:
    OnePole firstFilter;
    ParametricShaper shaper;
    OnePole secondFilter;
    double envelopeGain = 0.1;
    double inputGain = 0.225;
    double outputGain = 1.0;
};

class OpampNLBlock : public ParametricNLBlock
{
public:
    using ParametricNLBlock::processMono;
    using ParametricNLBlock::processStereo;

    void setUpperRail (double volts) noexcept { upperRail = volts; }
    void setLowerRail (double volts) noexcept { lowerRail = volts; }
    void setBiasVoltage (double volts) noexcept { biasVoltage = volts; }

    void update() override
    {
        const double span = upperRail - lowerRail;
        const double d = (biasVoltage - lowerRail) / span - 0.5;
        if (d > 0.0)
            shaper.setPositiveThreshold (1.0 - d);
        else if (d < 0.0)
            shaper.setNegativeThreshold (1.0 + d);
        outputGain = span * 0.5;
        ParametricNLBlock::update();
    }

    void processMono (double& sample) const noexcept
    {
        sample = roundToFloat (shaper.lookup (sample * inputGain) * outputGain);
    }

    void processStereo (double& left, double& right) const noexcept
    {
        double l = left * inputGain, r = right * inputGain;
        shaper.processStereo (l, r);
        left = roundToFloat (l * outputGain);
        right = roundToFloat (r * outputGain);
    }

private:
    double upperRail = 4.5, lowerRail = -4.5, biasVoltage = 0.0;
};
