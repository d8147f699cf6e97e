/*
 * Computes the phasers' sweep range from their RC values and runs the all-pass ladder sample by
 * sample. Settings reach the audio through ramps: a Mix, Feedback or Depth update sets a target,
 * and processBody advances the ramps once per sample. There the LFO value becomes the swept
 * coefficient, and step carries the signal through the ladder, its feedback, the dry mix and the
 * output stages. A rate change needs prepareBody afterwards, which recomputes the fixed sections
 * and the sweep range for the new rate.
 */
#include "Dsp/Effects/Modulation/PhaserEngines.h"

#include <cmath>

// The coefficient (1 - t) / (1 + t) with t = tan (1 / (2 fs R C)) is taken once for r0 and once
// for the resistance Depth leaves. With r0 = 20000, k = 19120, c = 47e-9 and Depth 1, r is 880,
// and at 48 kHz the two ends are about 0.978 and 0.591.
PhaserEngine::SweepRange PhaserEngine::sweepRange (const PhaserVoicing& v, float fs, float depthValue) noexcept
{
    const float position = depthPosition (depthValue);
    const float r = v.r0 - position * v.k;
    const float t = 1.0f / fs;
    float aFixed = 0.0f, aDepth = 0.0f;

    // The cases follow one formula and differ in which intermediate results are rounded to float,
    // so merging or reordering them would change the last bits of the coefficients.
    switch (v.precision)
    {
        case PhaserVoicing::Precision::mixed:
        {
            const double t0 = std::tan ((double) t / (2.0 * (double) v.r0 * (double) v.c));
            const double f = 1.0 / (2.0 * 3.141592653589793 * (double) r * (double) v.c);
            const double t1 = std::tan (f * 2.0 * 3.141592653589793 * (double) t * 0.5);
            aFixed = (float) ((1.0 - t0) / (1.0 + t0));
            aDepth = (float) ((1.0 - t1) / (1.0 + t1));
            break;
        }
        case PhaserVoicing::Precision::singleFactors:
        {
            const float twoPi = 6.2831855f;
            const float rTwoPi = r * twoPi;
            const double t0 = std::tan ((double) t / (2.0 * (double) v.r0 * (double) v.c));
            const double f = 1.0 / ((double) rTwoPi * (double) v.c);
            const double t1 = std::tan (f * (double) twoPi * (double) t * 0.5);
            aFixed = (float) ((1.0 - t0) / (1.0 + t0));
            aDepth = (float) ((1.0 - t1) / (1.0 + t1));
            break;
        }
        case PhaserVoicing::Precision::single:
        {
            const float twoPi = 6.2831855f;
            const float t0 = std::tan (t / (2.0f * v.r0 * v.c));
            const float f = 1.0f / (twoPi * r * v.c);
            const float t1 = std::tan (f * twoPi * t * 0.5f);
            aFixed = (1.0f - t0) / (1.0f + t0);
            aDepth = (1.0f - t1) / (1.0f + t1);
            break;
        }
    }

    // Sorting the two ends keeps span from going negative, whichever resistance gives the larger
    // coefficient.
    const float low = std::min (aFixed, aDepth), high = std::max (aFixed, aDepth);
    return { low, high, high - low };
}

PhaserEngine::SweepRange PhaserEngine::guardedSweepRange (const PhaserVoicing& v, float fs, float depthValue) noexcept
{
    SweepRange r = sweepRange (v, fs, depthValue);
    // The swing runs from low - span to high. Where its bottom passes the
    // limit, the same wave is scaled to run from the limit to the same top.
    if (r.low - r.span < lowestCoefficient)
    {
        // The wave covers two spans, so the new span is half the distance from limit to top. A
        // high of 0.9 with a low of -0.5 (bottom -1.9) becomes span 0.94 and low -0.04, which runs
        // from -0.98 to 0.9.
        r.span = (r.high - lowestCoefficient) * 0.5f;
        r.low = r.high - r.span;
    }
    return r;
}

// engineLfo refers to a member of the derived PhaserWith that is constructed after this base, so
// the constructor may bind the reference but not use the oscillator. numStages must not exceed the
// size of swept, 6.
PhaserEngine::PhaserEngine (const char* dspName, const PhaserVoicing& engineVoicing, OscBaseClass& engineLfo,
                            int numStages)
    : ModulationEngine (dspName, rows, parameters, ModulationRate::FreeLaw::modulation, engineLfo),
      voicing (engineVoicing),
      stages (numStages)
{
}

void PhaserEngine::setSampleRate (float fs)
{
    ModulationEngine::setSampleRate (fs);
    lfoSmoother.setSampleRate (fs);
    inputHighpass.setSampleRate (fs);
    outputHighpass.setSampleRate (fs);
    for (auto* r : { &mixRamp, &feedbackRamp, &lowRamp, &spanRamp })
        r->setLength (RateBands::rampLength (fs));
}

// Low and span belong together as one range, so both ramps start at the same moment and share one
// length.
void PhaserEngine::updateSweepRange (bool jump) noexcept
{
    range = guardedSweepRange (voicing, sampleRate, getParameter (depth));
    lowRamp.target = range.low;
    spanRamp.target = range.span;
    for (auto* r : { &lowRamp, &spanRamp })
        jump ? r->jump() : r->restart();
}

