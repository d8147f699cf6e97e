// The harmonizer engine: the defaults pass the input, the rate split, the
// pan law on a voice, which changes restart the voices, the latency of each
// interval with and without DryAlignOn, the pitch of its voices, and a
// unity voice at unity at every interval and note, onsets included.

#include "Dsp/Effects/Pitch/Chordamatic.h"
#include "PitchMeasure.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using CH = Chordamatic;

    void prepare (CH& e, float fs, int inputs)
    {
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (256, true);
        e.setNumInputsUsed (inputs);
        e.prepare();
    }

    using EffectTest::change;

    const float unity = std::log (16.5f) / std::log (32.0f);

    // Index of the largest |sample| of one channel after an impulse at `at`.
    struct Run
    {
        std::vector<float> left, right;
    };

    Run impulse (CH& e, int at, int length)
    {
        Run out;
        std::vector<float> l (128), r (128);
        for (int start = 0; start < length; start += 128)
        {
            for (int i = 0; i < 128; ++i)
                l[(size_t) i] = r[(size_t) i] = start + i == at ? 1.0f : 0.0f;
            e.process (l.data(), r.data(), 128);
            out.left.insert (out.left.end(), l.begin(), l.end());
            out.right.insert (out.right.end(), r.begin(), r.end());
        }
        return out;
    }

    int peakOf (const std::vector<float>& x)
    {
        int best = 0;
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) > std::abs (x[(size_t) best]))
                best = (int) i;
        return best;
    }

    TEST (HarmonizerEngine, DefaultsPassTheInputOnBothSides)
    {
        for (int inputs : { 1, 2 })
        {
            CH e;
            prepare (e, 48000.0f, inputs);
            std::mt19937 random (5);
            std::uniform_real_distribution<float> unit (-0.7f, 0.7f);
            std::vector<float> l (128), r (128), inL (128), inR (128);
            for (int b = 0; b < 30; ++b)
            {
                for (int i = 0; i < 128; ++i)
                {
                    inL[(size_t) i] = l[(size_t) i] = unit (random);
                    inR[(size_t) i] = r[(size_t) i] = unit (random);
                }
                e.process (l.data(), r.data(), 128);
                for (int i = 0; i < 128; ++i)
                {
                    ASSERT_NEAR (l[(size_t) i], inL[(size_t) i], 2e-6f) << inputs << " " << b << " " << i;
                    ASSERT_NEAR (r[(size_t) i], inputs == 1 ? inL[(size_t) i] : inR[(size_t) i], 2e-6f) << inputs;
                }
            }
        }
    }

    TEST (HarmonizerEngine, RateSplit)
    {
        struct Case
        {
            float host, voices;
            int factor;
        };
        for (const auto& c : { Case { 44100, 44100, 1 }, Case { 88200, 44100, 2 }, Case { 96000, 48000, 2 },
                               Case { 32000, 32000, 1 }, Case { 192000, 48000, 4 }, Case { 22050, 22050, 1 } })
        {
            CH e;
            prepare (e, c.host, 2);
            EXPECT_EQ (e.getVoiceRate(), c.voices) << c.host;
            EXPECT_EQ (e.getFactor(), c.factor) << c.host;
        }
    }

    // Voice 1 at unison, dry off, on a 440 Hz sine: each side carries the
    // voice's gain (unity on a steady sine) times its pan gain; full left
    // leaves the right side silent.
    TEST (HarmonizerEngine, PanLawOnAVoice)
    {
        struct Case
        {
            float pan, left, right;
        };
        for (const auto& c : { Case { 0.0f, std::sqrt (2.0f), 0.0f }, Case { 0.25f, 1.2649111f, 0.6324555f },
                               Case { 0.5f, 1.0f, 1.0f } })
        {
            CH e;
            // The position is held from the start: a pan moved while playing
            // glides there, and the filters' tails of what the glide passed
            // would keep the far side from being exactly silent.
            e.setParameter (CH::pitch1Panning, c.pan);
            prepare (e, 44100.0f, 2);
            change (e, CH::dryLevel, 0.0f);
            change (e, CH::pitch1Level, unity);
            change (e, CH::pitch1SemiTone, 0.5f);
            std::vector<double> outL, outR;
            std::vector<float> l (128), r (128);
            const double f = 440.0 / 44100.0;
            for (int start = 0; start < 4096 + 8192; start += 128)
            {
                for (int i = 0; i < 128; ++i)
                    l[(size_t) i] = r[(size_t) i] = (float) (0.5 * std::sin (2.0 * SignalMeasure::pi * f * (start + i)));
                e.process (l.data(), r.data(), 128);
                if (start >= 4096)
                {
                    outL.insert (outL.end(), l.begin(), l.end());
                    outR.insert (outR.end(), r.begin(), r.end());
                }
            }
            const double voice = 1.0;
            EXPECT_NEAR (std::abs (SignalMeasure::componentAt (outL, f)) / 0.5, voice * c.left, 0.015) << c.pan;
            EXPECT_NEAR (std::abs (SignalMeasure::componentAt (outR, f)) / 0.5, voice * c.right, 0.015) << c.pan;
            if (c.right == 0.0f)
                for (double v : outR)
                    ASSERT_EQ (v, 0.0);
        }
    }

    TEST (HarmonizerEngine, IntervalAndCentsRestartTheVoicesLevelAndPanDoNot)
    {
        CH e;
        prepare (e, 44100.0f, 2);
        std::vector<float> l (128, 0.1f), r (128, 0.1f);
        e.process (l.data(), r.data(), 128);
        const int before = e.getVoiceRestarts();
        struct Case
        {
            int parameter;
            float value;
            bool restarts;
        };
        const Case cases[] = { { CH::pitch1Level, 0.9f, false }, { CH::pitch2Panning, 0.1f, false }, { CH::detuneLevel, 0.7f, false }, { CH::pitch3SemiTone, 0.6f, true }, { CH::detuneCent, 0.8f, true }, { CH::dryPanning, 0.3f, false } };
        int expected = before;
        for (const auto& c : cases)
        {
            change (e, c.parameter, c.value);
            e.process (l.data(), r.data(), 128);
            expected += c.restarts ? 1 : 0;
            EXPECT_EQ (e.getVoiceRestarts(), expected) << c.parameter;
        }
        EXPECT_EQ (CH::cents (0.0f), -50);
        EXPECT_EQ (CH::cents (1.0f), 50);
        EXPECT_NEAR (CH::lowpassHz (0.0f), 100.0f, 1e-3f);
        EXPECT_NEAR (CH::lowpassQValue (1.0f), 0.707f + 2.121f, 1e-5f);
    }

    // Latency of the harmonies: an impulse through one voice (dry off) peaks a
    // voice frame late at the voices' rate; with DryAlignOn the dry impulse is
    // 512 voice-rate samples late.
    TEST (HarmonizerEngine, LatencyPerIntervalAndDryAlignment)
    {
        std::printf ("harmonizer latency in samples: rate, interval -> voice; dry with DryAlignOn\n");
        for (float fs : { 44100.0f, 48000.0f, 96000.0f })
        {
            float voiceRate;
            int factor;
            CH::rateSplit (fs, voiceRate, factor);
            for (int semis : { -12, -1, 0, 1, 12 })
            {
                CH e;
                prepare (e, fs, 2);
                change (e, CH::dryLevel, 0.0f);
                change (e, CH::pitch1Level, unity);
                change (e, CH::pitch1SemiTone, (float) (semis + 24) / 48.0f);
                // Prepared at these settings (as a stored state loads): the
                // levels stand at once, where a change after a prepare glides.
                e.prepare();
                const auto out = impulse (e, 1000, 8192 * factor);
                const int latency = peakOf (out.left) - 1000;
                const int frame = semis == 0 ? 512 : (semis < 0 ? 1024 : 2048);
                std::printf ("%6.0f %+3d: %5d\n", fs, semis, latency);
                // Unison: the frame plus the 20 kHz filters' sample or two. A
                // shifted impulse is smeared over the frame; its peak lies
                // within two frames.
                if (semis == 0)
                    EXPECT_NEAR (latency, frame * factor, 2 + 2 * factor) << fs;
                else
                    EXPECT_LE (latency, 2 * frame * factor) << fs << " " << semis;
            }
            CH e;
            prepare (e, fs, 2);
            change (e, CH::dryAlignOn, 1.0f);
            const auto out = impulse (e, 1000, 4096 * factor);
            const int dryLatency = peakOf (out.left) - 1000;
            std::printf ("%6.0f dry aligned: %5d\n", fs, dryLatency);
            EXPECT_EQ (dryLatency, 512 * factor) << fs;
        }
    }

    TEST (HarmonizerEngine, VoicesShiftSinesByTheirIntervals)
    {
        for (float fs : { 44100.0f, 96000.0f })
            for (int semis : { -12, 7, 24 })
            {
                CH e;
                prepare (e, fs, 1);
                change (e, CH::dryLevel, 0.0f);
                change (e, CH::pitch2Level, unity);
                change (e, CH::pitch2SemiTone, (float) (semis + 24) / 48.0f);
                std::vector<double> out;
                std::vector<float> l (128), r (128);
                const double hz = 440.0;
                const int total = 16384 + 65536;
                for (int start = 0; start < total; start += 128)
                {
                    for (int i = 0; i < 128; ++i)
                        l[(size_t) i] = (float) (0.5 * std::sin (2.0 * SignalMeasure::pi * hz * (start + i) / fs));
                    e.process (l.data(), r.data(), 128);
                    for (int i = 0; i < 128; ++i)
                        if (start + i >= 16384)
                            out.push_back (l[(size_t) i]);
                }
                const double error = PitchMeasure::cents (PitchMeasure::dominantFrequency (out, fs) / hz / std::pow (2.0, semis / 12.0));
                EXPECT_LT (std::abs (error), 1.5) << fs << " " << semis;
            }
    }

    // A voice whose level is 0 costs nothing: it stops once what it held has
    // played out (its output exactly zero from then on), and it comes back when
    // its level rises, gliding in without a step larger than the sine's own.
    TEST (HarmonizerEngine, SilentVoicesStopAndComeBackWithoutAClick)
    {
        CH e;
        prepare (e, 48000.0f, 2);
        change (e, CH::dryLevel, 0.0f);
        change (e, CH::pitch1SemiTone, 31.0f / 48.0f); // +7
        const auto& voices = e.getVoices();
        std::vector<float> l (128), r (128);
        std::vector<float> out;
        int n = 0;
        auto play = [&] (int blocks) {
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < 128; ++i, ++n)
                    l[(size_t) i] = r[(size_t) i] = (float) (0.5 * std::sin (2.0 * SignalMeasure::pi * 220.0 * n / 48000.0));
                e.process (l.data(), r.data(), 128);
                out.insert (out.end(), l.begin(), l.end());
            }
        };

        play (4);
        for (int k = 0; k <= CH::numVoices; ++k)
            EXPECT_FALSE (voices.isVoiceRunning (k)) << k;

        change (e, CH::pitch1Level, unity);
        play (200);
        EXPECT_TRUE (voices.isVoiceRunning (0));
        EXPECT_FALSE (voices.isVoiceRunning (1));
        double steepest = 0.0;
        for (size_t i = 1; i < out.size(); ++i)
            steepest = std::max (steepest, (double) std::abs (out[i] - out[i - 1]));
        // The shifted sine (about 330 Hz at 0.5) steps by about 0.02 per
        // sample; a voice starting with a step would jump by far more.
        EXPECT_LT (steepest, 0.05);

        change (e, CH::pitch1Level, 0.0f);
        play (200);
        EXPECT_FALSE (voices.isVoiceRunning (0));
        for (size_t i = out.size() - 128 * 20; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
    }
    // A voice at unity level (dry off, centred) against its input, for a sine
    // that starts at full level after silence: the steady level once the frames
    // have filled, and the loudest stretch of the onset against that. Both are
    // RMS over whole periods of the shifted tone, so a steady tone reads the
    // same in every window.
    struct VoiceLevel
    {
        double steadyDb, onsetOverSteadyDb;
    };

    VoiceLevel unityVoiceLevel (float fs, int semis, double hz)
    {
        CH e;
        prepare (e, fs, 1);
        change (e, CH::dryLevel, 0.0f);
        change (e, CH::pitch1Level, unity);
        change (e, CH::pitch1SemiTone, (float) (semis + 24) / 48.0f);
        const double amplitude = 0.25;
        const int onset = 1024, total = onset + (int) (0.5 * fs);
        std::vector<double> out;
        std::vector<float> l (128), r (128);
        for (int start = 0; start < total; start += 128)
        {
            for (int i = 0; i < 128; ++i)
            {
                const int n = start + i - onset;
                l[(size_t) i] = n < 0 ? 0.0f : (float) (amplitude * std::sin (2.0 * SignalMeasure::pi * hz * n / fs));
            }
            e.process (l.data(), r.data(), 128);
            out.insert (out.end(), l.begin(), l.end());
        }
        const double period = fs / (hz * std::pow (2.0, semis / 12.0));
        const int window = (int) std::lround (period * std::ceil (1024.0 / period));
        auto rmsDb = [&] (int from) {
            double sum = 0.0;
            for (int i = from; i < from + window; ++i)
                sum += out[(size_t) i] * out[(size_t) i];
            return 10.0 * std::log10 (sum / window / (amplitude * amplitude / 2.0) + 1e-30);
        };
        // Steady: the last 0.2 s, by windows (the least and the most agree
        // within the tolerance when the voice holds its level).
        const int steadyFrom = total - (int) (0.2 * fs);
        double steady = 0.0;
        int windows = 0;
        for (int from = steadyFrom; from + window <= total; from += window, ++windows)
            steady += std::pow (10.0, rmsDb (from) / 10.0);
        steady = 10.0 * std::log10 (steady / windows);
        double loudest = -300.0;
        for (int from = onset; from + window <= steadyFrom; from += 128)
            loudest = std::max (loudest, rmsDb (from));
        return { steady, loudest - steady };
    }

    TEST (HarmonizerEngine, AUnityVoiceIsAtUnityAtEveryIntervalAndNote)
    {
        const int intervals[] = { -24, -19, -12, -7, -5, -2, -1, 0, 1, 3, 4, 7, 12, 19, 24 };
        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 415.3, 523.25, 659.26, 880.0 };
        std::printf ("unity voice level in dB (steady / onset over steady), rows: interval, columns: note\n");
        for (size_t s = 0; s < std::size (intervals); ++s)
        {
            std::printf ("%+3d:", intervals[s]);
            for (size_t n = 0; n < std::size (notes); ++n)
            {
                if (! SanitizerBudget::plays ((int) s, (int) n, 4))
                    continue;
                const auto v = unityVoiceLevel (48000.0f, intervals[s], notes[n]);
                std::printf (" %+5.2f/%+4.1f", v.steadyDb, v.onsetOverSteadyDb);
                EXPECT_NEAR (v.steadyDb, 0.0, 1.0) << intervals[s] << " " << notes[n];
                EXPECT_LT (v.onsetOverSteadyDb, 1.0) << intervals[s] << " " << notes[n];
            }
            std::printf ("\n");
        }
    }
} // namespace
