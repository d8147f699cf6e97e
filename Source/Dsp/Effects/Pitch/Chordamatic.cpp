/*
 * Mixes a dry signal with pitch-shifted voices, each with its own level, pan and interval. The
 * input feeds an envelope follower, a ring that can delay the dry path, and a pre-filter; one host
 * sample in factor goes to the voices, and a post-filter smooths their output back to the host
 * rate. The envelope gain, an output low-pass and the output level follow. blockSettings copies
 * the parameters at the start of a block and restarts the voices if an interval or the detune
 * moved. setSampleRate must come before prepareBody, as factor scales the ring, the delays and the
 * decimation.
 */
#include "Dsp/Effects/Pitch/Chordamatic.h"
#include "Dsp/Effects/Utility/StereoPanner.h"

#include <algorithm>
#include <cmath>

namespace
{
    // i mod n in 0 .. n - 1 for any i, without a division in the usual case
    // (i within one length either side), which is every sample's case here.
    inline int wrapIndex (int i, int n) noexcept
    {
        // One shift by n covers the usual case: -128 in a ring of 1024 gives 896. A further-off
        // index falls through to the remainder, which the shift has not changed.
        if (i >= n)
            i -= n;
        else if (i < 0)
            i += n;
        return (i >= 0 && i < n) ? i : ((i % n) + n) % n;
    }
} // namespace

Chordamatic::Chordamatic()
    : EffectEngine ("Chordamatic", rows, parameters, Frame { Dispatch::alwaysStereo })
{
    // clearState writes through both rings, so they must exist before anything can call it.
    dryRingLeft = std::make_unique<double[]> ((size_t) dryRingLength);
    dryRingRight = std::make_unique<double[]> ((size_t) dryRingLength);
    initialiseEngine();
}

// Exponential taper from silence to a gain of 2: x = 0 gives 0, 0.5 about 0.30, 1 gives 2.
float Chordamatic::levelGain (float x) noexcept { return 2.0f * (std::pow (32.0f, x) - 1.0f) / 31.0f; }

// Spans -24 to +24 semitones: x = 0 gives a ratio of 0.25, 0.5 gives 1, 1 gives 4.
float Chordamatic::intervalRatio (float x) noexcept { return std::pow (2.0f, (48.0f * x - 24.0f) / 12.0f); }

// Whole cents from -50 to 50, with x = 0.5 at 0. Rounding means small knob moves can leave the
// value, and so the voices, untouched.
int Chordamatic::cents (float x) noexcept { return (int) std::round (x * 100.0f) - 50; }

// The taper (81^x - 1) / 80 runs from 0 to 1 and is 0.1 at the middle, so x = 0.5 gives 2090 Hz
// between the ends 100 and 20000 Hz.
float Chordamatic::lowpassHz (float x) noexcept { return (std::pow (81.0f, x) - 1.0f) * 0.0125f * 19900.0f + 100.0f; }

// The same taper as lowpassHz, from 0.707 to 2.828; x = 0.5 gives about 0.919.
float Chordamatic::lowpassQValue (float x) noexcept
{
    return (float) ((double) ((std::pow (81.0f, x) - 1.0f) * 0.0125f) * 2.121 + 0.707);
}

// Splits a multiple of 44100 or 48000 into that base rate and a whole factor: 96000 gives 48000
// and 2, 88200 gives 44100 and 2. Other rates, such as 32000, run the voices at the host rate with
// factor 1.
void Chordamatic::rateSplit (float hostRate, float& voiceRate, int& hostFactor) noexcept
{
    const long n = std::lround ((double) hostRate);
    if (n > 0 && n % 44100 == 0)
    {
        voiceRate = 44100.0f;
        hostFactor = (int) (n / 44100);
    }
    else if (n > 0 && n % 48000 == 0)
    {
        voiceRate = 48000.0f;
        hostFactor = (int) (n / 48000);
    }
    else
    {
        voiceRate = hostRate;
        hostFactor = 1;
    }
}

