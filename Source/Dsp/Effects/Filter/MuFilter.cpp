/*
 * A resonant filter, swept by a pedal position and an envelope follower, with low-pass, band-pass
 * or high-pass output. MuVoice is one complete filter with its smoothers, follower and states;
 * MuFilter keeps a voice per type and runs the active one. A change of type crossfades to another
 * voice, while a large step in range or Q, or a flip of sweep direction, crossfades from a copy of
 * the active voice as it was. At each block startBlock first decides how new knob values are taken
 * over, then the input is recorded, then the voices run. The history therefore holds only earlier
 * input when a voice is settled on it.
 */
#include "Dsp/Effects/Filter/MuFilter.h"
#include "Dsp/Base/RateBands.h"

#include <algorithm>
#include <cmath>

MuVoice::MuVoice (Kind k) noexcept : kind (k)
{
    initialise();
    clearState();
}

void MuVoice::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    follower.setSampleRate (fs);
    for (auto* s : { &pedal, &range, &q, &level })
        s->setSampleRate (fs);
    for (auto* h : { &highpassA, &highpassB })
    {
        h->setSampleRate (fs);
        h->setCutoff (10.0f);
        h->update();
    }
}

void MuVoice::clearState() noexcept
{
    left = {};
    right = {};
    follower.clearState();
    highpassA.clearState();
    highpassB.clearState();
    for (auto* s : { &pedal, &range, &q, &level })
        s->clearState();
}

void MuVoice::initialise() noexcept
{
    follower.initialise();
    highpassA.initialise();
    highpassB.initialise();
}

// A knob at 0.5 passes 150 to setAttack and 750 to setRelease; the two update calls follow because
// they act on the values just set.
void MuVoice::updateTimes (const Settings& s) noexcept
{
    follower.setAttack (300.0f * s.attack);
    follower.setRelease (1500.0f * s.release);
    follower.updateAttack();
    follower.updateRelease();
}

// Snaps every smoother to its target, so the next process call starts at these settings instead of
// gliding to them. The filter's own states stay as they are.
void MuVoice::prepare (const Settings& s) noexcept
{
    for (auto* h : { &highpassA, &highpassB })
    {
        h->setCutoff (10.0f);
        h->update();
    }
    follower.setSensitivity (5.0f * s.envAmount);
    updateTimes (s);
    pedal.snap (s.pedal);
    range.snap (s.range);
    q.snap (qValue (s.q));
    level.snap (levelGain (s.level));
}

// Only range and Q snap: pedal and level go on gliding from where they stand, and the sweep
// direction is read from the settings, not held in the voice.
void MuVoice::jumpTo (const Settings& s) noexcept
{
    range.snap (s.range);
    q.snap (qValue (s.q));
}

// Copies what moves from sample to sample, but neither the sample rate nor the high-pass cutoffs.
// Both voices must have had setSampleRate at the same rate beforehand.
void MuVoice::takeStateOf (const MuVoice& other) noexcept
{
    kind = other.kind;
    follower.takeStateOf (other.follower);
    pedal = other.pedal;
    range = other.range;
    q = other.q;
    level = other.level;
    highpassA.setStates (other.highpassA.getLeftState(), other.highpassA.getRightState());
    highpassB.setStates (other.highpassB.getLeftState(), other.highpassB.getRightState());
    left = other.left;
    right = other.right;
}

