#pragma once

// The pre-amps of the Hydrane bass amps, each a block that works sample by
// sample in double precision on float blocks at the chain's oversampled rate.
//
// Valve pre-amps (HydranePreAmp1: Valve amp; HydranePreAmp41: first stage of
// the Drive amp). One triode gain stage solved per sample:
//   dither     about 1e-6 added to the input (a uniform generator of the
//              integers 0..32767 of its own, one draw per channel and sample)
//   scale      x 3.125 times a gain ramp that follows "Gain" (PreAmp1), or
//              x 5 (PreAmp41)
//   limiter    a soft knee in dB, 2 dB wide around the level of 50, caps the
//              grid drive at 50
//   grid       input high-pass (Rs 100 k, Cin 10 n, Rg 1 M: 11 ms, gain
//              Rg / (Rg + Rs)); grid current kg Vgk^1.5 above the cathode
//   plate      the plate-to-cathode voltage t is the real root of
//              A(v) (v + K t)^3 + g t - g d = 0 (v = Vgk, g = 1 / Ra,
//              d = Vb - Vk, A(v) = 2.263e-15 + 2.276e-12 exp (1.7949425 v)),
//              solved by Cardano's formula (solveNode)
//   cathode    Rk 1k5 bypassed by 60 uF, its voltage lagging one sample
//   output     coupling high-pass (Co 10 n, Ro 1 M) scaled by -0.0268
//              (PreAmp1) or -0.01 (PreAmp41): in phase with the input
// clearState puts both channels at the stage's resting point (plate about
// 195.89 V, cathode about 1.5616 V, 1.04 mA), the exact operating point of
// the per-sample model, so the output starts at 0 without a transient.
//
// Saturating pre-amps (HydranePreAmp2: Fet amp; HydranePreAmp4: second stage
// of the Drive amp). A gain network (HydraneGain1, the "Gain" knob scaling it
// linearly, Gain 0 silent), a slew-limited saturating one-pole (TanhStage of
// the channel cores: z += (1 - exp (-2 pi fc / fs)) (tanh (in) - tanh (z)),
// fc 22 kHz for PreAmp2 with in = the network's output, 10 kHz for PreAmp4
// with in = 100.005 times it) and a fixed output filter: HydraneAFG1
// (third-order network) then x 65 (PreAmp2), FreqCorrection (a -3 dB peaking
// dip at 1 kHz, Q 1.44) then x 0.15 (PreAmp4). PreAmp2 dithers and scales
// its input by 0.03125, PreAmp4 scales it by 0.005.
//
// Owners call every operation on the audio thread (or while the block is out
// of the audio path); the gain network's setter may run anywhere (its design
// follows at startCoefficientRamp).

#include "Dsp/Amps/Frame/ChannelCoreBlocks.h"
#include "Dsp/Blocks/Biquad.h"
#include "Dsp/Blocks/CurveTables.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"
#include "Dsp/Base/SmoothVolume.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

// The pre-amps' dither: n in about -1e-6 .. +1e-6 from a uniform integer r
// of 0..32767: n = (6 (r / 32767 x 10923) - 32766) x 3.0518509e-05 x 1e-06,
// in single precision. A linear congruential generator of its own per block
// (no shared state, no lock).
struct HydraneDither
{
    static constexpr uint32_t seed = 1u;
    uint32_t state = seed;

    void restart() noexcept { state = seed; }

    int nextInteger() noexcept
    {
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 0x7fffu);
    }

    static float fromInteger (int r) noexcept
    {
        const float w = (float) r / 32767.0f * 10923.0f;
        return (6.0f * w - 32766.0f) * 3.0518509e-05f * 1e-06f;
    }

    float next() noexcept { return fromInteger (nextInteger()); }
};

namespace HydraneValve
{
    // The plate-to-cathode voltage t: the real root of
    // A(v) (v + K t)^3 + g t - g d = 0 by Cardano's formula (v = Vgk,
    // g = 1 / Ra, d = Vb - Vk).
    double solveNode (double v, double g, double d, double K, double K2, double K3) noexcept;

    // The grid drive limiter: unchanged up to 44.56 (33 dB), a quadratic knee
    // in dB, and exactly +-50 from 56.10 on.
    double limit (double s) noexcept;

    struct ChannelState
    {
        double Vk, Vg, sPrev, VaPrev, y, VkT, VkS;
    };

