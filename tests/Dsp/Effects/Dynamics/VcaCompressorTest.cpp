// The VCA compressor: the pre-VCA filter against its analog prototype mapped
// by the unwarped bilinear transform, the tanh table against std::tanh and
// at its ends, the rectifier's settled point against an independent solve in
// long double, the envelope's recovery against exp(-t / RC), the sustain
// ramp, and the engine's warm-up and clearState. (The static curve, LinkOn
// and Level run for every compressor in CompressorSuiteTest.cpp.)

#include "Dsp/Effects/Dynamics/VcaCompressor.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    using EffectTest::prepare;

    using EffectTest::tone;

    // The circuit's exponential as the model defines it, in long double.
    long double junctionL (long double v) { return powl (1.0L + 40.0L * v / 4096.0L, 4096.0L); }

    void setUp (BossTransistorRectifier& r, float rate, float release, float compressorKnob)
    {
        r.setSampleRate (rate);
        r.setRelease (release);
        r.setCompression (compressorKnob);
        r.snapResistors();
        r.clearState();
    }

    TEST (VcaCompressor, PreVcaFilterMatchesItsPrototype)
    {
        for (float fs : { 88200.0f, 96000.0f, 192000.0f })
            for (double hz : { 20.0, 100.0, 1000.0, 9000.0, 30000.0 })
            {
                BossPreVCAFilter f;
                f.setSampleRate (fs);
                f.update();
                const double w = 2 * pi * hz / fs;
                const auto measured = EffectTest::sineResponse (f, w, (size_t) fs * 2);
                // s at which the unwarped bilinear map evaluates the prototype.
                const std::complex<double> s (0.0, 2.0 * fs * std::tan (w / 2.0));
                const auto expected = (1000000.0 + 15150.0 * s) / (1002000.0 + 17180.3 * s + 0.3 * s * s);
                EXPECT_NEAR (std::abs (measured - expected), 0.0, 2e-3 * std::abs (expected) + 1e-4) << fs << " " << hz;
            }
    }

    TEST (VcaCompressor, PreVcaFilterClearStateRestoresTheSavedState)
    {
        BossPreVCAFilter f;
        f.setSampleRate (88200.0f);
        f.update();
        for (int i = 0; i < 100; ++i)
        {
            double l = std::sin (i * 0.1), r = std::cos (i * 0.3);
            f.processStereo (l, r);
        }
        std::vector<double> saved (f.getLeftHistory(), f.getLeftHistory() + 4);
        saved.insert (saved.end(), f.getRightHistory(), f.getRightHistory() + 4);
        f.saveState();
        for (int i = 0; i < 50; ++i)
        {
            double l = 0.7, r = -0.2;
            f.processStereo (l, r);
        }
        f.clearState();
        std::vector<double> now (f.getLeftHistory(), f.getLeftHistory() + 4);
        now.insert (now.end(), f.getRightHistory(), f.getRightHistory() + 4);
        EXPECT_EQ (now, saved);
    }

    TEST (VcaCompressor, TanhTableAgainstLibraryAndAtItsEnds)
    {
        const TanhTable t;
        double worst = 0.0;
        for (double d = -1.7; d <= 1.7; d += 0.000731)
            worst = std::max (worst, std::abs (t.lookup (0.0, d, 1.0) + std::tanh (20.0 * d)));
        EXPECT_LT (worst, 1e-6); // linear reads at 1/1024 spacing: below h^2 / 8 * max|tanh''|

        const double c = 3e-5;
        EXPECT_EQ (t.lookup (0.25, 0.25, c), -c * t.entry (32768));
        EXPECT_EQ (t.entry (32768), 0.0);
        struct End
        {
            double b;
            int entry;
        };
        const double inf = std::numeric_limits<double>::infinity();
        for (const End e : { End { 1.6, 65536 }, End { 5.0, 65536 }, End { inf, 65536 }, End { -1.6, 0 },
                             End { -7.0, 0 }, End { -inf, 0 }, End { std::nan (""), 0 } })
        {
            EXPECT_EQ (t.lookup (0.0, e.b, c), -c * t.entry (e.entry)) << e.b;
            EXPECT_TRUE (std::isfinite (t.lookup (0.0, e.b, c)));
        }
        EXPECT_EQ (t.entry (65536), std::tanh (32.0));
        EXPECT_EQ (t.entry (0), std::tanh (-32.0));

        // Both channels' lookups at once: each lane the bits of its own,
        // inside the table and beside a lane at or beyond an end.
        const double partners[] = { 0.013, 1.6, -7.0, inf, std::nan ("") };
        for (double d = -1.7; d <= 1.7; d += 0.0137)
            for (const double p : partners)
            {
                const PairMath::Pair two = t.lookup (PairMath::Pair { 0.01, 0.0 }, PairMath::Pair { d, p },
                                                     PairMath::Pair { c, 2.0 * c });
                ASSERT_EQ (two[0], t.lookup (0.01, d, c)) << d << " beside " << p;
                const double alone = t.lookup (0.0, p, 2.0 * c);
                if (std::isnan (alone))
                    ASSERT_TRUE (std::isnan (two[1])) << p;
                else
                    ASSERT_EQ (two[1], alone) << p << " beside " << d;
            }
    }

    // The settled point for a constant VCA voltage: the coupling capacitors
    // block DC, so the bases and the envelope solve the static equations below;
    // here solved by bisection in long double, independent of the block's Newton.
    TEST (VcaCompressor, RectifierSettlesAtTheIndependentSolution)
    {
        const float rate = 44100.0f;
        const long double T = 1.0L / rate, k = T / 1e-8L, m = T / 1e-5L;
        const long double k0 = k * 1e-6L, k1 = k * 2.52e-9L, k2 = k * 1.806666667e-16L, k3 = k * 4.554621849e-15L;
        const long double k4 = m * 5.42e-14L, k5 = m * 4.554621849e-15L;

        struct Case
        {
            float compressorKnob;
            double v;
        };
        // A step away from rest knocks the envelope down through the coupling
        // capacitors; it recovers with 10 uF x 10 kOhm, so 2.5 s settles it.
        for (const auto [compressorKnob, v] : { Case { 0.0f, 0.0 }, Case { 0.2f, 0.0 }, Case { 1.0f, 0.0 },
                                                Case { 0.2f, 1.0 }, Case { 1.0f, -0.5 } })
        {
            const float releaseKnob = 0.0f;
            BossTransistorRectifier rect;
            setUp (rect, rate, releaseKnob, compressorKnob);
            double out = 0.0;
            for (int i = 0; i < 110250; ++i)
            {
                double x = v;
                rect.processMono (x, out);
            }
            const auto& ch = rect.getChannel (0);

            const long double Gl = m / (long double) (releaseKnob * 150000.0f + 10000.0f);
            auto bisect = [] (auto f, long double lo, long double hi) {
                for (int i = 0; i < 200; ++i)
                {
                    const long double mid = (lo + hi) / 2;
                    if ((f (mid) > 0) == (f (lo) > 0))
                        lo = mid;
                    else
                        hi = mid;
                }
                return (lo + hi) / 2;
            };
            // For an envelope t, each base b solves k0 b - (E(-b)-1) k1 + (E(b)-1) k2 + (E(b-t)-1) k3 = 0.
            auto base = [&] (long double t) {
                return bisect ([&] (long double b) { return k0 * b - (junctionL (-b) - 1) * k1 + (junctionL (b) - 1) * k2 + (junctionL (b - t) - 1) * k3; },
                               -0.1L, 0.1L);
            };
            auto envelope = [&] (long double t) {
                const long double b = base (t);
                const long double Z = junctionL (b), R = junctionL (b - t);
                return (9 - t) * Gl - 2 * (Z - R) * k4 + 2 * (R - 1) * k5;
            };
            const long double t = bisect (envelope, 8.0L, 9.0L);
            const long double b = base (t);
            EXPECT_NEAR (ch.t, (double) t, 1e-9) << compressorKnob << " " << v;
            EXPECT_NEAR (ch.o, (double) b, 1e-7) << compressorKnob << " " << v;
            EXPECT_NEAR (ch.r, (double) b, 1e-7) << compressorKnob << " " << v;

            const long double sustain = (long double) rect.getSustain();
            const long double w = bisect ([&] (long double x) { return powl (7.4028528e-36L * junctionL (t - x * sustain), 0.333333L) - x; },
                                          0.0L, (t + 1) / sustain); // E() holds for arguments above -100
            EXPECT_NEAR (ch.w, (double) w, 1e-6 * (double) w) << compressorKnob << " " << v;
            if (compressorKnob == 0.2f && v == 0.0)
                EXPECT_NEAR (ch.w, 11.59e-6, 0.01e-6);
        }
    }

    // The control current's map against the model's power in long double, from
    // a junction far below its knee to one near overflow, and at the ends where
    // the double junction overflows (infinity), vanishes (0) or is not a number.
    TEST (VcaCompressor, ControlCurrentMapAgainstThePowerInLongDouble)
    {
        for (const double x : { -12.0, -3.0, -0.5, 0.0, 0.3, 1.15, 2.0, 6.0, 12.0, 17.0, 19.0 })
        {
            const long double expected = powl (7.4028528e-36L * junctionL ((long double) x), 0.333333L);
            const double got = BossTransistorRectifier::controlCurrent (x);
            EXPECT_NEAR (got, (double) expected, 1e-12 * (double) expected) << x;
        }
        EXPECT_EQ (BossTransistorRectifier::controlCurrent (20.0), std::numeric_limits<double>::infinity());
        for (const double x : { -20.0, -101.0, -102.4 })
            EXPECT_EQ (BossTransistorRectifier::controlCurrent (x), 0.0) << x;
        EXPECT_TRUE (std::isnan (BossTransistorRectifier::controlCurrent (std::numeric_limits<double>::quiet_NaN())));
    }

    // From one step to the next the control current is carried from where it
    // was last taken by the ratio of the two junctions' powers. Against the
    // map taken at the new point itself (each within some 1e-14 of the exact
    // value, through its logarithm): each carried step within 3e-14,
    // relative, for junction moves up to 1e-3 V, and over 1023 steps carried
    // one after another along a random walk the product still within 1e-12.
    TEST (VcaCompressor, ControlCurrentCarriedFromStepToStepKeepsItsLaw)
    {
        auto perVolt = [] (double x) { return (40.0 / 4096.0) / (1.0 + x * (40.0 / 4096.0)); };
        auto map = [] (double x) { return BossTransistorRectifier::controlCurrent (x); };
        double worst = 0.0;
        for (double xc = 0.2; xc <= 2.0; xc += 0.0173)
            for (double dx : { -1e-3, -3.7e-4, -1e-5, -2e-8, 0.0, 3e-9, 4e-6, 2.2e-4, 1e-3 })
            {
                const PairMath::Pair ratio = BossTransistorRectifier::junctionRatio (PairMath::Pair { dx * perVolt (xc), 0.0 });
                const double carried = map (xc) * ratio[0], direct = map (xc + dx);
                worst = std::max (worst, std::abs (carried - direct) / direct);
            }
        EXPECT_LT (worst, 3e-14);

        std::mt19937 random (7);
        std::uniform_real_distribution<double> move (-1e-3, 1e-3);
        double x = 1.2, carried = map (x);
        for (int k = 0; k < 1023; ++k)
        {
            const double next = x + move (random);
            carried *= BossTransistorRectifier::junctionRatio (PairMath::Pair { (next - x) * perVolt (x), 0.0 })[0];
            x = next;
        }
        EXPECT_NEAR (carried, map (x), 1e-12 * map (x));
    }

    // After a loud burst the envelope capacitor (10 uF) recharges through the
    // release resistor: its distance from rest shrinks as exp(-t / RC).
    TEST (VcaCompressor, EnvelopeRecoversWithTheReleaseTimeConstant)
    {
        const float rate = 96000.0f;
        for (float releaseKnob : { 0.0f, 0.2f, 1.0f })
        {
            BossTransistorRectifier rect;
            setUp (rect, rate, releaseKnob, 0.2f);
            double out = 0.0;
            for (int i = 0; i < 48000; ++i)
            {
                double x = 0.0;
                rect.processMono (x, out);
            }
            const double rest = rect.getChannel (0).t;
            for (int i = 0; i < 9600; ++i)
            {
                double x = 6.0 * std::sin (2 * pi * 1000.0 * i / rate);
                rect.processMono (x, out);
            }
            EXPECT_LT (rect.getChannel (0).t, rest - 0.5) << releaseKnob;
            // Let the coupling capacitors (1 MOhm, 10 nF) settle, then measure.
            const double rc = 1e-5 * (releaseKnob * 150000.0 + 10000.0);
            auto run = [&] (int n) {
                for (int i = 0; i < n; ++i)
                {
                    double x = 0.0;
                    rect.processMono (x, out);
                }
                return rest - rect.getChannel (0).t;
            };
            const double d0 = run (9600);
            const int span = (int) (rc * rate);
            const double d1 = run (span);
            EXPECT_NEAR (d1 / d0, std::exp (-1.0), 0.01) << releaseKnob;
        }
    }

    TEST (VcaCompressor, SustainRampLength)
    {
        BossTransistorRectifier rect;
        setUp (rect, 88200.0f, 0.2f, 0.0f);
        EXPECT_EQ (rect.getSustainLength(), 256);
        const double start = rect.getSustain();
        EXPECT_NEAR (start, 1027000.0, 1.0);
        rect.setCompression (1.0f);
        rect.updateSustain();
        double out = 0.0;
        for (int i = 0; i < 255; ++i)
        {
            double x = 0.0;
            rect.processMono (x, out);
        }
        EXPECT_GT (rect.getSustain(), 27000.0 + 1000.0);
        double x = 0.0;
        rect.processMono (x, out);
        EXPECT_EQ (rect.getSustain(), 27000.0);
    }

    TEST (VcaCompressor, WarmUpOnceAndClearStateToTheSettledPoint)
    {
        BossCompressor e;
        EXPECT_FALSE (e.isWarmedUp());
        prepare (e, 44100.0f, 2);
        EXPECT_TRUE (e.isWarmedUp());
        // The settled tail current with the default Compressor 0.2.
        EXPECT_NEAR (e.getControlCurrent (0), 11.59e-6, 0.02e-6);
        const double settled = e.getControlCurrent (0);

        // Silence from the settled point: no start-up transient.
        std::vector<float> l (4410, 0.0f), r (4410, 0.0f);
        e.process (l.data(), r.data(), (int) l.size());
        for (float s : l)
            EXPECT_LT (std::abs (s), 1e-4f);

        auto render = [&] {
            auto a = tone (0.8, 440.0, 44100.0f, 4096), b = tone (0.3, 660.0, 44100.0f, 4096);
            e.process (a.data(), b.data(), 4096);
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };
        e.clearState();
        const auto first = render();
        EXPECT_NE (e.getControlCurrent (0), settled);
        e.clearState();
        EXPECT_EQ (e.getControlCurrent (0), settled);
        EXPECT_EQ (render(), first); // bit for bit from the same settled point

        // A second prepare keeps the state (no warm-up); reset then prepare warms up again.
        const double loud = e.getControlCurrent (0);
        e.prepare();
        EXPECT_EQ (e.getControlCurrent (0), loud);
        prepare (e, 44100.0f, 2);
        EXPECT_TRUE (e.isWarmedUp());
        EXPECT_NEAR (e.getControlCurrent (0), settled, 1e-3 * settled);
    }

    // The stereo step solves both channels in one loop: each channel must take
    // exactly the steps, and give exactly the values, of a mono step fed the same
    // voltages. Bursts on different beats make the two sides' Newton solves
    // (of the bases and envelope, and of the control current) need different
    // numbers of steps; the loud ones drive the rectifier from rest to
    // saturation, the quiet ones leave one side near rest while the other
    // conducts.
    TEST (VcaCompressor, StereoSolveMatchesTwoMonoSolvesBitForBit)
    {
        struct Bursts
        {
            double level, hz, gate; // a tone gated on for `gate` of every 4000 (left) or 2500 (right) steps
        };
        struct Drive
        {
            Bursts left, right;
            float rate;
        };
        for (const auto& d : { Drive { { 8.0, 220.0, 1500 }, { 5.0, 97.0, 600 }, 96000.0f },
                               Drive { { 0.05, 1000.0, 4000 }, { 1.5, 150.0, 1000 }, 88200.0f },
                               Drive { { 2.0, 3000.0, 4000 }, { 0.3, 50.0, 2000 }, 192000.0f } })
        {
            SCOPED_TRACE (testing::Message() << d.left.level << " V and " << d.right.level << " V at " << d.rate << " Hz");
            BossTransistorRectifier stereo, left, right;
            for (auto* r : { &stereo, &left, &right })
                setUp (*r, d.rate, 0.3f, 0.7f);
            for (int i = 0; i < 24000; ++i)
            {
                const double t = (double) i / d.rate;
                double vl = d.left.level * std::sin (2 * pi * d.left.hz * t) * (i % 4000 < d.left.gate ? 1.0 : 0.01);
                double vr = d.right.level * std::sin (2 * pi * d.right.hz * t + 1.0) * (i % 2500 < d.right.gate ? 1.0 : 0.0);
                double ml = vl, mr = vr, ol = 0.0, orr = 0.0, oml = 0.0, omr = 0.0;
                stereo.processStereo (vl, vr, ol, orr);
                left.processMono (ml, oml);
                right.processMono (mr, omr);
                ASSERT_EQ (vl, ml) << i;
                ASSERT_EQ (vr, mr) << i;
                ASSERT_EQ (ol, oml) << i;
                ASSERT_EQ (orr, omr) << i;
                for (const auto& [s, m] : { std::pair (stereo.getChannel (0), left.getChannel (0)),
                                            std::pair (stereo.getChannel (1), right.getChannel (0)) })
                {
                    ASSERT_EQ (s.o, m.o) << i;
                    ASSERT_EQ (s.r, m.r) << i;
                    ASSERT_EQ (s.t, m.t) << i;
                }
            }
            EXPECT_EQ (stereo.getWorstIterations(), std::max (left.getWorstIterations(), right.getWorstIterations()));
        }
    }

    // Newton's steps use the exact Jacobian of the rectifier's equations, so a
    // solve converges quadratically: through loud bursts from rest no sample
    // needs more than a few steps (16 with an inexact Jacobian, which still
    // converges, but linearly).
    TEST (VcaCompressor, RectifierNewtonNeedsFewSteps)
    {
        BossTransistorRectifier rect;
        setUp (rect, 192000.0f, 0.3f, 0.7f);
        for (int i = 0; i < 24000; ++i)
        {
            const double t = (double) i / 192000.0;
            double vl = 8.0 * std::sin (2 * pi * 220.0 * t) * (i % 4000 < 1500 ? 1.0 : 0.01);
            double vr = 5.0 * std::sin (2 * pi * 97.0 * t + 1.0) * (i % 2500 < 600 ? 1.0 : 0.0);
            double ol = 0.0, orr = 0.0;
            rect.processStereo (vl, vr, ol, orr);
        }
        EXPECT_LE (rect.getWorstIterations(), 8);
        EXPECT_EQ (rect.getUnsettledSolves(), 0);
    }
} // namespace

