#include <gtest/gtest.h>

#include "Dsp/Base/SmoothVolume.h"

#include <vector>

TEST (SmoothVolume, RampLengthByRateBand)
{
    // Each bound belongs to the band above it.
    const std::pair<float, int> cases[] = {
        { 22050.0f, 1024 },
        { 34049.996f, 1024 },
        { 34050.0f, 2048 },
        { 44100.0f, 2048 },
        { 48000.0f, 2048 },
        { 67999.99f, 2048 },
        { 68000.0f, 4096 },
        { 96000.0f, 4096 },
        { 135999.99f, 4096 },
        { 136000.0f, 8192 },
        { 192000.0f, 8192 },
        { 384000.0f, 8192 },
    };
    for (const auto& [rate, length] : cases)
    {
        SmoothVolume a;
        a.setSampleRate (rate);
        SmoothVolumeFx b;
        b.setSampleRate (rate);
        EXPECT_EQ (a.getRampLength(), length) << rate;
        EXPECT_EQ (b.getRampLength(), length) << rate;
    }
}

TEST (SmoothVolume, FirstRampJumpsThenLinearRampLandsExactly)
{
    SmoothVolume v;
    v.setSampleRate (44100.0f);
    v.setTargetGain (1.0f);
    v.startRamp(); // first ramp: straight to the target

    double s = 1.0;
    v.processSample (s);
    EXPECT_EQ (s, 1.0);

    v.setTargetGain (0.0f);
    v.startRamp();
    s = 1.0;
    v.processSample (s);
    EXPECT_DOUBLE_EQ (s, 1.0 - 1.0 / 2048.0);
    for (int i = 1; i < 2047; ++i)
    {
        s = 1.0;
        v.processSample (s);
        EXPECT_GT (s, 0.0);
    }
    s = 1.0;
    v.processSample (s);
    EXPECT_EQ (s, 0.0) << "sample 2048 lands exactly on the target";
}

// The run form (steps over a run, then keep) against processSample, bit for
// bit: runs of uneven lengths start and end inside ramps, on a ramp's last
// sample and while settled, and a new ramp starts in the middle of one.
TEST (SmoothVolume, StepsMatchTheSampleForm)
{
    const int runs[] = { 1, 128, 7, 2047, 3, 64, 1000, 2, 128, 4096 };
    for (float rate : { 22050.0f, 48000.0f, 192000.0f })
    {
        SmoothVolume a, b;
        for (auto* v : { &a, &b })
        {
            v->setSampleRate (rate);
            v->setTargetGain (0.8f);
            v->startRamp();
        }
        int sample = 0;
        for (int j = 0; j < 40; ++j)
        {
            if (j % 7 == 3)
                for (auto* v : { &a, &b })
                {
                    v->setTargetGain (v->getTargetGain() > 0.5 ? 0.1f : 0.9f);
                    v->startRamp();
                }
            auto steps = b.steps();
            for (int k = 0; k < runs[j % 10]; ++k, ++sample)
            {
                double x = 1.0 + 0.001 * (sample % 17);
                const double y = x * steps.next();
                a.processSample (x);
                ASSERT_EQ (x, y) << rate << " at " << sample;
            }
            b.keep (steps);
            ASSERT_EQ (a.getCurrentGain(), b.getCurrentGain());
        }
    }
}

TEST (SmoothVolumeFx, BlockBehaviour)
{
    SmoothVolumeFx v;
    v.setSampleRate (44100.0f);
    std::vector<float> block (512, 1.0f);

    // The first target is applied from the first sample.
    v.setTargetGain (0.5f);
    v.processMono (block.data(), 512);
    for (float x : block)
        EXPECT_EQ (x, 0.5f);

    // The same target again starts no ramp.
    std::fill (block.begin(), block.end(), 1.0f);
    v.processMono (block.data(), 512);
    for (float x : block)
        EXPECT_EQ (x, 0.5f);

    // A new target ramps over the full length, shared by both channels.
    v.setTargetGain (1.0f);
    std::vector<float> left (1024, 1.0f), right (1024, 2.0f);
    v.processStereo (left.data(), right.data(), 1024);
    EXPECT_FLOAT_EQ (left[0], 0.5f + 0.5f / 2048.0f);
    EXPECT_FLOAT_EQ (right[0], 2.0f * left[0]);
    const float midGain = v.getCurrentGain();
    EXPECT_NEAR (midGain, 0.75f, 1e-4f);

    // A new target in the middle of a ramp starts a fresh full-length ramp from the current gain.
    v.setTargetGain (0.0f);
    std::vector<float> ramp (2048, 1.0f);
    v.processMono (ramp.data(), 2048);
    EXPECT_FLOAT_EQ (ramp[0], midGain - midGain / 2048.0f);
    EXPECT_EQ (ramp[2047], 0.0f);

    // jumpToTarget applies the target to every sample, and the next block starts no ramp.
    v.setTargetGain (0.25f);
    v.jumpToTarget();
    std::fill (block.begin(), block.end(), 1.0f);
    v.processMono (block.data(), 512);
    for (float x : block)
        EXPECT_EQ (x, 0.25f);
}

TEST (SmoothVolumeFx, SilentAfterInitialiseUntilTheRampLengthPasses)
{
    SmoothVolumeFx v;
    v.setSampleRate (44100.0f);
    v.setTargetGain (1.0f);
    v.jumpToTarget();
    v.initialise();

    std::vector<float> block (2048 + 4, 1.0f);
    v.processMono (block.data(), (int) block.size());
    for (int i = 0; i < 2047; ++i)
        ASSERT_EQ (block[(size_t) i], 0.0f) << i;
    EXPECT_EQ (block[2047], 1.0f);
    EXPECT_EQ (block[2050], 1.0f);
}

// Prepared at its target (jumpToTarget), the gain glides to the next target
// like to any later one: a knob turned for the first time after a prepare
// does not step.
TEST (SmoothVolumeFx, AfterJumpingToTheTargetTheNextOneGlides)
{
    SmoothVolumeFx v;
    v.setSampleRate (44100.0f);
    v.setTargetGain (1.0f);
    v.jumpToTarget();

    v.setTargetGain (0.0f);
    std::vector<float> block (2048, 1.0f);
    v.processMono (block.data(), (int) block.size());
    EXPECT_FLOAT_EQ (block[0], 1.0f - 1.0f / 2048.0f);
    EXPECT_NEAR (block[1023], 0.5f, 1e-3f);
    EXPECT_EQ (block[2047], 0.0f);
}
