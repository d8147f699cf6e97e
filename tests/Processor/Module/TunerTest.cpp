/*
 * Tests the tuner from its bare pitch estimator up to the tuner inside the whole processor. Audio
 * fed through processMono or processStereo is collected into analysis blocks of 40 ms, and a
 * complete block waits until getPitch consumes it and returns an estimate in Hz. While one block
 * waits, later ones are dropped, so the tests feed exact sample counts and read the pitch in
 * between. Parameter 0 switches the tuner on, 1 mutes the output and 2 sets the reference
 * frequency. Two results are not pitches: 0 means silence and -1 means that no period was found.
 */
#include <gtest/gtest.h>
#include "Processor/Module/ModuleTunerModel.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // The sample rate and block size are set before prepare. The tuner is still off afterwards, so
    // a caller that wants pitches must also set parameter 0.
    void prepareTuner (TunerYin& tuner, float fs)
    {
        tuner.setSampleRate (fs);
        tuner.setBlockSize (256, true);
        tuner.prepare();
    }

    // Prepared and switched on, as a player opens it; returns the length of
    // one analysis block.
    int listening (TunerYin& tuner, float fs)
    {
        prepareTuner (tuner, fs);
        tuner.setParameter (0, 1.0f);
        return tuner.getAnalysisLength();
    }

    // Feeds numSamples of a signal (by sample index) in blocks of 256.
    template <typename Signal>
    void feedMono (TunerYin& tuner, int& position, int numSamples, Signal&& signal)
    {
        // The caller's position advances with the samples, so consecutive calls continue one
        // signal without a jump in phase. The block is refilled before every call because
        // processMono works in place and a muted tuner overwrites it.
        std::vector<float> block (256);
        for (int done = 0; done < numSamples; done += 256)
        {
            const int n = std::min (256, numSamples - done);
            for (int i = 0; i < n; ++i)
                block[(size_t) i] = signal (position + i);
            tuner.processMono (block.data(), n);
            position += n;
        }
    }

    auto sine (double frequency, double fs, float amplitude = 0.5f)
    {
        // The phase is computed in double and only the result is narrowed to float, which keeps
        // the test pitch exact at large sample indexes. Everything is captured by value, so the
        // returned function outlives this call.
        return [=] (int i) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / fs); };
    }

    // The signed distance in hundredths of a semitone, positive when the estimate is sharp: 441
    // against 440 Hz is about 3.9 cents.
    double cents (double estimate, double truth) { return 1200.0 * std::log2 (estimate / truth); }

    TEST (Tuner, BlockLengthIsFortyMilliseconds)
    {
        struct Case
        {
            float fs;
            int n;
        };
        // Each length is the rate times 0.04, for example 44100 x 0.04 = 1764. It is known as soon
        // as the sample rate is set, without a call to prepare.
        for (const auto c : { Case { 22050.0f, 882 }, Case { 44100.0f, 1764 }, Case { 48000.0f, 1920 },
                              Case { 88200.0f, 3528 }, Case { 96000.0f, 3840 }, Case { 192000.0f, 7680 } })
        {
            TunerYin tuner;
            tuner.setSampleRate (c.fs);
            EXPECT_EQ (tuner.getAnalysisLength(), c.n) << c.fs;
        }
    }

    // The estimate of sines against their true pitch, at 44.1 and 48 kHz. The
    // first block holds the filters' settling; the second is the steady one.
    TEST (Tuner, EstimatesOfSinesAgainstTheTruePitch)
    {
        for (const double fs : { 44100.0, 48000.0 })
            for (const double f : { 82.41, 110.0, 440.0, 1318.5 })
            {
                // A fresh tuner for each rate and pitch, so that the first block really contains
                // the settling and nothing is left from the previous sine.
                ModuleTunerModel tuner;
                const int n = listening (tuner, (float) fs);
                int position = 0;

                feedMono (tuner, position, n, sine (f, fs));
                // Exactly n samples complete a block. The getPitch that follows consumes it, which
                // makes room for the second block.
                ASSERT_TRUE (tuner.isBlockWaiting());
                const float first = tuner.getPitch();
                feedMono (tuner, position, n, sine (f, fs));
                ASSERT_TRUE (tuner.isBlockWaiting());
                const float second = tuner.getPitch();

                std::cout << "[ pitch    ] " << fs << " Hz rate, " << f << " Hz sine: first block " << first << " Hz ("
                          << cents (first, f) << " cents), steady block " << second << " Hz (" << cents (second, f)
                          << " cents)\n";
                EXPECT_LT (std::abs (cents (second, f)), 1.0) << fs << " " << f;
                EXPECT_LT (std::abs (cents (first, f)), 5.0) << fs << " " << f;
                // Tighter than the general bound of 1 cent: at 440 Hz, 0.2 Hz is about 0.8 cents.
                if (f == 440.0)
                    EXPECT_NEAR (second, 440.0f, 0.2f);
            }
    }

    TEST (Tuner, SilenceNoiseAndTheInitialPitch)
    {
        ModuleTunerModel tuner;
        EXPECT_STREQ (tuner.getName(), "Tuner");
        prepareTuner (tuner, 44100.0f);
        tuner.setParameter (0, 1.0f);
        EXPECT_EQ (tuner.getPitch(), 160.0f); // before the first block

        int position = 0;
        feedMono (tuner, position, 100, [] (int) { return 0.0f; });
        EXPECT_EQ (tuner.getPitch(), 160.0f); // no block complete yet
        // Brings the total to exactly one block, 100 + 1664 = 1764 samples at 44.1 kHz.
        feedMono (tuner, position, tuner.getAnalysisLength() - 100, [] (int) { return 0.0f; });
        EXPECT_TRUE (tuner.isBlockWaiting());
        EXPECT_EQ (tuner.getPitch(), 0.0f); // silence

        // A silent block ends at the first lag.
        YinPitchEstimator estimator (44100, 1764, 0.05f);
        std::vector<float> zeros (1764, 0.0f);
        EXPECT_EQ (estimator.estimate (zeros.data()), 0.0f);

        // White noise shows no period.
        std::mt19937 rng (3);
        // The fixed seed gives the same noise on every run. The generator is shared with the feed
        // below by reference, so the tuner hears the continuation of the sequence and not the same
        // samples again.
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> noise (1764);
        for (auto& x : noise)
            x = uniform (rng);
        EXPECT_EQ (estimator.estimate (noise.data()), -1.0f);
        feedMono (tuner, position, tuner.getAnalysisLength(), [&] (int) { return uniform (rng); });
        EXPECT_EQ (tuner.getPitch(), -1.0f);
    }

    TEST (Tuner, FeedLeavesAudioAloneUnlessOnAndMuted)
    {
        struct Case
        {
            bool on, mute, stereo;
        };
        // The mute switch must have no effect while the tuner is off, so the two off cases have it
        // set.
        for (const auto c : { Case { false, true, false }, Case { false, true, true }, Case { true, false, false },
                              Case { true, false, true }, Case { true, true, false }, Case { true, true, true } })
        {
            SCOPED_TRACE (juce::String ((int) c.on) + juce::String ((int) c.mute) + juce::String ((int) c.stereo));
            TunerYin tuner;
            prepareTuner (tuner, 48000.0f);
            tuner.setParameter (0, c.on ? 1.0f : 0.0f);
            tuner.setParameter (1, c.mute ? 1.0f : 0.0f);
            // 300 samples exceed the prepared block size of 256, so a check of the last sample
            // also covers the part beyond it.
            std::vector<float> left (300, 0.25f), right (300, -0.5f);
            if (c.stereo)
                tuner.processStereo (left.data(), right.data(), 300);
            else
                tuner.processMono (left.data(), 300);
            const bool silent = c.on && c.mute;
            EXPECT_EQ (left[299], silent ? 0.0f : 0.25f);
            // In the mono cases the right buffer is never passed to the tuner and must keep its
            // -0.5.
            EXPECT_EQ (right[299], silent && c.stereo ? 0.0f : -0.5f);
        }
    }

    TEST (Tuner, Parameters)
    {
        TunerYin tuner;
        EXPECT_EQ (tuner.getNumParameters(), 3);
        EXPECT_STREQ (tuner.getParameterName (0), "OnBypass");
        EXPECT_STREQ (tuner.getParameterName (1), "Mute");
        EXPECT_STREQ (tuner.getParameterName (2), "ReferenceFreq");
        EXPECT_STREQ (tuner.getParameterName (3), "");
        EXPECT_FLOAT_EQ (tuner.getDefaultValue (2), 0.44f);
        EXPECT_FLOAT_EQ (tuner.getParameter (2), 0.44f);
        EXPECT_FLOAT_EQ (tuner.getReferenceFrequency(), 440.0f);
        EXPECT_FALSE (tuner.isActive());

        // The parameter holds the reference in thousands of Hz, so 0.44 is 440 Hz. The result is
        // limited to 20 to 1000 Hz: 0.01 would be 10 Hz and gives 20, and 1.5 would be 1500 Hz and
        // gives 1000.
        tuner.setParameter (2, 0.01f);
        EXPECT_FLOAT_EQ (tuner.getReferenceFrequency(), 20.0f);
        tuner.setParameter (2, 1.5f);
        EXPECT_FLOAT_EQ (tuner.getReferenceFrequency(), 1000.0f);
        // Index 3 is past the last parameter: the write is ignored and the read returns 0.
        tuner.setParameter (3, 1.0f);
        EXPECT_EQ (tuner.getParameter (3), 0.0f);
        tuner.setParameter (0, 0.7f);
        EXPECT_TRUE (tuner.isActive());
    }

    // With the message thread not polling, the first complete block stays
    // waiting and later ones are dropped until it is consumed.
    TEST (Tuner, WaitingBlockIsKeptUntilConsumed)
    {
        TunerYin tuner;
        const int n = listening (tuner, 48000.0f);
        int position = 0;
        feedMono (tuner, position, n, sine (220.0, 48000.0));
        // Three whole blocks at 660 Hz arrive while the 220 Hz block waits, and all are dropped.
        // As whole blocks, they leave the next feed starting on a block boundary.
        feedMono (tuner, position, 3 * n, sine (660.0, 48000.0));
        EXPECT_NEAR (tuner.getPitch(), 220.0f, 2.0f);
        EXPECT_FALSE (tuner.isBlockWaiting());
        EXPECT_NEAR (tuner.getPitch(), 220.0f, 2.0f); // nothing new: the last estimate
        // The reading above freed the slot, so this block is kept and brings the new pitch.
        feedMono (tuner, position, n, sine (660.0, 48000.0));
        EXPECT_NEAR (tuner.getPitch(), 660.0f, 1.0f);
    }

    TEST (Tuner, SwitchingOnStartsAfresh)
    {
        TunerYin tuner;
        const int n = listening (tuner, 44100.0f);
        int position = 0;
        feedMono (tuner, position, 2 * n, sine (440.0, 44100.0));
        EXPECT_NEAR (tuner.getPitch(), 440.0f, 1.0f);

        // A block waits when the tuner is switched off and on again: it reads as
        // the cleared (silent) block, and the pitch restarts at 160.
        feedMono (tuner, position, n, sine (440.0, 44100.0));
        ASSERT_TRUE (tuner.isBlockWaiting());
        tuner.setParameter (0, 0.0f);
        // Audio has to run while the tuner is off, and again after it is on, for the feed to see
        // both changes.
        feedMono (tuner, position, 64, sine (440.0, 44100.0));
        tuner.setParameter (0, 1.0f);
        feedMono (tuner, position, 64, sine (440.0, 44100.0));
        EXPECT_EQ (tuner.getPitch(), 0.0f);
        // The 64 samples fed since switching on already count towards the new block: 64 + 1699 + 1
        // = 1764. The block is therefore one sample short here and complete after the next feed.
        feedMono (tuner, position, n - 64 - 1, sine (440.0, 44100.0));
        EXPECT_EQ (tuner.getPitch(), 0.0f); // no new block yet
        feedMono (tuner, position, 1, sine (440.0, 44100.0));
        EXPECT_NEAR (tuner.getPitch(), 440.0f, 2.0f);
    }

    // The processor feeds its tuner the chosen input before the input gain.
    TEST (Tuner, ProcessorFeedsTheChosenInputBeforeTheGain)
    {
        // The plugin's factory function returns a raw pointer to the base class, and the
        // unique_ptr takes ownership of it.
        auto p = std::unique_ptr<FerrocantoOneV2PluginAudioProcessor> (
            static_cast<FerrocantoOneV2PluginAudioProcessor*> (createPluginFilter()));
        ASSERT_NE (p->tuner, nullptr);
        EXPECT_STREQ (p->tuner->getName(), "Tuner");
        p->setParameterValue (1, 1.0f / 3.0f); // "Input R"
        p->setParameterValue (2, 0.0f);        // input gain 0: the tuner still hears the input
        p->setPlayConfigDetails (2, 2, 48000.0, 480);
        p->prepareToPlay (48000.0, 480);
        p->tuner->setParameter (0, 1.0f);

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        const auto right = sine (330.0, 48000.0);
        // Eight blocks of 480 are 3840 samples, two analysis blocks of 1920 at 48 kHz. The first
        // one waits and is the one read below.
        for (int b = 0; b < 8; ++b)
        {
            for (int i = 0; i < 480; ++i)
            {
                // The left input stays silent, so a pitch of 330 Hz can only have come from the
                // right one.
                buffer.setSample (0, i, 0.0f);
                buffer.setSample (1, i, right (b * 480 + i));
            }
            p->processBlock (buffer, midi);
        }
        EXPECT_NEAR (p->tuner->getPitch(), 330.0f, 1.0f);

        // Muted, the tuner silences the block before the floor.
        p->setParameterValue (2, 0.5f);
        p->tuner->setParameter (1, 1.0f);
        for (int b = 0; b < 8; ++b)
        {
            for (int i = 0; i < 480; ++i)
            {
                // Refilled on each pass, since processBlock writes its output into the same
                // buffer; the checks below see the last block.
                buffer.setSample (0, i, 0.3f);
                buffer.setSample (1, i, 0.3f);
            }
            p->processBlock (buffer, midi);
        }
        EXPECT_EQ (buffer.getMagnitude (0, 0, 480), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (1, 0, 480), 0.0f);
    }
}
