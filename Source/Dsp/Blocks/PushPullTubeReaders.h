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
    void setBias (float knob) noexcept { biasKnob = knob; }
    void setBiasRange (float range) noexcept
    {
        biasRange = range;
        biasOffset = -range / 2.0f;
    }
    void setGridBias (float bias) noexcept { gridBias = bias; }
    void setSagLimit (float limit) noexcept { sagLimit = limit; }

    void setSampleRate (float fs) override
    {
        this->sampleRate = fs;
        attack = release = timeConstant (fs, 10.0f);
        sagFilter.setSampleRate (fs);
        sagFilter.setCutoff (10.0f);
        sagFilter.update();
    }

    void clearState() override
    {
        envelopeL = envelopeR = 0.0;
        smoothedL = smoothedR = 0.0;
        sagFilter.clearState();
    }

    void initialise() override
    {
        sagFilter.initialise();
        sagFilter.setCutoff (10.0f);
    }

    // For tests.
    double getEnvelope() const noexcept { return envelopeL; }
    double getSmoothedSag() const noexcept { return smoothedL; }
    float getAttack() const noexcept { return attack; }
    float getRelease() const noexcept { return release; }
    float biasTerm() const noexcept { return biasKnob * biasRange + biasOffset; }

protected:
    static float timeConstant (float rate, float milliseconds) noexcept
    {
        return 1.0f - std::exp (-1.0f / (rate * milliseconds * 0.001f));
    }

    // update steps 2 and 3, after the reader has worked out its rate.
    void updateSag (float rate) noexcept
    {
        attack = timeConstant (rate, 10.0f);
        release = timeConstant (rate, 20.0f);
        sagFilter.setSampleRate (rate);
        sagFilter.setCutoff (10.0f);
        sagFilter.update();
    }

    // Detector, envelope and smoothing of one channel.
    void detect (double x, double& envelope, double& smoothed) const noexcept
    {
        float m = (float) std::fabs ((double) sagAmount * x);
        if (! (m <= sagLimit))
            m = sagLimit; // also NaN
        // The larger of the two, as std::fmax gives it (m is never NaN; a NaN
        // decay gives m), without the library call on every sub-sample.
        const double decayed = envelope - (double) release * envelope;
        envelope = OnePoleDetail::flushTiny (decayed > (double) m ? decayed : (double) m);
        smoothed = OnePoleDetail::flushTiny (smoothed + (envelope - smoothed) * (double) attack);
    }

    // The operating point's fixed part after the sag voltage v.
    double offsetAfter (double v) const noexcept { return v + (double) gridBias + (double) biasTerm(); }

    float sagAmount = 0.0f;
    float biasKnob = 0.5f;
    float gridBias = 0.0f;
    float biasOffset = -40.0f, biasRange = 80.0f;
    float sagLimit = 50.0f;
    float attack = 0.0f, release = 0.0f;
    double envelopeL = 0.0, envelopeR = 0.0;
    double smoothedL = 0.0, smoothedR = 0.0;
    OnePoleLowpass sagFilter;
};

class TubePP1SagBias : public PushPullSagBias<Tube1TableReader>
{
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
        return table == other.table && lastIndex == other.lastIndex && offset == other.offset
               && scale == other.scale && sagAmount == other.sagAmount && biasKnob == other.biasKnob
               && gridBias == other.gridBias && biasOffset == other.biasOffset && biasRange == other.biasRange
               && sagLimit == other.sagLimit && attack == other.attack && release == other.release
               && sampleRate == other.sampleRate && effectiveRate == other.effectiveRate;
    }

    void processMono (double& sample) override
    {
        detect (sample, envelopeL, smoothedL);
        double v = smoothedL;
        sagFilter.processMono (v);
        sample = pair (sample, v);
    }

    void processStereo (double& left, double& right) override
    {
        detect (left, envelopeL, smoothedL);
        detect (right, envelopeR, smoothedR);
        double vl = smoothedL, vr = smoothedR;
        sagFilter.processStereo (vl, vr);
        left = pair (left, vl);
        right = pair (right, vr);
    }

private:
    double pair (double x, double v) const noexcept
    {
        const double o = offsetAfter (v);
        return linearLookup (x + o) - linearLookup (v - x + (double) gridBias + (double) biasTerm());
    }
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
        this->detect (sample, this->envelopeL, this->smoothedL);
        double v = this->smoothedL;
        this->sagFilter.processMono (v);
        sample = pair (sample, v, pushL, pullL);
    }

    void processStereo (double& left, double& right) override
    {
        this->detect (left, this->envelopeL, this->smoothedL);
        this->detect (right, this->envelopeR, this->smoothedR);
        double vl = this->smoothedL, vr = this->smoothedR;
        this->sagFilter.processStereo (vl, vr);
        left = pair (left, vl, pushL, pullL);
        right = pair (right, vr, pushR, pullR);
    }

    double getPushState() const noexcept { return pushL; }
    double getPullState() const noexcept { return pullL; }

private:
    double pair (double x, double v, double& pushState, double& pullState) const noexcept
    {
        const double o = this->offsetAfter (v);
        double pushOut, pullOut, next;
        this->lookupBoth (x + o, pushState, pushOut, next);
        pushState = next;
        this->lookupBoth (v - x + (double) this->gridBias + (double) this->biasTerm(), pullState, pullOut, next);
        pullState = next;
        return pushOut - pullOut;
    }

    double pushL = 0.0, pullL = 0.0, pushR = 0.0, pullR = 0.0;
};

using TubePP2PCASagBias = TubePP2SagBias<Tube2TableReaderPCA>;