void Chordamatic::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    dryVolume.setSampleRate (rate);
    outputVolume.setSampleRate (rate);
    swell.setSampleRate (rate);

    float voiceRate = rate;
    rateSplit (rate, voiceRate, factor);
    voices.setSampleRate (voiceRate);
    for (auto* f : { &preFilter, &postFilter })
    {
        f->setSampleRate (rate);
        f->configure (BiquadFilter::lowpass, 20000.0f, 0.707f, 0.0f);
    }
    // Slot 0 holds the dry signal's pan and slot k that of voice k - 1, hence the inclusive bound.
    for (int k = 0; k <= numVoices; ++k)
    {
        panRampLeft[k].setLength (RateBands::rampLength (rate));
        panRampRight[k].setLength (RateBands::rampLength (rate));
    }
    outputLowpass.setSampleRate (rate, 10.0f);
    outputLowpass.setType (BiquadFilter::lowpass);

    // The ring grows with factor, so it spans twice the longest dry delay of 512 * factor: at 96
    // kHz that is 2048 samples for a delay of 1024. ringIndex may be left beyond a shorter ring;
    // processBody wraps it before use.
    dryRingLength = 1024 * factor;
    dryRingLeft = std::make_unique<double[]> ((size_t) dryRingLength);
    dryRingRight = std::make_unique<double[]> ((size_t) dryRingLength);
}

void Chordamatic::clearState()
{
    swell.reset();
    voices.clearState();
    decimation = 0;
    preFilter.clearState();
    postFilter.clearState();
    outputLowpass.clearState();
    snapshotVoices();
    std::fill_n (dryRingLeft.get(), dryRingLength, 0.0);
    std::fill_n (dryRingRight.get(), dryRingLength, 0.0);
    ringIndex = 0;
}

void Chordamatic::initialise()
{
    dryVolume.resetRamp();
    outputVolume.resetRamp();
    swell.init();
    voices.initialise();
    preFilter.initialise();
    postFilter.initialise();
    outputLowpass.initialise();
}

// Copies the parameters without restarting anything; restartVoicesIfMoved compares the new ratios
// and cents with the snapshot afterwards.
void Chordamatic::writeVoiceSettings() noexcept
{
    for (int v = 0; v < numVoices; ++v)
    {
        voices.gainTargets[(size_t) v] = levelGain (getParameter (voiceParameter (v, 0)));
        voices.voices[(size_t) v].setPitchRatio (intervalRatio (getParameter (voiceParameter (v, 2))));
    }
    voices.detuneFromDry = getParameter (detuneDryIn) > 0.5f;
    voices.detuneFromVoices12 = getParameter (detuneP1P2In) > 0.5f;
    voices.detuneFromVoices34 = getParameter (detuneP3P4In) > 0.5f;
    voices.detuneCents = cents (getParameter (detuneCent));
    voices.detuneLevelTarget = getParameter (detuneLevel);
}

void Chordamatic::setOutputLowpass() noexcept
{
    outputLowpass.setFrequency (lowpassHz (getParameter (lowpassFreq)));
    outputLowpass.setQ (lowpassQValue (getParameter (lowpassQ)));
    outputLowpass.update();
}

void Chordamatic::updateDryLevel() noexcept
{
    dryVolume.setTargetGain (levelGain (getParameter (dryLevel)));
    dryVolume.startRamp();
}

void Chordamatic::updateOutputLevel() noexcept
{
    outputVolume.setTargetGain (levelGain (getParameter (level)));
    outputVolume.startRamp();
}

void Chordamatic::setPanTargets() noexcept
{
    // A position that moved glides from the gains reached.
    auto aim = [] (LevelRamp& ramp, float target) {
        // This runs at every block, so restarting without a change would begin the glide anew each
        // time.
        if (ramp.target != target)
        {
            ramp.target = target;
            ramp.restart();
        }
    };
    for (int k = 0; k <= numVoices; ++k)
    {
        float l = 0.0f, r = 0.0f;
        StereoPanner::panGains (getParameter (k == 0 ? dryPanning : voiceParameter (k - 1, 1)), l, r);
        aim (panRampLeft[k], l);
        aim (panRampRight[k], r);
    }
}

