/*
 * Computes the low-frequency oscillators' step per sample, the entries of their waveform tables
 * and the tremolo wave forms. A rate becomes a target step in updateStep, which needs the sample
 * rate first; the header's glide then walks the current step there, or snapIncrement jumps to it.
 * The shape functions run while tables are filled, the tremolo forms at every reading, from
 * constants setShape works out beforehand.
 */
#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Base/RateBands.h"

#include <cmath>

void OscBaseClass::setSampleRate (float fs)
{
    DspBase::setSampleRate (fs);
    glideLength = RateBands::rampLength (fs);
    inverseGlideLength = 1.0f / (float) glideLength;
}

// The phase stays as it is. With current step and glide target both 0, the next rate glides up
// from standstill unless snapIncrement follows updateStep.
void OscBaseClass::initialise()
{
    depth = 1.0f;
    rate = 0.0f;
    targetStep = 0.0f;
    glideCounter = 0;
    glideDelta = 0.0f;
    currentStep = 0.0f;
    glideTarget = 0.0f;
}

float OscBaseClass::updateStep()
{
    targetStep = rate / sampleRate;
    return targetStep;
}

void OscBaseClass::snapIncrement() noexcept
{
    currentStep = glideTarget = targetStep;
    glideDelta = 0.0f;
    // A counter at its end leaves glide() no steps to add.
    glideCounter = glideLength;
}

//==============================================================================
namespace WaveShapes
{
    namespace
    {
        constexpr float twoPi = 6.2831853f;

        // Triangle 0 -> 1 -> 0 over the table.
        float triangle (int i)
        {
            const float u = (float) i / (float) tableSize;
            return u < 0.5f ? 2.0f * u : 1.0f - 2.0f * (u - 0.5f);
        }

        float charge (float v)
        {
            // Runs from 0 at v = 0 to 1 at v = 1, bending below the straight line: v = 0.5 gives
            // about 0.40.
            return std::log (2.2313356f / (1.2313356f - (1.2313356f * v - 1.0f))) / std::log (2.2313356f);
        }

        float logCurve (float v, float a) { return 2.0f * std::log (1.0f + a * v) / std::log (1.0f + a) - 1.0f; }
    } // namespace

    float capacitor (int table, int i)
    {
        const float v = triangle (i);
        // 1 - v is the same triangle half a period on.
        return charge (table == 0 ? v : 1.0f - v);
    }

    float logPhaser (int table, int i)
    {
        const float v = triangle (i);
        return logCurve (table == 0 ? v : 1.0f - v, 4.445f);
    }

    float logPhaser90 (int table, int i)
    {
        const float v = triangle (i);
        return logCurve (table == 0 ? v : 1.0f - v, 1.2313356f);
    }

    float raisedCosines (int table, int i)
    {
        static constexpr float offsets[3] = { 0.0f, 0.6666667f, 0.33333334f };
        float w = (float) i / (float) tableSize + 0.5f + offsets[table < 0 || table > 2 ? 0 : table];
        if (w > 1.0f)
            w -= 1.0f;
        return 0.5f + 0.5f * std::cos (twoPi * w);
    }

    float cosine (int, int i) { return 0.5f + 0.5f * std::cos (twoPi * (float) i / (float) tableSize); }

    float sine (int, int i) { return 0.5f + 0.5f * std::sin (twoPi * (float) i / (float) tableSize); }
} // namespace WaveShapes

//==============================================================================
namespace PulsarForms
{
    void Sine::set (float x) noexcept { offset = (1.0f - x) * 0.225424f * 2.0f - 0.225424f; }

    float Sine::at (float phase) const noexcept
    {
        float d = std::cos (2.0f * 3.14159265f * phase);
        // Each pass adds 2 offset (d * d - 1), so the ends -1 and 1 stay put while the middle
        // shifts. At Shape 0, phase 0.25, d goes 0, -0.45, -0.81, -0.97, and the output is about
        // 0.02.
        for (int k = 0; k < 3; ++k)
            d = (2.0f * d * d - 1.0f) * offset + d - offset;
        return 0.5f * d + 0.5f;
    }

    void Square::set (float x) noexcept { duty = 0.7f * x + 0.15f; }

    float Square::at (float phase) const noexcept { return phase < duty ? 1.0f : 0.0f; }

    void Triangle::set (float x) noexcept
    {
        // For x in 0..1 the skew stays within 0.0002..0.9998, so neither division below meets a
        // zero.
        skew = 0.9996f * x + 0.0002f;
        inverseSkew = 1.0f / skew;
        inverseRest = 1.0f / (1.0f - skew);
    }

    float Triangle::at (float phase) const noexcept
    {
        return phase < skew ? 1.0f - phase * inverseSkew : (phase - skew) * inverseRest;
    }
}

template <class Form>
void PulsarFormOsc<Form>::setShape (float x) noexcept
{
    shape = x;
    form.set (x);
}

template <class Form>
float PulsarFormOsc<Form>::getNextValue()
{
    const float v = form.at (phase);
    advancePhase();
    return v;
}

// The member bodies above are visible only here, so a new form needs its own line.
template class PulsarFormOsc<PulsarForms::Sine>;
template class PulsarFormOsc<PulsarForms::Square>;
template class PulsarFormOsc<PulsarForms::Triangle>;
