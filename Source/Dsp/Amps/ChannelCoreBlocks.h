#pragma once

// What the channel cores of the channel-stage amps (Lattora, Cinnabrix) are
// built from besides their circuit stages: the two inline nonlinear blocks
// and the oversampled block loop.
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
//
//   ChannelCoreLoop<Derived>  the block road every core shares: at the start
//                of a block the knob stages' coefficient ramps start (a
//                design requested since the last block is made there), then
//                each input sample is oversampled, run through the core's
//                chain sub-sample by sub-sample and decimated. prepareFilters
//                takes the requested oversampling exponent (capped by the
//                base rate), re-applies the stored knobs, sets every member to
//                the oversampled rate, redesigns the oversampling filters,
//                clears all signal state and runs the core's update().
//                Derived supplies startCoefficientRamps, processSubSampleMono,
//                processSubSampleStereo, applyKnobs, setMemberRates,
//                prepareOversampledMembers, clearState and update.

#include "Dsp/Amps/ChannelCore.h"
#include "Dsp/Blocks/CurveTables.h"
#include "Dsp/Blocks/OnePole.h"

#include <cmath>

namespace ChannelCoreDetail
{
    constexpr double twoPi = 6.283185307179586;

    inline double toFloatPrecision (double x) noexcept { return (double) (float) x; }
}

// The tube stage with feedback (one state per channel).
struct TriodeStage
{
    double feedbackLeft = 0.0, feedbackRight = 0.0;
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
        feedbackLeft = feedbackRight = 0.0;
        feedbackLowpass.clearState();
        outputHighpass.clearState();
    }

    // u = (a x - b fb) c through the curve; fb = low-passed output.
    template <typename Curve>
    void processMono (double& x, const Curve& curve, double a, double b, double c) noexcept
    {
        double y = curve.lookup ((a * x - b * feedbackLeft) * c);
        feedbackLeft = y;
        feedbackLowpass.lowpassMono (feedbackLeft);
        outputHighpass.highpassMono (y);
        x = y;
    }

    template <typename Curve>
    void processStereo (double& l, double& r, const Curve& curve, double a, double b, double c) noexcept
    {
        double yl = curve.lookup ((a * l - b * feedbackLeft) * c);
        double yr = curve.lookup ((a * r - b * feedbackRight) * c);
        feedbackLeft = yl;
        feedbackRight = yr;
        feedbackLowpass.lowpassStereo (feedbackLeft, feedbackRight);
        outputHighpass.highpassStereo (yl, yr);
        l = yl;
        r = yr;
    }

    // The two halves. Grid: x becomes a x - b fb.
    void gridMono (double& x, double a, double b) const noexcept { x = a * x - b * feedbackLeft; }

    void gridStereo (double& l, double& r, double a, double b) const noexcept
    {
        l = a * l - b * feedbackLeft;
        r = a * r - b * feedbackRight;
    }

    // Plate: y = curve (u), fb = low-passed y, the output is outputGain y
    // high-passed (the gain before the coupling capacitor).
    template <typename Curve>
    void plateMono (double& u, const Curve& curve, double outputGain = 1.0) noexcept
    {
        double y = curve.lookup (u);
        feedbackLeft = y;
        feedbackLowpass.lowpassMono (feedbackLeft);
        y *= outputGain;
        outputHighpass.highpassMono (y);
        u = y;
    }

    template <typename Curve>
    void plateStereo (double& l, double& r, const Curve& curve, double outputGain = 1.0) noexcept
    {
        double yl = curve.lookup (l);
        double yr = curve.lookup (r);
        feedbackLeft = yl;
        feedbackRight = yr;
        feedbackLowpass.lowpassStereo (feedbackLeft, feedbackRight);
        yl *= outputGain;
        yr *= outputGain;
        outputHighpass.highpassStereo (yl, yr);
        l = yl;
        r = yr;
    }
};

// The slew-limited saturating one-pole.
struct TanhStage
{
    static constexpr double R = 9999.50002499875; // 1 / kfb
    static constexpr double kin = 100.005;
    static constexpr double kfb = 0.000100005;
    static constexpr double kout = 0.0000955;

    double levelLeft = 0.0, leakLeft = 0.0, levelRight = 0.0, leakRight = 0.0;
    double g = 0.0;
    double inputScale = kin; // the curve's input scale (1 where the input is already scaled)

    void setCutoff (double fc, double rate) noexcept { g = (1.0 - std::exp (-ChannelCoreDetail::twoPi * fc / rate)) * R; }

    void clearState() noexcept { levelLeft = leakLeft = levelRight = leakRight = 0.0; }

    double run (double u, double& level, double& leak, const TanhLUT& tanh) const noexcept
    {
        level = OnePoleDetail::flushTiny (level + g * (tanh.lookup (inputScale * u) - leak));
        leak = tanh.lookup (kfb * level);
        return kout * level;
    }

    void processMono (double& x, const TanhLUT& tanh) noexcept { x = run (x, levelLeft, leakLeft, tanh); }

    void processStereo (double& l, double& r, const TanhLUT& tanh) noexcept
    {
        l = run (l, levelLeft, leakLeft, tanh);
        r = run (r, levelRight, leakRight, tanh);
    }
};

//==============================================================================
// The block road of every channel core (see the header comment). Derived
// befriends this class for its private hooks.
template <class Derived>
class ChannelCoreLoop : public ChannelCore
{
public:
    void processMono (float* samples, int numSamples) override
    {
        self().startCoefficientRamps();
        processOversampledMono (samples, numSamples, [this] (double& x) noexcept { self().processSubSampleMono (x); });
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        self().startCoefficientRamps();
        processOversampledStereo (left, right, numSamples,
                                  [this] (double& l, double& r) noexcept { self().processSubSampleStereo (l, r); });
    }

    void prepareFilters() override
    {
        takeOversamplingRequest();
        self().applyKnobs();
        self().setMemberRates (getOversampledRate());
        self().prepareOversampledMembers (getOversampledRate());
        OversamplingBase2::prepareFilters();
        self().clearState();
        self().update();
    }

    // The host rate goes to the members now; they run at the oversampled
    // rate from the next prepareFilters on.
    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        self().setMemberRates (rate);
        setBaseSampleRate (rate);
    }

protected:
    float knob (int k) const noexcept { return getKnob (k); }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};
