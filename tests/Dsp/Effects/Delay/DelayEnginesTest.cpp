// The delay engines: the shared laws and frame (times free and synced
// measured as the echo's lag, glides without jumps, the LFO through its
// smoother, the tempo LED, a tempo that is no number), and the echo laws of
// the tape, lo-fi and reverse engines (one echo at Feedback 0, ping-pong
// sides, stereo modulation in opposition, a clean line after switching off,
// bounded at full feedback).

#include "Dsp/Effects/Delay/BucketBrigadeDelays.h"
#include "Dsp/Effects/Delay/LoFiDelay.h"
#include "Dsp/Effects/Delay/ReverseDelay.h"
#include "Dsp/Effects/Delay/TapeDelay.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using P = DelayEngine;

    // The frame around a bare line: what goes in comes out the line's delay
    // later (the tape line without flutter), so lags measure the frame's laws.
    class PlainDelay : public DelayEngineOf<PlainDelay, ModulatingTapeDelayLine>
    {
    public:
        PlainDelay() : DelayEngineOf ("PlainDelay") { initialiseEngine(); }

        auto stages() noexcept { return std::tie(); }

        template <int N, bool pingpong>
        void step (Lanes<N> w, const float* lfoValues) noexcept
        {
            inject<N, pingpong> (w);
            double taps[N];
            line.process<N> (w, Lanes<N>::over (taps), lfoValues, 0.0f);
            refill<N, pingpong> (w);
        }

        void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override { }
    };

    void set (ModuleModel& m, int p, float v)
    {
        m.setParameter (p, v);
        m.parameterChanged (p);
    }

    void prepare (ModuleModel& m, float fs, int block = 128, float bpm = 120.0f, int inputs = 2)
    {
        m.reset();
        m.setSampleRate (fs);
        m.setBlockSize (block, true);
        m.setTempo (bpm);
        m.prepare();
        m.setNumInputsUsed (inputs);
    }

    // Wet only, no feedback.
    void wetOnly (ModuleModel& m)
    {
        m.setParameter (P::dryLevel, 0.0f);
        m.setParameter (P::feedback, 0.0f);
    }

    struct Render
    {
        std::vector<float> left, right;
    };

    Render render (ModuleModel& m, int length, const std::function<float (int, int)>& input, int block = 128,
                   const std::function<void (int)>& before = {})
    {
        Render r { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        for (int i = 0; i < length; ++i)
        {
            r.left[(size_t) i] = input (i, 0);
            r.right[(size_t) i] = input (i, 1);
        }
        for (int start = 0; start < length; start += block)
        {
            if (before)
                before (start);
            const int n = std::min (block, length - start);
            m.process (r.left.data() + start, r.right.data() + start, n);
        }
        return r;
    }

    // Lag of the cross-correlation peak of y against x (0..maxLag).
    int correlationLag (const std::vector<float>& x, const std::vector<float>& y, int maxLag)
    {
        int best = 0;
        double bestValue = -1.0;
        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double c = 0.0;
            for (size_t i = (size_t) lag; i < y.size(); i += 1)
                c += (double) y[i] * x[i - (size_t) lag];
            if (c > bestValue)
            {
                bestValue = c;
                best = lag;
            }
        }
        return best;
    }

    // A sparse click train: a correlation that peaks sharply at the lag.
    float clicks (int i, int) { return (i % 9973 == 17 || i % 7919 == 5) ? 0.5f : 0.0f; }

    int echoLag (DelayEngine& e, float fs, int expected)
    {
        const int length = expected + 20000;
        const auto in = render (e, length, [] (int i, int c) { return clicks (i, c); });
        std::vector<float> x ((size_t) length);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] = clicks (i, 0);
        // The correlation only near the expectation: a full search is slow.
        int best = 0;
        double bestValue = -1.0;
        for (int lag = std::max (0, expected - 3); lag <= expected + 3; ++lag)
        {
            double c = 0.0;
            for (int i = lag; i < length; ++i)
                if (x[(size_t) (i - lag)] != 0.0f)
                    c += (double) in.left[(size_t) i] * x[(size_t) (i - lag)];
            if (c > bestValue)
            {
                bestValue = c;
                best = lag;
            }
        }
        (void) fs;
        return best;
    }

    //==============================================================================
    TEST (DelayEngine, LawsAndTables)
    {
        EXPECT_EQ (DelayEngine::freeDelayMs (0.0f), 0.0f);
        EXPECT_EQ (DelayEngine::freeDelayMs (0.5f), 500.0f);
        EXPECT_EQ (DelayEngine::freeDelayMs (1.0f), 2000.0f);
        EXPECT_EQ (DelayEngine::syncIndex (0.625f), 10);
        EXPECT_EQ (DelayEngine::syncIndex (0.53125f), 8); // 8.5 to the even 8
        EXPECT_STREQ (DelayEngine::syncLabels[10], "1/4");
        EXPECT_FLOAT_EQ (DelayEngine::syncedDelayMs (10, 120.0f), 500.0f);
        EXPECT_FLOAT_EQ (DelayEngine::syncedDelayMs (16, 120.0f), 4000.0f);
        EXPECT_FLOAT_EQ (DelayEngine::syncedDelayMs (16, 60.0f), 4000.0f);
        EXPECT_FLOAT_EQ (DelayEngine::syncedDelayMs (0, 120.0f), 41.5f);
        EXPECT_NEAR (DelayEngine::depthMs (1.0f), 25.0f, 1e-4f);
        EXPECT_EQ (DelayEngine::depthMs (0.0f), 0.0f);
        for (float bpm : { 0.0f, -30.0f, std::nanf (""), INFINITY })
            EXPECT_EQ (DelayEngine::syncedDelayMs (10, bpm), 4000.0f) << bpm;

        // Defaults: 500 ms, LFO 2 Hz; synced: one beat and a 0.5 Hz LFO at 120 BPM.
        PlainDelay e;
        prepare (e, 44100.0f);
        EXPECT_EQ (e.getLineTargetDelay(), 500.0f);
        EXPECT_NEAR (e.getLfoRate(), 2.0f, 1e-5f);
        set (e, P::rateSyncOn, 1.0f);
        set (e, P::delaySyncOn, 1.0f);
        set (e, P::delay, 0.9f);
        float l[16] = {}, r[16] = {};
        e.process (l, r, 16);
        EXPECT_EQ (e.getLineTargetDelay(), 500.0f);
        EXPECT_NEAR (e.getLfoRate(), 0.5f, 1e-6f);
    }

    // The echo's lag against the input: free times at three rates, every sync
    // entry at three tempi (held at 4000 ms).
    TEST (DelayEngine, EchoLagMatchesTheTime)
    {
        for (const float fs : { 44100.0f, 48000.0f, 96000.0f })
            for (const float delay : { 0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f })
            {
                PlainDelay e;
                wetOnly (e);
                e.setParameter (P::delay, delay);
                prepare (e, fs);
                const float ms = DelayEngine::freeDelayMs (delay);
                const int expected = (int) std::lround (ms * 0.001 * fs);
                EXPECT_NEAR (echoLag (e, fs, expected), expected, 1) << ms << " ms at " << fs;
            }

        for (const float bpm : { 60.0f, 120.0f, 180.0f })
            for (int entry = 0; entry < DelayEngine::numSyncEntries; ++entry)
            {
                PlainDelay e;
                wetOnly (e);
                e.setParameter (P::delaySyncOn, 1.0f);
                e.setParameter (P::delaySync, (float) entry / 16.0f);
                prepare (e, 48000.0f, 128, bpm);
                const double ms = std::min (4000.0, 60000.0 / bpm * DelayEngine::syncEighths[entry] * 0.5);
                const int expected = (int) std::lround (ms * 48.0);
                EXPECT_NEAR (echoLag (e, 48000.0f, expected), expected, 1) << entry << " at " << bpm;
            }
    }

    // A tempo, Delay or DelaySyncOn change moves the read position smoothly: a
    // ramp through the line shows the read delay changing by far less than a
    // sample per sample, and arriving at the new time. The read delay is
    // measured once the line holds the ramp at every starting time (the tempo
    // case starts at 500 ms: before 22050 samples its echo is still silence).
    TEST (DelayEngine, TimeChangesGlideWithoutJumps)
    {
        struct Case
        {
            const char* what;
            std::function<void (DelayEngine&)> change;
            float newMs;
        };
        const Case cases[] = {
            { "delay", [] (DelayEngine& e) { set (e, P::delay, 0.3f); }, DelayEngine::freeDelayMs (0.3f) },
            { "sync on", [] (DelayEngine& e) { set (e, P::delaySyncOn, 1.0f); }, 500.0f },
            { "tempo", [] (DelayEngine& e) { set (e, P::delaySyncOn, 1.0f); e.setTempo (100.0f); }, 600.0f },
        };
        for (const auto& c : cases)
        {
            PlainDelay e;
            wetOnly (e);
            e.setParameter (P::delay, 0.2f); // 181 ms
            if (std::string (c.what) == "tempo")
                e.setParameter (P::delaySyncOn, 1.0f);
            prepare (e, 44100.0f, 64);
            const int length = 44100 * 4;
            const int changeAt = 44096; // a block start
            const auto out = render (
                e, length, [] (int i, int) { return (float) i * 1.0e-5f; }, 64,
                [&] (int start) { if (start == changeAt) c.change (e); });
            double largestStep = 0.0, previous = -1.0;
            for (int i = changeAt - 4000; i < length; ++i)
            {
                const double readDelay = (double) i - (double) out.left[(size_t) i] * 1.0e5;
                if (previous >= 0.0)
                    largestStep = std::max (largestStep, std::abs (readDelay - previous));
                previous = readDelay;
            }
            EXPECT_LT (largestStep, 0.9) << c.what;
            EXPECT_NEAR (previous, c.newMs * 44.1, 1.0) << c.what;
        }
    }

    // Turning the reverse delay's time up from 0 without feedback (so that no
    // echo of a gliding forward tap comes round again, bent in pitch): the
    // reversed echo's steepest step stays within that of the settings the sweep
    // passes through (0, 1/8 .. 1), each held as long as the sweep runs (a held
    // setting's echo arrives a chunk late). Its first chunks, a few samples
    // long, once gated the echo into a buzz many times steeper.
    TEST (DelayEngine, ReverseDelayLeavesZeroWithoutABuzz)
    {
        const float rate = 48000.0f;
        const int block = 64, settle = (int) (0.04f * rate), sweep = (int) (0.25f * rate) / block * block;
        auto tone = [rate] (int i, int) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate); };
        auto steepest = [settle] (const std::vector<float>& y) {
            double worst = 0.0;
            for (size_t i = (size_t) settle + 1; i < y.size(); ++i)
                worst = std::max (worst, (double) std::abs (y[i] - y[i - 1]));
            return worst;
        };
        double held = 0.0;
        for (int k = 0; k <= 8; ++k)
        {
            BackTalkReverseDelay e;
            e.setParameter (P::feedback, 0.0f);
            e.setParameter (P::delay, (float) k / 8.0f);
            prepare (e, rate, block, 120.0f, 1);
            held = std::max (held, steepest (render (e, settle + sweep + (int) (0.02f * rate), tone, block).left));
        }
        BackTalkReverseDelay e;
        e.setParameter (P::feedback, 0.0f);
        e.setParameter (P::delay, 0.0f);
        prepare (e, rate, block, 120.0f, 1);
        const auto out = render (e, settle + sweep + (int) (0.02f * rate), tone, block, [&] (int start) {
            if (start >= settle && start < settle + sweep)
                set (e, P::delay, (float) (start - settle + block) / (float) sweep);
        });
        EXPECT_LE (steepest (out.left), 1.25 * held);
    }

    // The 1 Hz smoother lets through 1 / sqrt (1 + f^2) of the LFO's swing at f Hz.
    TEST (DelayEngine, LfoSwingThroughTheSmoother)
    {
        for (const float hz : { 1.0f, 2.0f, 5.0f })
        {
            PlainDelay e;
            // Rate knob for hz: (81^x - 1) * 0.25 = hz.
            e.setParameter (P::rate, std::log (hz / 0.25f + 1.0f) / std::log (81.0f));
            prepare (e, 44100.0f, 1);
            WavetableDelayOsc raw;
            raw.setSampleRate (44100.0f);
            raw.setRate (e.getLfoRate());
            raw.update();
            raw.snapIncrement();

            const int settle = 44100 * 5, length = (int) std::lround (44100.0 * 8.0 / e.getLfoRate());
            std::vector<double> smoothed, direct;
            float l = 0.0f, r = 0.0f;
            for (int i = 0; i < settle + length; ++i)
            {
                e.process (&l, &r, 1);
                const float v = raw.getNextValue();
                if (i >= settle)
                {
                    smoothed.push_back (e.getLastLfo());
                    direct.push_back (v);
                }
            }
            const double f = e.getLfoRate() / 44100.0;
            const double ratio = std::abs (SignalMeasure::componentAt (smoothed, f)) / std::abs (SignalMeasure::componentAt (direct, f));
            EXPECT_NEAR (ratio, 1.0 / std::sqrt (1.0 + hz * hz), 0.01) << hz;
        }
    }

    TEST (DelayEngine, TempoLed)
    {
        PlainDelay e;
        prepare (e, 44100.0f, 1);
        std::vector<bool> lit;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 22051 * 3; ++i)
        {
            e.process (&l, &r, 1);
            lit.push_back (e.isTempoLedOn());
        }
        for (int i = 0; i < (int) lit.size(); ++i)
            ASSERT_EQ (lit[(size_t) i], (i % 22051) < 11025) << i;

        // 50 ms or less: always lit.
        set (e, P::delay, 0.05f);
        ASSERT_LE (DelayEngine::freeDelayMs (0.05f), 50.0f);
        for (int i = 0; i < 5000; ++i)
        {
            e.process (&l, &r, 1);
            ASSERT_TRUE (e.isTempoLedOn());
        }
        // Off: dark.
        set (e, P::onBypass, 0.0f);
        e.process (&l, &r, 1);
        EXPECT_FALSE (e.isTempoLedOn());
        for (int i = 0; i < 1000; ++i)
            e.process (&l, &r, 1);
        EXPECT_FALSE (e.isTempoLedOn());
    }

    // A tempo that is no number, or not positive, holds 4000 ms and 0.01 Hz;
    // the output stays finite. -1 is also the frame's mark for a tempo never
    // seen: it must still count as a change from the tempo prepared at.
    TEST (DelayEngine, TempoThatIsNoNumber)
    {
        for (const float bpm : { std::nanf (""), 0.0f, -1.0f, INFINITY })
        {
            PlainDelay e;
            e.setParameter (P::delaySyncOn, 1.0f);
            e.setParameter (P::rateSyncOn, 1.0f);
            prepare (e, 44100.0f, 128, 120.0f);
            e.setTempo (bpm);
            const auto out = render (e, 4096, [] (int i, int) { return std::sin (0.05f * (float) i); });
            EXPECT_EQ (e.getLineTargetDelay(), 4000.0f) << bpm;
            EXPECT_EQ (e.getLfoRate(), 0.01f) << bpm;
            for (float v : out.left)
                ASSERT_TRUE (std::isfinite (v));
        }
    }

    // Stereo modulation moves the two delays in opposite directions; without it
    // they move together.
    TEST (DelayEngine, StereoModulationInOpposition)
    {
        for (const bool stereoMod : { false, true })
        {
            PlainDelay e;
            wetOnly (e);
            e.setParameter (P::delay, 0.1f);
            e.setParameter (P::depth, 1.0f);
            e.setParameter (P::rate, 0.2f); // 0.35 Hz: the smoother keeps most of it
            e.setParameter (P::stereoModOn, stereoMod ? 1.0f : 0.0f);
            prepare (e, 44100.0f);
            const int length = 44100 * 6;
            const auto out = render (e, length, [] (int i, int) { return (float) i * 1.0e-5f; });
            double sl = 0, sr = 0, sll = 0, srr = 0, slr = 0;
            int n = 0;
            for (int i = 44100; i < length; ++i)
            {
                const double dl = (double) i - out.left[(size_t) i] * 1.0e5;
                const double dr = (double) i - out.right[(size_t) i] * 1.0e5;
                sl += dl, sr += dr, sll += dl * dl, srr += dr * dr, slr += dl * dr, ++n;
            }
            const double cov = slr / n - (sl / n) * (sr / n);
            const double corr = cov / std::sqrt ((sll / n - (sl / n) * (sl / n)) * (srr / n - (sr / n) * (sr / n)));
            if (stereoMod)
                EXPECT_LT (corr, -0.9);
            else
                EXPECT_GT (corr, 0.999);
        }
    }

    //==============================================================================
    struct EngineCase
    {
        const char* name;
        std::function<std::unique_ptr<DelayEngine>()> make;
    };

    const std::vector<EngineCase>& engines()
    {
        static const std::vector<EngineCase> list {
            { "digital", [] { return std::make_unique<BossDD3>(); } },
            { "analog", [] { return std::make_unique<EHXMemoryMan>(); } },
            { "tape", [] { return std::make_unique<TapeDelay>(); } },
            { "lo-fi", [] { return std::make_unique<DeepBlueDelay>(); } },
            { "reverse", [] { return std::make_unique<BackTalkReverseDelay>(); } },
        };
        return list;
    }

    double energy (const std::vector<float>& x, int from, int to)
    {
        double e = 0.0;
        for (int i = std::max (0, from); i < std::min ((int) x.size(), to); ++i)
            e += (double) x[(size_t) i] * x[(size_t) i];
        return e;
    }

    float burst (int i, int) { return i < 441 ? 0.05f * (float) std::sin (0.3 * i) : 0.0f; }

    // Feedback 0: one echo (one reversed chunk) and nothing after it.
    TEST (DelayEngines, FeedbackZeroGivesOneEcho)
    {
        for (const auto& c : engines())
        {
            auto e = c.make();
            wetOnly (*e);
            e->setParameter (P::delay, 0.2f); // 181 ms = 7982 samples
            prepare (*e, 44100.0f);
            const auto out = render (*e, 44100 * 2, burst);
            const double first = energy (out.left, 0, 3 * 7982);
            const double later = energy (out.left, 3 * 7982 + 2000, 44100 * 2);
            EXPECT_GT (first, 1e-4) << c.name;
            EXPECT_LT (later, first * 1e-6) << c.name;
        }
    }

    // Ping-pong with the left input alone: half of it enters the left line; the
    // echoes go left, right, left.
    TEST (DelayEngines, PingpongSides)
    {
        const int d = (int) std::lround (DelayEngine::freeDelayMs (0.2f) * 44.1);
        for (const auto& c : engines())
        {
            if (std::string (c.name) == "reverse")
                continue; // the reverse chunks: below
            auto plain = c.make();
            auto pingpong = c.make();
            for (auto* e : { plain.get(), pingpong.get() })
            {
                wetOnly (*e);
                e->setParameter (P::delay, 0.2f);
                e->setParameter (P::feedback, 0.5f);
            }
            pingpong->setParameter (P::pingpongOn, 1.0f);
            prepare (*plain, 44100.0f);
            prepare (*pingpong, 44100.0f);
            auto leftOnly = [] (int i, int ch) { return ch == 0 ? burst (i, 0) : 0.0f; };
            const auto a = render (*plain, 4 * d, leftOnly);
            const auto b = render (*pingpong, 4 * d, leftOnly);
            auto echo = [d] (const std::vector<float>& x, int k) { return std::sqrt (energy (x, k * d - 1500, k * d + 3000)); };
            // Half the level into the line; the compander of the bucket-brigade
            // models does not keep levels linear, so the ratio is checked on the others.
            const std::string name = c.name;
            if (name == "tape" || name == "lo-fi")
                EXPECT_NEAR (echo (b.left, 1) / echo (a.left, 1), 0.5, 0.03) << c.name;
            EXPECT_LT (echo (b.right, 1), echo (b.left, 1) * 1e-2) << c.name;
            EXPECT_GT (echo (b.right, 2), echo (b.left, 2) * 1e2) << c.name;
            EXPECT_GT (echo (b.left, 3), echo (b.right, 3) * 1e2) << c.name;
        }
    }

    // Switching off clears the line: switched on again, no old echo returns.
    TEST (DelayEngines, SwitchingOffClearsTheLine)
    {
        for (const auto& c : engines())
        {
            auto e = c.make();
            wetOnly (*e);
            e->setParameter (P::delay, 0.2f);
            e->setParameter (P::feedback, 0.8f);
            prepare (*e, 44100.0f);
            render (*e, 2000, [] (int i, int) { return 0.3f * (float) std::sin (0.05 * i); });
            set (*e, P::onBypass, 0.0f);
            render (*e, 2000, [] (int, int) { return 0.0f; });
            set (*e, P::onBypass, 1.0f);
            const auto out = render (*e, 44100, [] (int, int) { return 0.0f; });
            EXPECT_LT (energy (out.left, 0, 44100) + energy (out.right, 0, 44100), 1e-12) << c.name;
        }
    }

    // Full feedback and loud noise for 10 s: finite and bounded (the tape by
    // erf, the lo-fi wet path by its limiter at 4.4).
    TEST (DelayEngines, BoundedAtFullFeedback)
    {
        for (const auto& c : engines())
        {
            auto e = c.make();
            e->setParameter (P::feedback, 1.0f);
            e->setParameter (P::delay, 0.15f);
            e->setParameter (P::dryLevel, 0.0f);
            e->setParameter (P::depth, 0.5f);
            prepare (*e, 48000.0f, 256);
            std::mt19937 noise (7);
            std::uniform_real_distribution<float> u (-4.0f, 4.0f);
            const auto out = render (
                *e, 48000 * 10, [&] (int, int) { return u (noise); }, 256);
            float peak = 0.0f;
            for (size_t i = 0; i < out.left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << c.name;
                peak = std::max ({ peak, std::abs (out.left[i]), std::abs (out.right[i]) });
            }
            const std::string name = c.name;
            if (name == "lo-fi" || name == "digital")
                EXPECT_LE (peak, 4.4f) << c.name; // the soft limit before the wet volume (x 1)
            else if (name == "tape")
                EXPECT_LT (peak, 2.0f); // erf records at most 1; the playback path does not gain
            else if (name == "reverse")
                EXPECT_LT (peak, 600.0f); // loop gain 1: at most 103 repeats of 4 x 2 (shelf), x 0.6
            else
                EXPECT_LT (peak, 100.0f) << c.name; // the BBD saturation bounds the line
        }
    }

    // Two tape engines flutter alike (the noise is never reseeded, same seed).
    TEST (DelayEngines, TapeFlutterIsTheSameInEveryInstance)
    {
        TapeDelay a, b;
        for (auto* e : { &a, &b })
            prepare (*e, 44100.0f);
        auto in = [] (int i, int) { return 0.2f * (float) std::sin (0.01 * i); };
        const auto x = render (a, 30000, in);
        const auto y = render (b, 30000, in);
        EXPECT_EQ (x.left, y.left);
    }

    // The reverse engine at 2/1 and 120 BPM (4000 ms): a click late in a chunk
    // (near its oldest end) returns 2d + 1 samples after it was played, nearly
    // two delays on, inverted (x -0.6) and at the window's gain. The ring holds
    // the twice-the-delay reach.
    TEST (DelayEngines, ReverseLongChunkReturnsAtTwiceTheDistance)
    {
        BackTalkReverseDelay e;
        wetOnly (e);
        e.setParameter (P::delaySyncOn, 1.0f);
        e.setParameter (P::delaySync, 1.0f);
        prepare (e, 44100.0f, 512);
        const int window = 176400;          // 4000 ms
        const int d = (int) (0.9 * window); // 0.9 of a chunk before the second chunk starts
        const int click = window - d;
        const auto out = render (
            e, window + 1 + 2 * d + 2000, [&] (int i, int) { return i == click ? 1.0f : 0.0f; }, 512);
        int peak = 0;
        for (int i = 1; i < (int) out.left.size(); ++i)
            if (std::abs (out.left[(size_t) i]) > std::abs (out.left[(size_t) peak]))
                peak = i;
        EXPECT_NEAR (peak, click + 2 * d + 1, 1);
        const double p = (double) d / window - 0.5;
        EXPECT_NEAR (out.left[(size_t) peak], -0.6 * (1.0 - 4.0 * p * p), 0.05);
    }

    // The analog delay inverts what it feeds back: each repeat is an inverted
    // copy of the one before. The loop's band-limiting reshapes a short pulse
    // on every trip (its trailing lobe, of the other sign, grows against the
    // main one), so a repeat's largest sample says little about its sign; its
    // correlation with the repeat before, at the lag the loop's filters add,
    // does. Two inputs: a unipolar low bump and a 200 Hz tone burst.
    TEST (DelayEngines, AnalogRepeatsAlternateInSign)
    {
        const std::function<float (int, int)> inputs[] = {
            [] (int i, int) { return i < 147 ? 0.1f * (float) std::sin (3.14159265 * i / 147.0) : 0.0f; },
            [] (int i, int) {
                const double window = 0.5 * (1.0 - std::cos (2.0 * 3.14159265 * i / 882.0));
                return i < 882 ? 0.1f * (float) (window * std::sin (2.0 * 3.14159265 * 200.0 * i / 44100.0)) : 0.0f;
            },
        };
        const int d = (int) std::lround (DelayEngine::freeDelayMs (0.2f) * 44.1);
        for (size_t input = 0; input < std::size (inputs); ++input)
        {
            EHXMemoryMan e;
            wetOnly (e);
            e.setParameter (P::delay, 0.2f);
            e.setParameter (P::feedback, 0.7f);
            prepare (e, 44100.0f);
            const auto out = render (e, 7 * d, inputs[input]);
            auto repeat = [&] (int k, int t) { return (double) out.left[(size_t) (k * d - 300 + t)]; };
            for (int k = 1; k <= 5; ++k)
            {
                double energyK = 0.0, energyNext = 0.0, best = 0.0;
                for (int t = 0; t < 1500; ++t)
                {
                    energyK += repeat (k, t) * repeat (k, t);
                    energyNext += repeat (k + 1, t) * repeat (k + 1, t);
                }
                for (int lag = -100; lag <= 100; ++lag)
                {
                    double c = 0.0;
                    for (int t = 150; t < 1350; ++t)
                        c += repeat (k, t) * repeat (k + 1, t + lag);
                    if (std::abs (c) > std::abs (best))
                        best = c;
                }
                ASSERT_GT (energyNext, 1e-10) << input << ", repeat " << k + 1;
                EXPECT_LT (best / std::sqrt (energyK * energyNext), -0.7) << input << ", repeats " << k << " and " << k + 1;
            }
        }
    }
} // namespace
