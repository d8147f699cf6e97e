// The phase-vocoder voices: the frame each ratio chooses, the unison delay
// and unity gain, exact silence, the phase wrap, and the pitch of sines
// measured by an interpolated spectral peak against the bound the frame
// arithmetic allows.

#include "Dsp/Effects/Pitch/FourVoiceShifter.h"
#include "Dsp/Effects/Pitch/PhaseArithmetic.h"
#include "Dsp/Effects/Pitch/PhaseVocoder.h"
#include "PitchMeasure.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    std::unique_ptr<PVPitchShifterFixLen> voiceAt (float ratio)
    {
        auto v = std::make_unique<PVPitchShifterFixLen>();
        v->setSampleRate (44100.0f);
        v->setPitchRatio (ratio);
        v->update();
        v->clearState();
        return v;
    }

    // The sine through the voice, the first `skip` samples dropped.
    std::vector<double> shiftedSine (PhaseVocoderBase& v, double hz, double rate, int skip, int count)
    {
        std::vector<double> out ((size_t) count);
        for (int i = 0; i < skip + count; ++i)
        {
            double x = 0.5 * std::sin (2.0 * SignalMeasure::pi * hz * (double) i / rate);
            v.processMono (x);
            if (i >= skip)
                out[(size_t) (i - skip)] = x;
        }
        return out;
    }

    TEST (PhaseVocoder, FrameChosenByTheRatio)
    {
        struct Case
        {
            float ratio;
            int length, hop, resampled;
            float advance, gain; // gain 0: not checked
            bool rotated;
        };
        const float pi = 3.14159265f;
        const Case cases[] = {
            // gain r hop / (3/4 S): one over the overlap-added squared windows
            { 1.0f, 512, 128, 512, pi / 2, 0.66797f, false },
            { 0.5f, 1024, 256, 2048, pi / 2, 0.33366f, false },
            { 2.0f, 2048, 256, 1024, pi / 4, 0.66699f, true },
            { 1.0594631f, 2048, 483, 1933, 0.0f, 0.66663f, true },
            { 4.0f, 2048, 128, 512, pi / 8, 0.66699f, true },
            { 0.25f, 1024, 256, 4096, pi / 2, 0.16683f, false },
            { 0.9995f, 512, 128, 512, pi / 2, 0.0f, false },
            { 1.0005f, 512, 128, 511, pi / 2, 0.0f, false },
            { 0.998f, 1024, 256, 1026, pi / 2, 0.0f, false },
            { 1.001f, 2048, 511, 2045, 0.0f, 0.0f, true },
        };
        PVPitchShifterFixLen v;
        for (const auto& c : cases)
        {
            v.setPitchRatio (c.ratio);
            v.update();
            EXPECT_EQ (v.getFrameLength(), c.length) << c.ratio;
            EXPECT_EQ (v.getHop(), c.hop) << c.ratio;
            EXPECT_EQ (v.getResampledLength(), c.resampled) << c.ratio;
            EXPECT_EQ (v.isRotated(), c.rotated) << c.ratio;
            if (c.advance > 0.0f)
                EXPECT_NEAR (v.getPhaseAdvance(), c.advance, 1e-6f) << c.ratio;
            if (c.gain > 0.0f)
                EXPECT_NEAR (v.getOutputGain(), c.gain, 5e-5f) << c.ratio;
        }
        EXPECT_NEAR (v.getWindowSum (0), 255.50003f, 1e-3f);
        EXPECT_NEAR (v.getWindowSum (1), 511.49997f, 1e-3f);
        EXPECT_NEAR (v.getWindowSum (2), 1023.50116f, 2e-3f);
    }

    TEST (PhaseVocoder, DetuneVoiceFrameByRate)
    {
        const std::pair<float, int> cases[] = { { 44100.0f, 512 }, { 68100.0f, 512 }, { 88200.0f, 1024 }, { 176400.0f, 2048 } };
        for (const auto& [rate, length] : cases)
        {
            PVPitchShifter2 v (512, 4.0f, false);
            v.setSampleRate (rate);
            EXPECT_EQ (v.getFrameLength(), length) << rate;
            EXPECT_EQ (v.getHop(), length / 4) << rate;
        }
    }

    // The detune voice's gain is that of its ratio, whichever came first, the
    // rate or the ratio (the harmonizer sets the rate before the ratio at its
    // first prepare and after it at the next).
    TEST (PhaseVocoder, DetuneVoiceGainFollowsItsRatioWhateverTheOrder)
    {
        PVPitchShifter2 rateFirst (512, 4.0f, false), ratioFirst (512, 4.0f, false);
        rateFirst.setSampleRate (48000.0f);
        rateFirst.setPitchRatio (1.0293022f);
        rateFirst.update();
        ratioFirst.setPitchRatio (1.0293022f);
        ratioFirst.setSampleRate (48000.0f);
        ratioFirst.update();
        std::vector<float> w (512);
        const float sum = PhaseVocoderBase::buildWindow (w.data(), 512);
        EXPECT_EQ (rateFirst.getOutputGain(), PhaseVocoderBase::outputGain (512, sum, 1.0293022f, 4.0f));
        EXPECT_EQ (ratioFirst.getOutputGain(), rateFirst.getOutputGain());
        EXPECT_GT (rateFirst.getOutputGain(), PhaseVocoderBase::outputGain (512, sum, 1.0f, 4.0f));
    }

    TEST (PhaseVocoder, UnisonIsTheInputDelayedByTheFrameAndSilenceStaysExactlyZero)
    {
        // The impulse's height is the gain times the overlap-added squared window
        // at its place in the frames: sum over the four frames holding it.
        auto v = voiceAt (1.0f);
        std::vector<float> w (512);
        PhaseVocoderBase::buildWindow (w.data(), 512);
        const int at = 1000;
        double expected = 0.0;
        // The first frame completes with the 128th sample (the stream starts
        // filled with 384 zeros), so frames end at the samples 127 + 128 j; the
        // one ending at e holds the input samples e - 511 .. e.
        for (int end = 127; end < at + 512; end += 128)
            if (at >= end - 511 && at <= end)
                expected += (double) w[(size_t) (at - (end - 511))] * w[(size_t) (at - (end - 511))];
        expected *= v->getOutputGain();
        EXPECT_NEAR (expected, 1.0, 3e-3); // unity but for the windows' overlap ripple

        int peakAt = -1;
        double peak = 0.0, elsewhere = 0.0;
        for (int i = 0; i < 3000; ++i)
        {
            double x = i == at ? 1.0 : 0.0;
            v->processMono (x);
            if (std::abs (x) > peak)
            {
                if (peakAt >= 0)
                    elsewhere = std::max (elsewhere, peak);
                peak = std::abs (x);
                peakAt = i;
            }
            else
                elsewhere = std::max (elsewhere, std::abs (x));
        }
        EXPECT_EQ (peakAt, at + 512);
        EXPECT_NEAR (peak, expected, 1e-4);
        EXPECT_LT (elsewhere, 1e-5);

        for (float ratio : { 0.25f, 1.0f, 1.5f, 4.0f })
        {
            auto s = voiceAt (ratio);
            for (int i = 0; i < 10000; ++i)
            {
                double x = 0.0, y = 0.0;
                s->processStereo (x, y);
                ASSERT_EQ (x, 0.0) << ratio;
                ASSERT_EQ (y, 0.0) << ratio;
            }
        }
    }

    // A restart clears only what the frames since the last one can have
    // filled: after a long resampled frame (a quarter ratio fills 4352 values
    // of its streams) and a short one (unison, 512), each restart with a clear,
    // the long one plays exactly as in a new voice; so does the right channel
    // continued from the left after all that.
    TEST (PhaseVocoder, ARestartPlaysAsANewVoiceWhateverFramesCameBefore)
    {
        auto noise = [] (int i) { return std::sin (0.37 * i) * 0.5 + std::sin (0.011 * i * i) * 0.25; };
        auto restarted = voiceAt (0.25f);
        for (float ratio : { 0.25f, 1.0f })
        {
            restarted->setPitchRatio (ratio);
            restarted->update();
            restarted->clearState();
            for (int i = 0; i < 12000; ++i)
            {
                double x = noise (i), y = noise (i + 7);
                restarted->processStereo (x, y);
            }
        }
        restarted->setPitchRatio (0.25f);
        restarted->update();
        restarted->clearState();
        auto fresh = voiceAt (0.25f);
        for (int i = 0; i < 6000; ++i)
        {
            double a = noise (i), b = a;
            restarted->processMono (a);
            fresh->processMono (b);
            ASSERT_EQ (a, b) << i;
        }
        restarted->copyLeftStateToRight();
        fresh->copyLeftStateToRight();
        for (int i = 0; i < 6000; ++i)
        {
            double a = noise (i), b = noise (i + 3), c = a, d = b;
            restarted->processStereo (a, b);
            fresh->processStereo (c, d);
            ASSERT_EQ (a, c) << i;
            ASSERT_EQ (b, d) << i;
        }
    }

    TEST (PhaseVocoder, PhaseWrapsToThePrincipalValue)
    {
        const float twoPi = PhaseVocoderBase::twoPi;
        const std::pair<float, float> cases[] = { { -0.1f, -0.1f }, { 3.5f, 3.5f - twoPi }, { -3.5f, twoPi - 3.5f }, { 0.0f, 0.0f }, { 20.0f, 20.0f - 3 * twoPi } };
        for (const auto& [d, wrapped] : cases)
            EXPECT_NEAR (PhaseVocoderBase::wrapPhase (d), wrapped, 2e-6f) << d;
    }

    // The wrap runs twice per bin and frame with its own remainder: the same
    // floats as the library's fmod, over the phases a frame meets and beyond.
    TEST (PhaseVocoder, PhaseWrapMatchesTheLibraryRemainderBitForBit)
    {
        const float pi = PhaseVocoderBase::pi, twoPi = PhaseVocoderBase::twoPi;
        auto reference = [=] (float d) { return d >= 0.0f ? std::fmod (d + pi, twoPi) - pi : std::fmod (d - pi, twoPi) + pi; };
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::vector<float> phases = { 0.0f, -0.0f, pi, -pi, twoPi, -twoPi, 3 * pi, 1.0e-30f, -1.0e-30f, 16777215.0f,
                                      16777216.0f, -16777216.0f, 3.0e9f, std::nextafter (twoPi - pi, 0.0f) };
        for (int i = 0; i < 200000; ++i)
        {
            const float scale = std::pow (10.0f, 6.0f * unit (random) - 2.0f);
            phases.push_back ((unit (random) * 2.0f - 1.0f) * scale);
        }
        for (int k = -5000; k <= 5000; ++k)
            phases.push_back ((float) k * pi); // near the ties of the quotient
        for (float d : phases)
        {
            const float a = PhaseVocoderBase::wrapPhase (d), b = reference (d);
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << d << ": " << a << " vs " << b;
        }
    }

    // The frame's phase arithmetic: atan2, magnitude, sin and cos against the
    // library in double (angles over six decades of magnitude and on the axes,
    // phases up to 4000 rad; a frame meets at most about 1700), and the
    // vectorisable wrap against the library-exact one bit for bit.
    TEST (PhaseVocoder, PhaseArithmeticStaysWithinItsBounds)
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        auto angleGap = [] (double a, double b) { return std::abs (std::remainder (a - b, 2.0 * 3.141592653589793)); };
        std::vector<std::pair<float, float>> points = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f }, { -1.0f, 0.0f }, { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 1.0e-30f, -1.0f }, { 3.0e-19f, 1.0e-19f } };
        for (int i = 0; i < 300000; ++i)
        {
            const float scale = std::pow (10.0f, 3.0f * unit (random));
            points.push_back ({ unit (random) * scale, unit (random) * (i % 3 == 0 ? 1.0e-3f : 1.0f) * scale });
        }
        double atanError = 0.0, magnitudeError = 0.0, trigError = 0.0;
        for (const auto& [y, x] : points)
        {
            atanError = std::max (atanError, angleGap (PhaseArithmetic::atan2 (y, x), std::atan2 ((double) y, (double) x)));
            const double exact = std::hypot ((double) y, (double) x);
            if (exact > 0.0)
                magnitudeError = std::max (magnitudeError, std::abs (PhaseArithmetic::magnitude (y, x) - exact) / exact);
        }
        EXPECT_EQ (PhaseArithmetic::magnitude (0.0f, 0.0f), 0.0f);
        EXPECT_EQ (PhaseArithmetic::atan2 (0.0f, 0.0f), 0.0f);
        EXPECT_LT (atanError, 2.0e-6);
        EXPECT_LT (magnitudeError, 3.0e-7);

        std::vector<float> phases = { 0.0f, -0.0f, PhaseVocoderBase::pi, -PhaseVocoderBase::pi, 1.0e-30f, -1.0e-30f,
                                      16777000.0f, -16777000.0f };
        for (int k = -5000; k <= 5000; ++k)
            phases.push_back ((float) k * PhaseVocoderBase::pi); // near the ties of the quotient
        for (int i = 0; i < 300000; ++i)
            phases.push_back (unit (random) * std::pow (10.0f, 8.0f * std::abs (unit (random)) - 2.0f));
        for (float d : phases)
        {
            const float a = PhaseArithmetic::wrap (d), b = PhaseVocoderBase::wrapPhase (d);
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << d << ": " << a << " vs " << b;
            if (std::abs (d) < 4000.0f)
            {
                float s = 0.0f, c = 0.0f;
                PhaseArithmetic::sinCos (d, s, c);
                trigError = std::max ({ trigError, std::abs (s - std::sin ((double) d)), std::abs (c - std::cos ((double) d)) });
            }
        }
        EXPECT_LT (trigError, 2.0e-7);
    }

    // The frame's single-precision wrap against the double one, bit for bit,
    // over its whole range: around every multiple of the period the quotient
    // estimate can miss (64 floats either side of each), signed zeros, the ends
    // of the range, and values spread over all of it.
    TEST (PhaseVocoder, FloatWrapMatchesTheExactWrapBitForBit)
    {
        const float limit = PhaseArithmetic::wrapNearLimit;
        const float pi = PhaseVocoderBase::pi, twoPi = PhaseVocoderBase::twoPi;
        std::vector<float> phases = { 0.0f, -0.0f, pi, -pi, twoPi, -twoPi, 1.0e-30f, -1.0e-30f, limit, -limit };
        for (int n = 1; (float) n * twoPi - pi <= limit; ++n)
        {
            // s = pi + |d| near n periods: d near n 2 pi - pi, either sign.
            float d = (float) n * twoPi - pi;
            for (int i = 0; i < 64; ++i)
                d = std::nextafter (d, 0.0f);
            for (int i = 0; i < 128 && d <= limit; ++i, d = std::nextafter (d, limit))
            {
                phases.push_back (d);
                phases.push_back (-d);
            }
        }
        std::mt19937 random (23);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int i = 0; i < 300000; ++i)
            phases.push_back (unit (random) * std::pow (limit, std::abs (unit (random))));
        for (float d : phases)
        {
            const float a = PhaseArithmetic::wrapNear (d), b = PhaseArithmetic::wrap (d);
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << d << ": " << a << " vs " << b;
        }
    }

    TEST (PhaseVocoder, DetuneCentsGiveTheirRatio)
    {
        PVPitchShifterFixLenFourVoices v;
        const std::pair<int, float> cases[] = { { 50, 1.0293022f }, { -50, 0.9715319f }, { 0, 1.0f } };
        for (const auto& [cents, ratio] : cases)
        {
            v.detuneCents = cents;
            v.updateDetune();
            EXPECT_NEAR (v.getDetuneRatio(), ratio, 2e-7f) << cents;
        }
        v.detuneCents = 0;
        v.updateDetune();
        EXPECT_EQ (v.getDetuneRatio(), 1.0f);
    }

    // The shifted pitch lies between r (the phase advance) and N / floor(N / r)
    // (the resampled frame): frames of floor(N / r) samples laid a hop apart.
    TEST (PhaseVocoder, SinesShiftByTheIntervalInCents)
    {
        const int semitones[] = { -24, -12, -7, 7, 12, 24 };
        const double inputs[] = { 110.0, 440.0, 1000.0 };
        const double rates[] = { 44100.0, 48000.0, 96000.0 };
        std::printf ("voice pitch error in cents (measured vs 2^(s/12)), rows: rate / input Hz\n");
        for (int rateIndex = 0; rateIndex < 3; ++rateIndex)
            for (int inputIndex = 0; inputIndex < 3; ++inputIndex)
            {
                const double rate = rates[rateIndex], hz = inputs[inputIndex];
                std::printf ("%6.0f %6.0f:", rate, hz);
                for (int shiftIndex = 0; shiftIndex < 6; ++shiftIndex)
                {
                    const int s = semitones[shiftIndex];
                    if (! SanitizerBudget::plays (rateIndex * 3 + inputIndex, shiftIndex))
                    {
                        std::printf ("       ");
                        continue;
                    }
                    const float r = std::pow (2.0f, (float) s / 12.0f);
                    auto v = voiceAt (r);
                    v->setSampleRate ((float) rate);
                    const int n = v->getFrameLength();
                    const double frameRatio = (double) n / std::floor ((float) n / r);
                    const auto out = shiftedSine (*v, hz, rate, 8192, 65536);
                    const double measured = PitchMeasure::dominantFrequency (out, rate) / hz;
                    const double lo = std::min ((double) r, frameRatio), hi = std::max ((double) r, frameRatio);
                    const double slack = 0.05; // cents of measuring error
                    const double error = PitchMeasure::cents (measured / std::pow (2.0, s / 12.0));
                    std::printf (" %+6.2f", error);
                    EXPECT_GE (PitchMeasure::cents (measured / lo), -slack) << rate << " " << hz << " " << s;
                    EXPECT_LE (PitchMeasure::cents (measured / hi), slack) << rate << " " << hz << " " << s;
                    if (std::abs (s) == 7)
                        EXPECT_LT (std::abs (error), 1.2) << rate << " " << hz << " " << s;
                }
                std::printf ("\n");
            }
    }

    TEST (PhaseVocoder, OctavesOfA689HzSine)
    {
        for (const auto& [ratio, hz] : { std::pair<float, double> { 2.0f, 1378.0 }, { 0.5f, 344.5 } })
        {
            auto v = voiceAt (ratio);
            const auto out = shiftedSine (*v, 689.0, 44100.0, 8192, 32768);
            EXPECT_NEAR (PitchMeasure::dominantFrequency (out, 44100.0), hz, 0.05) << ratio;
        }
    }

    TEST (FourVoiceShifter, SilenceSmoothingAndDryDetune)
    {
        PVPitchShifterFixLenFourVoices v;
        v.setSampleRate (44100.0f);
        EXPECT_NEAR (v.getSmoothingCoefficient(), 0.98585343f, 1e-7f);
        v.gainTargets = { 0.0f, 0.0f, 0.0f, 0.0f };
        v.detuneLevelTarget = 1.0f;
        v.update();
        v.clearState();
        for (int i = 0; i < 5000; ++i)
        {
            double x = std::sin (0.01 * i);
            v.processSample (&x, 0.3);
            ASSERT_EQ (x, 0.0);
        }

        // Detune from the dry signal alone at 0 cents: the dry signal, 512 late.
        v.detuneFromDry = true;
        v.update();
        v.clearState();
        const int at = 700;
        int peakAt = -1;
        double peak = 0.0;
        for (int i = 0; i < 2000; ++i)
        {
            double x = 0.0;
            v.processSample (&x, i == at ? 1.0 : 0.0);
            if (std::abs (x) > peak)
            {
                peak = std::abs (x);
                peakAt = i;
            }
        }
        EXPECT_EQ (peakAt, at + 512);

        // Voices run mono: left and right voice outputs agree whatever the right input is.
        v.detuneFromDry = false;
        v.gainTargets = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (int k = 0; k < 4; ++k)
            v.voices[(size_t) k].setPitchRatio (0.5f + 0.4f * (float) k);
        v.update();
        v.clearState();
        for (int i = 0; i < 6000; ++i)
        {
            double l = std::sin (0.05 * i), r = std::cos (0.013 * i);
            v.processSampleStereo (&l, &r, 0.0, 0.0, true, 1, 1, 1, 1, 1, 1, 1, 1);
            ASSERT_EQ (l, r) << i;
        }
    }
} // namespace
