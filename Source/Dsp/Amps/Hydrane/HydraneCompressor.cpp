/*
 * Lowers the level of a mono or stereo signal once its envelope passes a threshold, crossfading to
 * and from the untouched signal. Setters store targets; update() turns them into a fade and a
 * threshold glide, and run(), behind all four process calls, advances both sample by sample. A
 * rate change or reset leaves the threshold at 0 with a jump pending, so update() has to follow
 * before the compressed signal is used. The state has no locking, so setters, updates and
 * processing must not overlap.
 */
#include "Dsp/Amps/Hydrane/HydraneCompressor.h"

#include "Dsp/Base/RateBands.h"

#include <algorithm>
#include <cmath>

HydraneCompressor6::HydraneCompressor6()
{
    name = "Hydrane Compressor 6";
    HydraneCompressor6::clearState();
    HydraneCompressor6::initialise();
    restartFade();
}

// The base call comes first because initialise derives its coefficients from sampleRate. At 48 kHz
// fadeLength is 1200 samples; the floor of 1 keeps the division in applyPendingChanges defined at
// very low rates. The mix and both targets survive the change.
void HydraneCompressor6::setSampleRate (float rate)
{
    FxModuleBase::setSampleRate (rate);
    thresholdRampLength = RateBands::rampLength (rate);
    thresholdRampLengthD = (double) thresholdRampLength;
    fadeLength = std::max (1, (int) (rate * 0.025f));
    fadeLengthD = (double) fadeLength;
    clearState();
    initialise();
}

void HydraneCompressor6::reset()
{
    clearState();
    initialise();
    restartFade();
}

void HydraneCompressor6::clearState()
{
    envelope = 0.0;
    peakPower = 0.0;
    meanPower = 1.0e-8;
}

void HydraneCompressor6::initialise()
{
    thresholdJump = true;
    thresholdRampCount = 0;
    threshold = 0.0;
    thresholdStep = 0.0;
    const double fs = (double) sampleRate;
    detectorCoefficient = std::exp (-1.0 / (fs * 0.001));
    attackCoefficient = std::exp (-1.0 / (fs * 0.03));
    // With peak equal to mean the release takes 100 ms; with peak at 4 times the mean the exponent
    // is 4 times as large and it takes 25 ms.
    releaseScale = 1.0 / (0.1 * fs); // r = exp (-(peak / mean) releaseScale)
}

void HydraneCompressor6::update()
{
    applyPendingChanges();
    startThresholdRamp();
}

void HydraneCompressor6::setOn (float value) noexcept
{
    if (value > 0.5f)
    {
        // Set at once so that run() starts processing; mix keeps its old value until
        // applyPendingChanges starts the fade.
        on = true;
        targetMix = 1.0;
    }
    else
    {
        targetMix = 0.0; // the end of the fade-out switches it off
    }
}

void HydraneCompressor6::setParameter (int index, float value) noexcept
{
    if (index == 0)
    {
        parameters[0] = value;
        setOn (value);
    }
    else if (index == 1)
    {
        parameters[1] = value;
        setAmount (value);
    }
}

void HydraneCompressor6::restartFade() noexcept
{
    snapMix = true;
    fadeCount = 0;
    mix = 0.0;
    mixStep = 0.0;
}

void HydraneCompressor6::applyPendingChanges() noexcept
{
    // After restartFade the mix lands on the target here, so the step computed below is 0.
    if (snapMix)
    {
        mix = targetMix;
        snapMix = false;
        on = targetMix > 0.5;
    }
    if (targetMix > 0.5)
    {
        // initialise zeroes the threshold and requests a jump, so it must precede the lines that
        // set both. This branch runs on each call with the target on, even if the compressor is on
        // already, and restarts the detectors each time.
        initialise();
        clearState();
        threshold = targetThreshold;
        thresholdJump = false;
        thresholdRampCount = 0;
        thresholdStep = (targetThreshold - threshold) / thresholdRampLengthD;
    }
    fadeCount = 0;
    fading = true;
    fadeTarget = targetMix;
    // The step starts from the present mix, so a switch reversed midway turns the mix round
    // without a jump: from 0.5 to 0 over 1200 samples it is -1/2400.
    mixStep = (targetMix - mix) * (1.0 / fadeLengthD);
}

