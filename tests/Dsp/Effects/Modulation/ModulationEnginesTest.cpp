// The modulation engines measured from their output: the tremolos' gain
// swing, duty and skew; LFO rates against the free laws and the tempo table;
// the choruses' and flangers' delay sweep from a sine's instantaneous phase;
// a phaser notch against the ladder's phase condition; the tribunal's three
// phases; Mix 0 paths; stability with full feedback; the phaser's guard at
// low rates.

#include "Dsp/Effects/Modulation/ChorusEngines.h"
#include "Dsp/Effects/Modulation/FlangerEngines.h"
#include "Dsp/Effects/Modulation/PhaserEngines.h"
#include "Dsp/Effects/Modulation/TremoloEngine.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    struct Setting
    {
        int index;
        float value;
    };

    void prepare (EffectEngine& e, float fs, std::initializer_list<Setting> settings, int inputs = 2,
                  float bpm = 120.0f)
    {
        for (const auto& s : settings)
            e.setParameter (s.index, s.value);
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (256, true);
        e.setTempo (bpm);
        e.prepare();
        e.setNumInputsUsed (inputs);
    }

    // Runs a generator through the engine in blocks; returns left and right.
    struct Run
    {
        std::vector<float> left, right;
    };

    Run run (EffectEngine& e, int samples, const std::function<float (int)>& in, bool stereo = true)
    {
        Run r { std::vector<float> ((size_t) samples), std::vector<float> ((size_t) samples) };
        for (int i = 0; i < samples; ++i)
            r.left[(size_t) i] = r.right[(size_t) i] = in (i);
        for (int start = 0; start < samples; start += 256)
        {
            const int n = std::min (256, samples - start);
            if (stereo)
                e.processStereo (r.left.data() + start, r.right.data() + start, n);
            else
                e.process (r.left.data() + start, r.right.data() + start, n);
        }
        return r;
    }

    // The envelope of a carrier at fs / 4 (samples 0, 1, 0, -1, ...): the
    // magnitude of every odd sample.
    std::vector<double> envelope (const std::vector<float>& y)
    {
        std::vector<double> env;
        for (size_t i = 1; i < y.size(); i += 2)
            env.push_back (std::abs ((double) y[i]));
        return env;
    }

    float quarterRateCarrier (int i) { return (i & 1) == 0 ? 0.0f : ((i & 2) == 0 ? 0.5f : -0.5f); }

    // Frequency of a periodic sequence sampled at rate r from the rising
    // crossings of its mean, interpolated.
    double frequencyOf (const std::vector<double>& v, double r)
    {
        double mean = 0.0;
        for (double x : v)
            mean += x;
        mean /= (double) v.size();
        std::vector<double> crossings;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i - 1] < mean && v[i] >= mean)
                crossings.push_back ((double) (i - 1) + (mean - v[i - 1]) / (v[i] - v[i - 1]));
        if (crossings.size() < 3)
            return 0.0;
        return (double) (crossings.size() - 1) * r / (crossings.back() - crossings.front());
    }

    // Instantaneous phase of a sine of frequency f (cycles per sample) in y,
    // relative to the sine itself, over windows of one period: the delay in
    // samples per window (unwrapped).
    std::vector<double> delayTrack (const std::vector<float>& y, double f, int skip)
    {
        const int period = (int) std::lround (1.0 / f);
        std::vector<double> delays;
        double previous = 0.0;
        bool first = true;
        for (int start = skip; start + period <= (int) y.size(); start += period)
        {
            std::complex<double> sum = 0.0;
            for (int i = start; i < start + period; ++i)
                sum += (double) y[(size_t) i] * std::polar (1.0, -2.0 * pi * f * (double) i);
            double phase = -std::arg (sum); // a delay lags
            if (! first)
                while (phase - previous > pi)
                    phase -= 2 * pi;
            if (! first)
                while (phase - previous < -pi)
                    phase += 2 * pi;
            first = false;
            previous = phase;
            delays.push_back (phase / (2.0 * pi * f));
        }
        return delays;
    }

    std::pair<double, double> extremes (const std::vector<double>& v, size_t from = 0)
    {
        double lo = 1e300, hi = -1e300;
        for (size_t i = from; i < v.size(); ++i)
        {
            lo = std::min (lo, v[i]);
            hi = std::max (hi, v[i]);
        }
        return { lo, hi };
    }

    //==============================================================================
    TEST (TremoloEngines, GainSwingDutyAndSkew)
    {
        const float fs = 48000.0f;
        using T = TremoloEngine<PulsarOsc>;
        // Rate 0.5: about 6 Hz; the envelope is sampled at fs / 2.
        for (float depth : { 0.3f, 1.0f })
        {
            PulsarSineWave e;
            prepare (e, fs, { { T::depth, depth }, { T::rate, 0.5f } });
            const auto env = envelope (run (e, 96000, quarterRateCarrier).left);
            const auto [lo, hi] = extremes (env, 4000);
            EXPECT_NEAR (hi / 0.5, 1.0, 0.01) << depth;
            EXPECT_NEAR (lo / 0.5, 1.0 - depth, 0.01) << depth;
        }

        // Square: the share of each period above half.
        for (float shape : { 0.0f, 0.5f, 1.0f })
        {
            PulsarSquareWave e;
            prepare (e, fs, { { T::depth, 1.0f }, { T::rate, 0.5f }, { T::shape, shape } });
            const double periodPoints = 24000.0 / (double) e.getLfoRate();
            const auto env = envelope (run (e, 192000, quarterRateCarrier).left);
            // Whole periods only, from the start (phase 0).
            const size_t count = (size_t) (std::floor ((double) env.size() / periodPoints) * periodPoints);
            size_t above = 0;
            for (size_t i = 0; i < count; ++i)
                above += env[i] > 0.25 ? 1 : 0;
            EXPECT_NEAR ((double) above / (double) count, 0.15 + 0.7 * shape, 0.01) << shape;
        }

        // Triangle: it falls from the top at phase 0 to its bottom at phase Shape.
        for (float shape : { 0.2f, 0.5f, 0.8f })
        {
            PulsarTriangleWave e;
            prepare (e, fs, { { T::depth, 1.0f }, { T::rate, 0.5f }, { T::shape, shape } });
            const double hz = (double) e.getLfoRate();
            const auto env = envelope (run (e, 48000, quarterRateCarrier).left);
            const size_t periodPoints = (size_t) (fs / 2.0 / hz);
            size_t lowest = 0;
            for (size_t i = 0; i < periodPoints; ++i)
                if (env[i] < env[lowest])
                    lowest = i;
            EXPECT_NEAR ((double) lowest / (double) periodPoints, shape, 0.03) << shape;
        }
    }

    TEST (TremoloEngines, StereoOnPulsesTheSidesInOpposition)
    {
        using T = TremoloEngine<PulsarOsc>;
        PulsarSineWave e;
        prepare (e, 48000.0f, { { T::depth, 1.0f }, { T::stereoOnParameter, 1.0f } }, 1);
        const auto r = run (e, 48000, quarterRateCarrier, false);
        const auto l = envelope (r.left), rr = envelope (r.right);
        for (size_t i = 4000; i < l.size(); i += 97)
            ASSERT_NEAR ((l[i] + rr[i]) / 0.5, 1.0, 0.02) << i;

        // Off: both sides alike.
        PulsarSineWave same;
        prepare (same, 48000.0f, { { T::depth, 1.0f } }, 2);
        const auto s = run (same, 4800, quarterRateCarrier);
        EXPECT_EQ (s.left, s.right);
    }

    TEST (ModulationEngines, RatesFollowTheFreeLawsAndTheTempo)
    {
        using T = TremoloEngine<PulsarOsc>;
        const float fs = 48000.0f;
        struct Case
        {
            bool sync;
            float knob;
            float bpm;
            double hz;
        };
        const Case cases[] = {
            { false, 0.5f, 120.0f, (std::pow (5.445, 0.5) - 1.0) / 4.445 * 20.0 },
            { false, 0.8f, 120.0f, (std::pow (5.445, 0.8) - 1.0) / 4.445 * 20.0 },
            { true, 8.0f / 18.0f, 90.0f, 1.5 }, // a quarter note at 90 BPM
            { true, 8.0f / 18.0f, 120.0f, 2.0 },
            { true, 11.0f / 18.0f, 140.0f, 140.0 / 60.0 * 2.0 }, // an eighth
            { true, 5.0f / 18.0f, 140.0f, 140.0 / 60.0 / 2.0 },  // a half note
        };
        for (const auto& c : cases)
        {
            PulsarSineWave e;
            if (c.sync)
                prepare (e, fs, { { T::depth, 1.0f }, { T::syncOn, 1.0f }, { T::rateSync, c.knob } }, 2, c.bpm);
            else
                prepare (e, fs, { { T::depth, 1.0f }, { T::rate, c.knob } }, 2, c.bpm);
            const auto env = envelope (run (e, 5 * 48000, quarterRateCarrier).left);
            const std::vector<double> tail (env.begin() + 2000, env.end());
            EXPECT_NEAR (frequencyOf (tail, fs / 2.0) / c.hz, 1.0, 0.005) << c.sync << " " << c.knob << " " << c.bpm;
        }

        // The modulation law on a phaser: the phase of a sine through it swings at the LFO rate.
        for (float knob : { 0.5f, 0.75f })
        {
            Phaser45 e;
            prepare (e, fs, { { PhaserEngine::rate, knob }, { PhaserEngine::mix, 1.0f }, { PhaserEngine::feedback, 0.0f } });
            const double f = 1.0 / 48.0; // 1 kHz
            const auto r = run (e, 4 * 48000, [f] (int i) { return (float) std::sin (2.0 * pi * f * i); });
            const auto track = delayTrack (r.left, f, 4800);
            const double expected = (std::pow (81.0, (double) knob) - 1.0) * 0.0125 * 20.0;
            EXPECT_NEAR (frequencyOf (track, 1000.0) / expected, 1.0, 0.005) << knob;
        }
    }

    TEST (ModulationEngines, DelaySweepsFromTheInstantaneousPhase)
    {
        const float fs = 48000.0f;
        const double f = 300.0 / fs;
        auto sine = [f] (int i) { return (float) (0.3 * std::sin (2.0 * pi * f * i)); };
        struct Case
        {
            std::function<std::unique_ptr<EffectEngine>()> make;
            std::initializer_list<Setting> settings;
            double swingMs;
            const char* name;
        };
        using C = ChorusEngine<2>;
        using F = FlangerEngine;
        const Case cases[] = {
            { [] { return std::make_unique<CE2Chorus>(); }, { { C::depth, 1.0f }, { C::mix, 1.0f }, { C::rate, 0.3f } }, 10.0, "ensemble depth 1" },
            { [] { return std::make_unique<CE2Chorus>(); }, { { C::depth, 0.5f }, { C::mix, 1.0f }, { C::rate, 0.3f } }, 0.5 * 9.99 + 0.01, "ensemble depth 0.5" },
            { [] { return std::make_unique<DeluxeElectricMistressFlanger>(); },
              { { F::depth, 1.0f }, { F::fourth, 1.0f }, { F::fifth, 0.0f }, { F::mix, 1.0f }, { F::rate, 0.3f } },
              10.0,
              "royal" },
            { [] { return std::make_unique<Flanger117>(); },
              { { F::depth, 0.6f }, { F::fifth, 0.5f }, { F::fourth, 0.0f }, { F::mix, 1.0f }, { F::rate, 0.3f } },
              0.6 * 9.99 + 0.01,
              "jet" },
            { [] { return std::make_unique<ElectricMistressFlanger>(); },
              { { F::depth, 1.0f }, { F::fourth, 0.5f }, { F::fifth, 0.0f }, { F::mix, 1.0f }, { F::rate, 0.3f } },
              10.0,
              "electro" },
        };
        for (const auto& c : cases)
        {
            auto e = c.make();
            prepare (*e, fs, c.settings);
            const auto r = run (*e, 5 * 48000, sine);
            const auto track = delayTrack (r.left, f, 9600);
            const auto [lo, hi] = extremes (track);
            EXPECT_NEAR ((hi - lo) / fs * 1000.0, c.swingMs, 0.03 * c.swingMs) << c.name;
        }
    }

    // The read point of the delay line measured absolutely from two tones 40 Hz
    // apart: the phase difference between them grows by 2 pi 40 Hz per second
    // of delay, unambiguous over 25 ms. One value per 25 ms window, which holds
    // a whole number of periods of both tones; in ms, unwrapped.
    static std::vector<double> absoluteDelayTrack (EffectEngine& e, float fs, int samples)
    {
        const double f1 = 320.0, f2 = 360.0, wrap = 1000.0 / (f2 - f1);
        const int window = (int) std::lround (fs / (f2 - f1));
        auto tones = [&] (int i) { return (float) (0.1 * std::sin (2.0 * pi * f1 * i / fs) + 0.1 * std::sin (2.0 * pi * f2 * i / fs)); };
        const auto y = run (e, samples, tones).left;
        std::vector<double> ms;
        for (int start = window * 8; start + window <= samples; start += window)
        {
            std::complex<double> y1 = 0.0, y2 = 0.0, x1 = 0.0, x2 = 0.0;
            for (int i = start; i < start + window; ++i)
            {
                const auto e1 = std::polar (1.0, -2.0 * pi * f1 * i / fs), e2 = std::polar (1.0, -2.0 * pi * f2 * i / fs);
                y1 += (double) y[(size_t) i] * e1;
                y2 += (double) y[(size_t) i] * e2;
                x1 += (double) tones (i) * e1;
                x2 += (double) tones (i) * e2;
            }
            double d = (std::arg (x2 / y2) - std::arg (x1 / y1)) / (2.0 * pi * (f2 - f1)) * 1000.0;
            const double reference = ms.empty() ? 0.5 * wrap - 2.0 : ms.back();
            while (d - reference > 0.5 * wrap)
                d -= wrap;
            while (d - reference < -0.5 * wrap)
                d += wrap;
            ms.push_back (d);
        }
        return ms;
    }

    // The flangers' sweep starts at Delay and goes Depth further; the filters'
    // own group delay near 340 Hz is taken from a run at Delay 0 and Depth 0.
    // The ensemble's starts at 7 ms (its filters add under 0.3 ms).
    TEST (ModulationEngines, SweepRunsFromItsBaseToBasePlusDepth)
    {
        const float fs = 48000.0f;
        using F = FlangerEngine;
        struct Engine
        {
            std::function<std::unique_ptr<EffectEngine>()> make;
            int delayIndex, feedbackIndex;
            const char* name;
        };
        const Engine flangers[] = {
            { [] { return std::make_unique<DeluxeElectricMistressFlanger>(); }, F::fourth, F::fifth, "royal" },
            { [] { return std::make_unique<Flanger117>(); }, F::fifth, F::fourth, "jet" },
            { [] { return std::make_unique<ElectricMistressFlanger>(); }, F::fourth, F::fifth, "electro" },
        };
        auto flanger = [&] (const Engine& engine, float delay, float depth) {
            auto e = engine.make();
            prepare (*e,
                     fs,
                     { { F::depth, depth },
                       { engine.delayIndex, delay },
                       { engine.feedbackIndex, 0.0f },
                       { F::mix, 1.0f },
                       { F::rate, 0.2f } });
            return extremes (absoluteDelayTrack (*e, fs, 4 * 48000));
        };
        for (const auto& engine : flangers)
        {
            const double own = flanger (engine, 0.0f, 0.0f).first;
            for (const auto [delay, depth] : { std::pair { 0.2f, 0.5f }, std::pair { 0.8f, 0.3f }, std::pair { 0.0f, 1.0f } })
            {
                const double delayMs = delay * 10.0, depthMs = depth * 9.99 + 0.01;
                const auto [lo, hi] = flanger (engine, delay, depth);
                EXPECT_NEAR (lo - own, delayMs, 0.05 + 0.02 * depthMs) << engine.name << " delay " << delay;
                EXPECT_NEAR (hi - own, delayMs + depthMs, 0.05 + 0.02 * depthMs) << engine.name << " depth " << depth;
            }
        }

        using C = ChorusEngine<2>;
        for (const float depth : { 1.0f, 0.4f })
        {
            CE2Chorus e;
            prepare (e, fs, { { C::depth, depth }, { C::mix, 1.0f }, { C::rate, 0.2f } });
            const auto [lo, hi] = extremes (absoluteDelayTrack (e, fs, 4 * 48000));
            const double depthMs = depth * 9.99 + 0.01;
            EXPECT_GT (lo, 7.0) << depth;
            EXPECT_LT (lo, 7.3) << depth;
            EXPECT_NEAR (hi - lo, depthMs, 0.05 + 0.02 * depthMs) << depth;
        }
    }

    TEST (PhaserEngines, SweepRangeAndNotchAgainstTheLadder)
    {
        // Phase One at 44.1 kHz, Depth 1: the RC network computed here.
        const double fs = 44100.0;
        const double t0 = std::tan (1.0 / (2.0 * 20000.0 * 47e-9 * fs));
        const double fDepth = 1.0 / (2.0 * pi * 880.0 * 47e-9);
        const double t1 = std::tan (pi * fDepth / fs);
        const double aFixed = (1 - t0) / (1 + t0), aDepth = (1 - t1) / (1 + t1);
        const auto r = PhaserEngine::sweepRange (PhaserVoicings::phaser45, (float) fs, 1.0f);
        EXPECT_NEAR (r.high, aFixed, 1e-5);
        EXPECT_NEAR (r.low, aDepth, 1e-4);
        EXPECT_NEAR (r.low, 0.56, 0.01);
        EXPECT_NEAR (r.high, 0.98, 0.01);
        EXPECT_NEAR (r.low - r.span, 0.15, 0.01);

        // Mix 0.5, Feedback 0, a very slow sweep held near its start: the notch
        // lies where the two stages turn the phase by 180 degrees.
        Phaser45 e;
        prepare (e, (float) fs, { { PhaserEngine::rate, 0.0f }, { PhaserEngine::depth, 1.0f }, { PhaserEngine::mix, 0.5f }, { PhaserEngine::feedback, 0.0f } });
        const auto range = e.getSweepRange();
        // At 0.01 Hz the LFO table (2 ln (1 + 4.445 b) / ln 5.445 - 1) is still near its start after 0.1 s.
        const double b = 2.0 * 0.01 * 0.1;
        const double lfo = 2.0 * std::log (1.0 + 4.445 * b) / std::log (5.445) - 1.0;
        const double a = lfo * range.span + range.low;
        const double notch = fs / pi * std::atan ((1.0 - a) / (1.0 + a));
        auto level = [&] (double hz) {
            Phaser45 p;
            prepare (p, (float) fs, { { PhaserEngine::rate, 0.0f }, { PhaserEngine::depth, 1.0f }, { PhaserEngine::mix, 0.5f }, { PhaserEngine::feedback, 0.0f } });
            const auto out = run (p, 4410 + 1200, [&] (int i) { return (float) std::sin (2.0 * pi * hz / fs * i); });
            double peak = 0.0;
            for (size_t i = 4410; i < out.left.size(); ++i)
                peak = std::max (peak, std::abs ((double) out.left[i]));
            return peak;
        };
        EXPECT_LT (level (notch), 0.05) << notch;
        EXPECT_GT (level (notch * 0.5), 0.3);
        EXPECT_GT (level (notch * 2.0), 0.3);
    }

    TEST (PhaserEngines, GuardLeavesNormalRatesAloneAndHoldsLowRates)
    {
        const PhaserVoicing* voicings[] = { &PhaserVoicings::phaser45, &PhaserVoicings::phaser90, &PhaserVoicings::phaser100 };
        for (const auto* v : voicings)
        {
            for (float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
                for (float depth : { 0.0f, 0.5f, 1.0f })
                {
                    const auto plain = PhaserEngine::sweepRange (*v, fs, depth);
                    const auto guarded = PhaserEngine::guardedSweepRange (*v, fs, depth);
                    EXPECT_EQ (plain.low, guarded.low);
                    EXPECT_EQ (plain.span, guarded.span);
                }
            for (float fs : { 8000.0f, 11025.0f, 16000.0f })
            {
                const auto g = PhaserEngine::guardedSweepRange (*v, fs, 1.0f);
                EXPECT_GE (g.low - g.span, PhaserEngine::lowestCoefficient - 1e-6f) << fs;
                EXPECT_LT (g.low + g.span, 1.0f);
            }
        }
        // Unguarded, Phase One at 11025 Hz would reach about -1.55.
        const auto raw = PhaserEngine::sweepRange (PhaserVoicings::phaser45, 11025.0f, 1.0f);
        EXPECT_NEAR (raw.low - raw.span, -1.55, 0.02);
    }

    // A maker per engine type, in order: each call gives a fresh engine.
    template <class Base, class... Engines>
    std::vector<std::function<std::unique_ptr<Base>()>> makersOf()
    {
        return { [] { return std::unique_ptr<Base> (std::make_unique<Engines>()); }... };
    }

    TEST (ModulationEngines, FullFeedbackWithLoudNoiseStaysBounded)
    {
        const auto makers = makersOf<EffectEngine, DeluxeElectricMistressFlanger, Flanger117, ElectricMistressFlanger, Phaser45,
                                     Phaser90, Phaser100>();
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> noise (-2.0f, 2.0f);
        const float rates[] = { 11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f };
        for (size_t m = 0; m < makers.size(); ++m)
            for (int rateIndex = 0; rateIndex < 5; ++rateIndex)
            {
                const float fs = rates[rateIndex];
                const bool flanger = m < 3;
                if ((flanger && fs < 20000.0f) || ! SanitizerBudget::plays ((int) m, rateIndex))
                    continue;
                auto e = makers[m]();
                // Feedback, Depth and Mix at their tops (the flangers' Feedback at index 5, the Jet's at 4).
                const int fb = flanger ? static_cast<FlangerEngine&> (*e).feedbackParameter : (int) PhaserEngine::feedback;
                prepare (*e, fs, { { fb, 1.0f }, { 3, 1.0f }, { flanger ? 6 : 5, 0.7f }, { 1, 0.6f } }, 1);
                const auto r = run (
                    *e, (int) (fs * 10.0f), [&] (int) { return noise (rng); }, false);
                double peak = 0.0;
                for (float y : r.left)
                {
                    ASSERT_TRUE (std::isfinite (y)) << m << " " << fs;
                    peak = std::max (peak, (double) std::abs (y));
                }
                EXPECT_LT (peak, 50.0) << m << " at " << fs;
            }
    }

    // A flanger's tail after loud noise, without the processor's flush-to-zero
    // mode: the flushed filters and the guarded loop bring it down to rest
    // without a subnormal number on the way, mono and stereo. The Royal's and
    // the Jet's tails fall below 1e-30 within the run, so they pass through the
    // levels where an unguarded recursion would meet subnormals.
    TEST (FlangerEngines, TailsComeToRestWithoutSubnormals)
    {
        const auto makers = makersOf<FlangerEngine, DeluxeElectricMistressFlanger, Flanger117, ElectricMistressFlanger>();
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const float rates[] = { 22050.0f, 48000.0f, 192000.0f };
        for (size_t m = 0; m < makers.size(); ++m)
            for (int r = 0; r < 3; ++r)
                for (bool stereo : { false, true })
                {
                    if (! SanitizerBudget::plays ((int) m + r, stereo ? 1 : 2))
                        continue;
                    const float fs = rates[r];
                    auto e = makers[m]();
                    prepare (*e, fs, { { 3, 1.0f }, { 6, 0.7f } }, stereo ? 2 : 1);
                    const int loud = (int) (0.05f * fs), length = loud + (int) (2.5f * fs);
                    const auto out = run (
                        *e, length, [&] (int i) { return i < loud ? noise (rng) : 0.0f; }, stereo);
                    int subnormals = 0;
                    double last = 0.0;
                    for (size_t i = 0; i < out.left.size(); ++i)
                        for (float y : { out.left[i], out.right[i] })
                        {
                            subnormals += std::fpclassify (y) == FP_SUBNORMAL ? 1 : 0;
                            if (i + 1000 >= out.left.size())
                                last = std::max (last, (double) std::abs (y));
                        }
                    const auto where = ::testing::Message() << e->getName() << " at " << fs << (stereo ? " stereo" : " mono");
                    EXPECT_EQ (subnormals, 0) << where;
                    // The Electro's tail keeps a slow component near 3e-9 for
                    // seconds (whatever its Feedback): it is checked for
                    // subnormals only.
                    if (m != 2)
                        EXPECT_LT (last, 1e-30) << where;
                }
    }

    // A chorus prepared at Mix 0 and a Level, run over x on both channels:
    // what its dry chain alone makes of the input.
    template <class Chorus>
    Run runAtMixZero (float fs, const std::vector<float>& x, float level = 0.5f)
    {
        using C = ChorusEngine<2>;
        Chorus e;
        prepare (e, fs, { { C::mix, 0.0f }, { C::level, level } });
        return run (e, (int) x.size(), [&] (int i) { return x[(size_t) i]; });
    }

    // A dry chain's 10 Hz one-pole high-pass: the input less its one-pole
    // low-pass, in double.
    struct TenHertzHighPass
    {
        explicit TenHertzHighPass (float fs) : a (std::exp (-2.0 * pi * 10.0 / fs)) { }

        double operator() (double y)
        {
            s = (1 - a) * y + a * s;
            return y - s;
        }

        double a, s = 0.0;
    };

    TEST (ChorusEngines, MixZeroPaths)
    {
        const float fs = 48000.0f;
        const auto x = SeededNoise::uniform<float> (20000, 9, -0.5f, 0.5f);

        // Tribunal: the dry branch is unfiltered, so Mix 0 is the input times the level.
        for (float level : { 0.5f, 1.0f })
        {
            const auto r = runAtMixZero<TriChorus> (fs, x, level);
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ (r.left[i], (float) ((double) x[i] * 2.0 * level)) << i;
        }

        // Ensemble: the input through its two 10 Hz one-pole high-passes (the
        // emphasis pair cancels), written here.
        const auto r = runAtMixZero<CE2Chorus> (fs, x);
        TenHertzHighPass first (fs), second (fs);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (r.left[i], second (first (x[i])), 2e-6) << i;
    }

    // Dimension at Mix 0: no wet and no cross signal; the input through the two
    // 10 Hz high-passes and the emphasis pair, times 1.33 and the level. The
    // pair does not cancel: pre-emphasis -(1 + 0.1 s)(33000 + 8.8407 s) /
    // ((1 + 0.133 s)(47000 + 2.209 s)) and de-emphasis -(47000 + 2.209 s) /
    // (33000 + 8.8407 s) leave (1 + 0.1 s) / (1 + 0.133 s), a shelf near 1.5 Hz,
    // written here through the bilinear transform (s = 2 fs (1 - z^-1) / (1 + z^-1)).
    TEST (ChorusEngines, DimensionMixZeroIsTheDryChain)
    {
        const float fs = 48000.0f;
        const auto x = SeededNoise::uniform<float> (20000, 10, -0.5f, 0.5f);
        for (float level : { 0.5f, 0.8f })
        {
            const auto r = runAtMixZero<DimensionCChorus> (fs, x, level);
            const double k = 2.0 * fs;
            const double b0 = 0.1 * k + 1.0, b1 = 1.0 - 0.1 * k, a0 = 0.133 * k + 1.0, a1 = 1.0 - 0.133 * k;
            TenHertzHighPass first (fs), second (fs);
            double x1 = 0.0, y1 = 0.0, worst = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                const double y = first (x[i]);
                const double shelf = (b0 * y + b1 * x1 - a1 * y1) / a0;
                x1 = y;
                y1 = shelf;
                worst = std::max (worst, std::abs (r.left[i] - 1.33 * 2.0 * level * second (shelf)));
            }
            EXPECT_LT (worst, 1e-5) << level;
        }
    }

    TEST (ChorusEngines, TribunalPhasesSumToOneAndAHalf)
    {
        WavetableTriChorusOsc osc;
        osc.setSampleRate (48000.0f);
        osc.setRate (3.0f);
        osc.update();
        osc.snapIncrement();
        for (int i = 0; i < 20000; ++i)
        {
            float a, b, c;
            osc.readNextValues (&a, &b, &c);
            ASSERT_NEAR (a + b + c, 1.5f, 1e-5f) << i;
        }
    }

    TEST (ModulationEngines, EverythingStaysFiniteAtEveryRate)
    {
        const auto makers = makersOf<EffectEngine, CE2Chorus, DimensionCChorus, TriChorus, PulsarSineWave, PulsarSquareWave,
                                     PulsarTriangleWave>();
        for (auto& make : makers)
            for (float fs : { 22050.0f, 44100.0f, 96000.0f, 192000.0f })
                for (float stereoOn : { 0.0f, 1.0f })
                {
                    auto e = make();
                    prepare (*e, fs, { { e->getNumParameters() == 8 && e->getParameterName (1) == std::string ("StereoOn") ? 1 : 6, stereoOn } }, 1);
                    const auto r = run (
                        *e, 8192, [] (int i) { return (float) std::sin (0.05 * i); }, false);
                    for (size_t i = 0; i < r.left.size(); ++i)
                        ASSERT_TRUE (std::isfinite (r.left[i]) && std::isfinite (r.right[i])) << e->getName() << " " << fs;
                }
    }

    // The LFO runs on while the effect is off, as a pedal's oscillator
    // does: an engine switched off mid-tone and on again (or prepared off
    // and switched on) joins the sweep where an engine left on is, so from
    // 25 ms after the switch-on (the fade, the lines refilling) its 5 ms
    // windows follow the engine left on within 0.5 dB. Restarted at each
    // switch-on, the sweep began from its start instead: the tremolos up to
    // 6 dB off, the phasers up to 32 dB, the flangers up to 5.6 dB (the
    // phasers' notches sit on a 220 Hz tone there for tens of
    // milliseconds).
    TEST (ModulationEngines, SwitchedOnTheSweepGoesOnWhereItWould)
    {
        const auto makers = makersOf<EffectEngine, PulsarSineWave, PulsarSquareWave, PulsarTriangleWave, Phaser45, Phaser90,
                                     Phaser100, DeluxeElectricMistressFlanger, Flanger117, ElectricMistressFlanger>();
        const float fs = 48000.0f;
        const int block = 64, length = (int) (1.0f * fs), window = 240;
        // Not at a whole number of the LFOs' periods (0.5 s at 2 Hz).
        const int offAt = (int) (0.13f * fs) / block * block, onAt = (int) (0.37f * fs) / block * block;
        auto level = [&] (const std::vector<float>& x, int from) {
            double sum = 0.0;
            for (int i = from; i < from + window; ++i)
                sum += (double) x[(size_t) i] * x[(size_t) i];
            return 10.0 * std::log10 (sum / window + 1e-30);
        };
        for (const auto& make : makers)
            for (bool preparedOff : { false, true })
            {
                auto render = [&] (bool switching) {
                    auto e = make();
                    const int onBypass = 0;
                    prepare (*e, fs, { { onBypass, switching && preparedOff ? 0.0f : 1.0f } }, 1);
                    std::vector<float> out ((size_t) length);
                    std::vector<float> l ((size_t) block), r ((size_t) block);
                    for (int start = 0; start < length; start += block)
                    {
                        if (switching && (start == offAt || start == onAt) && ! (preparedOff && start == offAt))
                        {
                            e->setParameter (onBypass, start == onAt ? 1.0f : 0.0f);
                            e->parameterChanged (onBypass);
                        }
                        for (int i = 0; i < block; ++i)
                            l[(size_t) i] = (float) (0.25 * std::sin (2.0 * pi * 220.0 * (start + i) / fs));
                        e->process (l.data(), r.data(), block);
                        std::copy (l.begin(), l.end(), out.begin() + start);
                    }
                    return std::make_pair (out, std::string (e->getName()));
                };
                const auto [on, name] = render (false);
                const auto switched = render (true).first;
                SCOPED_TRACE (name + (preparedOff ? ", prepared off" : ", switched off and on"));
                for (int from = onAt + (int) (0.025f * fs); from + window <= onAt + (int) (0.3f * fs); from += window)
                    ASSERT_NEAR (level (switched, from), level (on, from), 0.5) << "at " << (from - onAt) * 1000 / (int) fs << " ms";
            }
    }
}
