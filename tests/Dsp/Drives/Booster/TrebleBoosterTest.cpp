// The treble booster. With a linear transistor curve (x - bias) the pedal
// is its filter cascade: checked sample for sample at 1x against a
// recursion written here from the circuit (pre-warped input high-pass,
// inversion, the 19 kHz one-pole, the output network's bilinear
// transform), and within the oversampling ripple at 2x..8x. With a
// saturating curve that is not 0 at rest: bounded, harmonics rising with
// the input level, and silence in giving silence out after every build,
// clear and rebuild (the warm-up). Then the engine around it.

#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"
#include "support/DeviceTableWriter.h"
#include "support/DriveTables.h"
#include "support/DrivePedals.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using P = TollwickTrebleBooster::Parameter;
    using LD = long double;
    using namespace DrivePedals;

    double levelTaper (double l) { return (std::pow (81.0, l) - 1.0) / 80.0; }

    // The circuit at small level, from its parts: s / (s + wc) with wc pre-
    // warped, -1, the one-pole y = (1 - p) x + p y1, and the output network
    // 0.0039 Ra s / (490000 + 390 s) by the plain bilinear transform.
    struct Cascade
    {
        LD hpB, hpA, lpP, outB, outA;
        LD hpX = 0, hpY = 0, lpY = 0, outX = 0, outY = 0;

        Cascade (double fs, double corner, double level)
        {
            const LD k = 2.0L * (LD) fs;
            const LD wc = k * std::tan ((LD) M_PI * (LD) corner / (LD) fs);
            hpB = k / (k + wc);
            hpA = (wc - k) / (k + wc);
            lpP = std::exp (-2.0L * (LD) M_PI * 19000.0L / (LD) fs);
            const LD ra = 100000.0L * (LD) levelTaper (level);
            const LD d0 = 490000.0L + 390.0L * k, d1 = 490000.0L - 390.0L * k;
            outB = 0.0039L * ra * k / d0;
            outA = d1 / d0;
        }

        LD step (LD x)
        {
            const LD hp = hpB * (x - hpX) - hpA * hpY;
            hpX = x;
            hpY = hp;
            lpY = (1.0L - lpP) * -hp + lpP * lpY;
            const LD out = outB * (lpY - outX) - outA * outY;
            outX = lpY;
            outY = out;
            return out;
        }
    };

    TEST (TrebleBooster, OutputNetworkFigures)
    {
        struct Figure
        {
            float level;
            double passBand;
        };
        // The pass-band gain is the pot's taper: 0, 0.1 and 1; the corner 200 Hz.
        for (const auto& f : { Figure { 0.0f, 0.0 }, Figure { 0.5f, 0.1 }, Figure { 1.0f, 1.0 } })
        {
            double a[2], b[2];
            const float k[1] = { f.level };
            BoosterNetworks::Output::design (k, a, b);
            EXPECT_NEAR (b[1] / a[1], f.passBand, 1e-6) << f.level;
            EXPECT_EQ (b[0], 0.0);
            EXPECT_NEAR (a[0] / a[1] / (2.0 * M_PI), 199.97, 0.01);
        }
    }

    TEST (TrebleBooster, SmallSignalsSeeItsFilterCascade)
    {
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        const double fs = 44100.0;
        const int length = 8000;
        struct Setting
        {
            float hp, level;
        };
        for (const auto& s : { Setting { 0.5f, 1.0f }, Setting { 0.0f, 0.5f }, Setting { 1.0f, 0.8f } })
        {
            auto e = make<TollwickTrebleBooster> ((float) fs, 64, [s] (TollwickTrebleBooster& x) {
                x.setParameter (P::hpFreq, s.hp);
                x.setParameter (P::level, s.level);
            });
            ASSERT_FALSE (e->hasMissingData());
            std::vector<float> x ((size_t) length);
            for (int i = 0; i < length; ++i)
                x[(size_t) i] = sine (i, 300.0, fs, 0.05) + sine (i, 2500.0, fs, 0.03) + sine (i, 9000.0, fs, 0.02);
            auto y = x;
            render (*e, y, nullptr, 64);

            Cascade c (fs, 200.0 + 600.0 * s.hp, s.level);
            double worst = 0.0, peak = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double expected = (double) c.step ((LD) x[(size_t) i]);
                worst = std::max (worst, std::abs (expected - (double) y[(size_t) i]));
                peak = std::max (peak, std::abs (expected));
            }
            EXPECT_GT (peak, 1e-3);
            EXPECT_LT (worst, 2e-4 * peak) << s.hp << " " << s.level;

            // 2x..8x: the same within the oversampling filters' ripple.
            const double rms1 = rms (y, 2000);
            for (float choice : { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
            {
                auto o = make<TollwickTrebleBooster> ((float) fs, 64, [s, choice] (TollwickTrebleBooster& b) {
                    b.setParameter (P::hpFreq, s.hp);
                    b.setParameter (P::level, s.level);
                    b.setParameter (P::oversampling, choice);
                });
                auto z = x;
                render (*o, z, nullptr, 64);
                EXPECT_NEAR (rms (z, 2000) / rms1, 1.0, 0.02) << choice;
            }
        }
    }

    TEST (TrebleBooster, SilenceInIsSilenceOutAfterEveryBuild)
    {
        // The saturating curve gives 0.3 at rest: unwarmed, that bias step
        // reaches the output (shown first, on the bare chain). After the 0.35 s
        // warm-up the output network (time constant 390 / 490000 = 0.8 ms) has
        // let it decay by e^-440: nothing of it is left but rounding, far below
        // the bound of 1e-7 (-140 dBFS).
        const double bound = 1e-7;
        for (int exponent : { 0, 3 })
        {
            DallasRangemaster bare;
            ASSERT_TRUE (bare.isLoaded());
            bare.setSampleRate (44100.0f);
            bare.setLevel (1.0f);
            bare.setOversampling (exponent);
            bare.updateOversampling();
            std::vector<float> zeros (512, 0.0f);
            bare.processMono (zeros.data(), 512);
            EXPECT_GT (peakOf (zeros), 0.01) << exponent;

            auto e = make<TollwickTrebleBooster> (44100.0f, 128, [exponent] (TollwickTrebleBooster& b) {
                b.setParameter (P::level, 1.0f);
                b.setParameter (P::oversampling, (float) exponent / 3.0f);
            });
            // Off: the fade-out's end clears the chain; the timer warms it up. An
            // oversampling change: mute, rebuild and warm-up on the timer.
            expectSilenceThroughEveryBuild (*e, P::onBypass, P::oversampling, exponent, bound);
            EXPECT_EQ (e->getAppliedExponent(), exponent == 0 ? 1 : 0);
        }
    }

    TEST (TrebleBooster, SwitchedOnBeforeTheWarmUpFadesIn)
    {
        // On again before the timer has come round: silent until the warm-up,
        // then the chain fades in instead of stepping.
        const float rate = 48000.0f;
        auto e = make<TollwickTrebleBooster> (rate, 64, [] (TollwickTrebleBooster& b) { b.setParameter (P::level, 1.0f); });
        std::vector<float> x (6000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 700.0, rate, 0.5);
        auto y = x;
        int phase = 0;
        render (*e, y, nullptr, 64, [&] (int start) {
            if (start == 1024)
                set (*e, P::onBypass, 0.0f);
            if (start == 1600)
                set (*e, P::onBypass, 1.0f);
            if (start == 2560)
            {
                e->timerCallback();
                phase = 1;
            }
        });
        EXPECT_EQ (phase, 1);
        double steepest = 0.0;
        for (size_t i = 2561; i < 2640; ++i)
            steepest = std::max (steepest, (double) std::abs (y[i] - y[i - 1]));
        // A 700 Hz tone of peak p steps at most 2 pi 700 / rate p per sample; the
        // fade adds p / 216 at most.
        const double p = peakOf (std::vector<float> (y.begin() + 4000, y.end()));
        EXPECT_GT (p, 0.01);
        EXPECT_LT (steepest, 1.25 * (2.0 * M_PI * 700.0 / rate * p) + p / 216.0);
    }

    TEST (TrebleBooster, ParametersWarmUpLengthAndRateCaps)
    {
        auto e = make<TollwickTrebleBooster> (44100.0f, 64);
        EXPECT_STREQ (e->getName(), "Tollwick Treble Booster");
        ASSERT_EQ (e->getNumParameters(), 4);
        const char* keys[] = { "OnBypass", "HPFreq", "Level", "Oversampling" };
        const float defaults[] = { 1.0f, 0.5f, 0.5f, 0.0f };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_STREQ (e->getParameterName (i), keys[i]);
            EXPECT_EQ (e->getDefaultValue (i), defaults[i]);
        }
        EXPECT_STREQ (e->getParameterName (4), "");

        struct Corner
        {
            float value, hz;
        };
        std::vector<float> block (64, 0.0f);
        for (const auto& c : { Corner { 0.0f, 200.0f }, Corner { 0.5f, 500.0f }, Corner { 1.0f, 800.0f } })
        {
            set (*e, P::hpFreq, c.value);
            e->processMono (block.data(), (int) block.size()); // the request reaches the chain at its start
            EXPECT_EQ (e->getChain().getHPFreq(), c.hz);
        }

        EXPECT_EQ (TollwickTrebleBooster::warmUpLength (44100.0f), 15435);
        EXPECT_EQ (TollwickTrebleBooster::warmUpLength (48000.0f), 16800);

        struct Cap
        {
            float rate;
            int exponent;
        };
        for (const auto& c : { Cap { 44100.0f, 3 }, Cap { 96000.0f, 2 }, Cap { 192000.0f, 1 } })
        {
            auto b = make<TollwickTrebleBooster> (c.rate, 64, [] (TollwickTrebleBooster& x) { x.setParameter (P::oversampling, 1.0f); });
            EXPECT_EQ (b->getChain().getActiveExponent(), c.exponent) << c.rate;
        }
    }

    TEST (TrebleBooster, SaturatingCurveBoundedAndRicherWithMoreInput)
    {
        const double fs = 44100.0;
        for (int e = 0; e <= 3; ++e)
        {
            auto b = make<TollwickTrebleBooster> ((float) fs, 128, [e] (TollwickTrebleBooster& x) {
                x.setParameter (P::oversampling, (float) e / 3.0f);
                x.setParameter (P::level, 1.0f);
                x.setParameter (P::hpFreq, 0.0f);
            });
            const int n = (int) (0.4 * fs);
            auto x = logSweep (n, fs, 100.0, 100.0, 2.0);
            render (*b, x, nullptr, 128);
            for (float v : x)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 8.0f) << "x" << (1 << e) << ": " << v;
        }

        double previous = -1.0;
        for (double amplitude : { 0.05, 0.5, 2.0 })
        {
            auto b = make<TollwickTrebleBooster> ((float) fs, 128);
            const int n = (int) (0.5 * fs);
            std::vector<float> y ((size_t) n);
            for (int i = 0; i < n; ++i)
                y[(size_t) i] = sine (i, 440.0, fs, amplitude);
            render (*b, y, nullptr, 128);
            const double ratio = harmonicRatio (y, fs, 440.0, 10);
            EXPECT_GT (ratio, previous) << amplitude;
            previous = ratio;
        }
    }

    TEST (TrebleBooster, MissingCurveSilencesThePedalButNotTheBypass)
    {
        DeviceTables::tableFile ("TTBR1Output.dat").deleteFile();
        auto e = make<TollwickTrebleBooster> (44100.0f, 128);
        DriveTables::install (DriveTables::Shape::saturating);
        ASSERT_TRUE (e->hasMissingData());
        expectSilentOnButDryOff (*e, P::onBypass, "TTBR1Output.dat missing");
        e->timerCallback();

        // A curve of one point is broken too (the linear lookup needs two).
        const std::string name = "TTBR1Output.dat";
        DeviceTableWriter::writeToLibrary (name, DeviceTableWriter::outputTable (name, -1.0f, 1.0f, std::vector<float> { 0.5f }));
        EXPECT_TRUE (TollwickTrebleBooster().hasMissingData());
        DriveTables::install (DriveTables::Shape::saturating);
        EXPECT_FALSE (TollwickTrebleBooster().hasMissingData());
    }

    TEST (TrebleBooster, ChangesFromOtherThreadsWhileBlocksRun)
    {
        // Knobs, toggles and oversampling from one thread, the timer's ticks
        // from another, blocks on this one (run under TSan in the sanitizer build).
        auto e = make<TollwickTrebleBooster> (48000.0f, 128);
        std::atomic<bool> running { true };
        std::thread changer = randomChangesOn (*e, running, 11, P::numBoosterParameters,
                                               [] { std::this_thread::sleep_for (std::chrono::microseconds (200)); });
        std::thread timer ([&] {
            while (running.load())
            {
                e->timerCallback();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        expectBoundedStereoBlocks (*e, 1500, 8.0f);
        running = false;
        changer.join();
        timer.join();
    }
}