void HydraneCompressor6::startThresholdRamp() noexcept
{
    if (thresholdJump)
    {
        threshold = targetThreshold;
        thresholdJump = false;
    }
    thresholdRampCount = 0;
    // Measured from the current value, so rounding left by an earlier glide is taken up here;
    // after a jump the step is 0.
    thresholdStep = (1.0 / thresholdRampLengthD) * (targetThreshold - threshold);
}

float HydraneCompressor6::thresholdForKnob (float knob) noexcept
{
    // 0.115129255 is ln(10) / 20, which turns decibels into a natural exponent: knob 0.5 gives
    // -11.99 dB, a level of about 0.25.
    return std::exp ((6.021f - 36.021f * knob) * 0.115129255f);
}

//==============================================================================
template <typename Sample>
void HydraneCompressor6::run (Sample* left, Sample* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    const double c = detectorCoefficient;
    const double a1 = attackCoefficient;
    for (int i = 0; i < numSamples; ++i)
    {
        const double xl = (double) left[i];
        const double xr = right != nullptr ? (double) right[i] : 0.0;
        const double a = right != nullptr ? std::max (std::abs (xl), std::abs (xr)) : std::abs (xl);

        double p = a * a;
        // The floor keeps meanPower above 0 for the division below; the negated test catches NaN
        // too.
        if (! (p > 1.0e-8))
            p = 1.0e-8;
        // Both detectors share c, and peakPower also takes p at once, so it stays at or above
        // meanPower and the release gets no slower than 100 ms.
        peakPower = std::max (c * peakPower + (1.0 - c) * p, p);
        meanPower = c * meanPower + (1.0 - c) * p;

        // Release time constant 0.1 s x mean / peak.
        const double r = std::exp (-(peakPower / meanPower) * releaseScale);
        if (a > envelope)
            envelope = (1.0 - a1) * a + envelope * a1;
        else
            envelope = (1.0 - r) * a + envelope * r;

        if (thresholdRampCount < thresholdRampLength)
        {
            threshold += thresholdStep;
            // The counter is 16 bits wide, so thresholdRampLength must not exceed 32767.
            ++thresholdRampCount;
        }

        // Above the threshold: (envelope / threshold)^-0.875. A threshold of
        // 0 (never set) mutes rather than dividing into NaN.
        const double ratio = envelope / threshold;
        // An envelope 16 times the threshold (24 dB over) gives 16^-0.875 = 0.088, leaving 1.41
        // times (3 dB over). 0 / 0 is NaN, which fails the test and gives gain 1.
        const double g = ratio > 1.0 ? std::pow (ratio, -0.875) : 1.0;

        const Sample yl = (Sample) (g * xl);
        const Sample yr = (Sample) (g * xr);

        if (fading)
        {
            if (fadeCount < fadeLength)
            {
                // mix moves before the tests below, so the first sample of a fade-in is already
                // above 1e-15 and is not taken for a finished fade-out.
                mix += mixStep;
                if (++fadeCount == fadeLength)
                    mix = fadeTarget; // the ramp's end, whatever the rounding of its steps
            }
            // A fade can end inside a block. The flags change only at the last sample, so the rest
            // of the block runs with mix held at 0 or 1.
            const bool last = i == numSamples - 1;
            if (mix > 0.999999999999999)
            {
                mix = 1.0;
                fadeCount = fadeLength;
                if (last)
                    fading = false;
            }
            else if (mix <= 1.0e-15)
            {
                mix = 0.0;
                fadeCount = fadeLength;
                if (last)
                {
                    fading = false;
                    on = false;
                }
            }
        }

        left[i] = (Sample) ((1.0 - mix) * xl + mix * (double) yl);
        if (right != nullptr)
            right[i] = (Sample) ((1.0 - mix) * xr + mix * (double) yr);
    }
}

void HydraneCompressor6::processStereo (float* left, float* right, int numSamples) { run (left, right, numSamples); }
// Sample is named here because it cannot be deduced from nullptr; the null right channel selects
// the mono path.
void HydraneCompressor6::processMono (float* samples, int numSamples) { run<float> (samples, nullptr, numSamples); }
void HydraneCompressor6::processStereoDouble (double* left, double* right, int numSamples) { run (left, right, numSamples); }
void HydraneCompressor6::processMonoDouble (double* samples, int numSamples) { run<double> (samples, nullptr, numSamples); }
