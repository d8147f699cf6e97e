#pragma once

// Second-order filters designed directly in the digital domain from the
// Audio EQ Cookbook formulas (bilinear transform of the analog prototypes,
// pre-warped at the centre frequency), for places where no analog circuit is
// modelled: graphic equaliser bands, guard/tone/emphasis filters.
//
//   BiquadFilter       seven cookbook types, gain in dB, immediate change
//   BiquadFilterRT     coefficients glide linearly to a new design over a
//                      ramp time; the owner starts the ramp once per block
//   BiquadPeakEQ       graphic-EQ peaking band, gain from a 0..1 knob
//                      (-15..+15 dB), designed in single precision; every
//                      update restarts a ramp of 1024..8192 samples by band
//   BiquadHighShelfEQ  the same for a high-shelf band
//
// All run direct form I on double samples, in place, with one history per
// channel: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. The output recursion adds
// and removes 1e-20 so that a decaying tail ends in zero, not subnormals.
//
// Designs are made only at sensible settings: the frequency is held within
// 1 Hz .. 0.499 fs and Q within 0.001 .. 1000. Outside that range the cookbook
// formulas place poles on or outside the unit circle (a frequency above half
// the rate makes sin(w0) negative), so a setting meant for 44.1 kHz that an
// owner keeps at 22.05 kHz would otherwise blow up.

#include "Dsp/Base/DspBase.h"
#include "Dsp/Base/RateBands.h"

#include <cmath>
#include <cstdint>

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

struct BiquadHistory
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double step (const BiquadCoefficients& c, double x) noexcept
    {
        double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        y = (y + 1e-20) - 1e-20;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clear() noexcept { *this = BiquadHistory(); }
};

namespace BiquadDesign
{
    // The design frequency and Q actually used: see the header comment.
    template <typename Real>
    inline Real safeFrequency (Real frequency, Real rate) noexcept
    {
        const Real top = (Real) 0.499 * rate;
        if (! (frequency >= (Real) 1))
            frequency = (Real) 1;
        return frequency < top ? frequency : top;
    }

    template <typename Real>
    inline Real safeQ (Real q) noexcept
    {
        if (! (q >= (Real) 0.001)) // also NaN
            return (Real) 0.001;
        return q < (Real) 1000 ? q : (Real) 1000;
    }

    inline bool usableRate (float rate) noexcept { return rate > 0.0f && std::isfinite (rate); }
}

class BiquadFilter : public ModuleBase
{
public:
    enum Type
    {
        lowpass = 0,
        highpass,
        bandpass, // constant 0 dB peak gain
        notch,
        peaking,
        lowShelf,
        highShelf
    };

    BiquadFilter() noexcept
    {
        name = "Biquad Filter";
        BiquadFilter::clearState();
        BiquadFilter::initialise();
    }

    void setType (int newType) noexcept { type = newType; }
    void setFrequency (float hz) noexcept { frequency = hz; }
    void setQ (float newQ) noexcept { q = newQ; }
    void setGainDb (float db) noexcept { gainDb = limitGain (db); }

    void configure (int newType, float hz, float newQ, float db) noexcept
    {
        type = newType;
        frequency = hz;
        q = newQ;
        gainDb = limitGain (db);
    }

    int getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGainDb() const noexcept { return gainDb; }
    const BiquadCoefficients& getCoefficients() const noexcept { return coeffs; }

    void clearState() override
    {
        left.clear();
        right.clear();
    }

    void initialise() override { coeffs = BiquadCoefficients(); }

    void update() override { coeffs = design (type, frequency, q, gainDb, sampleRate, coeffs); }

    void processMono (double& sample) override { sample = left.step (coeffs, sample); }

    void processStereo (double& l, double& r) override
    {
        l = left.step (coeffs, l);
        r = right.step (coeffs, r);
    }