    // The resting point (clearState): the stage's DC operating point with no
    // input, solved once with the stage's own plate solver, so that a cleared
    // stage stays where it is (plate about 195.89 V, cathode about 1.5616 V,
    // 1.04 mA). Rounded values (a cathode of 1.56164 V beside a capacitor at
    // 1.5616 V) would start every cleared stage with a step.
    const ChannelState& restingPoint() noexcept;
}

// A valve stage's own values, one row per stage.
struct HydraneValveRow
{
    const char* name;
    double inputScale;
    double outputScale;
};

// One valve stage (see the header comment). WithVolume: the input gain ramp
// of the "Gain" knob.
template <const HydraneValveRow& Config, bool WithVolume>
class HydraneValvePreAmp final : public FxModuleBase
{
public:
    static constexpr double K = 10.046435, kg = 0.0002, Vb = 300.0, Ra = 100000.0, Rs = 100000.0,
                            Rg = 1000000.0, Rk = 1500.0, Ro = 1000000.0;
    static constexpr double Cin = (double) 1e-8f, Ck = (double) 6e-5f, Co = (double) 1e-8f;

    HydraneValvePreAmp()
    {
        name = Config.name;
        T = (double) (1.0f / sampleRate);
        HydraneValvePreAmp::clearState();
        HydraneValvePreAmp::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        T = (double) (1.0f / rate);
        if constexpr (WithVolume)
        {
            volume.setSampleRate (rate);
            volume.startRamp();
        }
    }

    // The dither starts its sequence again too: a cleared stage plays as a new one.
    void clearState() override
    {
        left = HydraneValve::restingPoint();
        right = HydraneValve::restingPoint();
        dither.restart();
    }

    void initialise() override
    {
        if constexpr (WithVolume)
            volume.resetRamp();
    }

    void update() override { startGainRamp(); }

    // The "Gain" knob: the target of the input gain ramp (PreAmp1 only).
    void setGain (float g) noexcept
    {
        gain = g;
        if constexpr (WithVolume)
            volume.setTargetGain (g);
    }
    float getGain() const noexcept { return gain; }
    void startGainRamp() noexcept
    {
        if constexpr (WithVolume)
            volume.startRamp();
    }
    void setParameter (int index, float value) noexcept
    {
        if (index == 0)
        {
            parameter = value;
            setGain (value);
        }
    }

