#include "Dsp/Blocks/ParametricNLBlock.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // A tube curve T over -100..100 V at 1 V steps.
    template <typename Curve>
    std::vector<float> curveTable (Curve&& curve)
    {
        std::vector<float> t (201);
        for (int i = 0; i < 201; ++i)
            t[(size_t) i] = (float) curve (-100.0 + i);
        return t;
    }

    void prepare (TubePP1SagBias& tube, const std::vector<float>& table, float rate = 48000.0f)
    {
        tube.setGeometry (-100.0f, 100.0f, 201);
        tube.setTable (table.data());
        tube.setSampleRate (rate);
        tube.setOversampling (0);
        tube.update();
        tube.clearState();
    }

    TEST (TubePP1SagBias, IdentityTubeGivesTwiceTheInputWhateverTheOperatingPoint)
    {
        const auto identity = curveTable ([] (double x) { return x; });
        for (float sag : { 0.0f, 0.7f })
            for (float knob : { 0.5f, 0.1f })
            {
                SCOPED_TRACE (testing::Message() << "sag " << sag << ", knob " << knob);
                TubePP1SagBias tube;
                prepare (tube, identity);
                tube.setSagAmount (sag);
                tube.setBias (knob);
                tube.setGridBias (-3.0f);
                for (int n = 0; n < 2000; ++n)
                {
                    const double x = 20.0 * std::sin (0.01 * n);
                    double y = x;
                    tube.processMono (y);
                    ASSERT_NEAR (y, 2.0 * x, 1e-12) << n;
                    double l = x, r = -0.5 * x;
                    tube.processStereo (l, r);
                    ASSERT_NEAR (l, 2.0 * x, 1e-12);
                    ASSERT_NEAR (r, -x, 1e-12);
                }
            }
    }

    TEST (TubePP1SagBias, DefaultBiasIsOddAndBiasRangeCentresTheKnob)
    {
        const auto tube3 = curveTable ([] (double x) { return x > 0 ? 0.02 * x * x : -0.004 * x; });
        TubePP1SagBias tube;
        prepare (tube, tube3);
        EXPECT_EQ (tube.biasTerm(), 0.0f);
        for (double x : { 0.5, 3.25, 17.0, 60.0 })
        {
            double a = x, b = -x;
            tube.processMono (a);
            tube.processMono (b);
            EXPECT_NEAR (a, -b, 1e-9) << x;
            // T(x) - T(-x) by interpolation of the table.
            EXPECT_NEAR (a, 0.02 * x * x - 0.004 * x, 0.02 * 0.25 + 1e-9) << x;
        }

        tube.setBiasRange (20.0f);
        tube.setBias (0.0f);
        EXPECT_EQ (tube.biasTerm(), -10.0f);
        tube.setBias (1.0f);
        EXPECT_EQ (tube.biasTerm(), 10.0f);
    }

    TEST (TubePP1SagBias, SagDetectorLimitAttackAndRelease)
    {
        const auto identity = curveTable ([] (double x) { return x; });
        TubePP1SagBias tube;
        prepare (tube, identity, 44100.0f);
        EXPECT_FLOAT_EQ (tube.getAttack(), 1.0f - std::exp (-1.0f / 441.0f));
        EXPECT_FLOAT_EQ (tube.getRelease(), 1.0f - std::exp (-1.0f / 882.0f));

        // A full-scale step on a silent reader: the envelope rises at once, the
        // smoothed sag follows with the attack coefficient.
        tube.setSagAmount (1.0f);
        double x = 30.0;
        tube.processMono (x);
        EXPECT_EQ (tube.getEnvelope(), 30.0);
        EXPECT_NEAR (tube.getSmoothedSag(), 30.0 * tube.getAttack(), 1e-12);

        // Above the sag limit the detector input is clamped.
        x = 500.0;
        tube.processMono (x);
        EXPECT_EQ (tube.getEnvelope(), 50.0);

        // With sag amount 0 the envelope decays at the release rate.
        tube.setSagAmount (0.0f);
        for (int n = 1; n <= 100; ++n)
        {
            x = 10.0;
            tube.processMono (x);
            ASSERT_NEAR (tube.getEnvelope(), 50.0 * std::pow (1.0 - (double) tube.getRelease(), n), 1e-9) << n;
        }
    }

    // With T(x) = x^2 the pair gives (x + o)^2 - (o - x)^2 = 4 x o: the output
    // shows the operating point, and sag raises it with the signal level.
    TEST (TubePP1SagBias, SagMovesTheOperatingPoint)
    {
        const auto square = curveTable ([] (double x) { return x * x; });
        TubePP1SagBias tube;
        prepare (tube, square);
        tube.setGridBias (-20.0f);
        double x = 1.0;
        tube.processMono (x);
        EXPECT_NEAR (x, 4.0 * 1.0 * -20.0, 0.51);

        tube.setSagAmount (1.0f);
        double previous = -21.0;
        for (int n = 0; n < 48000; ++n)
        {
            double y = (n % 2 == 0) ? 10.0 : -10.0;
            tube.processMono (y);
            if (n % 2 == 0)
            {
                // The operating point climbs from -20 towards -20 + 10.
                const double o = y / 40.0;
                ASSERT_GE (o, previous - 0.02) << n;
                previous = o;
            }
        }
        EXPECT_NEAR (previous, -10.0, 0.3);
    }

    // A new bias glides to its term in a straight line over the ramp length
    // (2048 sub-samples at 48 kHz), so a turned knob moves the operating point
    // sample by sample, not in steps at block starts; clearState and initialise
    // (a rebuild) set it at once. With a curve whose pair output is the
    // operating point itself (T(x) = x^2 / 4: T(o + x) - T(o - x) = o x), a unit
    // input reads the bias in use.
    // A rebuild at a higher rate lengthens the glide (in sub-samples): a
    // settled bias stays where it is, and a glide under way goes on to its
    // term without a step or an overshoot. Counted in the old length, a
    // settled bias resumed a finished glide from a stale start, and a glide
    // under way ran past its term before it snapped back.
    TEST (TubePP1SagBias, ARateChangeKeepsTheBiasOnItsWay)
    {
        const auto square = curveTable ([] (double x) { return 0.25 * x * x; });
        for (const bool midGlide : { false, true })
        {
            SCOPED_TRACE (midGlide ? "mid-glide" : "settled");
            TubePP1SagBias tube;
            prepare (tube, square);
            tube.setBiasRange (80.0f);
            tube.setBias (0.25f); // term -20
            for (int n = 0; n < 4096; ++n)
            {
                double x = 1.0;
                tube.processMono (x);
            }
            tube.setBias (0.75f); // term 20
            for (int n = 0; n < (midGlide ? 1024 : 4096); ++n)
            {
                double x = 1.0;
                tube.processMono (x);
            }
            double previous = tube.getGlidedBias();
            tube.setSampleRate (192000.0f);
            tube.update();
            double largestStep = 0.0;
            for (int n = 0; n < 20000; ++n)
            {
                double x = 1.0;
                tube.processMono (x);
                ASSERT_LE (tube.getGlidedBias(), 20.0 + 1e-9) << n;
                largestStep = std::max (largestStep, std::abs (tube.getGlidedBias() - previous));
                previous = tube.getGlidedBias();
            }
            EXPECT_EQ (tube.getGlidedBias(), 20.0);
            EXPECT_LE (largestStep, 40.0 / 2048 + 1e-9);
        }
    }

    TEST (TubePP1SagBias, BiasGlidesToANewSetting)
    {
        const auto square = curveTable ([] (double x) { return 0.25 * x * x; });
        TubePP1SagBias tube;
        prepare (tube, square);
        tube.setBiasRange (80.0f);
        tube.setBias (0.5f);
        tube.clearState();
        ASSERT_EQ (tube.getGlidedBias(), 0.0);

        const int length = 2048;
        tube.setBias (0.75f); // term 20
        double previous = 0.0, largestStep = 0.0;
        for (int n = 1; n <= length + 10; ++n)
        {
            double x = 1.0;
            tube.processMono (x);
            const double expected = n >= length ? 20.0 : 20.0 * n / length;
            ASSERT_NEAR (tube.getGlidedBias(), expected, 1e-9) << n;
            ASSERT_NEAR (x, tube.getGlidedBias(), 0.3) << n; // the curve's interpolation error is 0.25 at most
            largestStep = std::max (largestStep, std::abs (tube.getGlidedBias() - previous));
            previous = tube.getGlidedBias();
        }
        EXPECT_LE (largestStep, 20.0 / length + 1e-9);
        EXPECT_FALSE (tube.isBiasGliding());
        EXPECT_EQ (tube.getGlidedBias(), (double) tube.biasTerm());

        // A stereo pair takes one step per sub-sample, both channels the same point.
        tube.setBias (0.25f);
        for (int n = 0; n < 100; ++n)
        {
            double l = 1.0, r = 1.0;
            tube.processStereo (l, r);
            ASSERT_EQ (l, r);
        }
        EXPECT_NEAR (tube.getGlidedBias(), 20.0 - 40.0 * 100 / length, 1e-9);

        // Cleared, the pair sits at the setting at once.
        tube.clearState();
        EXPECT_EQ (tube.getGlidedBias(), -20.0);
        tube.setBias (1.0f);
        tube.initialise();
        EXPECT_EQ (tube.getGlidedBias(), 40.0);
        EXPECT_FALSE (tube.isBiasGliding());
    }

    TEST (TubePP2PCASagBias, StereoChannelsAndRateColumn)
    {
        // Signal table: plane 0 is the input grid, plane 1 the state grid; the
        // weight of plane 0 in column r is r + 1, so push - pull = 2 (r + 1) x.
        const int nx = 41, ny = 5;
        std::vector<float> planes (2 * nx * ny), weights (16, 0.0f), bias (8, 0.25f);
        std::vector<float> statePlanes (2 * nx * ny), stateWeights (16, 0.0f), stateBias (8, 0.0f);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                planes[(size_t) (i * ny + j)] = -40.0f + 2.0f * (float) i;
                statePlanes[(size_t) (i * ny + j)] = 0.01f * (float) i;
                statePlanes[(size_t) (nx * ny + i * ny + j)] = -1.0f + 0.5f * (float) j;
            }
        for (int r = 0; r < 8; ++r)
        {
            weights[(size_t) r] = (float) (r + 1);
            stateWeights[(size_t) r] = 1.0f;
            stateWeights[(size_t) (8 + r)] = 0.5f;
        }

        TubePP2PCASagBias tube;
        tube.setGeometry (-40.0f, 40.0f, nx, -1.0f, 1.0f, ny);
        tube.setTables (planes.data(), weights.data(), bias.data(), statePlanes.data(), stateWeights.data(), stateBias.data());
        tube.setSampleRate (48000.0f);
        tube.setOversampling (1);
        tube.update();
        tube.clearState();
        ASSERT_EQ (tube.getEffectiveRate(), 96000.0f);
        ASSERT_EQ (tube.getRateIndex(), 3);

        for (double x : { 1.0, -3.5, 7.25 })
        {
            double y = x;
            tube.processMono (y);
            EXPECT_NEAR (y, 8.0 * x, 1e-9) << x;
        }
        EXPECT_NE (tube.getPushState(), 0.0) << "each half keeps its own state";

        tube.setSagAmount (0.5f);
        tube.clearState();
        EXPECT_EQ (tube.getPushState(), 0.0);
        for (int n = 0; n < 300; ++n)
        {
            const double v = 15.0 * std::sin (0.07 * n);
            double l = v, r = v;
            tube.processStereo (l, r);
            ASSERT_EQ (l, r) << n;
        }
    }

    TEST (OpampNLBlock, DefaultsRailsAndBias)
    {
        OpampNLBlock block;
        block.setSampleRate (88200.0f);
        block.update();
        EXPECT_EQ (block.getOutputGain(), 4.5);
        EXPECT_EQ (block.getInputGain(), 0.225);
        const auto& shaper = block.getShaper();
        for (double x : { 0.0, 1.0, -3.0, 8.0, 8.9, 20.0, -20.0 })
        {
            double y = x;
            block.processMono (y);
            const double u = std::fmin (2.0, std::fmax (-2.0, 0.225 * x));
            EXPECT_NEAR (y, 4.5 * shaper.shape (u), 1e-6) << x;
            EXPECT_EQ (y, (double) (float) y);
        }

        OpampNLBlock centred;
        centred.setUpperRail (9.0);
        centred.setLowerRail (0.0);
        centred.setBiasVoltage (4.5);
        centred.update();
        EXPECT_EQ (centred.getOutputGain(), 4.5);
        EXPECT_EQ (centred.getShaper().getPositiveThreshold(), 1.0);
        EXPECT_EQ (centred.getShaper().getNegativeThreshold(), 1.0);

        OpampNLBlock high;
        high.setUpperRail (9.0);
        high.setLowerRail (0.0);
        high.setBiasVoltage (6.75);
        high.update();
        EXPECT_EQ (high.getShaper().getPositiveThreshold(), 0.75);
        EXPECT_EQ (high.getShaper().getNegativeThreshold(), 1.0);
        EXPECT_EQ (high.getShaper().getLowerBound(), -2.0);
        EXPECT_EQ (high.getShaper().getUpperBound(), 1.5);

        OpampNLBlock low;
        low.setBiasVoltage (-1.125); // d = -0.125
        low.update();
        EXPECT_EQ (low.getShaper().getNegativeThreshold(), 0.875);
        EXPECT_EQ (low.getShaper().getPositiveThreshold(), 1.0);
    }

    TEST (ParametricNLBlock, FloatBlocks)
    {
        ParametricNLBlock block;
        block.setSampleRate (48000.0f);
        block.update();
        std::vector<float> mono { 0.0f, 1.0f, -4.0f, 12.0f }, left = mono, right { 2.0f, -2.0f, 0.5f, -12.0f };
        block.processMono (mono.data(), 4);
        block.processStereo (left.data(), right.data(), 4);
        EXPECT_EQ (mono, left);
        const auto& shaper = block.getShaper();
        EXPECT_EQ (mono[0], 0.0f);
        EXPECT_FLOAT_EQ (mono[1], (float) shaper.lookup (0.225));
        EXPECT_FLOAT_EQ (mono[3], (float) shaper.entry (65536));
        EXPECT_FLOAT_EQ (right[0], (float) shaper.lookup (0.45));
        EXPECT_FLOAT_EQ (right[3], (float) shaper.entry (0));
    }
}
