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

// The frame of both halves. Derived gives restValue (the last values a
// cleared half holds) and steps<N>() / keep (steps) for a run.
template <class Derived>
class BbdCompanderHalf : public ModuleBase
{
public:
    BbdCompanderHalf()
    {
        BbdCompanderHalf::clearState();
        BbdCompanderHalf::initialise();
    }

    void clearState() override
    {
        leftValue = Derived::restValue;
        rightValue = Derived::restValue;
        detector.clearState();
    }

    template <int N>
    void process (LaneBlock<N> x) noexcept
    {
        auto& self = static_cast<Derived&> (*this);
        auto s = self.template steps<N>();
        BbdRuns::over (x, s);
        self.keep (s);
    }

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
    // The last values of a cleared half.
    static constexpr double restValue = 1.0;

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
    // (level, detector, division) then goes through no memory. A stereo
    // pair is one packed register, each lane as processMono does it.
    template <int N>
    struct Steps
    {
        using L = BbdRuns::LaneValue<N>;
        BbdRuns::OnePoleLanes<L> detect;
        L s, last;

        FDEK_FILTER_INLINE L operator() (L x) noexcept
        {
            s = detect (BbdRuns::atLeast (BbdRuns::magnitude (last), BbdCompanderDetail::levelFloor), s);
            last = BbdRuns::quotient (x, s);
            return last;
        }
    };

    template <int N>
    Steps<N> steps() const noexcept
    {
        using L = BbdRuns::LaneValue<N>;
        const double ls[2] = { detector.getLeftState(), detector.getRightState() };
        const double lv[2] = { leftValue, rightValue };
        return { BbdRuns::onePoleLanes<L> (detector.getB0(), detector.getA1()), BbdRuns::pack<N> (ls, ls + 1, 0),
                 BbdRuns::pack<N> (lv, lv + 1, 0) };
    }

    // A mono run leaves the right lane's state and last output as they were.
    template <int N>
    void keep (const Steps<N>& steps) noexcept
    {
        double ls[2] = { detector.getLeftState(), detector.getRightState() };
        double lv[2] = { leftValue, rightValue };
        BbdRuns::unpack<N> (steps.s, ls, ls + 1, 0);
        BbdRuns::unpack<N> (steps.last, lv, lv + 1, 0);
        detector.setStates (ls[0], ls[1]);
        leftValue = lv[0];
        rightValue = lv[1];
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
    // The last values of a cleared half.
    static constexpr double restValue = 0.0;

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

    // The steps of a run, the detector's states in locals; a stereo pair
    // in one packed register, each lane as processMono does it.
    template <int N>
    struct Steps
    {
        using L = BbdRuns::LaneValue<N>;
        BbdRuns::OnePoleLanes<L> detect;
        L s;

        FDEK_FILTER_INLINE L operator() (L x) noexcept
        {
            s = detect (BbdRuns::atMost (BbdRuns::magnitude (x), BbdCompanderDetail::levelCeiling), s);
            return x * s;
        }
    };

    template <int N>
    Steps<N> steps() const noexcept
    {
        using L = BbdRuns::LaneValue<N>;
        const double ls[2] = { detector.getLeftState(), detector.getRightState() };
        return { BbdRuns::onePoleLanes<L> (detector.getB0(), detector.getA1()), BbdRuns::pack<N> (ls, ls + 1, 0) };
    }

    // The last detector values are the states: kept as the sample form keeps
    // them (a mono run leaves the right lane as it was).
    template <int N>
    void keep (const Steps<N>& steps) noexcept
    {
        double ls[2] = { detector.getLeftState(), detector.getRightState() };
        BbdRuns::unpack<N> (steps.s, ls, ls + 1, 0);
        detector.setStates (ls[0], ls[1]);
        leftValue = ls[0];
        if constexpr (N == 2)
            rightValue = ls[1];
    }

    // Two expanders, each running one lane (their left lanes), stepped as
    // the two lanes of one packed run: two voices in one register. Each
    // lane is its expander's mono run, bit for bit; keepPair hands each its
    // lane back as a mono run's keep does.
    Steps<2> pairSteps (const Expander251& other) const noexcept
    {
        const auto& a = detector;
        const auto& b = other.detector;
        return { { StereoLanes::of (a.getB0(), b.getB0()), StereoLanes::of (-a.getA1(), -b.getA1()) },
                 StereoLanes::of (a.getLeftState(), b.getLeftState()) };
    }

    void keepPair (Expander251& other, const Steps<2>& steps) noexcept
    {
        detector.setStates (steps.s.left(), detector.getRightState());
        leftValue = steps.s.left();
        other.detector.setStates (steps.s.right(), other.detector.getRightState());
        other.leftValue = steps.s.right();
    }

    // One lane's detector state (0 left, 1 right) handed back from steps
    // that pack lanes of several expanders (BbdFilterSetsWide.h), as keep
    // hands it back.
    void keepLane (int lane, double state) noexcept
    {
        if (lane == 0)
        {
            detector.setStates (state, detector.getRightState());
            leftValue = state;
        }
        else
        {
            detector.setStates (detector.getLeftState(), state);
            rightValue = state;
        }
    }

private:
    static double level (double x) noexcept
    {
        const double e = std::abs (x);
        return e <= BbdCompanderDetail::levelCeiling ? e : BbdCompanderDetail::levelCeiling;
    }
};
