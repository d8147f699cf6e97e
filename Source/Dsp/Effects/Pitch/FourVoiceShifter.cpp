/*
 * Runs four pitch-shifting voices and a detuning voice one sample at a time and replaces the input
 * with their sum, so the caller has to add the dry signal itself. Each sample first moves the
 * smoothed levels, then filters the inputs, feeds the voices, and last feeds the detune voice from
 * the dry signal and the voices' fresh outputs. The smoothed levels also decide which voices run,
 * since one resting at exactly 0 is skipped once it has drained. Settings reach the voices through
 * the update methods, and clearState then starts from the current targets.
 */
#include "Dsp/Effects/Pitch/FourVoiceShifter.h"

#include <cmath>

PVPitchShifterFixLenFourVoices::PVPitchShifterFixLenFourVoices()
    : detune (std::make_unique<PVPitchShifter2> (512, 4.0f, false))
{
    detune->setSampleRate (sampleRate);
    PVPitchShifterFixLenFourVoices::clearState();
    PVPitchShifterFixLenFourVoices::initialise();
}

void PVPitchShifterFixLenFourVoices::setSampleRate (float rate)
{
    ModuleBase::setSampleRate (rate);
    for (auto& v : voices)
        v.setSampleRate (rate);
    detune->setSampleRate (rate);
    // The time constant is 10 ms / 2 pi, about 1.6 ms: at 44100 Hz the coefficient is exp (-6.2832
    // / 441) = 0.986, and after 441 samples about 0.2 % of a level step is left.
    const float c = std::exp (-6.2831855f / (rate * 0.01f));
    for (auto& s : smoothers)
        s.coefficient = c;
    for (auto* f : { &inputLowpass, &dryLowpass })
    {
        f->setSampleRate (rate);
        f->configure (BiquadFilter::lowpass, 20000.0f, 0.707f, 0.0f);
    }
    inputHighpass.setSampleRate (rate);
    inputHighpass.configure (BiquadFilter::highpass, 20.0f, 0.707f, 0.0f);
}

void PVPitchShifterFixLenFourVoices::update()
{
    updateVoices();
    updateDetune();
    inputLowpass.update();
    inputHighpass.update();
    dryLowpass.update();
}

void PVPitchShifterFixLenFourVoices::updateVoices()
{
    for (auto& v : voices)
        v.update();
}

void PVPitchShifterFixLenFourVoices::updateDetune()
{
    // The log2 term is 0, so 50 cents give 2^(0.5 / 12) = 1.0293 and 0 cents give exactly 1.
    detuneRatio = std::pow (2.0f, (12.0f * std::log2 (1.0f) + 0.01f * (float) detuneCents) / 12.0f);
    detune->setPitchRatio (detuneRatio);
    detune->update();
}

void PVPitchShifterFixLenFourVoices::clearState()
{
    for (auto& v : voices)
        v.clearState();
    detune->clearState();
    // Levels jump to their targets here, so targets written before the clear apply at once, while
    // later changes glide.
    for (size_t k = 0; k < (size_t) numVoices; ++k)
        smoothers[k].value = gainTargets[k];
    smoothers[numVoices].value = detuneLevelTarget;
    stopAll();
    inputLowpass.clearState();
    inputHighpass.clearState();
    dryLowpass.clearState();
}

void PVPitchShifterFixLenFourVoices::initialise()
{
    inputLowpass.initialise();
    inputHighpass.initialise();
    dryLowpass.initialise();
}

void PVPitchShifterFixLenFourVoices::resetVoices() noexcept
{
    for (auto& v : voices)
        v.copyLeftStateToRight();
}

void PVPitchShifterFixLenFourVoices::stopAll() noexcept
{
    // Cleared buffers: nothing is left to play out.
    for (auto& a : activity)
        a = Activity {};
}

void PVPitchShifterFixLenFourVoices::smooth() noexcept
{
    // A level gliding to 0 settles on 0 once it is below -120 dB.
    constexpr float rest = 1.0e-6f;
    for (size_t k = 0; k < (size_t) numVoices; ++k)
    {
        smoothers[k].step (gainTargets[k]);
        // The voices are skipped on an exact 0, which the exponential glide alone would reach only
        // much later. From 0.5 at 44.1 kHz the threshold is crossed after about 920 samples.
        if (gainTargets[k] == 0.0f && std::abs (smoothers[k].value) < rest)
            smoothers[k].value = 0.0f;
    }
    smoothers[numVoices].step (detuneLevelTarget);
    if (detuneLevelTarget == 0.0f && std::abs (smoothers[numVoices].value) < rest)
        smoothers[numVoices].value = 0.0f;
}

