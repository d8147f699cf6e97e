#include "Processor/Plugin/OutputLimiter.h"

#include <algorithm>
#include <cmath>

OutputLimiter::OutputLimiter() noexcept
{
    clearRings();
    computeCoefficients();
}

int OutputLimiter::windowLengthFor (float fs) noexcept
{
    // The look-ahead window by rate band, about half a millisecond in whole
    // samples (a rate at a band's edge takes the next band's window).
    struct Band
    {
        float below;
        int length;
    };
    static constexpr Band bands[] = { { 23025.0f, 11 }, { 34050.0f, 12 }, { 46000.0f, 22 }, { 68000.0f, 24 }, { 92000.0f, 44 }, { 136200.0f, 48 }, { 184200.0f, 88 } };
    for (const Band& band : bands)
        if (fs < band.below)
            return band.length;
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

    // The running values live in locals through the block: as members, each
    // sample's stores to the output (and to the rings) could alias them for
    // the compiler, which then kept the mean's chain going through memory.
    double runningAverage = average, runningSum = envelopeSum, runningMix = mix;
    unsigned front = queueFront, back = queueBack;
    int position = writePosition, counter = rampCounter;
    bool stillRamping = ramping, stillActive = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const int p = position & ringMask;
        const float xL = left[i];
        const float xR = right[i];

        const double inL = (double) (xL + 1.0e-20f);
        const double inR = (double) (xR + 1.0e-20f);
        inputLeft[(size_t) p] = inL;
        inputRight[(size_t) p] = inR;

        const double peak = std::max (std::abs (inL), std::abs (inR));
        const double q = (peak - compensation * runningAverage) * inverseOneMinusCompensation;
        const double newPeak = std::max (peak, q);
        peakRing[(size_t) p] = newPeak;

        // Window maximum: expire the front once it is n samples old, then
        // queue the new peak behind every larger (or equal) one. The ring
        // starts cleared to 0 and peaks are never negative, so an empty
        // queue's 0s would not change the maximum.
        if (front != back && ((p - peakQueue[(size_t) (front & (unsigned) ringMask)]) & ringMask) >= n)
            ++front;
        while (front != back && peakRing[(size_t) peakQueue[(size_t) ((back - 1u) & (unsigned) ringMask)]] < newPeak)
            --back;
        peakQueue[(size_t) (back++ & (unsigned) ringMask)] = p;
        const double m = peakRing[(size_t) peakQueue[(size_t) (front & (unsigned) ringMask)]];

        const double coefficient = m > runningAverage ? attackCoefficient : releaseCoefficient;
        const double leaving = envelopeRing[(size_t) ((p - n) & ringMask)];
        const double envelope = coefficient * envelopeRing[(size_t) ((p - 1) & ringMask)] + (1.0 - coefficient) * m;
        envelopeRing[(size_t) p] = envelope;

        if (p == 0)
            runningSum = exactEnvelopeSum (p);
        else
            runningSum = (runningSum + envelope) - leaving;
        runningAverage = runningSum * invN;

        const double gain = std::min (1.0, 1.0 / runningAverage);
        const int delayed = (p - n + 1) & ringMask;
        left[i] = (float) (gain * inputLeft[(size_t) delayed] * ceilingGain);
        right[i] = (float) (gain * inputRight[(size_t) delayed] * ceilingGain);

        if (stillRamping)
        {
            if (counter < rampLength)
            {
                ++counter;
                runningMix += rampStep;
                if (counter == rampLength)
                    runningMix = target; // the sum of the steps can fall just short of it
            }
            const bool lastSample = i == numSamples - 1;
            if (runningMix >= 0.999999999999999)
            {
                runningMix = 1.0;
                counter = rampLength;
                if (lastSample)
                    stillRamping = false;
            }
            if (runningMix <= 1.0e-15)
            {
                runningMix = 0.0;
                counter = rampLength;
                if (lastSample)
                {
                    stillRamping = false;
                    stillActive = false;
                }
            }
            left[i] = (float) ((1.0 - runningMix) * (double) xL + runningMix * (double) left[i]);
            right[i] = (float) ((1.0 - runningMix) * (double) xR + runningMix * (double) right[i]);
        }

        position = (p + 1) & ringMask;
    }

    average = runningAverage;
    envelopeSum = runningSum;
    mix = runningMix;
    queueFront = front;
    queueBack = back;
    writePosition = position;
    rampCounter = counter;
    ramping = stillRamping;
    active = stillActive;
}
