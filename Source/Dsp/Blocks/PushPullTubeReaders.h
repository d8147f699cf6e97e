#pragma once

// The push-pull output-tube pair of the tube-table power amps, modelled from
// one tube table: both halves sit at a common operating point (supply sag +
// grid bias + adjustable bias), are driven with opposite signal polarity,
// looked up in the table and subtracted.
//
// Sag: the magnitude of the scaled signal (capped by the sag limit) feeds a
// peak detector with instant rise and a 20 ms fall, smoothed with 10 ms and a
// 10 Hz low-pass; the result is the sag voltage added to the operating point.
// The bias knob maps 0..1 to offset + range * knob (-40..+40 by default).
// A new bias glides there in a straight line over the band's ramp length
// (1024 to 8192 sub-samples), as a turned pot moves the grid's voltage;
// initialise and clearState (a rebuild, a channel brought into play) set it
// at once.
//
//   TubePP1SagBias     1-D tube curve, linear interpolation
//   TubePP2PCASagBias  2-D principal-component tube table, each half with
//                      its own recurrent state per channel

#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/TableReaders.h"

#include <cmath>

template <class Reader>
class PushPullSagBias : public Reader
{
public:
    PushPullSagBias() noexcept
    {
        PushPullSagBias::clearState();
        PushPullSagBias::initialise();
    }

    void setSagAmount (float amount) noexcept { sagAmount = amount; }
    void setBias (float knob) noexcept
    {
        biasKnob = knob;
        startBiasGlide();
    }
    void setBiasRange (float range) noexcept
    {
        biasRange = range;
        biasOffset = -range / 2.0f;
        settleBias();
    }
    void setGridBias (float bias) noexcept { gridBias = bias; }
    void setSagLimit (float limit) noexcept { sagLimit = limit; }

    void setSampleRate (float fs) override
    {
        this->sampleRate = fs;
        setBiasGlideLength (RateBands::rampLength (fs));
        attack = release = timeConstant (fs, 10.0f);
        sagFilter.setSampleRate (fs);
        sagFilter.setCutoff (10.0f);
        sagFilter.update();
    }

    void clearState() override
    {
        envelopeL = envelopeR = 0.0;
        smoothedL = smoothedR = 0.0;
        lowpassL = lowpassR = 0.0;
        sagFilter.clearState();
        settleBias();
    }

    void initialise() override
    {
        sagFilter.initialise();
        sagFilter.setCutoff (10.0f);
        settleBias();
    }

    // For tests.
    double getEnvelope() const noexcept { return envelopeL; }
    double getSmoothedSag() const noexcept { return smoothedL; }
    float getAttack() const noexcept { return attack; }
    float getRelease() const noexcept { return release; }
    float biasTerm() const noexcept { return biasKnob * biasRange + biasOffset; }
    // The knob positions the pair holds.
    float getBiasKnob() const noexcept { return biasKnob; }
    float getSagAmount() const noexcept { return sagAmount; }
    // The bias in use (the term, or where its glide stands).
    double getGlidedBias() const noexcept { return bias; }
    bool isBiasGliding() const noexcept { return biasCount < biasGlideLength; }

protected:
    static float timeConstant (float rate, float milliseconds) noexcept
    {
        return 1.0f - std::exp (-1.0f / (rate * milliseconds * 0.001f));
    }

    // update steps 2 and 3, after the reader has worked out its rate.
    void updateSag (float rate) noexcept
    {
        setBiasGlideLength (RateBands::rampLength (rate));
        attack = timeConstant (rate, 10.0f);
        release = timeConstant (rate, 20.0f);
        sagFilter.setSampleRate (rate);
        sagFilter.setCutoff (10.0f);
        sagFilter.update();
    }