void PhaserEngine::clearState()
{
    ModulationEngine::clearState();
    feedbackState[0] = feedbackState[1] = 0.0;
    lfoSmoother.clearState();
    inputHighpass.clearState();
    outputHighpass.clearState();
    for (auto& s : swept)
        s.clear();
    for (auto& s : sections)
        s.clear();
}

// A cleared coefficient of 0 turns a fixed section into an inverted one-sample delay, so a voicing
// with fixed sections needs prepareBody before it plays.
void PhaserEngine::initialise()
{
    ModulationEngine::initialise();
    lfoSmoother.initialise();
    inputHighpass.initialise();
    outputHighpass.initialise();
    for (auto& s : sections)
        s.clearCoefficient();
}

void PhaserEngine::updateDepth() noexcept { updateSweepRange (false); }

void PhaserEngine::startMixGlide() noexcept
{
    mixRamp.target = getParameter (mix);
    mixRamp.restart();
}

void PhaserEngine::startFeedbackGlide() noexcept
{
    feedbackRamp.target = getParameter (feedback);
    feedbackRamp.restart();
}

void PhaserEngine::prepareBody()
{
    if (voicing.fixedSections)
    {
        // The argument is the break of 5000 rad/s over 2 fs. At 48 kHz t is about 0.0521 and aF
        // about 0.901.
        const float t = std::tan (2500.0f / sampleRate);
        const float aF = (1.0f - t) / (1.0f + t);
        for (auto& s : sections)
            s.setCoefficient (aF);
    }
    inputHighpass.setCutoff (33.0f);
    outputHighpass.setCutoff (22.575f);
    lfoSmoother.setCutoff (200.0f);
    inputHighpass.update();
    outputHighpass.update();
    lfoSmoother.update();
    prepareModulation();
    mixRamp.target = getParameter (mix);
    feedbackRamp.target = getParameter (feedback);
    // Jumping starts the first block at the current settings instead of gliding there from old
    // ones.
    mixRamp.jump();
    feedbackRamp.jump();
    updateSweepRange (true);
}

template <int N>
void PhaserEngine::step (Lanes<N> x, const float* a, double feedbackAmount, double mixAmount) noexcept
{
    if (voicing.inputHighpass)
        x.through (inputHighpass);

    for (int k = 0; k < N; ++k)
    {
        auto stage = [k] (PhaserAllpassStage& st, double v, float c) {
            return k == 0 ? PhaserAllpassStage::step (v, (double) c, st.x1L, st.y1L)
                          : PhaserAllpassStage::step (v, (double) c, st.x1R, st.y1R);
        };
        double s = x[k];
        int first = 0;
        if (voicing.fixedSections)
        {
            s = stage (sections[0].state, s, sections[0].a);
            s = stage (sections[1].state, s, sections[1].a);
            // The feedback is the value stored on the previous sample; this delay of one sample
            // lets the loop be computed without solving for its own output.
            s += feedbackAmount * feedbackState[k];
        }
        else
        {
            s = stage (swept[0], s, a[k]);
            s += feedbackAmount * feedbackState[k];
            // Stage 0 has already run ahead of the feedback sum, so the loop below starts at 1.
            first = 1;
        }
        for (int i = first; i < stages; ++i)
            s = stage (swept[(size_t) i], s, a[k]);
        if (voicing.fixedSections)
        {
            s = stage (sections[2].state, s, sections[2].a);
            // The tap sits before the last fixed section, so that section shapes the output but
            // stays outside the feedback loop.
            feedbackState[k] = voicing.feedbackGain * s;
            s = stage (sections[3].state, s, sections[3].a);
        }
        else
        {
            feedbackState[k] = voicing.feedbackGain * s;
        }
        // The ladder ran in s, so x[k] still holds the dry sample, taken after the input high-pass
        // where the voicing has one.
        x[k] = x[k] * (1.0 - mixAmount) + s * mixAmount;
    }
    x.through (outputHighpass);
    x.through (levelRamp);
}

void PhaserEngine::processBody (float* left, float* right, int numSamples)
{
    if (right == nullptr)
    {
        ModulationDetail::runMono (left, numSamples, [&] (Lanes<1> x) {
            // Two slots even for one lane: PhaserWith::readLfo also writes v[1] when it reads a
            // single value.
            float v[2];
            readLfo (v, 1, false);
            const float low = lowRamp.next(), span = spanRamp.next();
            const float a[1] = { v[0] * span + low };
            step (x, a, (double) feedbackRamp.next(), (double) mixRamp.next());
        });
        return;
    }
    const bool opposed = isStereoOn();
    ModulationDetail::runStereo (left, right, numSamples, [&] (Lanes<2> x) {
        float v[2];
        readLfo (v, 2, opposed);
        const float low = lowRamp.next(), span = spanRamp.next();
        // Both lanes share one step of the ramps; calling next() per lane would make the glides
        // run twice as fast in stereo.
        const float a[2] = { v[0] * span + low, v[1] * span + low };
        step (x, a, (double) feedbackRamp.next(), (double) mixRamp.next());
    });
}
