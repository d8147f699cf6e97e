/*
 * Filters audio through the peak bands in series and then the shelf, and scales the result by a
 * level gain that is stepped once per sample. Setup code reaches both filter kinds through one
 * array of pointers, while the sample loops call the filter objects directly. Preparing a block
 * loads each band's Q, frequency and gain before updating it.
 */
#include "Dsp/Effects/Equaliser/GraphicEqualiser.h"

#include <cmath>

GraphicEqualiser::GraphicEqualiser (const GraphicEqualiserModel& m)
    : EffectEngine (m.dspName, m.rows, m.parameters, Frame {}), model (m)
{
    for (size_t b = 0; b < peaks.size(); ++b)
        bands[b] = &peaks[b];
    // The shelf takes the slot after the peaks, so index 6 also picks its frequency and its gain
    // parameter.
    bands[6] = &shelf;
    for (int b = 0; b < numBands; ++b)
        bands[(size_t) b]->setSampleRate (sampleRate);
    initialiseEngine();
}

float GraphicEqualiser::levelGain (float x) noexcept { return std::pow (10.0f, (30.0f * x - 15.0f) * 0.05f); }

void GraphicEqualiser::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    for (auto* b : bands)
        b->setSampleRate (rate);
}

void GraphicEqualiser::clearState()
{
    for (auto* b : bands)
        b->clearState();
}

void GraphicEqualiser::initialise()
{
    for (auto* b : bands)
        b->initialise();
}

void GraphicEqualiser::designBandAt (int band) noexcept
{
    auto* b = bands[(size_t) band];
    b->setGain (getParameter (band1 + band));
    b->update();
}

void GraphicEqualiser::startLevelGlide() noexcept
{
    levelRamp.target = levelGain (getParameter (level));
    levelRamp.restart();
}

void GraphicEqualiser::prepareBody()
{
    levelRamp.setLength (RateBands::rampLength (sampleRate));
    for (int b = 0; b < numBands; ++b)
    {
        auto* band = bands[(size_t) b];
        band->setQ (b < 6 ? peakQ : shelfQ);
        band->setFrequency (model.frequencies[b]);
        band->setGain (getParameter (band1 + b));
    }
    levelRamp.target = levelGain (getParameter (level));
    levelRamp.jump();

    // Every prepare starts from empty band histories; the coefficients set
    // at once after a reset, else glide from where they are.
    clearState();
    for (auto* band : bands)
        band->update();
    levelRamp.restart();
}

void GraphicEqualiser::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = levelRamp.next();
            double x = (double) left[i];
            // The qualified call is bound at compile time, which avoids virtual dispatch on every
            // sample.
            for (auto& b : peaks)
                b.BiquadPeakEQ::processMono (x);
            shelf.BiquadPeakEQ::processMono (x); // the shelf differs in its design only
            left[i] = (float) ((double) gain * x);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per frame, so both channels share one gain and the ramp advances at the mono
        // rate.
        const float gain = levelRamp.next();
        double l = (double) left[i], r = (double) right[i];
        for (auto& b : peaks)
            b.BiquadPeakEQ::processStereo (l, r);
        shelf.BiquadPeakEQ::processStereo (l, r);
        left[i] = (float) ((double) gain * l);
        right[i] = (float) ((double) gain * r);
    }
}
