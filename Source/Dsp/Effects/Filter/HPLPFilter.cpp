#include "Dsp/Effects/Filter/HPLPFilter.h"

#include <algorithm>
#include <cmath>

HPLPFilter::HPLPFilter()
    : EffectEngine ("HPLPFilter", rows, parameters, Frame {})
{
    initialiseEngine();
}

float HPLPFilter::highpassCutoff (float x) noexcept { return (std::pow (81.0f, x) - 1.0f) * 0.0125f * 995.0f + 5.0f; }

float HPLPFilter::lowpassCutoff (float x) noexcept { return (std::pow (81.0f, x) - 1.0f) * 0.0125f * 19000.0f + 1000.0f; }

int HPLPFilter::sectionsOf (float orderValue) noexcept { return std::clamp (stepOf (orderValue, 3), 0, 3) + 1; }

void HPLPFilter::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    for (auto& s : highpass)
        s.setSampleRate (rate);
    for (auto& s : lowpass)
        s.setSampleRate (rate);
}

void HPLPFilter::clearState()
{
    for (auto& s : highpass)
        s.clearState();
    for (auto& s : lowpass)
        s.clearState();
}

void HPLPFilter::initialise()
{
    for (auto& s : highpass)
        s.initialise();
    for (auto& s : lowpass)
        s.initialise();
}

void HPLPFilter::setHighpass() noexcept
{
    const float fc = highpassCutoff (getParameter (hpFreq));
    for (auto& s : highpass)
    {
        s.setCutoff (fc);
        s.update();
    }
}

void HPLPFilter::setLowpass() noexcept
{
    const float fc = lowpassCutoff (getParameter (lpFreq));
    for (auto& s : lowpass)
    {
        s.setCutoff (fc);
        s.update();
    }
}

void HPLPFilter::prepareBody()
{
    setHighpass();
    setLowpass();
}

void HPLPFilter::processBody (float* left, float* right, int numSamples)
{
    const int hp = sectionsOf (getParameter (hpOrderType));
    const int lp = sectionsOf (getParameter (lpOrderType));

    // Two passes, the high-pass cascade and then the low-pass one, with the
    // block narrowed to float in between.
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) left[i];
            for (int k = 0; k < hp; ++k)
                highpass[(size_t) k].OnePoleHighpass::processMono (x);
            left[i] = (float) x;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) left[i];
            for (int k = 0; k < lp; ++k)
                lowpass[(size_t) k].OnePoleLowpass::processMono (x);
            left[i] = (float) x;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        double l = (double) left[i], r = (double) right[i];
        for (int k = 0; k < hp; ++k)
            highpass[(size_t) k].OnePoleHighpass::processStereo (l, r);
        left[i] = (float) l;
        right[i] = (float) r;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        double l = (double) left[i], r = (double) right[i];
        for (int k = 0; k < lp; ++k)
            lowpass[(size_t) k].OnePoleLowpass::processStereo (l, r);
        left[i] = (float) l;
        right[i] = (float) r;
    }
}