namespace FDEK_FILE_NAMESPACE
{
    // The rectifier's equations at one step (the model's, in long double):
    // the residuals F1..F3 at (o, r, t) after the step from `before`, and
    // Newton's correction from there, which at a root is the distance left.
    struct RectifierEquations
    {
        long double k0, k1, k2, k3, k4, k5, G;

        RectifierEquations (float rate, float releaseKnob)
        {
            const long double T = 1.0L / rate, k = T / 1e-8L, m = T / 1e-5L;
            k0 = k * 1e-6L, k1 = k * 2.52e-9L, k2 = k * 1.806666667e-16L, k3 = k * 4.554621849e-15L;
            k4 = m * 5.42e-14L, k5 = m * 4.554621849e-15L;
            G = m / (long double) (releaseKnob * 150000.0f + 10000.0f);
        }

        // The largest distance from the root, over the three nodes (volts).
        long double distance (const BossTransistorRectifier::Channel& before, const BossTransistorRectifier::Channel& now) const
        {
            const long double o = now.o, r = now.r, t = now.t;
            const long double U = junctionL (-o), V = junctionL (o), Y = junctionL (-r), Z = junctionL (r);
            const long double S = junctionL (o - t), R = junctionL (r - t);
            const long double F[3] = {
                (o - now.g) - ((long double) before.o - before.g) + k0 * o - (U - 1) * k1 + (V - 1) * k2 + (S - 1) * k3,
                (r - now.a) - ((long double) before.r - before.a) + k0 * r - (Y - 1) * k1 + (Z - 1) * k2 + (R - 1) * k3,
                ((long double) before.t - t) + (9 - t) * G - ((Z - R) + (V - S)) * k4 + ((R - 1) + (S - 1)) * k5
            };
            // d E (v) / dv: 40 E (v) / (1 + 40 v / 4096).
            auto slope = [] (long double v) { return 40 * junctionL (v) / (1 + 40 * v / 4096); };
            const long double dU = -slope (-o), dV = slope (o), dY = -slope (-r), dZ = slope (r);
            const long double dSo = slope (o - t), dRr = slope (r - t);
            long double J[3][3] = { { 1 + k0 - dU * k1 + dV * k2 + dSo * k3, 0, -dSo * k3 },
                                    { 0, 1 + k0 - dY * k1 + dZ * k2 + dRr * k3, -dRr * k3 },
                                    { -(dV - dSo) * k4 + dSo * k5, -(dZ - dRr) * k4 + dRr * k5,
                                      -1 - G - (dRr + dSo) * (k4 + k5) } };
            // Gaussian elimination of J x = F.
            long double x[3] = { F[0], F[1], F[2] };
            for (int c = 0; c < 3; ++c)
                for (int row = c + 1; row < 3; ++row)
                {
                    const long double f = J[row][c] / J[c][c];
                    for (int k = c; k < 3; ++k)
                        J[row][k] -= f * J[c][k];
                    x[row] -= f * x[c];
                }
            for (int c = 2; c >= 0; --c)
            {
                for (int k = c + 1; k < 3; ++k)
                    x[c] -= J[c][k] * x[k];
                x[c] /= J[c][c];
            }
            return std::max ({ fabsl (x[0]), fabsl (x[1]), fabsl (x[2]) });
        }
    };