// Call this once per voice and sample, after smooth, because each call at level 0 uses up one
// sample of the drain. With a drain length of 2000 the voice runs for the first 2000 silent
// samples and is skipped from the 2001st, until a non-zero level rearms the count.
bool PVPitchShifterFixLenFourVoices::runs (int k, const PhaseVocoderBase& v) noexcept
{
    auto& a = activity[(size_t) k];
    if (smoothers[(size_t) k].value != 0.0f)
    {
        a.running = true;
        a.drain = playing;
        return true;
    }
    // The time to play out is counted from the first silent sample (the
    // frame cannot change between: a new frame comes with a clear).
    if (a.drain == playing)
        a.drain = drainLength (v);
    if (a.drain > 0)
    {
        --a.drain;
        return true;
    }
    a.running = false;
    return false;
}

void PVPitchShifterFixLenFourVoices::processSample (double* x, double dry) noexcept
{
    smooth();
    inputLowpass.processMono (*x);
    inputHighpass.processMono (*x);
    dryLowpass.processMono (dry);

    double v[numVoices];
    for (int k = 0; k < numVoices; ++k)
    {
        v[k] = (double) smoothers[(size_t) k].value * *x;
        // The qualified call bypasses virtual dispatch, so an override of processMono in the
        // voice's own class would not run here.
        if (runs (k, voices[(size_t) k]))
            voices[(size_t) k].PhaseVocoderBase::processMono (v[k]);
        else
            v[k] = 0.0;
    }
    double s = 0.0;
    if (detuneFromDry)
        s += dry;
    if (detuneFromVoices12)
        s = v[0] + v[1] + s;
    if (detuneFromVoices34)
        s = v[2] + v[3] + s;
    // The detune level acts after its voice: at rest on 0 the voice is fed
    // silence, so that it drains as the other voices do.
    if (smoothers[numVoices].value == 0.0f)
        s = 0.0;
    // While it drains, the output is multiplied by 0 below; running it only empties its buffers
    // for a clean resume.
    if (runs (numVoices, *detune))
        detune->PhaseVocoderBase::processMono (s);
    else
        s = 0.0;
    *x = v[0] + v[1] + v[2] + v[3] + (double) smoothers[numVoices].value * s;
}

void PVPitchShifterFixLenFourVoices::processSampleStereo (double* left, double* right, double dryLeft,
                                                          double dryRight, bool voicesMono, float r1, float r2,
                                                          float r3, float r4, float l1, float l2, float l3,
                                                          float l4) noexcept
{
    smooth();
    inputLowpass.processStereo (*left, *right);
    inputHighpass.processStereo (*left, *right);
    dryLowpass.processStereo (dryLeft, dryRight);

    const float rightGains[numVoices] = { r1, r2, r3, r4 };
    const float leftGains[numVoices] = { l1, l2, l3, l4 };
    double pl[numVoices], pr[numVoices];
    for (int k = 0; k < numVoices; ++k)
    {
        const double g = (double) smoothers[(size_t) k].value;
        double a = g * *left;
        double b;
        if (! runs (k, voices[(size_t) k]))
        {
            pl[k] = pr[k] = 0.0;
            continue;
        }
        // In mono the voice's right channel does not advance, so resetVoices has to come before
        // the first stereo sample that follows.
        if (voicesMono)
        {
            voices[(size_t) k].PhaseVocoderBase::processMono (a);
            b = a;
        }
        else
        {
            b = g * *right;
            voices[(size_t) k].PhaseVocoderBase::processStereo (a, b);
        }
        // Pan acts after the voice, so unlike a level change it is heard without the frame
        // latency, and the detune voice receives it too.
        pl[k] = (double) leftGains[k] * a;
        pr[k] = (double) rightGains[k] * b;
    }
    double sl = 0.0, sr = 0.0;
    if (detuneFromDry)
    {
        sl += dryLeft;
        sr += dryRight;
    }
    if (detuneFromVoices12)
    {
        sl = pl[1] + pl[0] + sl;
        sr = pr[1] + pr[0] + sr;
    }
    if (detuneFromVoices34)
    {
        sl = pl[3] + pl[2] + sl;
        sr = pr[3] + pr[2] + sr;
    }
    if (smoothers[numVoices].value == 0.0f)
        sl = sr = 0.0;
    // This runs in stereo even when voicesMono is set, as the pan gains can make the two sides
    // differ.
    if (runs (numVoices, *detune))
        detune->PhaseVocoderBase::processStereo (sl, sr);
    else
        sl = sr = 0.0;
    const double level = (double) smoothers[numVoices].value;
    *left = pl[1] + pl[0] + pl[2] + pl[3] + level * sl;
    *right = pr[1] + pr[0] + pr[2] + pr[3] + level * sr;
}
