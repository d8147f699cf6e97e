#pragma once

// What the channel cores of the channel-stage amps (Lattora, Cinnabrix) are
// built from besides their circuit stages: the two inline nonlinear blocks
// and the adapters that make plain blocks chain stages (ChainFrame.h). All
// of them run over lanes (Lanes<N>: one mono, two stereo).
//
//   TriodeStage  a tube stage with cathode feedback: u = (a x - b fb) c,
//                y = curve (u); the feedback fb is y low-passed by a one-pole
//                (the next sub-sample subtracts it) and the output is y
//                high-passed by a one-pole (the coupling capacitor). The
//                stage can also be run in two halves, grid (u = a x - b fb)
//                and plate (curve, feedback, an optional gain before the
//                coupling high-pass), so that a core may put a network of its
//                own between them.
//   TanhStage    a slew-limited, saturating one-pole: the level S follows
//                S += g (tanh (kin u) - T), T = tanh (kfb S), output kout S.
//                For small signals it is a one-pole low-pass at fc with gain
//                kin kout / kfb = 95.5 (g kfb = 1 - exp (-2 pi fc / fs)); for
//                large ones the level moves by at most 2 g per sub-sample.
//   CouplingHighpass  a fixed one-pole high-pass.
//   GainSmoother      SmoothVolume with the chain lifecycle (ramp reset on
//                initialise, ramp start on update).

#include "Dsp/Amps/Frame/ChainFrame.h"
#include "Dsp/Blocks/CurveTables.h"
#include "Dsp/Blocks/FloatRounding.h"
#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/OnePole.h"
#include "Dsp/Blocks/OnePoleLanes.h"
#include "Dsp/Base/SmoothVolume.h"

#include <cmath>

namespace ChannelCoreDetail
{
    constexpr double twoPi = 6.283185307179586;
}

// The tube stage with feedback (one feedback state per lane). Its cut-offs
// are set once (the owner's constructor) and designed on update.
struct TriodeStage
{
    double feedback[2] = {};
    OnePole feedbackLowpass, outputHighpass;

    void setSampleRate (float rate)
    {
        feedbackLowpass.setSampleRate (rate);
        outputHighpass.setSampleRate (rate);
    }

    void setCutoffs (float feedbackHz, float outputHz)
    {
        feedbackLowpass.setCutoff (feedbackHz);
        outputHighpass.setCutoff (outputHz);
    }

    // The cut-offs take effect.
    void update()
    {
        feedbackLowpass.update();
        outputHighpass.update();
    }

    void clearState() noexcept
    {
        feedback[0] = feedback[1] = 0.0;
        feedbackLowpass.clearState();
        outputHighpass.clearState();
    }

    // u = (a x - b fb) c through the curve; fb = low-passed output.
    template <int N, class Curve>
    void process (Lanes<N> x, const Curve& curve, double a, double b, double c) noexcept
    {
        double y[N];
        for (int i = 0; i < N; ++i)
            y[i] = curve.lookup ((a * x[i] - b * feedback[i]) * c);
        settle<false> (x, y, 1.0);
    }

    // The two halves. Grid: x becomes a x - b fb.
    template <int N>
    void grid (Lanes<N> x, double a, double b) const noexcept
    {
        for (int i = 0; i < N; ++i)
            x[i] = a * x[i] - b * feedback[i];
    }

    // Plate: y = curve (u), fb = low-passed y, the output is y high-passed
    // (the coupling capacitor) ...
    template <int N, class Curve>
    void plate (Lanes<N> x, const Curve& curve) noexcept
    {
        double y[N];
        for (int i = 0; i < N; ++i)
            y[i] = curve.lookup (x[i]);
        settle<false> (x, y, 1.0);
    }

    // ... or outputGain y high-passed (a gain before the capacitor).
    template <int N, class Curve>
    void plate (Lanes<N> x, const Curve& curve, double outputGain) noexcept
    {
        double y[N];
        for (int i = 0; i < N; ++i)
            y[i] = curve.lookup (x[i]);
        settle<true> (x, y, outputGain);
    }

private:
    // From the curve's outputs y on: the feedback, the coupling high-pass.
    // y is the stage's own temporary, so that the chain stays in registers
    // (the lanes themselves are the caller's memory).
    template <bool WithGain, int N>
    void settle (Lanes<N> x, double* y, double outputGain) noexcept
    {
        for (int i = 0; i < N; ++i)
            feedback[i] = y[i];
        Lanes<N>::over (feedback).through (feedbackLowpass);
        if constexpr (WithGain)
            for (int i = 0; i < N; ++i)
                y[i] *= outputGain;
        highpassLanes (outputHighpass, Lanes<N>::over (y));
        for (int i = 0; i < N; ++i)
            x[i] = y[i];
    }
};

// The slew-limited saturating one-pole (one level per lane). Its cutoff is
// set once and takes effect with the rate.
struct TanhStage
{
    static constexpr double R = 9999.50002499875; // 1 / kfb
    static constexpr double kin = 100.005;
    static constexpr double kfb = 0.000100005;
    static constexpr double kout = 0.0000955;

    double level[2] = {}, leak[2] = {};
    double g = 0.0;
    double cutoff = 0.0;
    double inputScale = kin; // the curve's input scale (1 where the input is already scaled)

    void setCutoff (double fc) noexcept { cutoff = fc; }

    void setCutoff (double fc, double rate) noexcept
    {
        cutoff = fc;
        g = (1.0 - std::exp (-ChannelCoreDetail::twoPi * fc / rate)) * R;
    }

    void setSampleRate (float rate) noexcept { setCutoff (cutoff, (double) rate); }

    void clearState() noexcept { level[0] = leak[0] = level[1] = leak[1] = 0.0; }

    template <int N>
    void process (Lanes<N> x, const TanhLUT& tanh) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            level[i] = OnePoleDetail::flushTiny (level[i] + g * (tanh.lookup (inputScale * x[i]) - leak[i]));
            leak[i] = tanh.lookup (kfb * level[i]);
            x[i] = kout * level[i];
        }
    }
};

// A fixed one-pole high-pass between stages (a coupling capacitor, an input
// high-pass): its cutoff set once, designed on update. (OnePole itself would
// zero its design on initialise.)
struct CouplingHighpass
{
    OnePole filter;

    void setCutoff (double hz) noexcept { filter.setCutoff ((float) hz); }
    void setSampleRate (float rate) { filter.setSampleRate (rate); }
    void update() { filter.update(); }
    void clearState() noexcept { filter.clearState(); }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        highpassLanes (filter, x);
    }
};

// A gain smoother as a chain stage: initialise resets its ramp (the next
// ramp jumps to the target), update starts a ramp to the target.
class GainSmoother : public SmoothVolume
{
public:
    void initialise() noexcept { resetRamp(); }
    void update() noexcept { startRamp(); }
};
