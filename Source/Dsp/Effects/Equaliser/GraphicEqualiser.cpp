#include "Dsp/Effects/Equaliser/GraphicEqualiser.h"

#include <cmath>

namespace
{
    // A slider: -15 .. +15 dB, flat at the middle; its label is the band's frequency.
    constexpr ParameterSpec knob (const char* name, const char* label)
    {
        return { name, ParameterKind::continuous, 0, 0.5f, -1, label, "dB" };
    }
    constexpr ParameterSpec onSwitch { "OnBypass", ParameterKind::toggle, 0, 1.0f, -1, "On" };
} // namespace

namespace GraphicEqualiserModels
{
    const GraphicEqualiserModel guitar { "BossGE7",
                                         { 100.0f, 200.0f, 400.0f, 800.0f, 1600.0f, 3200.0f, 6400.0f },
                                         { onSwitch, knob ("FreqLevel100", "100"), knob ("FreqLevel200", "200"), knob ("FreqLevel400", "400"),
                                           knob ("FreqLevel800", "800"), knob ("FreqLevel1.6k", "1.6k"), knob ("FreqLevel3.2k", "3.2k"),
                                           knob ("FreqLevel6.4k", "6.4k"), knob ("Level", "LEVEL") } };

    const GraphicEqualiserModel bass { "BossGE7B",
                                       { 62.5f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f },
                                       { onSwitch, knob ("FreqLevel62", "62"), knob ("FreqLevel125", "125"), knob ("FreqLevel250", "250"),
                                         knob ("FreqLevel500", "500"), knob ("FreqLevel1k", "1k"), knob ("FreqLevel2k", "2k"),
                                         knob ("FreqLevel4k", "4k"), knob ("Level", "LEVEL") } };

    const GraphicEqualiserModel wide { "BossGEB7",
                                       { 50.0f, 120.0f, 400.0f, 500.0f, 800.0f, 4500.0f, 10000.0f },
                                       { onSwitch, knob ("FreqLevel50", "50"), knob ("FreqLevel120", "120"), knob ("FreqLevel400", "400"),
                                         knob ("FreqLevel500", "500"), knob ("FreqLevel800", "800"), knob ("FreqLevel4.5k", "4.5k"),
                                         knob ("FreqLevel10k", "10k"), knob ("Level", "LEVEL") } };
} // namespace GraphicEqualiserModels

GraphicEqualiser::GraphicEqualiser (const GraphicEqualiserModel& m)
    : EffectEngine (m.dspName, { m.parameters, numEqualiserParameters, onBypass, -1 }, Frame {}), model (m)
{
    for (size_t b = 0; b < peaks.size(); ++b)
        bands[b] = &peaks[b];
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

bool GraphicEqualiser::performRequest (int index)
{
    if (index >= band1 && index <= band7)
    {
        auto* b = bands[(size_t) (index - band1)];
        b->setGain (getParameter (index));
        b->update();
    }
    else if (index == level)
    {
        levelRamp.target = levelGain (getParameter (level));
        levelRamp.restart();
    }
    return true;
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
            for (auto& b : peaks)
                b.BiquadPeakEQ::processMono (x);
            shelf.BiquadPeakEQ::processMono (x); // the shelf differs in its design only
            left[i] = (float) ((double) gain * x);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = levelRamp.next();
        double l = (double) left[i], r = (double) right[i];
        for (auto& b : peaks)
            b.BiquadPeakEQ::processStereo (l, r);
        shelf.BiquadPeakEQ::processStereo (l, r);
        left[i] = (float) ((double) gain * l);
        right[i] = (float) ((double) gain * r);
    }
}
