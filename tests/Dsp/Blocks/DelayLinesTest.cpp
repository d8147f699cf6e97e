// The delays' lines and small blocks: Gaussian noise (fixed sequence, its
// statistics and the clamp), the tape and smearing lines (sizes, limits,
// glides, delay in samples), the reverse line (sizes, the reversed chunk,
// where a click returns and at what gain) and the bit reducer.

#include "Dsp/Blocks/BitReducer.h"
#include "Dsp/Blocks/GaussianNoise.h"
#include "Dsp/Blocks/ReverseDelayLine.h"
#include "Dsp/Blocks/TapeDelayLines.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    TEST (GaussianNoise, FixedSequenceAndStatistics)
    {
        // The first values after seeding, the same on every build.
        GaussianNoise noise;
        const float first[4] = { noise.next(), noise.next(), noise.next(), noise.next() };
        GaussianNoise again;
        for (float v : first)
            EXPECT_EQ (again.next(), v);
        EXPECT_FLOAT_EQ (first[0], 0.12658051f);
        EXPECT_FLOAT_EQ (first[1], -0.14660957f);

        const int n = 400000;
        double sum = 0.0, squares = 0.0;
        int atEdge = 0;
        for (int i = 0; i < n; ++i)
        {
            const float v = noise.next();
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
            sum += v;
            squares += (double) v * v;
            atEdge += v == 1.0f || v == -1.0f;
        }
        const double mean = sum / n;
        EXPECT_NEAR (mean, 0.0, 0.005);
        // sigma 0.5 cut at two sigma: the clamped spread is a little under 0.5.
        EXPECT_NEAR (std::sqrt (squares / n - mean * mean), 0.5, 0.03);
        EXPECT_NEAR ((double) atEdge / n, 0.0455, 0.003);
    }

    //==============================================================================
    // Runs a mono line one sample at a time with a fixed lfo (and noise).
    template <class Line, class... Extra>
    std::vector<double> runImpulse (Line& line, int length, float lfo, Extra... extra)
    {
        std::vector<double> out ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0, tap = 0.0;
            line.process (&x, &tap, lfo, extra...);
            out[(size_t) i] = x;
        }
        return out;
    }

    template <class Line>
    void prepareLine (Line& line, float fs, float delayMs, float depthMs = 0.0f)
    {
        line.setSampleRate (fs);
        line.setMaxDelay (4000.0f);
        line.setDelay (delayMs);
        line.setDepth (depthMs);
        line.update();
        line.jumpToTargets();
    }

    int peakIndex (const std::vector<double>& x)
    {
        int best = 0;
        for (int i = 1; i < (int) x.size(); ++i)
            if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
                best = i;
        return best;
    }

    TEST (TapeDelayLines, SizesAndLimits)
    {
        ModulatingTapeDelayLine tape;
        ModulatingSmearingDelayLine smear;
        // Both lines size their ring alike: at the rate's default longest
        // delay, then at a longer one; the tape line clamps its delay to it.
        struct Step
        {
            float maxDelay; // 0: the one setSampleRate gives
            int bufferLength;
            float tapeLongest;
        };
        for (auto step : { Step { 0.0f, 93051, 2000.0f }, Step { 4000.0f, 185220, 4000.0f } })
        {
            for (WanderingDelayLine* line : { (WanderingDelayLine*) &tape, (WanderingDelayLine*) &smear })
            {
                if (step.maxDelay > 0.0f)
                    line->setMaxDelay (step.maxDelay);
                else
                    line->setSampleRate (44100.0f);
                EXPECT_EQ (line->getBufferLength(), step.bufferLength) << (line == &tape ? "tape" : "smear");
            }
            tape.setDelay (5000.0f);
            EXPECT_EQ (tape.getDelay(), step.tapeLongest);
        }
        // The tape line's shortest delay is 1 / fs ms; the smearing line has no floor.
        tape.setDelay (0.0f);
        EXPECT_EQ (tape.getDelay(), 1.0f / 44100.0f);
        smear.setDelay (0.0f);
        EXPECT_EQ (smear.getDelay(), 0.0f);
    }

    // A tape glide lasts three times the new delay and lands exactly on it; the
    // smearing line takes its fixed length for any change. A target below one
    // sample still moves (at least one sample of glide).
    TEST (TapeDelayLines, Glides)
    {
        struct Case
        {
            bool tape;
            float from, to;
            int length;
        };
        const Case cases[] = {
            { true, 100.0f, 400.0f, 52920 },
            { true, 400.0f, 100.0f, 13230 },
            { true, 500.0f, 0.0f, 1 },
            { false, 100.0f, 400.0f, 32768 }, // 44.1 kHz is in the second rate band
            { false, 400.0f, 0.0f, 32768 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.length);
            ModulatingTapeDelayLine tape;
            ModulatingSmearingDelayLine smear;
            WanderingDelayLine& line = c.tape ? (WanderingDelayLine&) tape : (WanderingDelayLine&) smear;
            prepareLine (line, 44100.0f, c.from);
            line.setDelay (c.to);
            line.startDelayGlide();
            EXPECT_EQ (line.getDelayGlideLength(), c.length);
            for (int i = 0; i < c.length - 1; ++i)
            {
                double x = 0.0, t = 0.0;
                if (c.tape)
                    tape.process (&x, &t, 0.0f, 0.0f);
                else
                    smear.process (&x, &t, 0.0f);
            }
            if (c.length > 1)
                EXPECT_NE (line.getGlidedDelay(), line.getDelay());
            double x = 0.0, t = 0.0;
            if (c.tape)
                tape.process (&x, &t, 0.0f, 0.0f);
            else
                smear.process (&x, &t, 0.0f);
            EXPECT_EQ (line.getGlidedDelay(), line.getDelay());
        }
    }

    // Delay in samples, with the LFO x depth added; the tap carries the same read.
    TEST (TapeDelayLines, DelayInSamples)
    {
        struct Case
        {
            float fs, delayMs, depthMs, lfo;
            int expected;
        };
        const Case cases[] = {
            { 44100.0f, 10.0f, 0.0f, 0.0f, 441 },
            { 48000.0f, 500.0f, 0.0f, 0.0f, 24000 },
            { 48000.0f, 100.0f, 10.0f, 1.0f, 5280 },
            { 96000.0f, 4000.0f, 0.0f, 0.0f, 384000 },
        };
        for (const auto& c : cases)
        {
            ModulatingTapeDelayLine line;
            prepareLine (line, c.fs, c.delayMs, c.depthMs);
            const auto out = runImpulse (line, c.expected + 10, c.lfo, 0.0f);
            EXPECT_EQ (peakIndex (out), c.expected) << c.delayMs;
            EXPECT_NEAR (out[(size_t) c.expected], 1.0, 0.05); // the read point is single precision
        }

        // The smear wanders around the delay: the echo stays within 5 % of it.
        ModulatingSmearingDelayLine smear;
        prepareLine (smear, 44100.0f, 200.0f);
        const auto out = runImpulse (smear, 10000, 0.0f);
        EXPECT_NEAR (peakIndex (out), 8820, 8820 * 0.05);
    }

    TEST (TapeDelayLines, StereoWithEqualInputsGivesEqualChannels)
    {
        ModulatingSmearingDelayLine line;
        prepareLine (line, 48000.0f, 20.0f, 5.0f);
        for (int i = 0; i < 5000; ++i)
        {
            const double in = std::sin (0.01 * i);
            double l = in, r = in, tl = 0.0, tr = 0.0;
            const float lfo = 0.5f + 0.5f * (float) std::sin (0.001 * i);
            line.processStereo (&l, &r, &tl, &tr, lfo, lfo);
            ASSERT_EQ (l, r);
            ASSERT_EQ (tl, l);
        }
    }

    //==============================================================================
    TEST (ReverseDelayLine, SizesHoldTwoDelaysAndTheDepth)
    {
        ModulatingReverseDelayLine line;
        line.setSampleRate (44100.0f);
        line.setDelay (800.0f);
        EXPECT_EQ (line.getDelay(), 500.0f);
        line.setMaxDelay (4000.0f);
        // 2 x 4000 + 100 + 10 ms: a head walking back while the writer walks on
        // reaches twice the delay behind the newest sample.
        EXPECT_EQ (line.getBufferLength(), 357651);
        line.setDelay (800.0f);
        EXPECT_EQ (line.getDelay(), 800.0f);
    }

    // A ramp comes out descending within each chunk.
    TEST (ReverseDelayLine, ChunksPlayBackwards)
    {
        ModulatingReverseDelayLine line;
        prepareLine (line, 44100.0f, 10.0f); // chunks of 441 + 1 samples
        std::vector<double> out;
        for (int i = 0; i < 442 * 4; ++i)
        {
            double x = (double) i, tap = 0.0;
            line.process (&x, &tap, 0.0f);
            if (i > 0 && i >= 442 * 2)
                out.push_back (x / std::max ((double) line.getWindowGain(), 1e-30));
            if (i >= 441)
                ASSERT_NEAR (tap, (double) (i - 441), 1e-3); // the forward tap (single-precision read point)
        }
        int falling = 0, steps = 0;
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i] != 0.0 && out[i - 1] != 0.0)
            {
                ++steps;
                falling += out[i] < out[i - 1];
            }
        EXPECT_GT (steps, 800);
        EXPECT_EQ (falling, steps);
    }

    // A click d samples before a chunk starts returns 2d + 1 samples later, at
    // the window's gain there; the output is 0 at every chunk boundary.
    TEST (ReverseDelayLine, ClickReturnsAtTwiceItsDistanceWithTheWindowGain)
    {
        const int window = 441; // 10 ms at 44.1 kHz
        for (const int d : { 0, 1, 100, 220, 300, 440 })
        {
            ModulatingReverseDelayLine line;
            prepareLine (line, 44100.0f, 10.0f);
            // The first chunk starts at sample window + 1 (after one chunk of
            // the empty line), its newest sample being sample window.
            const int click = window - d;
            std::vector<double> out;
            for (int i = 0; i < 3 * (window + 1); ++i)
            {
                double x = i == click ? 1.0 : 0.0, tap = 0.0;
                line.process (&x, &tap, 0.0f);
                out.push_back (x);
            }
            const int expectedAt = click + 2 * d + 1;
            const double p = (double) d / window - 0.5;
            const double gain = 1.0 - 4.0 * p * p;
            for (int i = 0; i < (int) out.size(); ++i)
                if (i == expectedAt)
                    EXPECT_NEAR (out[(size_t) i], gain, 1e-6) << d;
                else
                    EXPECT_EQ (out[(size_t) i], 0.0) << d << " at " << i;
        }
    }

    // Chunks shorter than 10 ms play at a level in proportion to their length:
    // a click comes back scaled by the window and by length / 441 at 44.1 kHz.
    TEST (ReverseDelayLine, ShortChunksPlayInProportionToTheirLength)
    {
        for (const float ms : { 1.0f, 5.0f, 9.0f })
        {
            ModulatingReverseDelayLine line;
            prepareLine (line, 44100.0f, ms);
            const int window = line.getWindowLength();
            const int d = window / 3;
            const int click = window - d; // the first chunk starts at window + 1
            double found = 0.0;
            for (int i = 0; i < 3 * (window + 1); ++i)
            {
                double x = i == click ? 1.0 : 0.0, tap = 0.0;
                line.process (&x, &tap, 0.0f);
                if (i == click + 2 * d + 1)
                    found = x;
            }
            const double p = (double) d / window - 0.5;
            EXPECT_NEAR (found, (1.0 - 4.0 * p * p) * window / 441.0, 1e-6) << ms;
        }
    }

    // Leaving Delay 0, the delay glides up through chunks a few samples long:
    // no sample-to-sample step of the reversed echo exceeds what the 10 ms chunk
    // of a full-scale sine can make (its window's slope and the sine's own).
    TEST (ReverseDelayLine, LeavingZeroDelayDoesNotBuzz)
    {
        const float rate = 44100.0f;
        ModulatingReverseDelayLine line;
        prepareLine (line, rate, 0.0f);
        line.setDelay (500.0f);
        line.startDelayGlide();
        double previous = 0.0, steepest = 0.0;
        const double w = 2.0 * 3.141592653589793 * 110.0 / rate;
        for (int i = 0; i < 40000; ++i)
        {
            double x = std::sin (w * i), tap = 0.0;
            line.process (&x, &tap, 0.0f);
            steepest = std::max (steepest, std::abs (x - previous));
            previous = x;
        }
        EXPECT_LT (steepest, 4.0 / 441.0 + w);
    }

    TEST (ReverseDelayLine, ZeroDelayIsSilentAndTheTapIsTheInput)
    {
        ModulatingReverseDelayLine line;
        prepareLine (line, 44100.0f, 0.0f);
        for (int i = 0; i < 100; ++i)
        {
            double x = std::sin (0.1 * i), tap = 0.0;
            const double in = x;
            line.process (&x, &tap, 0.3f);
            EXPECT_EQ (x, 0.0);
            EXPECT_NEAR (tap, in, 1e-12);
        }
    }

    //==============================================================================
    TEST (BitReducer, TwelveBits)
    {
        BitReducer r;
        r.setBits (12);
        // Until update the step is 2^-23.
        double x = 0.001;
        r.processMono (x);
        EXPECT_EQ (x, std::round (std::tanh (0.001) * 8388608.0) / 8388608.0);
        r.update();

        struct Case
        {
            double in, out;
        };
        const Case cases[] = { { 0.0, 0.0 }, { 0.001, 2.0 / 2048.0 }, { 10.0, 1.0 }, { -10.0, -1.0 }, { 0.5, 946.0 / 2048.0 } };
        for (const auto& c : cases)
        {
            double y = c.in;
            r.processMono (y);
            EXPECT_EQ (y, c.out) << c.in;
        }
        for (double v = -20.0; v <= 20.0; v += 0.0137)
        {
            double y = v;
            r.processMono (y);
            ASSERT_LE (std::abs (y), 1.0);
            ASSERT_EQ (y * 2048.0, std::round (y * 2048.0));
        }
        double big = std::numeric_limits<double>::max(), nan = std::nan ("");
        r.processStereo (big, nan);
        EXPECT_EQ (big, 1.0);
        EXPECT_EQ (nan, 0.0);
    }
} // namespace
