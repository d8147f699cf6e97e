#pragma once

// The compander around a bucket-brigade line (the 2:1 / 1:2 compander chip of
// BBD choruses and delays): the compressor halves the signal's level in
// decibels before the line and the expander doubles it after the
// reconstruction filter, so the line's noise and saturation act on a reduced
// dynamic range. Each half detects the level with a one-pole low-pass whose
// time constant is a 10 kOhm resistor with the owner's timing capacitor.
//
//   Compressor251  y = x / lp(max(|y[n-1]|, -48 dB)): it divides by its own
//                  smoothed output, so the output level is the square root
//                  of the input level; the floor caps the gain at +48 dB
//   Expander251    y = x lp(min(|x|, +48 dB)): it multiplies by its smoothed
//                  input, squaring the level
//
// Owner's order: setSampleRate, setCapacitance, update, then one sample call
// per sample. Before update the detector's coefficients are zero.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Effects/Modulation/BbdFilterSetsRuns.h"

namespace BbdCompanderDetail
{
    constexpr double levelFloor = 0.003981;    // -48 dB
    constexpr double levelCeiling = 251.19316; // +48 dB

    // 1 / (2 pi 10 kOhm C)
    inline float detectorCutoff (float farads) noexcept { return (float) (1.0 / (62831.855 * (double) farads)); }
}

template <class Derived>
class BbdCompanderHalf : public ModuleBase
{
public:
    void setSampleRate (float fs) override
    {
        sampleRate = fs;
        detector.setSampleRate (fs);
    }

    void setCapacitance (float farads) noexcept { capacitance = farads; }
    float getCapacitance() const noexcept { return capacitance; }

    void initialise() override { detector.initialise(); }

    void update() override
    {
        detector.setCutoff (BbdCompanderDetail::detectorCutoff (capacitance));
        detector.update();
    }

    const OnePole& getDetector() const noexcept { return detector; }

protected:
    OnePole detector;
    float capacitance = 4.7e-7f;
    double leftValue = 0.0, rightValue = 0.0;
};

class Compressor251 final : public BbdCompanderHalf<Compressor251>
{
public:
    Compressor251()
    {
        Compressor251::clearState();
        Compressor251::initialise();
    }

    void clearState() override
    {
        leftValue = 1.0;
        rightValue = 1.0;
        detector.clearState();
    }

    void processMono (double& x) override
    {
        double e = level (leftValue);
        detector.lowpassMono (e);
        x /= e;
        leftValue = x;
    }

    void processStereo (double& l, double& r) override
    {
        double el = level (leftValue), er = level (rightValue);
        detector.lowpassStereo (el, er);
        l /= el;
        r /= er;
        leftValue = l;
        rightValue = r;
    }

    // The steps of a run (BbdFilterSetsRuns.h), the detector's states and
    // the last outputs in locals: the loop from one output to the next
    // (level, detector, division) then goes through no memory.
    template <int N>
    struct Steps
    {
        OnePole::Recursion detect;
        double s[2], last[2];

        FDEK_FILTER_INLINE BbdRuns::LaneValue<N> operator() (BbdRuns::LaneValue<N> x) noexcept
        {
            double v[2];
            BbdRuns::unpack<N> (x, v, v + 1, 0);
            for (int c = 0; c < N; ++c)
            {
                s[c] = detect (level (last[c]), s[c]);
                last[c] = v[c] / s[c];
            }
            return BbdRuns::pack<N> (last, last + 1, 0);
        }
    };

    template <int N>
    Steps<N> steps() const noexcept
    {
        return { detector.recursion(), { detector.getLeftState(), detector.getRightState() }, { leftValue, rightValue } };
    }

    template <int N>
    void keep (const Steps<N>& steps) noexcept
    {
        detector.setStates (steps.s[0], steps.s[1]);
        leftValue = steps.last[0];
        rightValue = steps.last[1];
    }

    template <int N>
    void process (LaneBlock<N> x) noexcept
    {
        auto s = steps<N>();
        BbdRuns::over (x, s);
        keep (s);
    }

private:
    static double level (double previousOutput) noexcept
    {
        const double e = std::abs (previousOutput);
        // Written so that a NaN output also lands on the floor.
        return e >= BbdCompanderDetail::levelFloor ? e : BbdCompanderDetail::levelFloor;
    }
};

class Expander251 final : public BbdCompanderHalf<Expander251>
{
public:
    Expander251()
    {
        Expander251::clearState();
        Expander251::initialise();
    }

    void clearState() override
    {
        leftValue = 0.0;
        rightValue = 0.0;
        detector.clearState();
    }

    void processMono (double& x) override
    {
        double e = level (x);
        detector.lowpassMono (e);
        leftValue = e;
        x *= e;
    }

    void processStereo (double& l, double& r) override
    {
        double el = level (l), er = level (r);
        detector.lowpassStereo (el, er);
        leftValue = el;
        rightValue = er;
        l *= el;
        r *= er;
    }

    // The steps of a run, the detector's states in locals.
    template <int N>
    struct Steps
    {
        OnePole::Recursion detect;
        double s[2];

        FDEK_FILTER_INLINE BbdRuns::LaneValue<N> operator() (BbdRuns::LaneValue<N> x) noexcept
        {
            double v[2];
            BbdRuns::unpack<N> (x, v, v + 1, 0);
            for (int c = 0; c < N; ++c)
            {
                s[c] = detect (level (v[c]), s[c]);
                v[c] *= s[c];
            }
            return BbdRuns::pack<N> (v, v + 1, 0);
        }
    };

    template <int N>
    Steps<N> steps() const noexcept
    {
        return { detector.recursion(), { detector.getLeftState(), detector.getRightState() } };
    }

    // The last detector values are the states: kept as the sample form keeps them.
    template <int N>
    void keep (const Steps<N>& steps) noexcept
    {
        detector.setStates (steps.s[0], steps.s[1]);
        leftValue = steps.s[0];
        if constexpr (N == 2)
            rightValue = steps.s[1];
    }

    template <int N>
    void process (LaneBlock<N> x) noexcept
    {
        auto s = steps<N>();
        BbdRuns::over (x, s);
        keep (s);
    }

private:
    static double level (double x) noexcept
    {
        const double e = std::abs (x);
        return e <= BbdCompanderDetail::levelCeiling ? e : BbdCompanderDetail::levelCeiling;
    }
};
