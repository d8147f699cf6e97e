// The Doppler pitch shifter: its ratio, sweep and line at the published
// points, its delay at ratio 1 (an impulse read back by one tap), and a
// 1 kHz tone coming out at 2 kHz for an octave up.

#include "Dsp/Effects/Reverb/DopplerPitchShifter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr double pi = 3.14159265358979323846;

    // Settings go in before update() and clearState() comes last, so one shifter can be set up
    // again within a test; the silence check further down relies on the earlier impulse being
    // gone.
    void setUp (DopplerPitchShifter& s, float fs, float semitones, float fine, float baseDelay, float feedback)
    {
        s.setSampleRate (fs);
        s.setSemitones (semitones);
        s.setFine (fine);
        s.setBaseDelay (baseDelay);
        s.setFeedback (feedback);
        s.update();
        s.clearState();
    }

    TEST (DopplerPitchShifter, RatioSweepAndLine)
    {
        DopplerPitchShifter s;
        setUp (s, 44100.0f, 12.0f, 0.5f, 0.075f, 0.25f);
        EXPECT_NEAR (s.getRatio(), 2.0000012, 1e-6);
        EXPECT_NEAR (s.getSweepLength(), 17640.02, 0.01);
        // Halving a floating-point value is exact here, so both tap offsets can be compared for
        // equality.
        EXPECT_EQ (s.getTapAOffset(), s.getSweepLength());
        EXPECT_EQ (s.getTapBOffset(), s.getSweepLength() / 2);
        EXPECT_NEAR (s.getBaseDelaySamples(), 3307.5, 1e-3); // a single-precision product

        struct Case
        {
            float semitones, fine;
            double ratio;
        };
        // Fine has its centre at 0.5, and its ends give about 2^(11/12) and 2^(13/12), a semitone
        // either way. The semitone setting loses its fraction towards zero: 12.9 acts as 12 and
        // -12.9 as -12, where rounding down would give -13 and a ratio near 0.472.
        for (const auto& c : { Case { 12.0f, 0.0f, 1.8877496 }, Case { 12.0f, 1.0f, 2.1189275 }, Case { 12.9f, 0.5f, 2.0000012 },
                               Case { -12.9f, 0.5f, 0.5 } })
        {
            setUp (s, 44100.0f, c.semitones, c.fine, 0.075f, 0.0f);
            EXPECT_NEAR (s.getRatio(), c.ratio, 2e-6) << c.semitones << " " << c.fine;
        }

        // One second asks for 44100 samples, more than the 32768 the line holds at this rate, so
        // the delay stops at length - 1.
        setUp (s, 44100.0f, 12.0f, 0.5f, 1.0f, 0.0f);
        EXPECT_DOUBLE_EQ (s.getBaseDelaySamples(), 32767.0); // clamped inside the line

        struct Line
        {
            float rate;
            int length;
        };
        // The length follows setSampleRate() without an update().
        for (const auto& l : { Line { 22050.0f, 16384 }, Line { 44100.0f, 32768 }, Line { 48000.0f, 32768 }, Line { 96000.0f, 65536 },
                               Line { 192000.0f, 131072 }, Line { 384000.0f, 262144 } })
        {
            s.setSampleRate (l.rate);
            EXPECT_EQ (s.getBufferLength(), l.length) << l.rate;
        }
    }

    TEST (DopplerPitchShifter, AtRatioOneOneTapDelays)
    {
        DopplerPitchShifter s;
        setUp (s, 44100.0f, 0.0f, 0.5f, 0.01f, 0.0f);
        EXPECT_NEAR (s.getSweepLength(), 44.1, 1e-9);
        // 441 + 22.05 - 1 = 462.05, so linear interpolation splits the impulse into 0.95 at sample
        // 462 and 0.05 at 463.
        const double delay = s.getBaseDelaySamples() + s.getSweepLength() / 2 - 1; // 462.05
        const int whole = (int) delay;
        const double frac = delay - whole;
        // 600 samples also reach past a tap at the full sweep, near 484, so a leak from it would
        // fail the zero expectation.
        for (int i = 0; i < 600; ++i)
        {
            double x = i == 0 ? 1.0 : 0.0;
            s.process (x);
            const double expected = i == whole ? 1.0 - frac : i == whole + 1 ? frac
                                                                             : 0.0;
            ASSERT_NEAR (x, expected, 1e-9) << i;
        }

        // Silence in, no feedback: exactly silence out.
        setUp (s, 48000.0f, 12.0f, 0.5f, 0.075f, 0.0f);
        for (int i = 0; i < 10000; ++i)
        {
            double l = 0.0, r = 0.0;
            s.processStereo (l, r);
            ASSERT_EQ (l, 0.0);
            ASSERT_EQ (r, 0.0);
        }
    }

    TEST (DopplerPitchShifter, OctaveUpMovesOneKilohertzToTwo)
    {
        const double fs = 44100.0;
        DopplerPitchShifter s;
        setUp (s, (float) fs, 12.0f, 0.5f, 0.075f, 0.0f);
        std::vector<double> y;
        // The dropped first half second, 22050 samples, exceeds base delay plus sweep, 3307.5 +
        // 17640, so the line's filling stays out of the measurement.
        for (int i = 0; i < (int) fs * 2; ++i)
        {
            double x = std::sin (2 * pi * 1000.0 * i / fs);
            s.process (x);
            if (i >= (int) fs / 2)
                y.push_back (x);
        }
        // One DFT term under a Hann window; a sine of amplitude A at hz sums to about A N / 4.
        auto component = [&] (double hz) {
            std::complex<double> sum = 0.0;
            for (size_t i = 0; i < y.size(); ++i)
            {
                const double w = 0.5 - 0.5 * std::cos (2 * pi * (double) i / (double) y.size());
                sum += w * y[i] * std::polar (1.0, -2 * pi * hz * (double) i / fs);
            }
            return std::abs (sum);
        };
        EXPECT_GT (component (2000.0), 20.0 * component (1000.0));
        // A full-level tone gives about N / 4, so N / 8 asks for half the input's amplitude.
        EXPECT_GT (component (2000.0), 0.25 * (double) y.size() / 2); // most of the level at 2 kHz
    }
} // namespace
