#pragma once

// An RC low-pass (OnePole's impulse-invariant pole) that keeps its top
// octave where the RC has it at the base rates. At 44.1 and 48 kHz the bare
// pole's image comes out hot towards half the rate: +2 dB at 20 kHz and
// +3.6 dB at 24 kHz for a 6.4 kHz pole, where a chain that blocks after it
// (a phase inverter whose grid conducts on peaks) hears the excess as extra
// charge. Below 68000 Hz the section takes a zero beside the same pole:
//
//   H(z) = g (1 + b z^-1) / (1 - x z^-1),   x = exp (-2 pi fc / fs),
//
// with b and g set so that H is 1 at DC and, at half the rate, equal to the
// RC's 1 / sqrt (1 + (fs / 2 fc)^2). It then follows the RC within 1 dB up to
// half the rate (0.1 dB to fs / 10). At higher rates the zero is 0 and the
// section is OnePole, sample for sample.

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Base/RateBands.h"

class OnePoleTopMatched : public OnePole
{
public:
    OnePoleTopMatched() noexcept { OnePoleTopMatched::clearState(); }

    void update() override
    {
        OnePole::update();
        b1 = 0.0;
        if (! OnePoleDetail::usableRate (sampleRate) || RateBands::bandIndex (sampleRate) > 1 || ! (cutoff > 0.0f))
            return;
        const double x = -a1;
        const double ratio = 0.5 * (double) sampleRate / (double) cutoff;
        const double top = (1.0 + x) / (1.0 - x) / std::sqrt (1.0 + ratio * ratio); // (1 - b) / (1 + b)
        const double b = (1.0 - top) / (1.0 + top);
        b0 = (1.0 - x) / (1.0 + b);
        b1 = b0 * b;
    }

    void clearState() override
    {
        OnePole::clearState();
        inputL = inputR = 0.0;
    }

    void initialise() override
    {
        OnePole::initialise();
        b1 = 0.0;
    }

    void processMono (double& sample) override { sample = stepWithZero (sample, stateL, inputL); }

    void processStereo (double& left, double& right) override
    {
        left = stepWithZero (left, stateL, inputL);
        right = stepWithZero (right, stateR, inputR);
    }

    double getB1() const noexcept { return b1; }

private:
    double stepWithZero (double input, double& state, double& previousInput) const noexcept
    {
        state = OnePoleDetail::guardedSum (b0 * input + b1 * previousInput, -a1 * state);
        previousInput = input;
        return state;
    }

    double b1 = 0.0;
    double inputL = 0.0, inputR = 0.0;
};