void Chordamatic::configureSwell() noexcept
{
    const bool align = getParameter (dryAlignOn) > 0.5f;
    const float a = getParameter (envelopeAttack);
    double attack = 0.0;
    // At a = 0 the time A is 0 and would be a divisor, so the coefficient stays 0. Otherwise A *
    // 4000 is the time constant in milliseconds: a = 0.5 gives 400 ms, about 0.99995 at 48 kHz.
    if (a != 0.0f)
    {
        const float A = (std::pow (81.0f, a) - 1.0f) * 0.0125f;
        attack = std::exp (-1000.0 / ((double) sampleRate * (double) A * 4000.0));
    }
    // The last argument equals the dry delay blockSettings picks when either of its switches is
    // on; change the two together.
    swell.configure ((double) getParameter (envelopeSensitivity), attack, align ? 512 * factor : 128 * factor);
}

void Chordamatic::prepareBody()
{
    // The follower's reset depends on whether it is enabled: it must see
    // the current settings first, or a second prepare starts it otherwise
    // than the first.
    configureSwell();
    clearState();
    setPanTargets();
    for (int k = 0; k <= numVoices; ++k)
    {
        panRampLeft[k].jump();
        panRampRight[k].jump();
    }
    dryVolume.setTargetGain (levelGain (getParameter (dryLevel)));
    outputVolume.setTargetGain (levelGain (getParameter (level)));
    writeVoiceSettings();
    setOutputLowpass();
    monoSnapshot = getNumInputsUsed() == 1;

    // The voices take up the settings just written, then are cleared, and the snapshot is taken
    // last so that the first block sees no movement and does not restart them.
    voices.update();
    voices.clearState();
    snapshotVoices();
    preFilter.update();
    postFilter.update();
    dryVolume.jumpToTarget();
    outputVolume.jumpToTarget();
}

void Chordamatic::snapshotVoices() noexcept
{
    for (int v = 0; v < numVoices; ++v)
        ratioSnapshot[(size_t) v] = voices.voices[(size_t) v].getPitchRatio();
    centsSnapshot = voices.detuneCents;
}

// Exact comparison works because an unmoved knob yields the same value from the same formula. A
// change of interval or detune cents drops the voice and filter states; changes of level or
// routing do not.
void Chordamatic::restartVoicesIfMoved() noexcept
{
    bool moved = voices.detuneCents != centsSnapshot;
    for (int v = 0; v < numVoices; ++v)
        moved = moved || voices.voices[(size_t) v].getPitchRatio() != ratioSnapshot[(size_t) v];
    if (! moved)
        return;
    snapshotVoices();
    voices.updateVoices();
    voices.updateDetune();
    voices.clearState();
    preFilter.clearState();
    postFilter.clearState();
    // Back to phase 0, so the next sample is one the voices process.
    decimation = 0;
    ++voiceRestarts;
}

void Chordamatic::blockSettings() noexcept
{
    // The new settings must be written before the comparison, or a moved interval would be noticed
    // one block late.
    writeVoiceSettings();
    restartVoicesIfMoved();
    outputLowpass.startCoefficientRamp();

    const bool align = getParameter (dryAlignOn) > 0.5f;
    const bool envelopeDry = getParameter (envelopeDryIn) > 0.5f;
    // Alignment takes priority over the envelope switch. With factor 2 the delay is 1024 samples
    // when aligned, 256 with the envelope on the dry path alone, and 0 with neither.
    dryDelay = align ? 512 * factor : (envelopeDry ? 128 * factor : 0);
    delayedDry = align || envelopeDry;

    configureSwell();
    setPanTargets();
}

