#pragma once

// Output transformer of the tube-table power amps: a one-state nonlinear
// state-space model. The state is the core's flux; each sample it advances
// through a stored saturating curve,
//   s' = F(A*s + B1*x + B2*x),
// and the output is the scaled change of the flux, y = C*s + D*s' (that is
// 0.13*rate*(s' - s), the voltage the secondary sees), times the output and
// make-up gains. The model leaks the lowest frequencies (a corner of about
// 3.2 Hz) and saturates as the flux nears the ends of the curve. One curve,
// with its own input scale, is stored for each of the eight standard
// processing rates (StoredDeviceTables.h) so that the small-signal response is
// the same at every rate.

#include "Dsp/Blocks/StoredDeviceTables.h"
#include "Dsp/Base/DspBase.h"

class TransformerSS : public DspBase
{
public:
    TransformerSS() noexcept;

    void clearState() override { leftState = rightState = 0.0; }
    void initialise() override { }
    void update() override;

    void setOversampling (int exponent) noexcept { oversamplingExponent = exponent; }
    void setOutputGain (double gain) noexcept { outputGain = gain; }
    void setInputGain (double gain) noexcept { inputGain = gain; }
    void setMakeupGain (double gain) noexcept { makeupGain = gain; }

    void processMono (double& sample) noexcept
    {
        const double x = sample * inputGain;
        sample = outputGain * makeupGain * step (x, leftState);
    }

    void processStereo (double& left, double& right) noexcept
    {
        const double xl = left * inputGain, xr = right * inputGain;
        const double yl = step (xl, leftState);
        const double yr = step (xr, rightState);
        const double gain = outputGain * makeupGain;
        left = gain * yl;
        right = gain * yr;
    }

    // The curve lookup F(u), held at the curve's ends beyond +-scale (and at
    // its first entry for NaN).
    double curveAt (double u) const noexcept { return curveAtIndex ((u * 0.5 / curveScale + 0.5) * (double) (curveLength - 1)); }

    // The same at a curve position q (0 .. length - 1, in entries).
    double curveAtIndex (double q) const noexcept
    {
        const int last = curveLength - 1;
        if (! (q >= 0.0))
            q = 0.0;
        if (q > (double) last)
            q = (double) last;
        const int i0 = (int) q;
        if ((double) i0 == q)
            return curve[i0];
        const double f = q - (double) i0;
        return f * curve[i0 + 1] + (1.0 - f) * curve[i0];
    }

    // For tests: the current rate column's curve, scale and coefficients.
    double getCurveScale() const noexcept { return curveScale; }
    double getA() const noexcept { return stateCoefficient; }
    double getC() const noexcept { return outputCoefficientC; }
    double getD() const noexcept { return outputCoefficientD; }
    double getLeftState() const noexcept { return leftState; }
    float getEffectiveRate() const noexcept { return effectiveRate; }

private:
    // The flux's recursion waits on each sample's lookup, so its road to the
    // curve position is kept short: the curve's input scale is folded into
    // the coefficients (formIndexCoefficients) and the input's share is
    // formed beside it, leaving one product and one sum between the state
    // and the position instead of three sums, two products and a division.
    // The position moves by a few units in the last place of the terms
    // against curveAt's order of operations (well below 1e-9 entries); the
    // leaky recursion does not build that up (see the chain tests' bound).
    double step (double x, double& state) const noexcept
    {
        const double drive = x * inputToIndex + centreIndex;
        const double next = curveAtIndex (state * stateToIndex + drive);
        const double y = outputCoefficientC * state + outputCoefficientD * next;
        state = next;
        return y;
    }

    double inputGain = 1.0;
    double makeupGain = 2.31739506256;
    double outputGain = 1.0;
    double stateCoefficient = 0.0;
    double inputCoefficientB1 = 3.3333333333333335, inputCoefficientB2 = 3.3333333333333335;
    double outputCoefficientC = 0.0, outputCoefficientD = 0.0;
    double stateToIndex = 0.0, inputToIndex = 0.0, centreIndex = 0.0; // the coefficients in curve entries

    void formIndexCoefficients() noexcept;
    double leftState = 0.0, rightState = 0.0;
    const double* curve;
    int curveLength = StoredDeviceTables::transformerCurveLength;
    double curveScale;
    int oversamplingExponent = 0;
    float effectiveRate = -1.0f;
    int rateIndex = 0;
};
