/*
 * Selects the transformer's curve and coefficients for the effective rate, oversampling included.
 * update returns early while that rate is unchanged, and a new oversampling exponent waits for the
 * next update. formIndexCoefficients has to follow a change of curve, scale or coefficients, since
 * step reads only its results for the lookup position.
 */
#include "Dsp/Blocks/TransformerSS.h"

#include "Dsp/Base/RateBands.h"

TransformerSS::TransformerSS() noexcept
    : DspBase ("DspBase"),
      curve (StoredDeviceTables::transformerCurves[0]),
      curveScale (StoredDeviceTables::transformerCurveScales[0])
{
    sampleRate = 44100.0f;
    TransformerSS::clearState();
    formIndexCoefficients();
}

void TransformerSS::formIndexCoefficients() noexcept
{
    const double last = (double) (curveLength - 1);
    // An input equal to curveScale adds 0.5 x last to centreIndex and so lands on the last entry.
    const double toIndex = 0.5 / curveScale * last;
    stateToIndex = stateCoefficient * toIndex;
    inputToIndex = (inputCoefficientB1 + inputCoefficientB2) * toIndex;
    centreIndex = 0.5 * last;
}

void TransformerSS::update()
{
    const float rate = RateBands::tableEffectiveRate (sampleRate, oversamplingExponent);
    if (rate == effectiveRate)
        return;

    // The curve and scale of a standard rate; any other rate keeps them.
    const int column = RateBands::rateColumn (rate, -1);
    if (column >= 0)
    {
        rateIndex = column;
        curve = StoredDeviceTables::transformerCurves[column];
        curveLength = StoredDeviceTables::transformerCurveLength;
        curveScale = StoredDeviceTables::transformerCurveScales[column];
    }

    const double T = 1.0 / (double) rate;
    stateCoefficient = 2.004166666666667 / T;
    // C and D are equal and opposite, so a steady flux gives no output; at 48 kHz they are about
    // -6240 and 6240.
    outputCoefficientC = -0.13 / T;
    outputCoefficientD = 0.13 / T;
    inputCoefficientB1 = inputCoefficientB2 = 3.3333333333333335;
    formIndexCoefficients();
    effectiveRate = rate;
}