    // Steps 1 to 5 of one channel: the detector, envelope, smoothing and the
    // 10 Hz low-pass advance, and the operating point o = v + grid bias +
    // bias term of this sub-sample is returned.
    //
    // The pair waits for o, and each sub-sample of a power amp with global
    // feedback waits for the one before, so the path from x to o is kept
    // short: what does not depend on x is formed first, and x enters through
    // the envelope alone. With the low-pass y = k (g u + z) and the smoothing
    // s = s' + (e - s') a,
    //   v = [k g (s' - a s') + k z] + (k g a) e,
    // the same values as the step-by-step form up to rounding (a few units
    // in the last place of v).
    double operatingPoint (double x, double& envelope, double& smoothed, double& lowpass) const noexcept
    {
        const double decayed = envelope - (double) release * envelope;
        const double held = smoothed - smoothed * (double) attack;
        const double g = sagFilter.getG(), k = sagFilter.getK();
        const double restOfV = k * g * held + k * lowpass;
        const double restOfO = restOfV + ((double) gridBias + bias);
        const double envelopeToV = k * g * (double) attack;

        float m = (float) std::fabs ((double) sagAmount * x);
        if (! (m <= sagLimit))
            m = sagLimit; // also NaN
        // The larger of the two, as std::fmax gives it (m is never NaN; a NaN
        // decay gives m), without the library call on every sub-sample.
        const double e = decayed > (double) m ? decayed : (double) m;
        const double o = restOfO + envelopeToV * e;

        // The memories, off the path to the output.
        const double v = restOfV + envelopeToV * e;
        envelope = OnePoleDetail::flushTiny (e);
        smoothed = OnePoleDetail::flushTiny (held + e * (double) attack);
        lowpass = OnePoleDetail::flushTiny ((smoothed - v) * g + v);
        return o;
    }

    // Once per sub-sample, before the channels' operating points.
    void advanceBias() noexcept
    {
        if (biasCount >= biasGlideLength)
            return;
        ++biasCount;
        bias = biasCount >= biasGlideLength ? (double) biasTerm() : biasStart + (double) biasCount * biasStep;
    }

    float sagAmount = 0.0f;
    float biasKnob = 0.5f;
    float gridBias = 0.0f;
    float biasOffset = -40.0f, biasRange = 80.0f;
    float sagLimit = 50.0f;
    float attack = 0.0f, release = 0.0f;
    double envelopeL = 0.0, envelopeR = 0.0;
    double smoothedL = 0.0, smoothedR = 0.0;
    double lowpassL = 0.0, lowpassR = 0.0; // the sag low-pass's memories
    OnePoleLowpass sagFilter;              // its design (g, k)

private:
    void settleBias() noexcept
    {
        bias = (double) biasTerm();
        biasCount = biasGlideLength;
    }

    // A new rate changes the glide's length in sub-samples: a settled bias
    // stays settled, and a glide under way goes on from where it stands over
    // the new length (counted in the old length, it would run past its term
    // or resume a finished glide from a stale start).
    void setBiasGlideLength (int length) noexcept
    {
        if (length == biasGlideLength)
            return;
        const bool gliding = biasCount < biasGlideLength;
        biasGlideLength = length;
        if (gliding)
            startBiasGlide();
        else
            settleBias();
    }

    void startBiasGlide() noexcept
    {
        biasStart = bias;
        biasStep = ((double) biasTerm() - bias) / (double) biasGlideLength;
        biasCount = 0;
    }

    double bias = 0.0, biasStart = 0.0, biasStep = 0.0;
    int biasCount = 0, biasGlideLength = 2048;
};

class TubePP1SagBias : public PushPullSagBias<Tube1TableReader>
{
    // The curve and its slope at a table input, for the lookups with slope
    // (ahead of its callers, which take its type).
    auto curveWithSlope() const noexcept
    {
        return [this] (double v, double& slope) { return linearLookupWithSlope (v, slope); };
    }

public:
    void update() override
    {
        const float rate = RateBands::tableEffectiveRate (sampleRate, oversamplingExponent);
        updateSag (rate);
        if (rate != effectiveRate)
            effectiveRate = rate;
    }

    // Whether `other` reads the same lent curve with the same settings at the
    // same rate (so that, fed the same samples from the same memory, both
    // give the same).
    bool readsLike (const TubePP1SagBias& other) const noexcept
    {
        return table == other.table && axis.lastIndex == other.axis.lastIndex && axis.offset == other.axis.offset
               && axis.scale == other.axis.scale && sagAmount == other.sagAmount && biasKnob == other.biasKnob
               && gridBias == other.gridBias && biasOffset == other.biasOffset && biasRange == other.biasRange
               && sagLimit == other.sagLimit && attack == other.attack && release == other.release
               && sampleRate == other.sampleRate && effectiveRate == other.effectiveRate;
    }

    void processMono (double& sample) override
    {
        advanceBias();
        sample = pair (sample, operatingPoint (sample, envelopeL, smoothedL, lowpassL));
    }

