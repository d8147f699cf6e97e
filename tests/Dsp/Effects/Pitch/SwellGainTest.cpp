// The harmonizer's onset envelope: what fires it, how the gain falls and how
// it recovers, derived from the follower's level laws rather than read back.

#include "Dsp/Effects/Pitch/SwellGain.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float rate = 44100.0f;

    // A follower settled on silence at gain 1 (instant recovery while settling),
    // then set to recover by v.
    SwellGain settled (double sensitivity, double v)
    {
        SwellGain s;
        s.setSampleRate (rate);
        s.configure (sensitivity, 0.0, 128);
        s.reset();
        double g = 0.0, x = 0.0;
        for (int i = 0; i < 20000; ++i)
            for (int c = 0; c < 2; ++c)
                s.processFollower (&g, &x, c);
        s.configure (sensitivity, v, 128);
        return s;
    }

    TEST (SwellGain, StepOnsetFallsToZeroThenRecoversByV)
    {
        const double v = 0.999;
        auto s = settled (1.0, v);
        EXPECT_EQ (s.getGain (0), 1.0);
        EXPECT_EQ (s.getRampLength(), 64);

        // The slow level reaches the fraction 1 - k^n of a step after n samples,
        // so the ratio stays above the threshold 5 for the n with k^n > 0.8:
        // every one of those samples restarts the 64-sample ramp from the gain
        // reached, and the last restart runs out 64 samples later.
        const double k = std::exp (-1000.0 / (rate * 10.0));
        int firing = 0; // samples n = 0, 1, ... whose ratio 1 / (1 - k^(n+1)) exceeds 5
        while (1.0 / (1.0 - std::pow (k, firing + 1)) > 5.0)
            ++firing;

        const double x = 0.5;
        double g = 0.0, previous = 1.0;
        s.processFollower (&g, &x, 0);
        EXPECT_DOUBLE_EQ (g, 63.0 / 64.0); // first sample: one 64th of the ramp
        int zeroAt = -1;
        for (int n = 1; n < firing + 64 + 5 && zeroAt < 0; ++n)
        {
            previous = g;
            s.processFollower (&g, &x, 0);
            ASSERT_LT (g, previous) << n;
            if (g < 1e-12) // the ramp's last step lands on 0 up to rounding
                zeroAt = n;
        }
        EXPECT_GE (zeroAt, 63);
        EXPECT_NEAR (zeroAt, firing - 1 + 63, 1); // the last restart at n = firing - 1

        // Recovery: the distance from 1 shrinks by v per sample.
        double distance = 1.0;
        for (int n = 0; n < 500; ++n)
        {
            s.processFollower (&g, &x, 0);
            distance *= v;
            ASSERT_NEAR (1.0 - g, distance, 1e-12) << n;
        }
    }

    TEST (SwellGain, WhatDoesNotFire)
    {
        struct Case
        {
            const char* name;
            double sensitivity;
            double left, right;
            bool linked;
            bool leftFires;
        };
        const Case cases[] = {
            { "sensitivity 0 never fires", 0.0, 0.8, 0.8, false, false },
            { "negative samples count as 1e-20", 1.0, -0.8, -0.8, false, false },
            { "linked follows the larger magnitude, here negative", 1.0, 0.2, -0.5, true, false },
            { "unlinked, the positive left fires", 1.0, 0.2, -0.5, false, true },
        };
        for (const auto& c : cases)
        {
            auto s = settled (c.sensitivity, 0.9);
            const bool linked = c.linked;
            double gl = 0.0, gr = 0.0;
            for (int n = 0; n < 60; ++n) // a firing channel is still ramping down
                s.process (&gl, &gr, &c.left, &c.right, &linked);
            if (c.leftFires)
                EXPECT_LT (gl, 0.5) << c.name;
            else
                EXPECT_EQ (gl, 1.0) << c.name;
            EXPECT_EQ (gr, 1.0) << c.name;
        }
    }

    TEST (SwellGain, ResetStartsFromZeroWhenEnabledAndZeroVRecoversAtOnce)
    {
        SwellGain s;
        s.setSampleRate (rate);
        EXPECT_EQ (s.getGain (0), 1.0); // constructed disabled
        s.configure (0.5, 0.0, 256);
        s.reset();
        EXPECT_EQ (s.getGain (0), 0.0);
        EXPECT_EQ (s.getGain (1), 0.0);
        EXPECT_DOUBLE_EQ (s.getThreshold(), 12.5);
        s.configure (0.0, 0.0, 256);
        s.reset();
        EXPECT_EQ (s.getGain (0), 1.0);

        // v = 0: back at 1 at the first sample once nothing fires.
        s.configure (0.0, 0.0, 256);
        double g = 0.0, x = 0.3;
        s.processFollower (&g, &x, 1);
        EXPECT_EQ (g, 1.0);
    }
} // namespace