    // The cookbook design in double precision, normalised by a0. An unusable
    // rate returns `previous` unchanged.
    static BiquadCoefficients design (int type, float frequency, float q, float gainDb, float rate,
                                      const BiquadCoefficients& previous) noexcept
    {
        if (! BiquadDesign::usableRate (rate))
            return previous;

        const double fs = (double) rate;
        const double A = std::pow (10.0, (double) gainDb / 40.0);
        const double w0 = BiquadDesign::safeFrequency ((double) frequency, fs) * 6.283185307179586 / fs;
        const double Q = BiquadDesign::safeQ ((double) q);
        const double s = std::sin (w0), c = std::cos (w0);
        const double alpha = s / (2.0 * Q);
        const double beta = (std::sqrt (A) / Q) * s;

        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
        switch (type)
        {
            case lowpass:
                b0 = (1.0 - c) / 2.0;
                b1 = 1.0 - c;
                b2 = (1.0 - c) / 2.0;
                a0 = 1.0 + alpha;
                a1 = -2.0 * c;
                a2 = 1.0 - alpha;
                break;
            case highpass:
                b0 = (1.0 + c) / 2.0;
                b1 = -(1.0 + c);
                b2 = (1.0 + c) / 2.0;
                a0 = 1.0 + alpha;
                a1 = -2.0 * c;
                a2 = 1.0 - alpha;
                break;
            case bandpass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                a0 = 1.0 + alpha;
                a1 = -2.0 * c;
                a2 = 1.0 - alpha;
                break;
            case notch:
                b0 = 1.0;
                b1 = -2.0 * c;
                b2 = 1.0;
                a0 = 1.0 + alpha;
                a1 = -2.0 * c;
                a2 = 1.0 - alpha;
                break;
            case peaking:
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * c;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a1 = -2.0 * c;
                a2 = 1.0 - alpha / A;
                break;
            case lowShelf:
                b0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
                b2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
                a0 = (A + 1.0) + (A - 1.0) * c + beta;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
                a2 = (A + 1.0) + (A - 1.0) * c - beta;
                break;
            case highShelf:
                b0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
                b2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
                a0 = (A + 1.0) - (A - 1.0) * c + beta;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
                a2 = (A + 1.0) - (A - 1.0) * c - beta;
                break;
            default:
                break;
        }

        BiquadCoefficients r;
        r.b0 = b0 / a0;
        r.b1 = b1 / a0;
        r.b2 = b2 / a0;
        r.a1 = a1 / a0;
        r.a2 = a2 / a0;
        return r;
    }

protected:
    static float limitGain (float db) noexcept { return db < -20.0f ? -20.0f : db > 20.0f ? 20.0f
                                                                                          : db; }

    int type = lowpass;
    float frequency = 1000.0f, q = 0.707f, gainDb = 0.0f;
    BiquadCoefficients coeffs; // the design; the ramp target in BiquadFilterRT
    BiquadHistory left, right;
};

// The per-sample calls of the gliding biquads below: Self's glide step first,
// then each channel on the coefficients it reached. Self holds current, left,
// right and advanceRamp; Base is the module it extends.
template <class Base, class Self>
class GlidingBiquad : public Base
{
public:
    void processMono (double& sample) override
    {
        Self& self = static_cast<Self&> (*this);
        self.advanceRamp();
        sample = self.left.step (self.current, sample);
    }

    void processStereo (double& l, double& r) override
    {
        Self& self = static_cast<Self&> (*this);
        self.advanceRamp();
        l = self.left.step (self.current, l);
        r = self.right.step (self.current, r);
    }
};

// A BiquadFilter whose coefficients glide linearly from where they are to a new
// design. update only designs (and stops a running glide); the owner starts
// the glide with startCoefficientRamp once per block. The glide ends exactly
// on the target.
class BiquadFilterRT : public GlidingBiquad<BiquadFilter, BiquadFilterRT>
{
    friend class GlidingBiquad<BiquadFilter, BiquadFilterRT>;

public:
    BiquadFilterRT() noexcept { BiquadFilterRT::initialise(); }

    using BiquadFilter::setSampleRate;

    // Stores the rate and sets the glide to round(rate * rampMs / 1000)
    // samples, at least one.
    void setSampleRate (float rate, float rampMs) noexcept
    {
        BiquadFilter::setSampleRate (rate);
        const float samples = std::round (rate * 0.001f * rampMs);
        rampLength = samples >= 1.0f && samples < 1.0e8f ? (int) samples : 1;
        inverseRampLength = 1.0 / (double) rampLength;
    }

    int getRampLength() const noexcept { return rampLength; }
    const BiquadCoefficients& getCurrentCoefficients() const noexcept { return current; }

    void initialise() override
    {
        BiquadFilter::initialise();
        current = start = coeffs;
        stepSize = BiquadCoefficients { 0.0, 0.0, 0.0, 0.0, 0.0 };
        counter = 0;
        pending = false;
        firstUpdate = true;
    }

    void update() override
    {
        counter = rampLength;
        pending = false;
        BiquadFilter::update();
        pending = true;
        if (firstUpdate)
        {
            current = coeffs;
            firstUpdate = false;
        }
    }

    void startCoefficientRamp() noexcept
    {
        if (! pending)
            return;
        counter = 0;
        start = current;
        stepSize.b0 = (coeffs.b0 - current.b0) * inverseRampLength;
        stepSize.b1 = (coeffs.b1 - current.b1) * inverseRampLength;
        stepSize.b2 = (coeffs.b2 - current.b2) * inverseRampLength;
        stepSize.a1 = (coeffs.a1 - current.a1) * inverseRampLength;
        stepSize.a2 = (coeffs.a2 - current.a2) * inverseRampLength;
        pending = false;
    }

private:
    void advanceRamp() noexcept
    {
        if (counter >= rampLength)
            return;
        ++counter;
        if (counter >= rampLength)
        {
            current = coeffs;
            return;
        }
        const double n = (double) counter;
        current.b0 = start.b0 + n * stepSize.b0;
        current.b1 = start.b1 + n * stepSize.b1;
        current.b2 = start.b2 + n * stepSize.b2;
        current.a1 = start.a1 + n * stepSize.a1;
        current.a2 = start.a2 + n * stepSize.a2;
    }

    BiquadCoefficients current, start, stepSize;
    int counter = 0;
    bool firstUpdate = true;
    int rampLength = 2205; // 50 ms at 44.1 kHz until the owner sets a rate
    bool pending = false;
    double inverseRampLength = 1.0 / 2205.0;
};

