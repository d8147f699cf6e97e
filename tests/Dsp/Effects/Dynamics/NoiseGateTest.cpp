// The noise gate: knob laws, attack and decay reaching 63 % at their times at
// 48 and 96 kHz, a magnitude equal to the threshold not opening it, linked
// and unlinked stereo, and a gate switched back on starting closed.

#include "Dsp/Effects/Dynamics/NoiseGate.h"
#include "Dsp/Effects/Frame/EffectTestSupport.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using EffectTest::prepare;

    // Samples until the gain (output / input of a constant) first reaches `level`.
    int samplesTo (NoiseGate& g, float input, float level, bool rising, int limit)
    {
        for (int n = 1; n <= limit; ++n)
        {
            float l = input, r = input;
            g.process (&l, &r, 1);
            const float gain = g.getEnvelope (0);
            if (rising ? gain >= level : gain <= level)
                return n;
        }
        return -1;
    }

    TEST (NoiseGate, KnobLaws)
    {
        EXPECT_EQ (NoiseGate::thresholdOf (0.0f), 0.0f);
        EXPECT_NEAR (NoiseGate::thresholdOf (0.5f), 0.025f, 1e-6f);
        EXPECT_NEAR (NoiseGate::thresholdOf (1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR (NoiseGate::attackMs (0.134f), 2.0f, 0.01f);
        EXPECT_NEAR (NoiseGate::decayMs (0.367f), 100.4f, 0.1f);
        EXPECT_NEAR (NoiseGate::attackMs (1.0f), 200.0f, 1e-3f);
        EXPECT_NEAR (NoiseGate::decayMs (1.0f), 2000.0f, 1e-2f);
        EXPECT_EQ (NoiseGate::coefficientOf (0.0f, 48000.0f), 0.0f);
    }

    TEST (NoiseGate, AttackAndDecayTimesAtEachRate)
    {
        for (float fs : { 48000.0f, 96000.0f })
        {
            NoiseGate g;
            prepare (g, fs, 1);
            // Default attack 2.0 ms: 63.2 % after 2 ms.
            const double attack = NoiseGate::attackMs (0.134f) * 1e-3 * fs;
            const int up = samplesTo (g, 0.5f, 1.0f - std::exp (-1.0f), true, 100000);
            EXPECT_NEAR (up, attack, 1.5) << fs;
            // Default decay 100.4 ms: down to 36.8 % of the way after 100.4 ms.
            samplesTo (g, 0.5f, 0.99999f, true, 100000);
            const double decay = NoiseGate::decayMs (0.367f) * 1e-3 * fs;
            const int down = samplesTo (g, 0.0f, std::exp (-1.0f), false, 1000000);
            // Single-precision coefficients this close to 1 place it within 0.5 %.
            EXPECT_NEAR (down, decay, 2.0 + 0.005 * decay) << fs;
        }

        // Attack 0 and decay 0: one sample.
        NoiseGate g;
        g.setParameter (NoiseGate::attack, 0.0f);
        g.setParameter (NoiseGate::decay, 0.0f);
        prepare (g, 48000.0f, 1);
        EXPECT_EQ (samplesTo (g, 0.5f, 1.0f, true, 10), 1);
        EXPECT_EQ (samplesTo (g, 0.0f, 1.0e-19f, false, 10), 1); // the envelope rests at 1e-20
    }

    TEST (NoiseGate, ThresholdIsStrict)
    {
        NoiseGate g;
        g.setParameter (NoiseGate::threshold, 0.5f);
        g.setParameter (NoiseGate::attack, 0.0f);
        prepare (g, 48000.0f, 1);
        const float th = NoiseGate::thresholdOf (0.5f);
        float x = th, r = 0.0f;
        g.process (&x, &r, 1);
        EXPECT_EQ (x, 0.0f);
        x = std::nextafter (th, 1.0f);
        g.process (&x, &r, 1);
        EXPECT_EQ (x, std::nextafter (th, 1.0f));

        // Full-scale threshold: only magnitudes above 1 open it.
        NoiseGate full;
        full.setParameter (NoiseGate::threshold, 1.0f);
        full.setParameter (NoiseGate::attack, 0.0f);
        prepare (full, 48000.0f, 1);
        x = 1.0f;
        full.process (&x, &r, 1);
        EXPECT_EQ (x, 0.0f);
    }

    TEST (NoiseGate, LinkedAndUnlinkedStereo)
    {
        for (bool link : { false, true })
        {
            NoiseGate g;
            g.setParameter (NoiseGate::linkOn, link ? 1.0f : 0.0f);
            g.setParameter (NoiseGate::threshold, 0.5f);
            prepare (g, 48000.0f, 2);
            std::vector<float> l (4800, 0.5f), r (4800, 0.01f);
            g.process (l.data(), r.data(), 4800);
            EXPECT_NEAR (l.back(), 0.5f, 1e-4f);
            EXPECT_NEAR (r.back(), link ? 0.01f : 0.0f, 1e-6f) << link;
        }

        // Mono: the left alone, copied right.
        NoiseGate g;
        g.setParameter (NoiseGate::linkOn, 1.0f);
        prepare (g, 48000.0f, 1);
        std::vector<float> l (4800, 0.3f), r (4800, 9.0f);
        g.process (l.data(), r.data(), 4800);
        EXPECT_EQ (r.back(), l.back());
    }

    TEST (NoiseGate, SwitchedBackOnStartsClosed)
    {
        NoiseGate g;
        prepare (g, 48000.0f, 1);
        std::vector<float> x (2000, 0.5f), y (2000);
        g.process (x.data(), y.data(), 2000);
        EXPECT_GT (g.getEnvelope (0), 0.9f);
        g.setParameter (NoiseGate::onBypass, 0.0f);
        g.parameterChanged (NoiseGate::onBypass);
        g.process (x.data(), y.data(), 2000);
        EXPECT_EQ (g.getEnvelope (0), 0.0f);
    }
} // namespace
