#include "Dsp/Blocks/EnvelopeFollower.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    void prepare (EnvelopeFollower& env, float rate, float sensitivity, float attackMs, float releaseMs)
    {
        env.setSampleRate (rate);
        env.setSensitivity (sensitivity);
        env.setAttack (attackMs);
        env.setRelease (releaseMs);
        env.updateAttack();
        env.updateRelease();
        env.clearState();
    }

    TEST (EnvelopeFollower, CoefficientsAreOnePoleTimeConstants)
    {
        EnvelopeFollower env;
        env.setSampleRate (48000.0f);
        struct Case
        {
            float ms;
            double expected;
        };
        for (auto c : { Case { 10.0f, 1.0 - std::exp (-1.0 / 480.0) }, Case { 250.0f, 1.0 - std::exp (-1.0 / 12000.0) },
                        Case { 0.5f, 1.0 - std::exp (-1.0 / 24.0) }, Case { 0.0f, 1.0 - std::exp (-1.0 / 24.0) },
                        Case { -3.0f, 1.0 - std::exp (-1.0 / 24.0) } })
            EXPECT_NEAR (env.coefficientFor (c.ms), c.expected, 2e-7 * c.expected + 1e-8) << c.ms;
        EXPECT_EQ (env.coefficientFor (0.0f), env.coefficientFor (0.5f));
    }

    // One full-scale sample: the peak jumps to the sensitivity at once and then
    // decays as S r^n (r = 1 - release); the smoothed envelope, a one-pole on that
    // peak, follows the closed form a S (r^(n+1) - q^(n+1)) / (r - q), q = 1 - attack.
    TEST (EnvelopeFollower, ImpulseFollowsTheClosedForm)
    {
        EnvelopeFollower env;
        const float S = 2.5f;
        prepare (env, 44100.0f, S, 3.0f, 40.0f);
        const double a = env.getAttackCoefficient(), r = 1.0 - env.getReleaseCoefficient(), q = 1.0 - a;
        float control = 0.0f;
        env.processMono (1.0, &control);
        EXPECT_EQ (env.getPeak (0), S);
        double worstPeak = 0.0, worstEnv = 0.0;
        for (int n = 1; n < 8000; ++n)
        {
            control = 0.0f;
            env.processMono (0.0, &control);
            const double peak = S * std::pow (r, n);
            const double smooth = a * S * (std::pow (r, n + 1) - std::pow (q, n + 1)) / (r - q);
            worstPeak = std::max (worstPeak, std::abs (env.getPeak (0) - peak));
            worstEnv = std::max (worstEnv, std::abs (env.getEnvelope (0) - smooth));
        }
        EXPECT_LT (worstPeak, 1e-5);
        EXPECT_LT (worstEnv, 1e-5);
    }

    // A steady level: the envelope rises as 1 - exp(-t / attack) and, once the
    // input stops, the peak falls as exp(-t / release); a constant |x| settles the
    // output at control + S |x|.
    TEST (EnvelopeFollower, AttackAndReleaseTimeConstants)
    {
        const float rate = 48000.0f, attackMs = 20.0f, releaseMs = 150.0f, S = 1.0f;
        EnvelopeFollower env;
        prepare (env, rate, S, attackMs, releaseMs);
        const int attackSamples = (int) (rate * attackMs * 0.001f);
        float control = 0.0f;
        for (int n = 0; n < attackSamples; ++n)
        {
            control = 0.25f;
            env.processMono (n % 2 == 0 ? 0.8 : -0.8, &control);
        }
        EXPECT_NEAR (env.getEnvelope (0), 0.8 * (1.0 - std::exp (-1.0)), 2e-4);
        for (int n = 0; n < 48000; ++n)
        {
            control = 0.25f;
            env.processMono (n % 2 == 0 ? 0.8 : -0.8, &control);
        }
        // The single-precision smoother stops once (peak - smoothed) * attack falls
        // below half a unit in the last place: here about 3e-5 short of the peak.
        EXPECT_NEAR (control, 0.25f + 0.8f, 5e-5);

        const int releaseSamples = (int) (rate * releaseMs * 0.001f);
        for (int n = 0; n < releaseSamples; ++n)
        {
            control = 0.25f;
            env.processMono (0.0, &control);
        }
        EXPECT_NEAR (env.getPeak (0), 0.8 * std::exp (-1.0), 2e-4);
    }

    TEST (EnvelopeFollower, SilenceAndConstantControls)
    {
        EnvelopeFollower env;
        prepare (env, 44100.0f, 4.0f, 1.0f, 50.0f);
        float control = 0.0f;
        for (int n = 0; n < 1000; ++n)
        {
            control = 0.0f;
            env.processMono (0.0, &control);
            ASSERT_EQ (control, 0.0f);
        }
        // The 10 Hz smoothing passes a constant: tau = 44100 / (2 pi 10) = 702 samples.
        for (int n = 0; n < 30000; ++n)
        {
            control = 0.6f;
            env.processMono (0.0, &control);
        }
        EXPECT_NEAR (control, 0.6f, 1e-6);
    }

    TEST (EnvelopeFollower, ChannelsAreIndependent)
    {
        EnvelopeFollower stereo, mono;
        prepare (stereo, 48000.0f, 1.5f, 2.0f, 30.0f);
        prepare (mono, 48000.0f, 1.5f, 2.0f, 30.0f);
        for (int n = 0; n < 5000; ++n)
        {
            const double x = 0.5 * std::sin (0.02 * n);
            float l = 0.1f, r = 0.1f, m = 0.1f;
            stereo.processStereo (x, 0.0, &l, &r);
            mono.processMono (x, &m);
            ASSERT_EQ (l, m);
            ASSERT_EQ (stereo.getEnvelope (1), 0.0f);
        }
        EXPECT_GT (stereo.getEnvelope (0), 0.1f);
    }

    TEST (EnvelopeFollower, TimesTakeEffectOnlyAtTheirUpdate)
    {
        EnvelopeFollower env;
        prepare (env, 48000.0f, 1.0f, 5.0f, 80.0f);
        const float a = env.getAttackCoefficient(), r = env.getReleaseCoefficient();
        env.setAttack (50.0f);
        env.setRelease (800.0f);
        EXPECT_EQ (env.getAttackCoefficient(), a);
        EXPECT_EQ (env.getReleaseCoefficient(), r);
        env.updateRelease();
        EXPECT_EQ (env.getAttackCoefficient(), a);
        EXPECT_LT (env.getReleaseCoefficient(), r);
    }

    TEST (EnvelopeFollower, LongSilenceLeavesNoSubnormals)
    {
        EnvelopeFollower env;
        prepare (env, 48000.0f, 1.0f, 1.0f, 10.0f);
        float control = 0.0f;
        env.processMono (1.0, &control);
        bool normal = true;
        for (int n = 0; n < 200000; ++n)
        {
            control = 0.0f;
            env.processMono (0.0, &control);
            normal = normal && SignalMeasure::isNormalOrZero (control) && SignalMeasure::isNormalOrZero (env.getPeak (0))
                     && SignalMeasure::isNormalOrZero (env.getEnvelope (0));
        }
        EXPECT_TRUE (normal);
    }

    // A follower that holds a control (no sensitivity, its smoothing at a
    // fixed point) gives the held control at every further call and keeps
    // holding, whatever the input: what lets a pedal at rest take its
    // controls once per block. The fixed point is reached in a few seconds.
    TEST (EnvelopeFollower, AHeldControlStaysHeld)
    {
        for (const bool stereo : { false, true })
            for (const float control : { 1.0e-20f, 0.37f, 1.0f })
            {
                EnvelopeFollower env;
                prepare (env, 48000.0f, 0.0f, 10.0f, 100.0f);
                int calls = 0;
                auto call = [&] (float& l, float& r) {
                    l = r = control;
                    if (stereo)
                        env.processStereo (0.5 * std::sin (0.01 * calls), -0.25, &l, &r);
                    else
                        env.processMono (0.5 * std::sin (0.01 * calls), &l);
                    ++calls;
                };
                float l = 0.0f, r = 0.0f;
                while (! env.holds (control, stereo) && calls < 5 * 48000)
                    call (l, r);
                ASSERT_TRUE (env.holds (control, stereo)) << stereo << " " << control;
                const float heldLeft = env.heldControl (0), heldRight = env.heldControl (1);
                EXPECT_NEAR (heldLeft, control, 1.0e-6f * control);
                for (int n = 0; n < 2000; ++n)
                {
                    call (l, r);
                    ASSERT_EQ (l, heldLeft);
                    if (stereo)
                        ASSERT_EQ (r, heldRight);
                    ASSERT_TRUE (env.holds (control, stereo));
                }
                // Another control, or any sensitivity, is no longer held.
                EXPECT_FALSE (env.holds (control * 0.5f, stereo));
                env.setSensitivity (0.001f);
                EXPECT_FALSE (env.holds (control, stereo));
            }
    }
}