// Brings the filter to the state it would have reached on the recorded input. Without warm the
// follower's envelope is kept and only the filter is replayed; with warm the history is played
// twice, first for the follower and then for the filter.
void MuVoice::settle (const InputHistory& heard, const Settings& s, bool stereo, bool warm) noexcept
{
    if (warm)
    {
        // The input high-passes and the follower's envelope from clean on
        // what was heard, its smoothing on the pedal.
        highpassA.clearState();
        highpassB.clearState();
        follower.clearState();
        follower.settleOn (s.pedal);
        heard.replay ([&] (double xl, double xr) {
            float cl = s.pedal, cr = s.pedal;
            if (! stereo)
            {
                highpassA.highpassMono (xl);
                highpassB.highpassMono (xl);
                follower.processMono (xl, &cl);
                return;
            }
            highpassA.highpassStereo (xl, xr);
            highpassB.highpassStereo (xl, xr);
            if (s.link)
                follower.processMono (std::abs (xl) > std::abs (xr) ? xl : xr, &cl);
            else
                follower.processStereo (xl, xr, &cl, &cr);
        });
    }

    // The filter from silence, on the input through high-passes of its own
    // (the voice's own carry on as they stand).
    left = {};
    right = {};
    // Each recursion returns the new low-pass state, and subtracting that from the input leaves
    // the high-passed signal. The states are local and start at zero, so the voice's own
    // high-passes are not disturbed.
    const auto hpA = highpassA.recursion(), hpB = highpassB.recursion();
    double states[2][2] = {};
    auto highpasses = [&] (double x, int channel) {
        states[channel][0] = hpA (x, states[channel][0]);
        x -= states[channel][0];
        states[channel][1] = hpB (x, states[channel][1]);
        return x - states[channel][1];
    };
    // Reads the smoothers' present values, so prepare or jumpTo must have snapped them before. The
    // sweep stays fixed for the whole replay at the control the follower holds now, which is where
    // process will go on from.
    const double c = capacitance (range.s), rq = resonanceResistance (q.s);
    const float dL = sweep ((float) follower.heldControl (0), s.sweepDown);
    const float dR = stereo && ! s.link ? sweep ((float) follower.heldControl (1), s.sweepDown) : dL;
    heard.replay ([&] (double xl, double xr) {
        filter (left, highpasses (xl, 0), dL, c, rq);
        if (stereo)
            filter (right, highpasses (xr, 1), dR, c, rq);
    });
}

// Maps the control onto an exponential taper running from 1 at e = 0 down to 0 at e = 1. At
// control 0.5, in either direction, 5.445^0.5 is about 2.333, so d = 1 - 1.333 / 4.445, about
// 0.70.
float MuVoice::sweep (float control, bool sweepDown) noexcept
{
    const float e = sweepDown ? control : 1.0f - control;
    const float d = 1.0f - (std::pow (5.445f, e) - 1.0f) / 4.445f;
    return d > 1.0f ? 1.0f : d >= 0.0f ? d
                                       : 0.0f; // NaN: 0
}

double MuVoice::filter (History& h, double x, float d, double c, double rq) const noexcept
{
    // H(s) = N(s) / (A tau^2 s^2 + 2.068e8 tau s + A), A = 22000 Rq + 1.034e8,
    // normalised to s^2 + al1 s + al0; N: 44000 Rq (low-pass), -44000 Rq tau s
    // (band-pass, inverted), 44000 Rq tau^2 s^2 (high-pass).
    const double tau = resistance (d) * c;
    const double A = 22000.0 * rq + 1.034e8;
    // The resonance lies at 1 / tau rad/s with Q = A / 2.068e8, so sweep and range move the
    // frequency without altering Q. An rq of 0 gives Q = 0.5, and an rq of 9400 gives 3.102e8 /
    // 2.068e8 = 1.5.
    const double al1 = 2.068e8 / (A * tau), al0 = 1.0 / (tau * tau);
    const double n = 44000.0 * rq / A;
    // Half a sample period, the gain of a trapezoidal integrator.
    const double g = 1.0 / (2.0 * (double) sampleRate);

    // The highest derivative depends on both integrator outputs, which depend on it in the same
    // sample. Substituting z2 and z1 into w = x - al1 z2 - al0 z1 and solving for w removes that
    // loop without a delay, so the filter can be swept at every sample.
    const double w = (x - al1 * h.s2 - al0 * (g * h.s2 + h.s1)) / (1.0 + g * (al1 + g * al0));
    const double z2 = g * w + h.s2;  // s X
    const double z1 = g * z2 + h.s1; // X
    // Adding and subtracting 1e-20 rounds far smaller remainders to exactly zero, so a decaying
    // state does not linger in slow denormal numbers.
    h.s2 = (z2 + g * w + 1e-20) - 1e-20;
    h.s1 = (z1 + g * z2 + 1e-20) - 1e-20;
    switch (kind)
    {
        case lowpass: return n * al0 * z1;
        case bandpass: return -n / tau * z2;
        case highpass:
        default: return n * w;
    }
}

