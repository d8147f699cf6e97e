#include "Processor/Plugin/OutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int ringMask = OutputLimiter::ringSize - 1;
}

OutputLimiter::OutputLimiter() noexcept
{
    clearRings();
    computeCoefficients();
}

int OutputLimiter::windowLengthFor (float fs) noexcept
{
    if (fs < 23025.0f)
        return 11;
    if (fs < 34050.0f)
        return 12;
    if (fs < 46000.0f)
        return 22;
    if (fs < 68000.0f)
        return 24;
    if (fs < 92000.0f)
        return 44;
    if (fs < 136200.0f)
        return 48;
    if (fs < 184200.0f)
        return 88;
    return 96;
}

void OutputLimiter::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    windowLength = windowLengthFor (fs);
    rampLength = std::max (1, (int) std::floor (fs * 0.025f));
    rampLengthD = (double) rampLength;
    computeCoefficients();
}

void OutputLimiter::computeCoefficients() noexcept
{
    // -0.1 dB: exp (-0.1 / 20 * ln 10).
    ceilingGain = std::exp ((double) -0.011512926f);

    const double n = (double) windowLength;
    const double d = std::pow (1.0 / 101.0, 1.0 / (n + 1.0));
    attackCoefficient = 1.0 - d;

    double sum = 0.0;
    for (int k = 2; k <= windowLength + 1; ++k)
        sum += std::pow (d, (double) k);
    compensation = sum / n;

    releaseCoefficient = std::exp (-1.0 / (0.1 * (double) sampleRate));
}

void OutputLimiter::clearRings() noexcept
{
    inputLeft.fill (0.0);
    inputRight.fill (0.0);
    peakRing.fill (0.0);
    envelopeRing.fill (0.0);
}

void OutputLimiter::clearWindow() noexcept
{
    queueFront = queueBack = 0;
    envelopeSum = 0.0;
}

double OutputLimiter::exactEnvelopeSum (int position) const noexcept
{
    double sum = 0.0;
    for (int k = 0; k < windowLength; ++k)
        sum += envelopeRing[(size_t) ((position - k) & ringMask)];
    return sum;
}

void OutputLimiter::reset() noexcept
{
    clearRings();
    clearWindow();
    average = 0.0;
    writePosition = 0;
    computeCoefficients();
    firstStart = true;
    rampCounter = 0;
    mix = 0.0;
    rampStep = 0.0;
}

void OutputLimiter::setOn (float x) noexcept
{
    if (x > 0.5f)
    {
        active = true;
        target = 1.0;
    }
    else
    {
        target = 0.0; // stays active so that the fade-out can run
    }
}

void OutputLimiter::startRamp() noexcept
{
    if (firstStart)
    {
        firstStart = false;
        mix = target;
        active = target > 0.5;
    }

    if (target > 0.5)
    {
        // Switching on always starts from silence in the delay line.
        computeCoefficients();
        clearRings();
        clearWindow();
        average = 0.0;
        writePosition = 0;
    }

    rampCounter = 0;
    ramping = true;
    rampStep = (target - mix) / rampLengthD;
}

void OutputLimiter::jumpToTarget() noexcept
{
    mix = target;
    active = target > 0.5;
    rampStep = 0.0;
    firstStart = false;
    clearRings();
    clearWindow();
    rampCounter = rampLength;
    average = 0.0;
    writePosition = 0;
    ramping = false;
}

void OutputLimiter::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (! active)
        return;

    const int n = windowLength;
    // The compensated peak feeds back through the window mean into the next
    // sample's peak: a multiply by the reciprocal keeps a division off that
    // sample-to-sample path (the product differs from the quotient by an ulp).
    const double inverseOneMinusCompensation = 1.0 / (1.0 - compensation);
    const double invN = 1.0 / (double) n;

    for (int i = 0; i < numSamples; ++i)
    {
        const int p = writePosition & ringMask;
        const float xL = left[i];
        const float xR = right[i];

        inputLeft[(size_t) p] = (double) (xL + 1.0e-20f);
        inputRight[(size_t) p] = (double) (xR + 1.0e-20f);

        const double peak = std::max (std::abs (inputLeft[(size_t) p]), std::abs (inputRight[(size_t) p]));
        const double q = (peak - compensation * average) * inverseOneMinusCompensation;
        peakRing[(size_t) p] = std::max (peak, q);

        // Window maximum: expire the front once it is n samples old, then
        // queue the new peak behind every larger (or equal) one. The ring
        // starts cleared to 0 and peaks are never negative, so an empty
        // queue's 0s would not change the maximum.
        if (queueFront != queueBack && ((p - peakQueue[(size_t) (queueFront & (unsigned) ringMask)]) & ringMask) >= n)
            ++queueFront;
        const double newPeak = peakRing[(size_t) p];
        while (queueFront != queueBack && peakRing[(size_t) peakQueue[(size_t) ((queueBack - 1u) & (unsigned) ringMask)]] < newPeak)
            --queueBack;
        peakQueue[(size_t) (queueBack++ & (unsigned) ringMask)] = p;
        const double m = peakRing[(size_t) peakQueue[(size_t) (queueFront & (unsigned) ringMask)]];

        const double coefficient = m > average ? attackCoefficient : releaseCoefficient;
        const double leaving = envelopeRing[(size_t) ((p - n) & ringMask)];
        const double envelope = coefficient * envelopeRing[(size_t) ((p - 1) & ringMask)] + (1.0 - coefficient) * m;
        envelopeRing[(size_t) p] = envelope;

        if (p == 0)
            envelopeSum = exactEnvelopeSum (p);
        else
            envelopeSum = (envelopeSum + envelope) - leaving;
        average = envelopeSum * invN;

        const double gain = std::min (1.0, 1.0 / average);
        const int delayed = (p - n + 1) & ringMask;
        left[i] = (float) (gain * inputLeft[(size_t) delayed] * ceilingGain);
        right[i] = (float) (gain * inputRight[(size_t) delayed] * ceilingGain);

        if (ramping)
        {
            if (rampCounter < rampLength)
            {
                ++rampCounter;
                mix += rampStep;
                if (rampCounter == rampLength)
                    mix = target; // the sum of the steps can fall just short of it
            }
            const bool lastSample = i == numSamples - 1;
            if (mix >= 0.999999999999999)
            {
                mix = 1.0;
                rampCounter = rampLength;
                if (lastSample)
                    ramping = false;
            }
            if (mix <= 1.0e-15)
            {
                mix = 0.0;
                rampCounter = rampLength;
                if (lastSample)
                {
                    ramping = false;
                    active = false;
                }
            }
            left[i] = (float) ((1.0 - mix) * (double) xL + mix * (double) left[i]);
            right[i] = (float) ((1.0 - mix) * (double) xR + mix * (double) right[i]);
        }

        writePosition = (p + 1) & ringMask;
    }
}