    void processMono (float* samples, int numSamples) override { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereo (float* l, float* r, int numSamples) override { run (l, r, numSamples); }
    void processMonoDouble (double* samples, int numSamples) { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereoDouble (double* l, double* r, int numSamples) { run (l, r, numSamples); }

    const HydraneValve::ChannelState& getState (int channel) const noexcept { return channel == 0 ? left : right; }
    double getCurrentVolume() const noexcept
    {
        if constexpr (WithVolume)
            return volume.getCurrentGain();
        return 1.0;
    }
    HydraneDither& getDither() noexcept { return dither; }

private:
    struct Constants
    {
        double fs, gridScale, gridDerivative, plateConductance, outputLeak, cathodeRate, K2, K3;
    };

    Constants constants() const noexcept
    {
        const double fs = (double) sampleRate;
        return { fs, 1.0 / (2.0 * (Rg + Rs) * Cin), fs * 2.0 * Rg * Cin, 1.0 / Ra, T / (Ro * Co), T / (Rk * Ck),
                 K * K, K * K * K };
    }

    // The input after dither (single precision) and scaling, before the limiter.
    template <typename Sample>
    double dithered (Sample x) noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return (double) (x + dither.next());
        else
            return x + (double) dither.next();
    }

    double stage (double s, HydraneValve::ChannelState& st, const Constants& c) const noexcept
    {
        s = HydraneValve::limit (s);
        st.Vg = st.Vg + T * ((s - st.sPrev) * c.gridDerivative - 2.0 * st.Vg) * c.gridScale;
        st.sPrev = s;
        const double Vgk = st.Vg - st.Vk;
        const double Ig = Vgk >= 0.0 ? kg * Vgk * std::sqrt (Vgk) : 0.0;
        const double Vak = HydraneValve::solveNode (Vgk, c.plateConductance, Vb - st.Vk, K, c.K2, c.K3);
        const double Va = Vak + st.Vk;
        st.y = (Va - st.VaPrev) + st.y - st.y * c.outputLeak;
        st.VaPrev = Va;
        const double out = st.y * Config.outputScale;
        const double target = ((Vb - st.Vk - Vak) * c.plateConductance + Ig) * Rk;
        st.VkS = st.VkS + (st.VkT - st.VkS) * c.cathodeRate;
        st.VkT = target;
        st.Vk = st.VkS;
        return out;
    }

    template <typename Sample>
    void run (Sample* l, Sample* r, int numSamples) noexcept
    {
        const Constants c = constants();
        for (int i = 0; i < numSamples; ++i)
        {
            double sl = dithered (l[i]) * Config.inputScale;
            if (r == nullptr)
            {
                if constexpr (WithVolume)
                    volume.processSample (sl);
                l[i] = (Sample) stage (sl, left, c);
            }
            else
            {
                double sr = dithered (r[i]) * Config.inputScale;
                if constexpr (WithVolume)
                    volume.processStereoSample (sl, sr);
                l[i] = (Sample) stage (sl, left, c);
                r[i] = (Sample) stage (sr, right, c);
            }
        }
    }

    double T = 1.0 / 44100.0;
    float parameter = 0.0f;
    float gain = 0.25f;
    SmoothVolume volume;
    HydraneDither dither;
    HydraneValve::ChannelState left = HydraneValve::restingPoint(), right = HydraneValve::restingPoint();
};

namespace HydranePreAmpConfigs
{
    // { name, inputScale, outputScale }
    inline constexpr HydraneValveRow preAmp1 { "Hydrane Pre Amp 1", 3.125, -0.0268 };
    inline constexpr HydraneValveRow preAmp41 { "Hydrane Pre Amp 41", 5.0, -0.01 };
}

using HydranePreAmp1 = HydraneValvePreAmp<HydranePreAmpConfigs::preAmp1, true>;
using HydranePreAmp41 = HydraneValvePreAmp<HydranePreAmpConfigs::preAmp41, false>;

//==============================================================================
// The gain network of the saturating pre-amps: a linear 50 kΩ control split
// e = 50000 Gain, d = 50000 (1 - Gain) in a fourth-order network whose output
// scales with Gain: H(s) = -1.7061e-7 Gain s^3 / (1 + 0.0051976 s +
// 8.1448082e-6 s^2 + 3.47653031e-9 s^3 + 1.45939794e-13 s^4).
class HydraneGain1 final : public ModSZBase4cD
{
public:
    HydraneGain1() { reset(); }

    void setGain (float position) noexcept
    {
        gain.set ((double) position);
        requestUpdate();
    }
    double getGain() const noexcept { return gain.get(); }

    void getAnalogCoefficients (double* den, double* num) const noexcept;
    void update() override;

private:
    StageControl gain { 0.0 };
};

// The output network of HydranePreAmp2 (fixed, third order).
class HydraneAFG1 final : public SZBase3s
{
public:
    HydraneAFG1()
    {
        clearState();
        initialise();
    }

    static void getAnalogCoefficients (double* den, double* num) noexcept;
    void update() override;
};

// The output filter of HydranePreAmp4: the peaking biquad of the Audio EQ
// Cookbook at 1 kHz, Q 1.44, -3 dB, designed in single precision at the
// block's rate by update; direct form I in double.
class FreqCorrection final : public ModuleBase
{
public:
    FreqCorrection()
    {
        name = "FreqCorrection";
        FreqCorrection::clearState();
        FreqCorrection::initialise();
    }

    void clearState() override
    {
        left.clear();
        right.clear();
    }
    void update() override;
    void processMono (double& sample) override { sample = left.step (coefficients, sample); }
    void processStereo (double& l, double& r) override
    {
        l = left.step (coefficients, l);
        r = right.step (coefficients, r);
    }

    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

private:
    BiquadCoefficients coefficients;
    BiquadHistory left, right;
};

// A saturating pre-amp's own values, one row per pre-amp.
struct HydraneSaturatingRow
{
    const char* name;
    bool dithered;
    double inputScale;
    double drive;
    double cutoff;
    float outputGain;
    bool fixedFilterInitialises;
};

// One saturating pre-amp (see the header comment).
template <const HydraneSaturatingRow& Config, class OutputFilter>
class HydraneSaturatingPreAmp final : public FxModuleBase
{
public:
    HydraneSaturatingPreAmp()
    {
        name = Config.name;
        curve.inputScale = Config.drive;
        HydraneSaturatingPreAmp::clearState();
        HydraneSaturatingPreAmp::initialise();
    }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        curve.setCutoff (Config.cutoff, (double) rate);
        gainStage.setSampleRate (rate);
        outputFilter.setSampleRate (rate);
        outputFilter.update();
    }

