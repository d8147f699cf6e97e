/*
 * Prepares what the per-sample process() in the header relies on: a cleared line for two channels,
 * and the ratio, sweep, tap positions and base delay worked out from the settings. Pitch and base
 * delay settings take effect at the next update(), which needs the sample rate and line length in
 * place.
 */
#include "Dsp/Effects/Reverb/DopplerPitchShifter.h"

#include <algorithm>
#include <cmath>

DopplerPitchShifter::DopplerPitchShifter() : DspBase ("Pitch Shifter")
{
    DopplerPitchShifter::setSampleRate (sampleRate);
    DopplerPitchShifter::clearState();
    DopplerPitchShifter::initialise();
}

void DopplerPitchShifter::setSampleRate (float fs)
{
    DspBase::setSampleRate (fs);
    for (auto* f : { &lowpass1, &lowpass2, &highpass1, &highpass2 })
        f->setSampleRate (fs);
    // At 48 kHz this needs 24000 samples and gives 32768; a power of two lets positions wrap with
    // a mask.
    const int needed = (int) std::ceil (fs * 0.5f);
    int n = 1;
    while (n < needed)
        n <<= 1;
    length = n;
    buffer.reset (new double[(size_t) length * 2]);
    std::fill (buffer.get(), buffer.get() + (size_t) length * 2, 0.0);
    write &= length - 1; // inside the new line until the owner clears
}

void DopplerPitchShifter::clearState()
{
    for (auto* f : { &lowpass1, &lowpass2, &highpass1, &highpass2 })
        f->clearState();
    if (buffer != nullptr)
        std::fill (buffer.get(), buffer.get() + (size_t) length * 2, 0.0);
    last[0] = last[1] = 0.0;
    write = 0;
}

void DopplerPitchShifter::initialise()
{
    for (auto* f : { &lowpass1, &lowpass2, &highpass1, &highpass2 })
        f->initialise();
}

void DopplerPitchShifter::update()
{
    lowpass1.setCutoff (5000.0f);
    lowpass2.setCutoff (5000.0f);
    highpass1.setCutoff (40.0f);
    highpass2.setCutoff (40.0f);
    for (auto* f : { &lowpass1, &lowpass2, &highpass1, &highpass2 })
        f->update();

    ratio = std::pow (1.0594631f, 2.0f * fine - 1.0f + std::trunc (semitones));
    tapStep = -((double) ratio - 1.0);
    // The 0.001 keeps W above zero at a ratio of 1, since process() divides by it.
    W = (std::abs ((double) ratio - 1.0) * 0.399 + 0.001) * (double) sampleRate;
    tapA = ratio >= 1.0f ? W : 0.0;
    tapB = W * 0.5;
    double base = (double) (sampleRate * baseDelay);
    // Written as a negated test so that NaN becomes 0 as well.
    if (! (base >= 0.0))
        base = 0.0;
    if (base >= (double) length)
        base = (double) (length - 1);
    baseDelaySamples = base;
}
