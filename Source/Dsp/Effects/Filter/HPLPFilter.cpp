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

template <class Section>
void HPLPFilter::glideTo (Section (&sections)[maxSections], Glide& glide, float cutoff) noexcept
{
    const double from = glide.left > 0 ? glide.g : sections[0].getG();
    designAt (sections, cutoff);
    const double to = sections[0].getG();
    const int length = (int) (sampleRate * glideSeconds);
    glide.left = 0;
    if (from > 0.0 && to > 0.0 && from != to && std::isfinite (from / to) && length > 1)
    {
        glide.g = from;
        glide.ratio = std::pow (to / from, 1.0 / (double) length);
        glide.left = length;
    }
}

void HPLPFilter::setHighpass() noexcept { glideTo (highpass, highpassGlide, highpassCutoff (getParameter (hpFreq))); }

void HPLPFilter::setLowpass() noexcept { glideTo (lowpass, lowpassGlide, lowpassCutoff (getParameter (lpFreq))); }

void HPLPFilter::prepareBody()
{
    designAt (highpass, highpassCutoff (getParameter (hpFreq)));
    designAt (lowpass, lowpassCutoff (getParameter (lpFreq)));
    highpassGlide.left = 0;
    lowpassGlide.left = 0;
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

    // The same while a cutoff glides: every section plays the glide's g
    // (the sections' own steps with the coefficients replaced), sample by
    // sample, until it arrives at the target the sections hold. Returns the
    // samples it took; the rest of the block is runCascade's.
    template <class Section, std::size_t M, class Glide>
    int runGlide (Section (&sections)[M], Glide& glide, int count, float* left, float* right, int numSamples) noexcept
    {
        typename Section::Steps steps[M] = {};
        for (int k = 0; k < count; ++k)
            steps[k] = sections[(size_t) k].steps();
        int i = 0;
        for (; i < numSamples && glide.left > 0; ++i)
        {
            glide.g *= glide.ratio;
            const bool arrived = --glide.left == 0;
            const double g = arrived ? sections[0].getG() : glide.g;
            const double k = arrived ? sections[0].getK() : 1.0 / (g + 1.0);
            double l = (double) left[i], r = right != nullptr ? (double) right[i] : 0.0;
            for (int s = 0; s < count; ++s)
            {
                steps[s].g = g;
                steps[s].k = k;
                l = steps[s](0, l);
                if (right != nullptr)
                    r = steps[s](1, r);
            }
            left[i] = (float) l;
            if (right != nullptr)
                right[i] = (float) r;
        }
        for (int k = 0; k < count; ++k)
            sections[(size_t) k].keep (steps[k]);
        return i;
    }

    template <class Section, std::size_t M, class Glide>
    void runPass (Section (&sections)[M], Glide& glide, int count, float* left, float* right, int numSamples) noexcept
    {
        const int glided = glide.left > 0 ? runGlide (sections, glide, count, left, right, numSamples) : 0;
        runCascade (sections, count, left + glided, right != nullptr ? right + glided : nullptr, numSamples - glided);
    }
}

void HPLPFilter::processBody (float* left, float* right, int numSamples)
{
    // Two passes, the high-pass cascade and then the low-pass one, with the
    // block narrowed to float in between.
    const int hp = sectionsOf (getParameter (hpOrderType));
    const int lp = sectionsOf (getParameter (lpOrderType));
    runPass (highpass, highpassGlide, hp, left, right, numSamples);
    runPass (lowpass, lowpassGlide, lp, left, right, numSamples);
}