void Chordamatic::processBody (float* left, float* right, int numSamples)
{
    blockSettings();
    const bool linked = getParameter (envelopeLinkOn) > 0.5f;
    const bool envelopeDry = getParameter (envelopeDryIn) > 0.5f;
    const bool lowpassDry = getParameter (lowpassDryIn) > 0.5f;
    double* ringL = dryRingLeft.get();
    double* ringR = dryRingRight.get();
    const int length = dryRingLength;
    const double gainFactor = (double) factor;

    if (right == nullptr)
    {
        // The one-channel form (the frame's mono entry; process is always stereo).
        for (int t = 0; t < numSamples; ++t)
        {
            // The one-channel path applies no pan gains and leaves their ramps where they stand.
            const double x = (double) left[t];
            double g = 1.0;
            swell.processFollower (&g, &x, 0);
            // Wrapping comes before the access, since the increment below can leave the index
            // equal to the length.
            ringIndex = wrapIndex (ringIndex, length);
            ringL[ringIndex] = x;
            double dry = delayedDry ? ringL[wrapIndex (ringIndex - dryDelay, length)] : x;
            ++ringIndex;
            dryVolume.processSample (dry);

            decimation = wrapIndex (decimation, factor);
            double wet = x;
            preFilter.processMono (wet);
            // The voices run on the first of each factor samples and zeros fill the rest. Scaling
            // by factor makes up for the level the zeros take away: with factor 2, a steady 0.5
            // becomes 1, 0, 1, 0, whose mean is 0.5 again.
            if (decimation == 0)
            {
                wet *= gainFactor;
                // The voices receive the dry sample after its delay and level but before the
                // envelope gain, so the dry level also scales what they get from it.
                voices.processSample (&wet, dry);
            }
            else
                wet = 0.0;
            postFilter.processMono (wet);
            ++decimation;

            if (envelopeDry)
                dry *= g;
            wet *= g;
            double y;
            // The switch decides whether the dry signal joins before the low-pass or after it; the
            // output level applies to both either way.
            if (lowpassDry)
            {
                y = wet + dry;
                outputLowpass.processMono (y);
            }
            else
            {
                outputLowpass.processMono (wet);
                y = wet + dry;
            }
            outputVolume.processSample (y);
            left[t] = (float) y;
        }
        return;
    }

    const bool monoInput = getNumInputsUsed() == 1;
    // The voices are reset when the number of used inputs changes between one and more, before a
    // sample is processed in the new mode.
    if (monoInput != monoSnapshot)
    {
        voices.resetVoices();
        monoSnapshot = monoInput;
    }

    for (int t = 0; t < numSamples; ++t)
    {
        const double l = (double) left[t], r = (double) right[t];
        double gL = 1.0, gR = 1.0;
        swell.process (&gL, &gR, &l, &r, &linked);

        ringIndex = wrapIndex (ringIndex, length);
        ringL[ringIndex] = l;
        ringR[ringIndex] = r;
        double dryL = l, dryR = r;
        if (delayedDry)
        {
            // The newest sample is already stored, so going back dryDelay places gives exactly
            // that delay. Both channels share one index.
            const int at = wrapIndex (ringIndex - dryDelay, length);
            dryL = ringL[at];
            dryR = ringR[at];
        }
        ++ringIndex;
        // The ramps advance at the host rate, also on samples the voices skip, so a pan glide
        // lasts equally long whatever factor is.
        for (int k = 0; k <= numVoices; ++k)
        {
            panLeft[k] = panRampLeft[k].next();
            panRight[k] = panRampRight[k].next();
        }
        dryL *= (double) panLeft[0];
        dryR *= (double) panRight[0];
        dryVolume.processStereoSample (dryL, dryR);

        decimation = wrapIndex (decimation, factor);
        double wetL = l, wetR = r;
        preFilter.processStereo (wetL, wetR);
        if (decimation == 0)
        {
            wetL *= gainFactor;
            wetR *= gainFactor;
            // The voices apply their own pans, and the right gains are passed before the left
            // ones; swapping the groups would mirror the image.
            voices.processSampleStereo (&wetL, &wetR, dryL, dryR, monoInput, panRight[1], panRight[2], panRight[3],
                                        panRight[4], panLeft[1], panLeft[2], panLeft[3], panLeft[4]);
        }
        else
            wetL = wetR = 0.0;
        postFilter.processStereo (wetL, wetR);
        ++decimation;

        if (envelopeDry)
        {
            dryL *= gL;
            dryR *= gR;
        }
        wetL *= gL;
        wetR *= gR;
        double yL, yR;
        // Same choice as in the one-channel path. It must be made after the envelope gains, so
        // that the low-pass sees the wet signal already shaped.
        if (lowpassDry)
        {
            yL = wetL + dryL;
            yR = wetR + dryR;
            outputLowpass.processStereo (yL, yR);
        }
        else
        {
            outputLowpass.processStereo (wetL, wetR);
            yL = wetL + dryL;
            yR = wetR + dryR;
        }
        outputVolume.processStereoSample (yL, yR);
        left[t] = (float) yL;
        right[t] = (float) yR;
    }
}
