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
    StageList::setSampleRate (stages(), rate);
}

void HPLPFilter::clearState()
{
    StageList::clearState (stages());
}

void HPLPFilter::initialise()
{
    StageList::initialise (stages());
}

namespace
{
    // Every section of a cascade designed at the cut-off.
    template <class Section, std::size_t M>
    void designAt (Section (&sections)[M], float cutoff) noexcept
    {
        for (auto& s : sections)
        {
            s.setCutoff (cutoff);
            s.update();
        }
    }
}

void HPLPFilter::setHighpass() noexcept { designAt (highpass, highpassCutoff (getParameter (hpFreq))); }

void HPLPFilter::setLowpass() noexcept { designAt (lowpass, lowpassCutoff (getParameter (lpFreq))); }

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
    void runCascade (Section (&sections)[M], int count, float* left, float* right, int numSamples) noexcept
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
