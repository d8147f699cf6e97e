#pragma once

// The compressors run their circuits at twice the module's rate: each input
// sample becomes two steps, 2x the sample and then a zero, each through an
// eighth-order elliptic low-pass (image rejection), the circuit and the same
// low-pass again (anti-aliasing); the first step's result is the output and
// the second's is dropped. The filter is flat within 0.001 dB up to 0.196 of
// the doubled rate and at least 59.5 dB down from 0.248 on; its coefficients
// are fixed numbers, the same at every rate. Direct form I in double
// precision, the symmetric numerator's pairs added first and the outputs
// from the oldest to the newest; the two channels share one packed filter
// (mono runs its left lane and leaves the right silent, so a stereo step
// after mono starts the right from silence).

#include "Dsp/Blocks/StereoLanes.h"

// The filter's step over a lane type L: double (one channel, the left lane
// of the histories) or StereoLanes (both channels in one register, each
// lane computed as the double form computes it).
class EllipticHalfBand
{
public:
    static constexpr int order = 8;
    static constexpr double b[order + 1] = { 0.0179811925752567, 0.0520184648868891, 0.111076083331042,
                                             0.162692441967315, 0.186182187149753, 0.162692441967315,
                                             0.111076083331042, 0.0520184648868891, 0.0179811925752567 };
    static constexpr double a[order + 1] = { 1.0, -1.87829739333524, 3.28029009339528,
                                             -3.20117252326803, 2.63489105252041, -1.42724211876421,
                                             0.593608301928373, -0.147910651653134, 0.0195517918473075 };

    void clear() noexcept { h.clear(); }

    template <typename L>
    FDEK_FILTER_INLINE L step (L in) noexcept
    {
        using LaneMath::splat;
        h.push (in);
        const L sum = splat<L> (b[0]) * (in + h.in<L> (8)) + splat<L> (b[1]) * (h.in<L> (1) + h.in<L> (7))
                      + splat<L> (b[2]) * (h.in<L> (2) + h.in<L> (6)) + splat<L> (b[3]) * (h.in<L> (3) + h.in<L> (5))
                      + splat<L> (b[4]) * h.in<L> (4);
        return denominator (sum);
    }

    double step (double in) noexcept { return step<double> (in); }

    // The two steps of a zero-stuffed input, for the image filter: 2x the
    // sample, then a zero. Every other input is exactly zero, so each
    // step's numerator has only the taps that meet a sample (the even ones
    // on the sample's step, the odd ones on the zero's): the terms left out
    // are exact zeros, and the sums give the bits the full step gives.
    template <typename L>
    FDEK_FILTER_INLINE L stepSample (L in) noexcept
    {
        using LaneMath::splat;
        h.push (in);
        const L sum = (splat<L> (b[0]) * (in + h.in<L> (8)) + splat<L> (b[2]) * (h.in<L> (2) + h.in<L> (6)))
                      + splat<L> (b[4]) * h.in<L> (4);
        return denominator (sum);
    }
    template <typename L>
    FDEK_FILTER_INLINE L stepZero() noexcept
    {
        using LaneMath::splat;
        h.push (splat<L> (0.0));
        const L sum = splat<L> (b[1]) * (h.in<L> (1) + h.in<L> (7)) + splat<L> (b[3]) * (h.in<L> (3) + h.in<L> (5));
        return denominator (sum);
    }

private:
    // The outputs from the oldest to the newest: the one the step before
    // gave enters last, so a step waits for it one multiply and one
    // subtraction, not eight.
    template <typename L>
    FDEK_FILTER_INLINE L denominator (L sum) noexcept
    {
        using LaneMath::splat;
        FDEK_UNROLL
        for (int k = order; k >= 1; --k)
            sum = sum - splat<L> (a[k]) * h.out<L> (k);
        sum = LaneMath::flushed (sum);
        h.setOutput (sum);
        return sum;
    }

    LaneHistory<16> h;
};

class TwoTimesResampler
{
public:
    void clearState() noexcept
    {
        up.clear();
        down.clear();
    }

    // One module sample through `circuit` (a callable double -> double run at
    // the doubled rate), left channel.
    template <typename Circuit>
    FDEK_FILTER_INLINE double processMono (double input, Circuit&& circuit) noexcept
    {
        const double out = down.step (circuit (up.stepSample<double> (2.0 * input)));
        down.step (circuit (up.stepZero<double>()));
        return out;
    }

    // Both channels; `circuit` takes and returns the pair in place.
    template <typename Circuit>
    FDEK_FILTER_INLINE void processStereo (double& left, double& right, Circuit&& circuit) noexcept
    {
        StereoLanes u = up.stepSample (StereoLanes::of (2.0 * left, 2.0 * right));
        double l = u.left(), r = u.right();
        circuit (l, r);
        const StereoLanes out = down.step (StereoLanes::of (l, r));
        left = out.left();
        right = out.right();
        u = up.stepZero<StereoLanes>();
        l = u.left();
        r = u.right();
        circuit (l, r);
        down.step (StereoLanes::of (l, r));
    }

private:
    EllipticHalfBand up, down; // both channels' histories side by side
};
