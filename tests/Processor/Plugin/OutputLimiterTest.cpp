/*
 * Drives a stereo limiter with built-in signals and checks its delay, its ceiling, its on/off ramp
 * and its numerical drift. The tests overwrite their sample vectors in place, so a test that needs
 * the input afterwards keeps a copy. Most set the rate, clear the state, choose the on/off target
 * and jump to it before the first block; the switching tests call startRamp instead, so that the
 * mix moves gradually. Expected values come from closed formulas for steady signals, from a fixed
 * bound for loud ones, and in the last test from a second, slower limiter that is fed the same
 * samples.
 */
#include <gtest/gtest.h>
#include "Processor/Plugin/OutputLimiter.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // A limiter prepared as the processor does it, settled on (or off).
    void prepareSettled (OutputLimiter& limiter, float fs, bool on)
    {
        // setOn just names the target, and jumpToTarget then takes it at once. Without the jump
        // the first samples could be a mix of plain and limited signal, and the exact checks on
        // the first outputs would not hold.
        limiter.setSampleRate (fs);
        limiter.reset();
        limiter.setOn (on ? 1.0f : 0.0f);
        limiter.jumpToTarget();
    }

    // Runs a stereo signal (same on both channels unless right is given)
    // through in blocks of blockSize.
    void run (OutputLimiter& limiter, std::vector<float>& left, std::vector<float>& right, int blockSize)
    {
        // The vectors are overwritten with the output. right must be at least as long as left, and
        // blockSize must be positive or start would not advance.
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            // The last block may be short: 48000 samples in blocks of 4096 give 11 full blocks and
            // one of 2944.
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            limiter.processStereo (left.data() + start, right.data() + start, n);
        }
    }

    // The ceiling is -0.1 dB, about 0.98855; with 0.01 dB of tolerance the bound is about 0.98969.
    const double ceilingPlusTolerance = std::pow (10.0, -0.1 / 20.0) * std::pow (10.0, 0.01 / 20.0);

    TEST (OutputLimiter, WindowAndLatencyByRateBand)
    {
        struct Case
        {
            float fs;
            int window;
        };
        // Most rates come in pairs, the lowest rate of a band and a usual rate inside it. 23024
        // and 23025 straddle a band edge, where the window goes from 11 to 12, and 384000 shows
        // that it stays at 96 above the last edge.
        const Case cases[] = {
            { 22050.0f, 11 },
            { 23024.0f, 11 },
            { 23025.0f, 12 },
            { 32000.0f, 12 },
            { 34050.0f, 22 },
            { 44100.0f, 22 },
            { 46000.0f, 24 },
            { 48000.0f, 24 },
            { 68000.0f, 44 },
            { 88200.0f, 44 },
            { 92000.0f, 48 },
            { 96000.0f, 48 },
            { 136200.0f, 88 },
            { 176400.0f, 88 },
            { 184200.0f, 96 },
            { 192000.0f, 96 },
            { 384000.0f, 96 },
        };
        for (const auto& c : cases)
        {
            OutputLimiter limiter;
            limiter.setSampleRate (c.fs);
            EXPECT_EQ (limiter.getWindowLength(), c.window) << c.fs;
            // A sample leaves when it is the oldest in the window, so the delay is one less than
            // the length: 24 samples at 48000 give a latency of 23.
            EXPECT_EQ (limiter.getLatency(), c.window - 1) << c.fs;
            EXPECT_LE (limiter.getWindowLength(), OutputLimiter::maxWindowLength);
        }
    }

    TEST (OutputLimiter, ConstantSignalComesOutDelayedAtTheCeiling)
    {
        for (float fs : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        {
            OutputLimiter limiter;
            prepareSettled (limiter, fs, true);
            const int latency = limiter.getLatency();
            std::vector<float> left (4096, 0.5f), right (4096, 0.5f);
            run (limiter, left, right, 64);

            // 0.5 is below full scale, so the limiting gain stays at 1 and the ceiling factor
            // alone remains: 0.5 * 0.98855 = 0.49428.
            const double expected = 0.5 * std::pow (10.0, -0.1 / 20.0);
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (left[(size_t) i], 0.0f) << fs << " sample " << i; // the cleared delay line
            for (size_t i = (size_t) latency; i < left.size(); ++i)
            {
                ASSERT_NEAR (left[i], expected, 1e-6) << fs << " sample " << i;
                ASSERT_EQ (left[i], right[i]);
            }
        }
    }

    TEST (OutputLimiter, InactiveLimiterLeavesTheBlockUntouched)
    {
        OutputLimiter limiter;
        prepareSettled (limiter, 48000.0f, false);
        EXPECT_FALSE (limiter.isActive());
        std::vector<float> left (256), right (256);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The sine reaches its peak of 3.0 near sample 157, well over the ceiling, so any
            // limiting, delay or ceiling gain would show in the exact comparison below.
            left[i] = 3.0f * std::sin (0.01f * (float) i);
            right[i] = -left[i];
        }
        auto l = left, r = right;
        limiter.processStereo (l.data(), r.data(), 256);
        EXPECT_EQ (l, left);
        EXPECT_EQ (r, right);
    }

    // Once fully on, loud random, spiky and stepped signals stay within the
    // ceiling (+0.01 dB) at every rate band and block size.
    TEST (OutputLimiter, OutputStaysWithinTheCeiling)
    {
        // The fixed seed makes the signals repeatable. The noise and the spikes draw from the same
        // generator, so reordering these blocks or adding a draw changes the signals after it.
        std::mt19937 rng (1234);
        std::normal_distribution<float> gaussian (0.0f, 1.0f);
        std::uniform_real_distribution<float> uniform (0.0f, 1.0f);

        const int length = 48000;
        std::vector<std::vector<float>> signals;

        { // loud noise, 12 dB over full scale, with a swelling envelope
            std::vector<float> s ((size_t) length);
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = 4.0f * gaussian (rng) * (0.2f + 0.8f * (float) i / (float) length);
            signals.push_back (s);
        }
        { // sparse spikes of random height over quiet noise
            std::vector<float> s ((size_t) length);
            for (int i = 0; i < length; ++i)
            {
                s[(size_t) i] = 0.01f * gaussian (rng);
                // About 96 of the 48000 samples become spikes, with heights from 1 to 31 and
                // either sign.
                if (uniform (rng) < 0.002f)
                    s[(size_t) i] = (uniform (rng) < 0.5f ? -1.0f : 1.0f) * (1.0f + 30.0f * uniform (rng));
            }
            signals.push_back (s);
        }
        { // single-sample spikes after long silences, and bursts of two
            std::vector<float> s ((size_t) length, 0.0f);
            // Ten pairs, the last at 43993 and 43996. The second spike is larger and arrives while
            // the first is still inside even the shortest window of 11 samples, so the gain has to
            // drop again during a reduction. A changed length or step must keep i + 3 inside the
            // vector.
            for (int i = 1000; i < length; i += 4777)
            {
                s[(size_t) i] = 16.0f;
                s[(size_t) i + 3] = -24.0f;
            }
            signals.push_back (s);
        }
        { // steps from 0.1 to 2.0 and back
            std::vector<float> s ((size_t) length);
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = ((i / 3000) % 2 == 0) ? 0.1f : 2.0f;
            signals.push_back (s);
        }
        { // a loud low sine and a hot square at full scale
            std::vector<float> s ((size_t) length);
            // The sum peaks near 7. The same samples are used at every rate, so 82.41 Hz holds for
            // 48000 only.
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = 6.0f * std::sin (2.0f * 3.14159265f * 82.41f * (float) i / 48000.0f)
                                + ((i / 37) % 2 == 0 ? 1.0f : -1.0f);
            signals.push_back (s);
        }

        for (float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (int blockSize : { 1, 128, 4096 })
                for (size_t k = 0; k < signals.size(); ++k)
                {
                    OutputLimiter limiter;
                    prepareSettled (limiter, fs, true);
                    auto left = signals[k];
                    std::vector<float> right (left.size());
                    // The right channel has the opposite sign and half the level, so the left one
                    // sets the peak and a mix-up of the channels would change the output.
                    for (size_t i = 0; i < left.size(); ++i)
                        right[i] = -0.5f * left[i];
                    run (limiter, left, right, blockSize);

                    double worst = 0.0;
                    for (size_t i = 0; i < left.size(); ++i)
                        worst = std::max (worst, (double) std::max (std::abs (left[i]), std::abs (right[i])));
                    EXPECT_LE (worst, ceilingPlusTolerance) << "rate " << fs << " block " << blockSize << " signal " << k;
                }
    }

    TEST (OutputLimiter, GainFallsBeforeAStepLeavesTheDelayLine)
    {
        OutputLimiter limiter;
        prepareSettled (limiter, 48000.0f, true);
        const int latency = limiter.getLatency();
        const double ceiling = std::pow (10.0, -0.1 / 20.0);

        // With a latency of 23 the step enters at sample 2000 and leaves at 2023, so output 2022
        // is the last quiet one.
        const int stepAt = 2000;
        std::vector<float> left (48000), right;
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = (int) i < stepAt ? 0.1f : 2.0f;
        right = left;
        run (limiter, left, right, 128);

        // Just before the step comes out, the quiet signal is already turned down.
        const size_t lastQuiet = (size_t) (stepAt + latency - 1);
        // Output 1999 is computed before the step has entered, so its gain must still be 1.
        EXPECT_NEAR (left[(size_t) (stepAt - 1)], 0.1 * ceiling, 1e-6);
        EXPECT_LT (left[lastQuiet], 0.1 * ceiling * 0.75);
        // The input is positive throughout, so no magnitude is needed; the tiny factor leaves room
        // for rounding to float.
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_LE (left[i], ceiling * 1.0000001) << i;
        // The release brings the window mean down to 2: the output settles at the ceiling.
        EXPECT_NEAR (left.back(), ceiling, 1e-3);
    }

    TEST (OutputLimiter, SwitchingOnRampsFromThePlainToTheLimitedSignal)
    {
        OutputLimiter limiter;
        prepareSettled (limiter, 48000.0f, false);
        limiter.setOn (1.0f);
        limiter.startRamp();
        // 1200 samples are 25 ms at 48000. In blocks of 100 the ramp spans 12 calls, so its state
        // has to carry over from block to block.
        ASSERT_EQ (limiter.getRampLength(), 1200);
        const int latency = limiter.getLatency();
        const double ceiling = std::pow (10.0, -0.1 / 20.0);

        std::vector<float> left (2000, 0.5f), right (2000, 0.5f);
        run (limiter, left, right, 100);
        for (int i = 0; i < 2000; ++i)
        {
            // The first sample already takes one step of the ramp, so the mix is 1 at sample 1199.
            // At sample 599 it is 0.5, giving 0.5 * 0.5 + 0.5 * 0.49428 = 0.49714.
            const double mix = std::min (1.0, (double) (i + 1) / 1200.0);
            const double limited = i < latency ? 0.0 : 0.5 * ceiling; // the delay line starts cleared
            // The plain part is not delayed: during the first 23 samples the limited part is 0 and
            // the output is (1 - mix) * 0.5.
            const double expected = (1.0 - mix) * 0.5 + mix * limited;
            ASSERT_NEAR (left[(size_t) i], expected, 1e-6) << i;
        }
        EXPECT_FALSE (limiter.isRamping());
        EXPECT_EQ (limiter.getMix(), 1.0);
    }

    TEST (OutputLimiter, SwitchingOffRampsThenTurnsInactiveAtTheEndOfThatBlock)
    {
        // Rates whose ramp steps do and do not sum exactly to the target.
        for (float fs : { 44100.0f, 48000.0f, 96000.0f })
        {
            SCOPED_TRACE (fs);
            OutputLimiter limiter;
            prepareSettled (limiter, fs, true);
            // Fills the delay line first, so that the limited part is 0.25 * ceiling from the
            // first sample of the ramp.
            std::vector<float> warm (512, 0.25f), warmR (512, 0.25f);
            run (limiter, warm, warmR, 512);

            limiter.setOn (0.0f);
            limiter.startRamp();
            const int length = limiter.getRampLength();
            // The extra 100 samples check that the rest of the block is plain once the mix has
            // reached 0.
            const int blockLength = length + 100;
            std::vector<float> left ((size_t) blockLength, 0.25f), right ((size_t) blockLength, 0.25f);
            // One block longer than the ramp: the mix reaches 0 at sample length - 1.
            limiter.processStereo (left.data(), right.data(), blockLength);
            const double ceiling = std::pow (10.0, -0.1 / 20.0);
            for (int i = 0; i < blockLength; ++i)
            {
                const double mix = std::max (0.0, 1.0 - (double) (i + 1) / (double) length);
                ASSERT_NEAR (left[(size_t) i], (1.0 - mix) * 0.25 + mix * 0.25 * ceiling, 1e-6) << i;
            }
            EXPECT_FALSE (limiter.isActive());
            EXPECT_FALSE (limiter.isRamping());

            // Exact equality, with a different sign on each channel, shows that neither gain nor
            // delay remains.
            std::vector<float> after (64, 0.7f), afterR (64, -0.7f);
            limiter.processStereo (after.data(), afterR.data(), 64);
            EXPECT_EQ (after, std::vector<float> (64, 0.7f));
            EXPECT_EQ (afterR, std::vector<float> (64, -0.7f));

            // And on again: the ramp ends exactly on.
            limiter.setOn (1.0f);
            limiter.startRamp();
            std::vector<float> on ((size_t) blockLength, 0.25f), onR ((size_t) blockLength, 0.25f);
            limiter.processStereo (on.data(), onR.data(), blockLength);
            EXPECT_FALSE (limiter.isRamping());
            EXPECT_EQ (limiter.getMix(), 1.0);
        }
    }

    TEST (OutputLimiter, FirstStartTakesTheTargetWithoutARamp)
    {
        // As when "LimiterOn" is restored before the first prepare.
        OutputLimiter limiter;
        // No sample rate has been set yet, so startRamp has to take the target directly, and the
        // later setSampleRate must not undo it.
        limiter.setOn (1.0f);
        limiter.startRamp();
        EXPECT_TRUE (limiter.isActive());
        EXPECT_EQ (limiter.getMix(), 1.0);
        limiter.setSampleRate (44100.0f);
        std::vector<float> left (64, 0.5f), right (64, 0.5f);
        limiter.processStereo (left.data(), right.data(), 64);
        // Any share of the plain signal would leave part of 0.5 here; 0 means the output comes
        // wholly from the empty delay line. Sample 63 lies past the latency of 21.
        EXPECT_EQ (left[0], 0.0f);
        EXPECT_NEAR (left[63], 0.5 * limiter.getCeilingGain(), 1e-6);
    }

    // The limiter settled on, written the plain way: the window maximum and
    // the mean re-scanned and re-summed over the whole window every sample.
    // The running forms must follow it.
    class PlainLimiter
    {
    public:
        explicit PlainLimiter (float fs)
            : n (OutputLimiter::windowLengthFor (fs))
        {
            // Chosen so that d to the power n + 1 is 1/101. For n = 24, d is about 0.8314 and
            // attack about 0.1686.
            const double d = std::pow (1.0 / 101.0, 1.0 / ((double) n + 1.0));
            attack = 1.0 - d;
            double sum = 0.0;
            for (int k = 2; k <= n + 1; ++k)
                sum += std::pow (d, (double) k);
            // The mean of d^2 to d^(n+1), about 0.169 for n = 24. Each term is below 1, so 1 -
            // compensation stays positive and can be divided by in process.
            compensation = sum / (double) n;
            // A time constant of 0.1 s: at 48000 the envelope keeps about 0.99979 of its distance
            // to the target per sample.
            release = std::exp (-1.0 / (0.1 * (double) fs));
            ceiling = std::exp ((double) -0.011512926f);
        }

        void process (float& left, float& right)
        {
            const size_t p = (size_t) position;
            // Silence enters as 1.0e-20 rather than 0, while a sample of ordinary size rounds back
            // to itself.
            inL[p] = (double) (left + 1.0e-20f);
            inR[p] = (double) (right + 1.0e-20f);
            const double peak = std::max (std::abs (inL[p]), std::abs (inR[p]));
            // A peak above the average is raised to make up for the lag of the mean; average is
            // still the value from the previous sample. With n = 24, a peak of 2 on an average of
            // 0 is stored as about 2.41. At or below the average the peak is stored as it is.
            peaks[p] = std::max (peak, (peak - compensation * average) / (1.0 - compensation));
            double m = 0.0, sum = 0.0;
            for (int k = 0; k < n; ++k)
                m = std::max (m, peaks[at (k)]);
            // The coefficient is the share of the old envelope that is kept, so the small attack
            // value follows a rise quickly and the release value, close to 1, falls slowly.
            const double c = m > average ? attack : release;
            envelope[p] = c * envelope[at (1)] + (1.0 - c) * m;
            for (int k = 0; k < n; ++k)
                sum += envelope[at (k)];
            // Must come after the new envelope value is stored, since that value belongs to this
            // window.
            average = sum / (double) n;
            // An average of 2 gives a gain of 0.5. An average of 0 gives an infinite quotient,
            // which min turns into 1.
            const double gain = std::min (1.0, 1.0 / average);
            left = (float) (gain * inL[at (n - 1)] * ceiling);
            right = (float) (gain * inR[at (n - 1)] * ceiling);
            // Advanced last, because at() counts ages back from the current position.
            position = (position + 1) % size;
        }

    private:
        static constexpr int size = OutputLimiter::ringSize;
        // Age 0 is the current sample. Adding size keeps the remainder from going negative:
        // position 0 with age 1 gives size - 1.
        size_t at (int age) const { return (size_t) ((position - age + size) % size); }

        int n, position = 0;
        double attack, release, compensation, ceiling, average = 0.0;
        // The other three rings copy the zeros of inL, so inL must stay first in the declaration.
        std::vector<double> inL = std::vector<double> (size), inR = inL, peaks = inL, envelope = inL;
    };

    TEST (OutputLimiter, RunningWindowFormsFollowThePlainRescanOnLongSignals)
    {
        std::mt19937 rng (99);
        std::normal_distribution<float> gaussian (0.0f, 1.0f);
        std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
        const int length = 10 * 48000;

        std::vector<std::vector<float>> signals;
        { // noise whose level jumps at random over 100 dB
            std::vector<float> s ((size_t) length);
            float level = 1.0f;
            for (int i = 0; i < length; ++i)
            {
                // About 480 jumps over the signal, to a level between 0.001 and 100.
                if (uniform (rng) < 0.001f)
                    level = std::pow (10.0f, 5.0f * uniform (rng) - 3.0f);
                s[(size_t) i] = level * gaussian (rng);
            }
            signals.push_back (s);
        }
        { // slowly falling peaks: the window maximum leaves every sample
            std::vector<float> s ((size_t) length);
            // Each run of 48000 samples falls from 200 to about 0.0012 and then jumps back. The
            // magnitude shrinks at every step in between, so the maximum is the oldest sample in
            // the window.
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = 200.0f * std::exp (-(float) (i % 48000) / 4000.0f) * (i % 2 == 0 ? 1.0f : -1.0f);
            signals.push_back (s);
        }
        { // huge spikes then near silence: the running sum cancels large terms
            std::vector<float> s ((size_t) length);
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = (i % 9001) < 3 ? 3.0e4f : 1.0e-3f * gaussian (rng);
            signals.push_back (s);
        }

        for (float fs : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
            for (size_t k = 0; k < signals.size(); ++k)
            {
                OutputLimiter limiter;
                prepareSettled (limiter, fs, true);
                PlainLimiter plain (fs);
                auto left = signals[k];
                std::vector<float> right (left.size());
                // 7919 shares no factor with 480000, so the index visits each sample once in a
                // scattered order, and the channels take turns at setting the peak.
                for (size_t i = 0; i < left.size(); ++i)
                    right[i] = left[(i * 7919) % left.size()] * 0.5f;
                auto plainLeft = left, plainRight = right;
                run (limiter, left, right, 128);
                for (size_t i = 0; i < left.size(); ++i)
                    plain.process (plainLeft[i], plainRight[i]);

                double worst = 0.0;
                // Both outputs stay near or below full scale, so one absolute bound suits signals
                // of very different input levels.
                for (size_t i = 0; i < left.size(); ++i)
                    worst = std::max ({ worst, (double) std::abs (left[i] - plainLeft[i]),
                                        (double) std::abs (right[i] - plainRight[i]) });
                EXPECT_LE (worst, 1.0e-6) << "rate " << fs << " signal " << k;
            }
    }
}