// Runs a block in place, with r null for mono. Targets are fixed for the block, and each smoother
// steps once per sample for both channels, so left and right share the same range, Q and level.
void MuVoice::process (float* l, float* r, int numSamples, const Settings& s) noexcept
{
    follower.setSensitivity (5.0f * s.envAmount);
    const float pedalTarget = s.pedal, rangeTarget = s.range, qTarget = qValue (s.q), levelTarget = levelGain (s.level);

    for (int i = 0; i < numSamples; ++i)
    {
        const float p = pedal.step (pedalTarget);
        const double c = capacitance (range.step (rangeTarget));
        const double rq = resonanceResistance (q.step (qTarget));
        const float G = level.step (levelTarget);

        if (r == nullptr)
        {
            double x = (double) l[i];
            highpassA.highpassMono (x);
            highpassB.highpassMono (x);
            // The control goes in holding the pedal position, and whatever the follower leaves
            // there is what sweep reads.
            float control = p;
            follower.processMono (x, &control);
            l[i] = (float) filter (left, x, sweep (control, s.sweepDown), c, rq) * G;
            continue;
        }

        const double inL = (double) l[i], inR = (double) r[i];
        float dL, dR;
        if (s.link)
        {
            float control = p;
            // Linked channels follow whichever sample is larger in magnitude, sign kept: -0.5 on
            // the left against 0.3 on the right passes -0.5. One sweep then drives both filters.
            follower.processMono (std::abs (inL) > std::abs (inR) ? inL : inR, &control);
            dL = dR = sweep (control, s.sweepDown);
        }
        else
        {
            float cl = p, cr = p;
            follower.processStereo (inL, inR, &cl, &cr);
            dL = sweep (cl, s.sweepDown);
            dR = sweep (cr, s.sweepDown);
        }
        double xl = inL, xr = inR;
        highpassA.highpassStereo (xl, xr);
        highpassB.highpassStereo (xl, xr);
        l[i] = (float) filter (left, xl, dL, c, rq) * G;
        r[i] = (float) filter (right, xr, dR, c, rq) * G;
    }
}

//==============================================================================
MuFilter::MuFilter() : EffectEngine ("MuFilter", rows, parameters, Frame {})
{
    initialiseEngine();
}

void MuFilter::setSampleRate (float rate)
{
    EffectEngine::setSampleRate (rate);
    for (auto& v : voices)
        v.setSampleRate (rate);
    // The outgoing voice needs the rate itself, since takeStateOf does not carry it over.
    outgoing.setSampleRate (rate);
    history.setSampleRate (rate);
}

void MuFilter::clearState()
{
    for (auto& v : voices)
        v.clearState();
    history.clear();
    // A jump fade can be dropped, as the active voice is already the one fading in. A type
    // crossfade has to run on, because activeType reaches targetType only when it ends.
    if (jumpFade)
        crossfading = jumpFade = false;
}

void MuFilter::initialise()
{
    for (auto& v : voices)
        v.initialise();
}

MuVoice::Settings MuFilter::settings() const noexcept
{
    MuVoice::Settings s;
    s.sweepDown = getParameter (sweepDownOn) > 0.5f;
    s.link = getParameter (linkOn) > 0.5f;
    s.pedal = getParameter (pedalPos);
    s.range = getParameter (range);
    s.q = getParameter (q);
    s.envAmount = getParameter (envAmount);
    s.attack = getParameter (envAttack);
    s.release = getParameter (envRelease);
    s.level = getParameter (level);
    return s;
}

int MuFilter::selectedType() const noexcept { return std::clamp (stepOf (getParameter (filterType), 2), 0, 2); }

// processBody copies the whole block into these, so they must hold at least as many samples as the
// block has.
void MuFilter::allocateBodyBuffers (int numSamples, bool grow)
{
    allocate (copyLeft, numSamples, grow);
    allocate (copyRight, numSamples, grow);
}

void MuFilter::startTypeCrossfade() noexcept
{
    const int selected = selectedType();
    targetType = selected;
    crossfading = false;
    if (selected == activeType)
        return; // the active block goes on alone

    // The incoming voice starts on the range, Q and direction now playing, not the knobs' newest
    // ones, so both voices agree during the fade. A pending jump is picked up by startBlock
    // afterwards.
    const auto s = playingSettings();
    voices[(size_t) targetType].prepare (s);
    jumpFade = false;
    setFadeLength (RateBands::rampLength (sampleRate)); // shared with the switch fade
    oldGain = 1.0f;
    newGain = 0.0f;
    crossfading = true;
}

// During a type crossfade this reaches the incoming voice while the outgoing one keeps its times.
// Otherwise the target is the active voice.
void MuFilter::updateTimes() noexcept { voices[(size_t) targetType].updateTimes (settings()); }