    void clearState() override
    {
        curve.clearState();
        gainStage.clearState();
        outputFilter.clearState();
        dither.restart();
    }

    void initialise() override
    {
        gainStage.initialise();
        if constexpr (Config.fixedFilterInitialises)
            outputFilter.initialise();
    }

    void update() override
    {
        gainStage.update();
        if constexpr (Config.fixedFilterInitialises)
            outputFilter.update();
    }

    void setGain (float g) noexcept
    {
        gain = g;
        gainStage.setGain (g);
    }
    float getGain() const noexcept { return gain; }
    void setParameter (int index, float value) noexcept
    {
        if (index == 0)
        {
            parameter = value;
            setGain (value);
        }
    }

    // The gain network's design, made at the next startCoefficientRamp (audio thread).
    void updateGainStage() noexcept { gainStage.requestUpdate(); }
    void updateFixedStage() { outputFilter.update(); }
    // Once per block: a requested design is made and its ramp started.
    void startCoefficientRamp() { gainStage.startCoefficientRamp(); }

    void processMono (float* samples, int numSamples) override { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereo (float* l, float* r, int numSamples) override { run (l, r, numSamples); }
    void processMonoDouble (double* samples, int numSamples) { run<std::remove_pointer_t<decltype (samples)>> (samples, nullptr, numSamples); }
    void processStereoDouble (double* l, double* r, int numSamples) { run (l, r, numSamples); }

    const HydraneGain1& getGainStage() const noexcept { return gainStage; }
    const OutputFilter& getOutputFilter() const noexcept { return outputFilter; }
    double getStepGain() const noexcept { return curve.g; }
    HydraneDither& getDither() noexcept { return dither; }

private:
    template <typename Sample>
    double input (Sample x) noexcept
    {
        if constexpr (Config.dithered)
        {
            if constexpr (std::is_same_v<Sample, float>)
                return (double) (x + dither.next()) * Config.inputScale;
            else
                return (x + (double) dither.next()) * Config.inputScale;
        }
        return (double) x * Config.inputScale;
    }

    template <typename Sample>
    static Sample output (double w) noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return (float) w * Config.outputGain;
        else
            return w * (double) Config.outputGain;
    }

    template <int N>
    void step (Lanes<N> x) noexcept
    {
        x.through (gainStage);
        x.through (curve, tanh);
        x.through (outputFilter);
    }

    template <typename Sample>
    void run (Sample* l, Sample* r, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double vl = input (l[i]); // the left lane takes its dither first
            if (r == nullptr)
            {
                step (Lanes<1>::of (vl));
                l[i] = output<Sample> (vl);
            }
            else
            {
                double vr = input (r[i]);
                step (Lanes<2>::of (vl, vr));
                l[i] = output<Sample> (vl);
                r[i] = output<Sample> (vr);
            }
        }
    }

    TanhLUT tanh;
    TanhStage curve;
    HydraneGain1 gainStage;
    OutputFilter outputFilter;
    HydraneDither dither;
    float parameter = 0.0f;
    float gain = 0.25f;
};

namespace HydranePreAmpConfigs
{
    // { name, dithered, inputScale, drive, cutoff, outputGain, fixedFilterInitialises }
    inline constexpr HydraneSaturatingRow preAmp2 { "Hydrane Pre Amp 2", true, 0.03125, 1.0, 22000.0, 65.0f, true };
    inline constexpr HydraneSaturatingRow preAmp4 { "Hydrane Pre Amp 4", false, 0.005, 100.005, 10000.0, 0.15f, false };
}

using HydranePreAmp2 = HydraneSaturatingPreAmp<HydranePreAmpConfigs::preAmp2, HydraneAFG1>;
using HydranePreAmp4 = HydraneSaturatingPreAmp<HydranePreAmpConfigs::preAmp4, FreqCorrection>;