    // Driven straight with jumps of several volts (the engine's VCA voltage
    // reaches at most its +-12 V rails), the rectifier's solve still reaches
    // the root of its equations at every step, and the nodes stay where the
    // circuit can put them: the envelope between ground and the 9 V rail,
    // each base within a junction's drop of ground.
    TEST (VcaCompressor, RectifierConvergesOnVoltJumps)
    {
        struct Drive
        {
            const char* name;
            double (*left) (int, double);
            double (*right) (int, double);
        };
        const Drive drives[] = {
            { "gated bursts", [] (int i, double t) { return 8.0 * std::sin (2 * pi * 220.0 * t) * (i % 4000 < 1500 ? 1.0 : 0.01); },
              [] (int i, double t) { return 5.0 * std::sin (2 * pi * 97.0 * t + 1.0) * (i % 2500 < 600 ? 1.0 : 0.0); } },
            { "rail to rail", [] (int i, double) { return (i / 300) % 2 ? 12.0 : -12.0; },
              [] (int i, double) { return (i / 777) % 3 == 0 ? 12.0 : 0.0; } },
            { "spikes", [] (int i, double) { return i % 2000 < 3 ? 12.0 : 0.0; },
              [] (int i, double) { return i % 3000 < 1 ? -12.0 : 0.0; } },
            { "held jumps", [] (int i, double) { return 12.0 * std::sin (1.7 * (double) (i / 37)) * std::cos (0.3 * (i / 37)); },
              [] (int i, double) { return 11.0 * std::sin (2.3 * (double) i) * std::cos (0.01 * i); } },
        };
        for (const auto& d : drives)
            for (float rate : { 88200.0f, 192000.0f, 384000.0f })
                for (float knob : { 0.0f, 0.7f, 1.0f })
                {
                    SCOPED_TRACE (testing::Message() << d.name << " at " << rate << " Hz, knobs " << knob);
                    BossTransistorRectifier rect;
                    setUp (rect, rate, knob, knob);
                    const RectifierEquations equations (rate, knob);
                    long double farthest = 0;
                    for (int i = 0; i < 12000; ++i)
                    {
                        const double t = (double) i / rate;
                        double vl = d.left (i, t), vr = d.right (i, t), ol = 0.0, orr = 0.0;
                        const BossTransistorRectifier::Channel before[2] = { rect.getChannel (0), rect.getChannel (1) };
                        rect.processStereo (vl, vr, ol, orr);
                        for (int c = 0; c < 2; ++c)
                        {
                            const auto now = rect.getChannel (c);
                            ASSERT_GE (now.t, 0.0) << i;
                            ASSERT_LE (now.t, 9.0) << i;
                            ASSERT_LT (std::abs (now.o), 1.0) << i;
                            ASSERT_LT (std::abs (now.r), 1.0) << i;
                            ASSERT_TRUE (now.w >= 0.0 && std::isfinite (now.w)) << i;
                            farthest = std::max (farthest, equations.distance (before[c], now));
                        }
                    }
                    // The solve's stop (BossTransistorRectifier::settledStep) leaves
                    // a conducting junction within about 1e-7 V of its root.
                    EXPECT_LT ((double) farthest, 2e-7);
                    EXPECT_EQ (rect.getUnsettledSolves(), 0);
                    EXPECT_LE (rect.getWorstIterations(), 16);
                }
    }
} // namespace