// The knobs as they stand, except for range, Q and sweep direction, which stay at the values
// startBlock last accepted.
MuVoice::Settings MuFilter::playingSettings() const noexcept
{
    auto s = settings();
    s.range = playingRange;
    s.q = playingQ;
    s.sweepDown = playingDown;
    return s;
}

// Takes over type and knobs at once, with no fade, and drops any pending warm start.
void MuFilter::prepareBody()
{
    activeType = targetType = selectedType();
    crossfading = jumpFade = false;
    warmPending = false;
    const auto s = settings();
    playingRange = s.range;
    playingQ = s.q;
    playingDown = s.sweepDown;
    for (auto& v : voices)
        v.prepare (s);
}

void MuFilter::heardWhileOff (const float* l, const float* r, int numSamples) noexcept { history.record (l, r, numSamples); }

// Only marks the request; the settling happens in the next startBlock. Returns whether there is
// any recorded input to settle on.
bool MuFilter::startWarm() noexcept
{
    warmPending = true;
    return history.getFilled() > 0;
}

void MuFilter::startBlock (const MuVoice::Settings& s, bool stereo) noexcept
{
    auto& active = voices[(size_t) activeType];
    if (warmPending)
    {
        // Switched on from clean: the knobs as they stand (not glided up
        // from the zeros clearState left), then the voice settled.
        warmPending = false;
        playingRange = s.range;
        playingQ = s.q;
        playingDown = s.sweepDown;
        active.prepare (s);
        active.settle (history, s, stereo, true);
        return;
    }
    if (crossfading)
        return; // a jump waits for a crossfade to end
    // The distance is measured from the previously accepted values, so a slow sweep across many
    // blocks stays with the smoothers however far it travels in total.
    if (s.sweepDown == playingDown && std::abs (s.range - playingRange) <= jumpStep && std::abs (s.q - playingQ) <= jumpStep)
    {
        playingRange = s.range; // a move the smoothers carry
        playingQ = s.q;
        return;
    }

    // The copy and its settings must be taken before the playing values change and the active
    // voice jumps, or the fade would start from the new sound.
    outgoing.takeStateOf (active);
    outgoingSettings = playingSettings();
    playingRange = s.range;
    playingQ = s.q;
    playingDown = s.sweepDown;
    active.jumpTo (s);
    active.settle (history, s, stereo, false);
    setFadeLength ((int) (sampleRate * jumpFadeSeconds)); // shared with the switch fade
    oldGain = 1.0f;
    newGain = 0.0f;
    crossfading = jumpFade = true;
}

void MuFilter::processBody (float* left, float* right, int numSamples)
{
    // Must come before record: a replay that already held this block would feed it to the filter
    // twice.
    startBlock (settings(), right != nullptr);
    history.record (left, right, numSamples);
    const auto s = playingSettings();
    auto& active = voices[(size_t) activeType];
    if (! crossfading)
    {
        active.process (left, right, numSamples, s);
        return;
    }

    // From the voice fading out (in the buffers) to the one fading in (in
    // the copies).
    std::copy (left, left + numSamples, copyLeft.get());
    if (right != nullptr)
        std::copy (right, right + numSamples, copyRight.get());
    if (jumpFade)
    {
        // The outgoing copy plays its frozen settings, while the active voice plays the new ones
        // on the copied input.
        outgoing.process (left, right, numSamples, outgoingSettings);
        active.process (copyLeft.get(), right != nullptr ? copyRight.get() : nullptr, numSamples, s);
    }
    else
    {
        active.process (left, right, numSamples, s);
        voices[(size_t) targetType].process (copyLeft.get(), right != nullptr ? copyRight.get() : nullptr, numSamples, s);
    }

    const float step = getFadeStep();
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = oldGain * left[i] + newGain * copyLeft[(size_t) i];
        if (right != nullptr)
            right[i] = oldGain * right[i] + newGain * copyRight[(size_t) i];
        if (! crossfading)
            continue;
        // The gains always sum to one. With a step of 0.25 the old voice plays at 1, 0.75, 0.5,
        // 0.25 and 0, and the fade ends after that fifth sample. The rest of the block then takes
        // the incoming voice alone from the copies, at gains 0 and 1.
        if (oldGain > 0.0f)
        {
            oldGain -= step;
            newGain += step;
        }
        else
        {
            activeType = targetType;
            newGain = 1.0f;
            oldGain = 0.0f;
            crossfading = jumpFade = false;
        }
    }
}
