#pragma once

// ReverbEngine: what the room, hall, plate and shimmer reverbs share on top
// of the effect frame:
//
//   parameters  OnBypass, StereoOn, Reverb, Tone, DryLevel, WetLevel; dry and
//               wet gains are twice the knob (0.5 is unity), each moving
//               along its own ramp
//   laws        decay gain (1 - (16^(1-x) - 1) / 15) x 0.99: the loop gain
//               per pass, never 1, so every tank dies away; the room and
//               plate tone is the same curve without the 0.99 (the weight of
//               the undamped signal in each stage)
//   smoothing   the decay gain and one control value (the tone; the hall
//               smooths its decay there) follow their targets per sample
//               with a 50 ms time constant, so a knob turned during a tail
//               does not zip; after a clear they start at their targets, and
//               the tank's input rises over 5 ms (nextInputGain)
//   lengths     every delay, all-pass and tap is given at the engine's
//               reference rate and scaled to the running rate, then made
//               prime (reverbLength), so the loops share no common period
//   modes       a mono input runs one tank (mono path); a stereo input runs
//               one tank fed by both channels with two tap sets (StereoOn:
//               wide stereo) or two identical tanks side by side (dual
//               mono). The first stereo block after StereoOn changed clears
//               the tanks: a tank built for one mode holds nothing the other
//               could use, and letting it ring on would double the tail
//
// An engine supplies its tank through the hooks below. Tank memories are
// allocated in setSampleRate only.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/LfoOscillators.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Frame/EffectEngine.h"
#include "Dsp/Effects/Reverb/ReverbBlocks.h"
#include "Dsp/Effects/Reverb/ReverbRows.h"
#include "Dsp/Base/SmoothVolume.h"

#include <algorithm>
#include <atomic>