    void processStereo (double& left, double& right) override
    {
        advanceBias();
        const double ol = operatingPoint (left, envelopeL, smoothedL, lowpassL);
        const double or_ = operatingPoint (right, envelopeR, smoothedR, lowpassR);
        left = pair (left, ol);
        right = pair (right, or_);
    }

    // processMono / processStereo taken apart, for a loop solved around the
    // pair: beginSubSample once per sub-sample (the bias glide), then
    // processWithSlopes on the N lanes (left, right), in place, with the
    // pair's slope d out / d in at each input: the sum of both halves' slopes. The operating point's own move with
    // the input (the sag's attack) is left out of the slope: it is smaller
    // by the sag filter's gain per sub-sample.
    void beginSubSample() noexcept { advanceBias(); }
    // The slope at rest (no signal, no sag): both halves at the grid bias
    // and bias in use. Needs the table.
    double restingSlope() const noexcept { return restingSlopeOf (curveWithSlope()); }
    // Each lane's operating point first, then the pairs, as processStereo.
    template <int N>
    void processWithSlopes (double* x, double* slope) noexcept
    {
        pairsWithSlopes<N> (x, slope, curveWithSlope());
    }

protected:
    // restingSlope and processWithSlopes over a lookup (x, slope) -> value of
    // the curve and its slope at table input x: the plain curve here, its
    // segments where a reader keeps them.
    template <class CurveWithSlope>
    double restingSlopeOf (CurveWithSlope&& curve) const noexcept
    {
        double slope;
        curve ((double) gridBias + getGlidedBias(), slope);
        return 2.0 * slope;
    }

    template <int N, class CurveWithSlope>
    void pairsWithSlopes (double* x, double* slope, CurveWithSlope&& curve) noexcept
    {
        double o[N];
        o[0] = operatingPoint (x[0], envelopeL, smoothedL, lowpassL);
        if constexpr (N == 2)
            o[1] = operatingPoint (x[1], envelopeR, smoothedR, lowpassR);
        for (int i = 0; i < N; ++i)
        {
            double pushSlope, pullSlope;
            x[i] = curve (x[i] + o[i], pushSlope) - curve (o[i] - x[i], pullSlope);
            slope[i] = pushSlope + pullSlope;
        }
    }

private:
    // Push input x + o, pull input o - x.
    double pair (double x, double o) const noexcept { return linearLookup (x + o) - linearLookup (o - x); }
};

// The 2-D pair over any two-component reader that offers lookupBoth (the
// plain one here, the baked one in BakedTableReaders.h); the reader's own
// update picks the rate column (and bakes, where it does).
template <class Reader>
class TubePP2SagBias : public PushPullSagBias<Reader>
{
    using Base = PushPullSagBias<Reader>;

public:
    TubePP2SagBias() noexcept { TubePP2SagBias::clearState(); }

    void clearState() override
    {
        Base::clearState();
        pushL = pullL = pushR = pullR = 0.0;
        this->leftState = this->rightState = 0.0;
    }

    void update() override
    {
        const float rate = RateBands::tableEffectiveRate (this->sampleRate, this->oversamplingExponent);
        this->updateSag (rate);
        Reader::update(); // stores the rate and picks the column when it changed
    }

    void processMono (double& sample) override
    {
        this->advanceBias();
        sample = pair (sample, this->operatingPoint (sample, this->envelopeL, this->smoothedL, this->lowpassL), pushL,
                       pullL);
    }

    void processStereo (double& left, double& right) override
    {
        this->advanceBias();
        const double ol = this->operatingPoint (left, this->envelopeL, this->smoothedL, this->lowpassL);
        const double or_ = this->operatingPoint (right, this->envelopeR, this->smoothedR, this->lowpassR);
        left = pair (left, ol, pushL, pullL);
        right = pair (right, or_, pushR, pullR);
    }

    double getPushState() const noexcept { return pushL; }
    double getPullState() const noexcept { return pullL; }

private:
    // Push input x + o, pull input o - x, each half with its own state.
    double pair (double x, double o, double& pushState, double& pullState) const noexcept
    {
        double pushOut, pullOut, next;
        this->lookupBoth (x + o, pushState, pushOut, next);
        pushState = next;
        this->lookupBoth (o - x, pullState, pullOut, next);
        pullState = next;
        return pushOut - pullOut;
    }

    double pushL = 0.0, pullL = 0.0, pushR = 0.0, pullR = 0.0;
};

using TubePP2PCASagBias = TubePP2SagBias<Tube2TableReaderPCA>;
