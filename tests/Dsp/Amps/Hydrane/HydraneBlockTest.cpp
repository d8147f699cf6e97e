// The Hydrane bass amps' blocks that are not plain networks: the compressor
// against its closed forms (attack, release, static curve, threshold glide,
// on/off crossfade), the valve pre-amp's plate solver, resting point,
// limiter and small-signal gain, the saturating pre-amps against the product
// of their linearised parts, and the power amps' feedback loop, ranges and
// volume ramp.

#include <gtest/gtest.h>

#include "Dsp/Amps/Hydrane/HydraneStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <complex>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    // A compressor at `rate`, switched on at once (no fade) at threshold t.
    void prepareCompressor (HydraneCompressor6& c, float rate, float t)
    {
        c.setSampleRate (rate);
        c.setAmount (t);
        c.setOn (1.0f);
        c.restartFade();
        c.applyPendingChanges();
        c.startThresholdRamp();
    }

    std::complex<double> toComplex (const StageTest::Complex& z) { return { (double) z.real(), (double) z.imag() }; }

    // The complex gain of a float block process at f, from a sine of
    // amplitude a (settled first).
    template <typename Process>
    std::complex<double> blockGain (Process&& process, double f, double rate, double a, int settle, int measure)
    {
        std::vector<float> x ((size_t) (settle + measure));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (a * std::sin (2.0 * pi * f * (double) i / rate));
        std::vector<float> y (x);
        for (size_t start = 0; start < y.size(); start += 256)
            process (y.data() + start, (int) std::min<size_t> (256, y.size() - start));
        std::vector<double> in (x.begin() + settle, x.end()), out (y.begin() + settle, y.end());
        return SignalMeasure::componentAt (out, f / rate) / SignalMeasure::componentAt (in, f / rate);
    }

    //==============================================================================
    TEST (HydraneCompressor, KnobMappingAndLengths)
    {
        EXPECT_NEAR (HydraneCompressor6::thresholdForKnob (0.0f), 2.0001, 1.0e-4);
        EXPECT_NEAR (HydraneCompressor6::thresholdForKnob (0.5f), 0.2515, 1.0e-4);
        EXPECT_NEAR (HydraneCompressor6::thresholdForKnob (1.0f), 0.0316, 1.0e-4);
        for (float c : { 0.1f, 0.37f, 0.8f }) // linear in dB
            EXPECT_NEAR (20.0 * std::log10 ((double) HydraneCompressor6::thresholdForKnob (c)), 6.021 - 36.021 * c, 1.0e-4);

        struct Case
        {
            float rate;
            int fade, glide;
        };
        for (const auto& k : { Case { 44100.0f, 1102, 2048 }, Case { 88200.0f, 2205, 4096 }, Case { 176400.0f, 4410, 8192 },
                               Case { 22050.0f, 551, 1024 } })
        {
            HydraneCompressor6 c;
            c.setSampleRate (k.rate);
            EXPECT_EQ (c.getFadeLength(), k.fade) << k.rate;
            EXPECT_EQ (c.getThresholdRampLength(), k.glide) << k.rate;
        }
    }

    // A step from silence to a constant level A: the envelope rises as
    // A (1 - alpha^n), alpha = exp (-1 / (30 ms fs)), and the output is
    // A (envelope / t)^-0.875 once the envelope passes the threshold t.
    TEST (HydraneCompressor, AttackFollowsItsClosedForm)
    {
        const float rate = 48000.0f;
        const double A = 0.5, t = 0.1;
        HydraneCompressor6 c;
        prepareCompressor (c, rate, (float) t);

        std::vector<double> x (9600, A);
        c.processMonoDouble (x.data(), (int) x.size());
        const double alpha = std::exp (-1.0 / (0.03 * (double) rate));
        double worst = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double envelope = A * (1.0 - std::pow (alpha, (double) (n + 1)));
            const double expected = envelope > t ? A * std::pow (envelope / t, -0.875) : A;
            worst = std::max (worst, std::abs (x[n] - expected) / expected);
        }
        EXPECT_LT (worst, 1.0e-7);
    }

    // Static curve: a sustained level 4 or 16 times the threshold comes out at
    // t (A / t)^(1/8) (8:1); levels below the threshold pass unchanged; in stereo
    // the louder side sets one gain for both.
    TEST (HydraneCompressor, StaticCurveIsEightToOne)
    {
        const float rate = 44100.0f;
        const double t = (double) 0.05f;
        for (double ratio : { 0.5, 4.0, 16.0 })
        {
            HydraneCompressor6 c;
            prepareCompressor (c, rate, (float) t);
            std::vector<double> l (44100, ratio * t), r (44100, 0.25 * ratio * t);
            c.processStereoDouble (l.data(), r.data(), (int) l.size());
            const double expected = ratio > 1.0 ? t * std::pow (ratio, 0.125) : ratio * t;
            EXPECT_NEAR (l.back(), expected, 1.0e-9 * expected) << ratio;
            EXPECT_NEAR (r.back() / l.back(), 0.25, 1.0e-12) << ratio;
        }
    }

    // Release: after a long steady tone the peak and mean powers agree and the
    // envelope falls with the longest time constant, 100 ms; after a single click
    // (a large crest) it falls much faster.
    TEST (HydraneCompressor, ReleaseDependsOnTheCrest)
    {
        const float rate = 48000.0f;
        auto decayOver5ms = [&] (bool click) {
            HydraneCompressor6 c;
            prepareCompressor (c, rate, 0.01f);
            std::vector<double> x (48000, click ? 0.0 : 0.5);
            if (click)
                x[47999] = 0.5;
            c.processMonoDouble (x.data(), (int) x.size());
            const double start = c.getEnvelope();
            std::vector<double> silence (240, 0.0);
            c.processMonoDouble (silence.data(), (int) silence.size());
            return c.getEnvelope() / start;
        };
        const double steady = decayOver5ms (false);
        EXPECT_NEAR (steady, std::exp (-240.0 / (0.1 * 48000.0)), 1.0e-6);
        EXPECT_LT (decayOver5ms (true), 0.5 * steady);

        // Silence: the detectors stay finite, the envelope decays, the gain is 1.
        HydraneCompressor6 c;
        prepareCompressor (c, rate, 0.2f);
        std::vector<float> zeros (48000, 0.0f);
        c.processMono (zeros.data(), (int) zeros.size());
        EXPECT_EQ (c.getEnvelope(), 0.0);
        EXPECT_TRUE (std::isfinite (c.getPeakPower() / c.getMeanPower()));
        for (float v : zeros)
            EXPECT_EQ (v, 0.0f);
    }

    // The threshold glides over the ramp length to each new setting; a new
    // setting during a glide starts a full glide from where it stands.
    TEST (HydraneCompressor, ThresholdGlides)
    {
        HydraneCompressor6 c;
        prepareCompressor (c, 48000.0f, 0.2f);
        EXPECT_EQ (c.getThreshold(), (double) 0.2f);
        c.setAmount (0.4f);
        c.startThresholdRamp();
        std::vector<float> x (1024, 0.0f);
        c.processMono (x.data(), 1024);
        const double half = c.getThreshold();
        EXPECT_NEAR (half, 0.5 * ((double) 0.2f + (double) 0.4f), 1.0e-12);
        c.setAmount (0.1f);
        c.startThresholdRamp();
        c.processMono (x.data(), 1024);
        EXPECT_NEAR (c.getThreshold(), 0.5 * (half + (double) 0.1f), 1.0e-12);
        c.processMono (x.data(), 1024);
        c.processMono (x.data(), 1024);
        EXPECT_NEAR (c.getThreshold(), (double) 0.1f, 1.0e-12);

        // A block of length 0 changes nothing.
        const double before = c.getThreshold();
        c.processMono (x.data(), 0);
        EXPECT_EQ (c.getThreshold(), before);
    }

    // On and off: a linear crossfade between the untouched and the compressed
    // signal over 25 ms; the flags change on the last sample of the block in
    // which the fade ends; switched off, blocks pass untouched and the state is
    // held; switching on during a fade-out turns it round from where it stands.
    TEST (HydraneCompressor, OnOffCrossfade)
    {
        const float rate = 44100.0f;
        HydraneCompressor6 c;
        prepareCompressor (c, rate, 0.05f);
        const int L = c.getFadeLength();
        ASSERT_EQ (L, 1102);

        // Switched off: the output moves linearly from the compressed signal (a
        // twin left on) to the input, (1 - m) x + m y with m = 1 - n / L.
        HydraneCompressor6 twin;
        prepareCompressor (twin, rate, 0.05f);
        c.setOn (0.0f);
        c.applyPendingChanges();
        std::vector<float> block (2000, 0.4f), compressed (2000, 0.4f);
        c.processMono (block.data(), 2000);
        twin.processMono (compressed.data(), 2000);
        EXPECT_FALSE (c.isOn());
        EXPECT_FALSE (c.isFading());
        for (int n = 0; n < 2000; ++n)
        {
            const double m = std::max (0.0, 1.0 - (double) (n + 1) / (double) L);
            EXPECT_NEAR (block[(size_t) n], (1.0 - m) * 0.4f + m * compressed[(size_t) n], 1.0e-6) << n;
        }
        EXPECT_EQ (block.back(), 0.4f);

        const double envelope = c.getEnvelope();
        std::vector<float> loud (500, 0.9f);
        c.processMono (loud.data(), 500);
        for (float v : loud)
            EXPECT_EQ (v, 0.9f);
        EXPECT_EQ (c.getEnvelope(), envelope); // held while off

        // On again: the mix rises from 0; stop half-way and turn round.
        c.setOn (1.0f);
        c.applyPendingChanges();
        std::vector<float> part (551, 0.4f);
        c.processMono (part.data(), 551);
        EXPECT_NEAR (c.getMix(), 0.5, 1.0e-12);
        EXPECT_TRUE (c.isFading());
        c.setOn (0.0f);
        c.applyPendingChanges();
        std::vector<float> rest (1200, 0.4f);
        c.processMono (rest.data(), 600); // a fade ending within the block...
        EXPECT_TRUE (c.isOn());
        c.processMono (rest.data() + 600, 600); // ...ends on the last sample of one
        EXPECT_FALSE (c.isOn());
    }

    //==============================================================================
    // The plate solver against a bisection of the same current law in long
    // double, over the grid voltages and supply headroom the stage meets.
    TEST (HydraneValvePreAmp, PlateSolverFindsTheRoot)
    {
        const long double K = 10.046435L, g = 1.0L / 100000.0L;
        double worst = 0.0;
        for (double v = -20.0; v <= 60.0; v += 0.73)
            for (double d : { 1.0, 50.0, 150.0, 298.4, 320.0 })
            {
                const long double A = 2.263e-15L + 2.276e-12L * std::exp (1.7949425L * (long double) v);
                auto f = [&] (long double t) {
                    const long double u = (long double) v + K * t;
                    return A * u * u * u + g * t - g * (long double) d;
                };
                long double lo = -1000.0L, hi = 1000.0L; // f rises monotonically in t
                for (int i = 0; i < 200; ++i)
                {
                    const long double mid = 0.5L * (lo + hi);
                    (f (mid) > 0.0L ? hi : lo) = mid;
                }
                const double t = HydraneValve::solveNode (v, 1.0e-5, d, 10.046435, 10.046435 * 10.046435,
                                                          10.046435 * 10.046435 * 10.046435);
                // Cardano's closed form loses digits where the cubic term
                // dominates (grid far above the cathode): 0.1 mV at most there.
                const double error = std::abs (t - (double) lo);
                worst = std::max (worst, error);
                EXPECT_LT (error, 1.0e-4 + 1.0e-9 * std::abs ((double) lo)) << "v " << v << " d " << d << ": " << t << " against " << (double) lo;
            }
        RecordProperty ("worstError", std::to_string (worst));
    }

    // The resting point is the stage's DC operating point: plate current
    // A(-Vk) (-Vk + K (Va - Vk))^3 through Ra and Rk, solved here by Newton's
    // method from the circuit's equations.
    TEST (HydraneValvePreAmp, RestingPointIsTheOperatingPoint)
    {
        const long double K = 10.046435L, Ra = 100000.0L, Rk = 1500.0L, Vb = 300.0L;
        long double ia = 1.0e-3L;
        for (int i = 0; i < 100; ++i)
        {
            auto residual = [&] (long double current) {
                const long double vk = Rk * current, va = Vb - Ra * current;
                const long double A = 2.263e-15L + 2.276e-12L * std::exp (-1.7949425L * vk);
                const long double u = -vk + K * (va - vk);
                return A * u * u * u - current;
            };
            const long double h = 1.0e-12L;
            const long double slope = (residual (ia + h) - residual (ia - h)) / (2.0L * h);
            ia -= residual (ia) / slope;
        }
        const auto& rest = HydraneValve::restingPoint();
        EXPECT_NEAR (rest.Vk, (double) (Rk * ia), 1.0e-9 * rest.Vk);
        EXPECT_EQ (rest.VkS, rest.Vk);
        EXPECT_EQ (rest.VkT, rest.Vk);
        EXPECT_NEAR (rest.VaPrev, (double) (Vb - Ra * ia), 1.0e-9 * rest.VaPrev);
        EXPECT_NEAR (rest.Vk, 1.5616, 1.0e-4); // the values the design gives, to their digits
        EXPECT_NEAR (rest.VaPrev, 195.891, 1.0e-3);

        // With zero input the stage stays there; only the amplified dither comes out.
        HydranePreAmp1 p;
        p.setSampleRate (48000.0f);
        p.setGain (0.5f);
        p.clearState();
        p.update();
        std::vector<float> x (48000, 0.0f);
        p.processMono (x.data(), (int) x.size());
        EXPECT_NEAR (p.getState (0).VaPrev, 195.891, 0.01);
        EXPECT_NEAR (p.getState (0).Vk, 1.5616, 0.001);
        double peak = 0.0, early = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            peak = std::max (peak, (double) std::abs (x[i]));
            if (i < 4800)
                early = std::max (early, (double) std::abs (x[i]));
        }
        EXPECT_GT (peak, 1.0e-7);
        EXPECT_LT (peak, 2.0e-5);
        EXPECT_LT (early, 2.0e-5); // no settling transient after the clear
    }

    // A cleared pre-amp plays as a new one: its dither starts its sequence again
    // (a reset and prepare of the amp must give a fresh instance's output).
    TEST (HydranePreAmps, ClearStateRestartsTheDither)
    {
        auto twice = [] (auto& stage, auto&& beginBlock) {
            std::vector<float> first (4800), second (4800);
            for (auto* x : { &first, &second })
            {
                stage.setSampleRate (48000.0f);
                stage.setGain (0.5f);
                stage.clearState();
                stage.initialise();
                stage.update();
                for (size_t i = 0; i < x->size(); ++i)
                    (*x)[i] = (float) (0.01 * std::sin (0.03 * (double) i));
                beginBlock (stage);
                stage.processMono (x->data(), (int) x->size());
            }
            return first == second;
        };
        HydranePreAmp1 valve;
        HydranePreAmp2 fet;
        EXPECT_TRUE (twice (valve, [] (HydranePreAmp1&) {}));
        EXPECT_TRUE (twice (fet, [] (HydranePreAmp2& s) { s.startCoefficientRamp(); }));
    }

    // The limiter: unchanged up to 44.5626, exactly +-50 from 56.1009, a knee
    // between that joins both without a step and keeps rising.
    TEST (HydraneValvePreAmp, LimiterKnee)
    {
        for (double s : { 0.0, 1.0, -30.0, 44.56256103515625, -44.56256103515625 })
            EXPECT_EQ (HydraneValve::limit (s), s);
        for (double s : { 56.1009368896484, 60.0, 1.0e6 })
        {
            EXPECT_DOUBLE_EQ (HydraneValve::limit (s), 50.0);
            EXPECT_DOUBLE_EQ (HydraneValve::limit (-s), -50.0);
        }
        double previous = HydraneValve::limit (44.5);
        for (double s = 44.5; s < 56.2; s += 0.001)
        {
            const double y = HydraneValve::limit (s);
            // The knee ends at 33.979400634765625 dB, 3.1e-6 above 50.
            EXPECT_GE (y, previous - 5.0e-6) << s;
            EXPECT_LT (y - previous, 0.0011) << s;
            EXPECT_LE (y, 50.0 * (1.0 + 1.0e-7)) << s;
            previous = y;
        }
    }

    // Small signals at 110 Hz with the gain knob at 0.5: a gain of about 2.64,
    // the same at 0.001, 0.01 and 0.1, and in phase with the input.
    TEST (HydraneValvePreAmp, SmallSignalGain)
    {
        for (double amplitude : { 0.001, 0.01, 0.1 })
        {
            HydranePreAmp1 p;
            p.setSampleRate (44100.0f);
            p.setGain (0.5f);
            p.clearState();
            p.update();
            const auto g = blockGain ([&] (float* x, int n) { p.processMono (x, n); }, 110.0, 44100.0, amplitude, 44100,
                                      44100);
            EXPECT_NEAR (std::abs (g), 2.64, 0.03) << amplitude;
            EXPECT_LT (std::abs (std::arg (g)), 0.3) << amplitude;
        }

        // The knob at 0: once the ramp has run only the networks' decay is left.
        HydranePreAmp1 p;
        p.setSampleRate (44100.0f);
        p.setGain (0.0f);
        p.clearState();
        p.update();
        std::vector<float> x (44100);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (0.5 * std::sin (0.02 * (double) i));
        p.processMono (x.data(), (int) x.size());
        EXPECT_LT (std::abs (x.back()), 1.0e-6);
    }

    //==============================================================================
    TEST (HydraneSaturatingPreAmp, StepGainValues)
    {
        HydranePreAmp2 fet;
        HydranePreAmp4 drive;
        fet.setSampleRate (44100.0f);
        drive.setSampleRate (44100.0f);
        EXPECT_NEAR (fet.getStepGain(), 9564.293141, 1.0e-6);
        EXPECT_NEAR (drive.getStepGain(), 7593.954948, 1.0e-6);
        fet.setSampleRate (88200.0f);
        drive.setSampleRate (88200.0f);
        EXPECT_NEAR (fet.getStepGain(), 7913.390909, 1.0e-6);
        EXPECT_NEAR (drive.getStepGain(), 5094.986995, 1.0e-6);

        FreqCorrection f;
        f.setSampleRate (44100.0f);
        f.update();
        const auto& c = f.getCoefficients(); // a single-precision design: to its rounding
        EXPECT_NEAR (c.b0, 0.983833611, 2.0e-7);
        EXPECT_NEAR (c.b1, -1.870148897, 2.0e-7);
        EXPECT_EQ (c.a1, c.b1);
        EXPECT_NEAR (c.b2, 0.9054586291, 2.0e-7);
        EXPECT_NEAR (c.a2, 0.8892923594, 2.0e-7);
        f.setSampleRate (96000.0f); // without update: the old design stays
        EXPECT_EQ (f.getCoefficients().b0, c.b0);
        f.update();
        const auto dip = SignalMeasure::complexGain ([&] (double x) { f.processMono (x); return x; }, 1000.0, 96000.0);
        EXPECT_NEAR (std::abs (dip), std::pow (10.0, -3.0 / 20.0), 1.0e-4);
    }

    // For small signals each pre-amp is the product of its linear parts: the
    // gain network's H(s) at the warped frequency, the input scale, the one-pole
    // z = z + gk (in - z) (gk = 1 - exp (-2 pi fc / fs)) with the curve's slope,
    // the state's output scale 9.55e-5 / 1.00005e-4, and the output filter with
    // its gain.
    TEST (HydraneSaturatingPreAmp, SmallSignalsFollowTheLinearParts)
    {
        const double rate = 96000.0;
        for (int which = 0; which < 2; ++which)
            for (double f : { 100.0, 1000.0, 6000.0 })
            {
                HydranePreAmp2 fet;
                HydranePreAmp4 drive;
                auto prepare = [&] (auto& p) {
                    p.setGain (0.6f);
                    p.setSampleRate ((float) rate);
                    p.clearState();
                    p.update();
                    p.startCoefficientRamp();
                };
                prepare (fet);
                prepare (drive);

                double gainDen[5], gainNum[5];
                (which == 0 ? fet.getGainStage() : drive.getGainStage()).getAnalogCoefficients (gainDen, gainNum);
                const auto s = StageTest::warpedS (f, rate);
                std::complex<double> expected = toComplex (StageTest::evaluatePolynomial (gainNum, 4, s)
                                                           / StageTest::evaluatePolynomial (gainDen, 4, s));
                const double fc = which == 0 ? 22000.0 : 10000.0;
                const double gk = 1.0 - std::exp (-2.0 * pi * fc / rate);
                const std::complex<double> zInv = std::polar (1.0, -2.0 * pi * f / rate);
                expected *= gk / (1.0 - (1.0 - gk) * zInv) * (9.55e-5 / 0.000100005);
                if (which == 0)
                {
                    double den[4], num[4];
                    HydraneAFG1::getAnalogCoefficients (den, num);
                    expected *= 0.03125 * 65.0
                                * toComplex (StageTest::evaluatePolynomial (num, 3, s) / StageTest::evaluatePolynomial (den, 3, s));
                }
                else
                {
                    const auto& c = drive.getOutputFilter().getCoefficients();
                    const auto biquad = (c.b0 + c.b1 * zInv + c.b2 * zInv * zInv) / (1.0 + c.a1 * zInv + c.a2 * zInv * zInv);
                    expected *= 0.005 * 100.005 * 0.15 * biquad;
                }

                const double amplitude = which == 0 ? 0.01 : 0.0005;
                const auto measured = which == 0
                                          ? blockGain ([&] (float* x, int n) { fet.processMono (x, n); }, f, rate, amplitude, 9600, 48000)
                                          : blockGain ([&] (float* x, int n) { drive.processMono (x, n); }, f, rate, amplitude, 9600, 48000);
                EXPECT_LT (std::abs (measured - expected), 2.0e-3 * std::abs (expected))
                    << (which == 0 ? "PreAmp2 " : "PreAmp4 ") << f << " Hz: " << std::abs (measured) << " against "
                    << std::abs (expected);
            }
    }

    // Far beyond the curve's range the output stays at tanh's end values; the
    // gain knob at 0 leaves only the decay of the filter states.
    TEST (HydraneSaturatingPreAmp, SaturatesFlatAndGainZeroIsSilent)
    {
        HydranePreAmp4 drive;
        drive.setGain (1.0f);
        drive.setSampleRate (48000.0f);
        drive.clearState();
        drive.update();
        drive.startCoefficientRamp();
        std::vector<float> x (48000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (1.0e4 * std::sin (2.0 * pi * 200.0 * (double) i / 48000.0));
        drive.processMono (x.data(), (int) x.size());
        double peak = 0.0;
        for (size_t i = 24000; i < x.size(); ++i)
            peak = std::max (peak, (double) std::abs (x[i]));
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 0.15 * 0.955 * 32.0); // the state stays within the tanh table's range

        HydranePreAmp2 fet;
        fet.setGain (0.0f);
        fet.setSampleRate (48000.0f);
        fet.clearState();
        fet.update();
        fet.startCoefficientRamp();
        std::vector<float> y (4800, 0.7f);
        fet.processMono (y.data(), (int) y.size());
        for (float v : y)
            EXPECT_EQ (v, 0.0f);
    }

    //==============================================================================
    // The power amps' small-signal response: Y = c k X / (1 + 0.5 c k z^-1 LP (z)),
    // out = 2 vol HP (z) Y, with c the curve's slope at 0 (PowerAmp2's curve is
    // odd) and the trapezoidal one-poles LP (z) = g (1 + z^-1) / ((1 + g) -
    // (1 - g) z^-1), HP = 1 - LP.
    TEST (HydranePowerAmp, SmallSignalFeedbackLoop)
    {
        const double rate = 48000.0;
        for (double f : { 40.0, 150.0, 1000.0, 8000.0 })
        {
            HydranePowerAmp2 amp;
            amp.setOutputVolume (0.7f);
            amp.setSampleRate ((float) rate);
            amp.clearState();
            amp.update();

            const double slope = amp.getCurve().entry (32769) * 128.0;
            const std::complex<double> zInv = std::polar (1.0, -2.0 * pi * f / rate);
            auto onePoleLow = [&] (double fc) {
                const double g = std::tan (pi * fc / rate);
                return g * (1.0 + zInv) / ((1.0 + g) - (1.0 - g) * zInv);
            };
            const double ck = slope * 2.2;
            const auto y = ck / (1.0 + 0.5 * ck * zInv * onePoleLow (100.0));
            const auto expected = 2.0 * (double) 0.7f * (1.0 - onePoleLow (80.0)) * y;

            const auto measured = blockGain ([&] (float* x, int n) { amp.processMono (x, n); }, f, rate, 1.0e-3, 48000, 48000);
            EXPECT_LT (std::abs (measured - expected), 1.0e-5 * std::abs (expected)) << f << " Hz";
        }
    }

    // Silence stays silence; inputs far outside the table give its end values;
    // the volume changes only at update and lands exactly after its ramp; the
    // left feedback never reaches the right channel.
    TEST (HydranePowerAmp, RangesVolumeAndChannels)
    {
        const float rate = 176400.0f;
        HydranePowerAmp1 amp;
        amp.setOutputVolume (0.5f);
        amp.setSampleRate (rate);
        amp.clearState();
        amp.update();

        std::vector<float> zeros (1000, 0.0f);
        amp.processMono (zeros.data(), 1000);
        for (float v : zeros)
            EXPECT_EQ (v, 0.0f);

        const double g = std::tan (pi * 80.0 / (double) rate);
        for (float big : { 1.0e7f, -1.0e7f })
        {
            HydranePowerAmp1 a;
            a.setOutputVolume (0.5f);
            a.setSampleRate (rate);
            a.clearState();
            a.update();
            float x = big;
            a.processMono (&x, 1);
            const double end = a.getCurve().entry (big > 0.0f ? 65536 : 0);
            EXPECT_NEAR ((double) x, 2.0 * 0.5 * end / (1.0 + g), 1.0e-6 * std::abs (end)) << big;
        }

        // A new volume waits for update, then lands after 8192 samples (176.4 kHz).
        amp.setOutputVolume (0.25f);
        amp.processMono (zeros.data(), 100);
        EXPECT_EQ (amp.getVolume().getCurrentGain(), 0.5);
        amp.update();
        std::vector<float> block (8191, 0.0f);
        amp.processMono (block.data(), 8191);
        EXPECT_NE (amp.getVolume().getCurrentGain(), (double) 0.25f);
        amp.processMono (block.data(), 1);
        EXPECT_EQ (amp.getVolume().getCurrentGain(), (double) 0.25f);

        // Output volume 0: silence once the ramp has run.
        amp.setOutputVolume (0.0f);
        amp.update();
        std::vector<float> loud (20000, 0.8f);
        amp.processMono (loud.data(), (int) loud.size());
        EXPECT_EQ (loud.back(), 0.0f);

        // Stereo: a signal on the left only leaves the right silent.
        HydranePowerAmp2 s;
        s.setOutputVolume (1.0f);
        s.setSampleRate (48000.0f);
        s.clearState();
        s.update();
        std::vector<float> l (4800), r (4800, 0.0f);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = (float) std::sin (0.05 * (double) i);
        s.processStereo (l.data(), r.data(), 4800);
        for (float v : r)
            EXPECT_EQ (v, 0.0f);
        EXPECT_EQ (s.getFeedback (1), 0.0);
    }
}