// Graphic-equaliser band: a 0..1 knob maps linearly to -15..+15 dB. The design
// is computed in single precision; each update glides from the current
// coefficients to the new ones over 1024/2048/4096/8192 samples (by rate
// band), so a knob moved during a glide continues from the intermediate filter.
// The first update after initialise applies at once.
class BiquadPeakEQ : public GlidingBiquad<ModuleBase, BiquadPeakEQ>
{
    friend class GlidingBiquad<ModuleBase, BiquadPeakEQ>;

public:
    BiquadPeakEQ() noexcept
    {
        name = "BiquadPeakEQ";
        BiquadPeakEQ::setSampleRate (sampleRate);
        BiquadPeakEQ::clearState();
        BiquadPeakEQ::initialise();
    }

    void setGain (float knob) noexcept { gainKnob = knob; }
    void setQ (float newQ) noexcept { q = newQ; }
    void setFrequency (float hz) noexcept { frequency = hz; }
    float getGain() const noexcept { return gainKnob; }
    float getQ() const noexcept { return q; }
    float getFrequency() const noexcept { return frequency; }

    void setSampleRate (float rate) override
    {
        ModuleBase::setSampleRate (rate);
        rampLength = (int16_t) RateBands::rampLength (rate);
        rampLengthD = (double) rampLength;
    }

    int getRampLength() const noexcept { return rampLength; }
    const BiquadCoefficients& getTargetCoefficients() const noexcept { return target; }
    const BiquadCoefficients& getCurrentCoefficients() const noexcept { return current; }

    void clearState() override
    {
        left.clear();
        right.clear();
    }

    void initialise() override
    {
        const BiquadCoefficients zero { 0.0, 0.0, 0.0, 0.0, 0.0 };
        target = current = stepSize = zero;
        counter = 0;
        firstUpdate = true;
    }

    void update() override
    {
        if (! BiquadDesign::usableRate (sampleRate))
            return;
        designTarget();
        if (firstUpdate)
        {
            current = target;
            firstUpdate = false;
        }
        counter = 0;
        stepSize.b0 = (target.b0 - current.b0) / rampLengthD;
        stepSize.b1 = (target.b1 - current.b1) / rampLengthD;
        stepSize.b2 = (target.b2 - current.b2) / rampLengthD;
        stepSize.a1 = (target.a1 - current.a1) / rampLengthD;
        stepSize.a2 = (target.a2 - current.a2) / rampLengthD;
    }

protected:
    // Knob to linear amplitude A = 10^(dB/40), w0 and the safe Q, in float.
    struct Design
    {
        float A, w0, q;
    };

    Design designBasics() const noexcept
    {
        Design d;
        d.A = std::pow (10.0f, (30.0f * gainKnob - 15.0f) / 40.0f);
        d.w0 = BiquadDesign::safeFrequency (frequency, sampleRate) * 6.2831855f / sampleRate;
        d.q = BiquadDesign::safeQ (q);
        return d;
    }

    virtual void designTarget() noexcept
    {
        const Design d = designBasics();
        const float alpha = std::sin (d.w0) / (2.0f * d.q);
        const float a0 = 1.0f + alpha / d.A;
        target.b0 = (double) ((1.0f + alpha * d.A) / a0);
        target.b1 = (double) (-2.0f * std::cos (d.w0) / a0);
        target.b2 = (double) ((1.0f - alpha * d.A) / a0);
        target.a1 = target.b1;
        target.a2 = (double) ((1.0f - alpha / d.A) / a0);
    }

    BiquadCoefficients target;

private:
    void advanceRamp() noexcept
    {
        if (counter >= rampLength)
            return;
        current.b0 += stepSize.b0;
        current.b1 += stepSize.b1;
        current.b2 += stepSize.b2;
        current.a1 += stepSize.a1;
        current.a2 += stepSize.a2;
        ++counter;
    }

    float gainKnob = 0.5f, q = 0.707f, frequency = 1000.0f;
    BiquadCoefficients current, stepSize;
    BiquadHistory left, right;
    int16_t counter = 0;
    bool firstUpdate = true;
    int16_t rampLength = 2048;
    double rampLengthD = 2048.0;
};

class BiquadHighShelfEQ : public BiquadPeakEQ
{
public:
    BiquadHighShelfEQ() noexcept { name = "BiquadHighShelfEQ"; }

protected:
    void designTarget() noexcept override
    {
        const Design d = designBasics();
        const float A = d.A, c = std::cos (d.w0);
        const float beta = (std::sqrt (A) / d.q) * std::sin (d.w0);
        const float a0 = (A + 1.0f) - (A - 1.0f) * c + beta;
        target.b0 = (double) (A * ((A + 1.0f) + (A - 1.0f) * c + beta) / a0);
        target.b1 = (double) (-2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0);
        target.b2 = (double) (A * ((A + 1.0f) + (A - 1.0f) * c - beta) / a0);
        target.a1 = (double) (2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0);
        target.a2 = (double) (((A + 1.0f) - (A - 1.0f) * c - beta) / a0);
    }
};