class ReverbEngine : public EffectEngine
    , public ReverbRows::Indices
{
    // What the rows drive: the decay and tone values at once; at block start
    // the engine's tone design and the level ramps.
    void storeDecay (float value) noexcept;
    void storeTone (float value) noexcept;
    void runToneChanged() { toneChanged(); }
    void startDryRamp() noexcept;
    void startWetRamp() noexcept;

public:
    static constexpr auto rows = ReverbRows::rows<ReverbEngine> ({
        &ParameterRows::setWith<ReverbEngine, &ReverbEngine::storeDecay>,
        &ParameterRows::setWith<ReverbEngine, &ReverbEngine::storeTone>,
        &ParameterRows::run<ReverbEngine, &ReverbEngine::runToneChanged>,
        &ParameterRows::run<ReverbEngine, &ReverbEngine::startDryRamp>,
        &ParameterRows::run<ReverbEngine, &ReverbEngine::startWetRamp>,
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static constexpr int numReverbParameters = (int) rows.size();

    static float decayLaw (float x) noexcept;
    static float toneLaw (float x) noexcept;

    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;

    float getDecayGain() const noexcept { return decayGain.load (std::memory_order_relaxed); }
    float getToneValue() const noexcept { return toneValue.load (std::memory_order_relaxed); }
    float getSmoothingCoefficient() const noexcept { return smoothingCoefficient; }

protected:
    ReverbEngine (const char* dspName, float referenceRate, bool lengthsUpward);

    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) final;

    //==========================================================================
    // What an engine supplies.

    // Lengths and depths at the rate (scaled with length()); rates of the blocks.
    virtual void setTankRate (float fs) = 0;
    // Zero every block's memory and state.
    virtual void clearTank() = 0;
    // Gains, cut-offs, LFO rates, then every coefficient.
    virtual void prepareTank() = 0;
    // The Tone knob moved (audio thread).
    virtual void toneChanged() { }
    // The Tone knob's law (the room and plate curve; the hall takes it linear).
    virtual float toneOf (float x) const noexcept { return toneLaw (x); }
    // The value smoothed per sample: the room and plate tone, the hall decay.
    virtual float smoothedTarget() const noexcept { return getToneValue(); }

    virtual void renderMono (float* samples, int numSamples) noexcept = 0;
    virtual void renderDualMono (float* left, float* right, int numSamples) noexcept = 0;
    virtual void renderWide (float* left, float* right, int numSamples) noexcept = 0;

    //==========================================================================
    // For engines.

    // A length given at the reference rate, at the running rate.
    int length (int atReference) const { return reverbLength (atReference, sampleRate, referenceRate, upward); }
    // Tap positions at the running rate; a tap at 0 (on the line's input)
    // stays there.
    template <int T>
    void tapsAtRate (const int (&atReference)[2][T], int (&positions)[2][T]) const
    {
        for (int side = 0; side < 2; ++side)
            for (int t = 0; t < T; ++t)
                positions[side][t] = atReference[side][t] == 0 ? 0 : length (atReference[side][t]);
    }
    // Tap positions copied out, for an engine's getLengths.
    template <int T>
    static void copyTaps (const int (&positions)[2][T], int (&out)[2][T]) noexcept
    {
        std::copy (&positions[0][0], &positions[0][0] + 2 * T, &out[0][0]);
    }
    // A modulation depth: scaled, truncated, not made prime.
    int depth (int atReference) const noexcept { return (int) (sampleRate / referenceRate * (float) atReference); }

    float smoothNext() noexcept
    {
        const float t = smoothedTarget();
        smoothed = t + (smoothed - t) * smoothingCoefficient;
        return smoothed;
    }

    // The decay gain of this sample, following the Reverb knob with the same
    // time constant (a loop gain stepped at block starts zips while the
    // knob turns). Held still, it is the knob's gain exactly.
    double nextDecayGain() noexcept
    {
        const float t = getDecayGain();
        smoothedDecay = t + (smoothedDecay - t) * smoothingCoefficient;
        return (double) smoothedDecay;
    }

    // Output of one lane set: wet x wet ramp + dry x dry ramp.
    void mixMono (float& out, double wet, double dry) noexcept
    {
        wetRamp.processSample (wet);
        dryRamp.processSample (dry);
        out = (float) (wet + dry);
    }
    void mixStereo (float& outLeft, float& outRight, double wetL, double wetR, double dryL, double dryR) noexcept
    {
        wetRamp.processStereoSample (wetL, wetR);
        dryRamp.processStereoSample (dryL, dryR);
        outLeft = (float) (wetL + dryL);
        outRight = (float) (wetR + dryR);
    }

    // Output of N lanes run side by side (one: mono, two: dual mono), each
    // lane's wet the first side's tap of that lane.
    template <int N, class TapSum>
    void mixLanes (float* left, float* right, int i, const double* dry, TapSum&& tapSum) noexcept
    {
        if constexpr (N == 1)
            mixMono (left[i], tapSum (0, 0), dry[0]);
        else
            mixStereo (left[i], right[i], tapSum (0, 0), tapSum (0, 1), dry[0], dry[1]);
    }

    // The four LFOs' values of this sample (cosine, sine, cosine, sine).
    void readLfos (float* m) noexcept
    {
        m[0] = lfo1.getNextValue();
        m[1] = lfo2.getNextValue();
        m[2] = lfo3.getNextValue();
        m[3] = lfo4.getNextValue();
    }
    void setLfoRates (float first, float second) noexcept;

    // The sample loop of a tank driven by the four LFOs: each sample's decay
    // gain, smoothed tone and LFO values, read in that order, are handed to
    // `step` (sample index, lfo values, tone weight, gain).
    template <class Step>
    void eachLfoSample (int numSamples, Step&& step) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double g = nextDecayGain();
            const double toneWeight = (double) smoothNext();
            float m[4];
            readLfos (m);
            step (i, m, toneWeight, g);
        }
    }

    // The three modes over one tank (the plate and the shimmer): `tank` takes
    // (Lanes, lfo values, tone weight, gain), `tapSum` (side, lane).
    template <class Tank, class TapSum>
    void renderLfoTankMono (float* samples, int numSamples, Tank&& tank, TapSum&& tapSum) noexcept
    {
        eachLfoSample (numSamples, [&] (int i, const float* m, double toneWeight, double g) {
            const double dry = (double) samples[i];
            double v = dry;
            tank (Lanes<1>::of (v), m, toneWeight, g);
            mixMono (samples[i], tapSum (0, 0), dry);
        });
    }

    // Dual mono runs both channels through the tank's two lanes; wide feeds
    // their mean to one lane and takes the two sides' taps.
    template <bool wide, class Tank, class TapSum>
    void renderLfoTankStereo (float* left, float* right, int numSamples, Tank&& tank, TapSum&& tapSum) noexcept
    {
        eachLfoSample (numSamples, [&] (int i, const float* m, double toneWeight, double g) {
            const double dryL = (double) left[i], dryR = (double) right[i];
            if constexpr (wide)
            {
                double s = (dryL + dryR) * 0.5;
                tank (Lanes<1>::of (s), m, toneWeight, g);
                mixStereo (left[i], right[i], tapSum (0, 0), tapSum (1, 0), dryL, dryR);
            }
            else
            {
                double l = dryL, r = dryR;
                tank (Lanes<2>::of (l, r), m, toneWeight, g);
                mixStereo (left[i], right[i], tapSum (0, 0), tapSum (0, 1), dryL, dryR);
            }
        });
    }
    template <class Tank, class TapSum>
    void renderLfoTankDualMono (float* left, float* right, int numSamples, Tank&& tank, TapSum&& tapSum) noexcept
    {
        renderLfoTankStereo<false> (left, right, numSamples, tank, tapSum);
    }
    template <class Tank, class TapSum>
    void renderLfoTankWide (float* left, float* right, int numSamples, Tank&& tank, TapSum&& tapSum) noexcept
    {
        renderLfoTankStereo<true> (left, right, numSamples, tank, tapSum);
    }

    // The gain of the tank's input this sample: 1, but for a 5 ms rise after
    // a clear that playing goes on through (the bypass fade-out, a mode
    // change). A tank whose taps sit on lines fed straight from the input
    // (the hall) would otherwise pass the input's sudden onset on as a step
    // at each tap, milliseconds after the module's own fade-in has ended.
    // A prepare starts from silence and does not fade.
    double nextInputGain() noexcept
    {
        if (inputFadeLeft <= 0)
            return 1.0;
        --inputFadeLeft;
        return (double) (inputFadeLength - inputFadeLeft) / (double) inputFadeLength;
    }

    double feedback[2] = { 0.0, 0.0 };
    float smoothed = 0.0f, smoothedDecay = 0.0f;
    // Whether prepare starts from a silent tank (the shimmer keeps its tail).
    bool prepareClears = true;

private:
    void startRamps() noexcept;

    const float referenceRate;
    const bool upward;

    std::atomic<float> decayGain { 0.0f };
    std::atomic<float> toneValue { 0.0f };
    float smoothingCoefficient = 0.0f;
    bool lastStereoMode = false;
    int inputFadeLength = 1, inputFadeLeft = 0;

    WavetableCosOsc lfo1;
    WavetableSineOsc lfo2;
    WavetableCosOsc lfo3;
    WavetableSineOsc lfo4;

    SmoothVolume wetRamp, dryRamp;
};
