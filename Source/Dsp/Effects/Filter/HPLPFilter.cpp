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

namespace
{
    // The first count sections of a cascade over the block in double, the
    // result narrowed to float (right null in mono). The calls name the
    // section's own type: no virtual dispatch.
    template <class Section, std::size_t M>
    void runCascade (std::array<Section, M>& sections, int count, float* left, float* right, int numSamples) noexcept
    {
        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                double x = (double) left[i];
                for (int k = 0; k < count; ++k)
                    sections[(size_t) k].Section::processMono (x);
                left[i] = (float) x;
            }
            return;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            double l = (double) left[i], r = (double) right[i];
            for (int k = 0; k < count; ++k)
                sections[(size_t) k].Section::processStereo (l, r);
            left[i] = (float) l;
            right[i] = (float) r;
        }
    }
}

void HPLPFilter::processBody (float* left, float* right, int numSamples)
{
    // Two passes, the high-pass cascade and then the low-pass one, with the
    // block narrowed to float in between.
    const int hp = sectionsOf (getParameter (hpOrderType));
    const int lp = sectionsOf (getParameter (lpOrderType));
    runCascade (highpass, hp, left, right, numSamples);
    runCascade (lowpass, lp, left, right, numSamples);
}
