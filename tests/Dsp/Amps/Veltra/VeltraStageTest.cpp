// The Veltra circuit stages: digital responses against their analog
// prototypes, the laws every RC network obeys, the printed coefficient
// examples, the edge positions of each knob, and the life of a stage as its
// chain drives it.
//
// Prototypes (VeltraPrototypes.h): the tone stack, gain and post-gain
// networks solved by nodal analysis from their components, the presence
// network from its own closed form written out there, the post-master stage
// as s^2 / (s + 2 pi 80)^2. Each comparison is made at
// s = j 2 fs tan (pi f / fs), the frequency the bilinear transform maps f to,
// on the stage's measured impulse response. The knob stages round every
// output sample to single precision (their filter base does): where the gain
// network is turned almost off its response lies 50 dB and more below its
// peak, and that rounding noise (about 1e-7 of the peak) dominates; so a knob
// stage must agree to 1e-5 of the value plus 1e-6 of the peak, a fixed stage
// (double output) to 2e-6 of the value.

#include <gtest/gtest.h>

#include "Dsp/Amps/Veltra/KorenTubeModels.h"
#include "Dsp/Amps/Veltra/VeltraStages.h"
#include "Dsp/Amps/Veltra/VeltraPrototypes.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // Knob positions: Low, Mid, High (tone stack); `other` drives Gain or Presence.
    using Knobs = StageTest::ToneKnobs<float>;

    const std::vector<Knobs> knobSettings = StageTest::toneKnobSweep<float> ({ 0.0f, 1.0f, 0.0f, 0.05f });

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    using namespace VeltraPrototype;

    Complex toneStack (const Knobs& k, Complex s) { return VeltraPrototype::toneStack (k.low, k.mid, k.high, s); }

    //==========================================================================
    // One interface over the stages under test.
    struct Probe
    {
        std::string name;
        int order;
        std::function<void (float rate, const Knobs&)> prepare; // rate, positions, reset, first design
        std::function<void (double*, double*)> analog;
        std::function<void (double&)> step;
        std::function<Complex (const Knobs&, Complex)> prototype;
        bool knobs; // false: a fixed stage
    };

    template <class Stage, typename SetKnobs>
    std::shared_ptr<Probe> makeProbe (std::string name, SetKnobs setKnobs,
                                      std::function<Complex (const Knobs&, Complex)> prototype, bool knobs)
    {
        auto stage = std::make_shared<Stage>();
        auto probe = std::make_shared<Probe>();
        probe->name = std::move (name);
        probe->order = Stage::order;
        probe->prepare = [stage, setKnobs] (float rate, const Knobs& k) {
            stage->setSampleRate (rate);
            setKnobs (*stage, k);
            stage->reset();
            stage->update();
        };
        probe->analog = [stage] (double* den, double* num) { stage->getAnalogCoefficients (den, num); };
        probe->step = [stage] (double& x) { stage->processMono (x); };
        probe->prototype = std::move (prototype);
        probe->knobs = knobs;
        return probe;
    }

    std::vector<std::shared_ptr<Probe>> probes()
    {
        std::vector<std::shared_ptr<Probe>> all;
        for (int variant = 0; variant < 3; ++variant)
        {
            const std::string v = std::to_string (variant);
            all.push_back (makeProbe<VeltraGain> (
                "VeltraGain variant " + v,
                [variant] (VeltraGain& s, const Knobs& k) {
                    s.setVariant (variant);
                    s.setGain (k.other);
                },
                [variant] (const Knobs& k, Complex s) { return gainNetwork (variant, k.other, s); }, true));
            all.push_back (makeProbe<VeltraPostGain> (
                "VeltraPostGain variant " + v, [variant] (VeltraPostGain& s, const Knobs&) { s.setVariant (variant); },
                [variant] (const Knobs&, Complex s) { return postGainNetwork (variant, s); }, false));
        }
        all.push_back (makeProbe<VeltraTonestack> (
            "VeltraTonestack",
            [] (VeltraTonestack& s, const Knobs& k) {
                s.setLow (k.low);
                s.setMid (k.mid);
                s.setHigh (k.high);
            },
            toneStack, true));
        all.push_back (makeProbe<VeltraPresence> (
            "VeltraPresence", [] (VeltraPresence& s, const Knobs& k) { s.setPresence (k.other); },
            [] (const Knobs& k, Complex s) { return presenceNetwork (k.other, s); }, true));
        all.push_back (makeProbe<VeltraPostMaster> (
            "VeltraPostMaster", [] (VeltraPostMaster&, const Knobs&) {}, [] (const Knobs&, Complex s) { return postMaster (s); },
            false));
        return all;
    }

    std::string describe (const Knobs& k, double fs)
    {
        return "knobs " + std::to_string (k.low) + "/" + std::to_string (k.mid) + "/" + std::to_string (k.high) + "/"
               + std::to_string (k.other) + " at " + std::to_string ((int) fs) + " Hz";
    }

    double relativeError (double value, double expected)
    {
        return std::abs (value - expected) / std::max (std::abs (expected), 1.0e-300);
    }

    //==============================================================================
    TEST (VeltraStageResponse, DigitalMatchesAnalogPrototypeAtWarpedFrequency)
    {
        double worst = 0.0;
        for (const auto& probe : probes())
            for (size_t ki = 0; ki < (probe->knobs ? knobSettings.size() : 1); ++ki)
                for (const auto& plan : ratePlans)
                {
                    const Knobs& knobs = knobSettings[ki];
                    const double fs = plan.baseRate * plan.factor;
                    probe->prepare ((float) fs, knobs);
                    double den[4] = {}, num[4] = {};
                    probe->analog (den, num);

                    // Fixed stages: double precision; knob stages: their outputs
                    // are rounded to single precision.
                    const double error = StageTest::expectStageMatches (
                        [&] (double& x) { probe->step (x); }, den, fs, testFrequencies,
                        [&] (Complex s) { return probe->prototype (knobs, s); },
                        probe->knobs ? StageTest::singleStage : StageTest::doubleStage,
                        probe->name + ", " + describe (knobs, fs));
                    worst = std::max (worst, error);
                }
        RecordProperty ("worstErrorOverLimit", std::to_string (worst));
    }

    // Every Veltra network is made of resistors and capacitors: at any knob
    // setting its poles are real and negative, and in the nodal form no
    // numerator coefficient is negative or exceeds the denominator's of the same
    // power. A mistyped constant breaks these somewhere on the grid.
    TEST (VeltraStageResponse, RCNetworkLawsAtEveryKnobSetting)
    {
        const float grid[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
        for (const auto& probe : probes())
            for (float low : grid)
                for (float mid : grid)
                    for (float high : grid)
                    {
                        const Knobs knobs { low, mid, high, mid };
                        probe->prepare (48000.0f, knobs);
                        double den[4] = {}, num[4] = {};
                        probe->analog (den, num);
                        const std::string where = probe->name + ", " + describe (knobs, 48000.0);
                        StageTest::expectStableNetwork (den, num, probe->order, where);
                        StageTest::expectPassiveNumerator (den, num, probe->order, where);
                    }
    }

    //==============================================================================
    // The values printed for the networks: the gain network's polynomials with
    // the capacitors in place, the post-gain network per variant, the post-master
    // constants, and the constructed tube models' derived values.
    TEST (VeltraStageExamples, PrintedValues)
    {
        // Gain network: a1 = 6.9e-10 RA RB + 0.000621 RA + 0.00069 RB, a2 = 2.0759e-13 RA RB,
        // b1 = 0.00047 RA, b2 = 1.034e-13 RA RB (variants 0, 1); a1 = 4.7e-10 RA RB +
        // 0.00047 (RA + RB), a2 = b2 = 0 (variant 2).
        for (int variant = 0; variant < 3; ++variant)
            for (float g : { 0.1f, 0.37f, 0.5f, 0.9f })
            {
                VeltraGain stage;
                stage.setVariant (variant);
                stage.setGain (g);
                double ra, rb, den[3], num[3];
                stage.getElements (ra, rb);
                stage.getAnalogCoefficients (den, num);
                const bool bridged = variant != 2;
                const std::string where = "variant " + std::to_string (variant) + " gain " + std::to_string (g);
                EXPECT_EQ (ra, (double) (1000000.0f * gainTaper (variant, g))) << where;
                EXPECT_EQ (den[0], ra + 1.0e6) << where;
                EXPECT_LT (relativeError (den[1], bridged ? 6.9e-10 * ra * rb + 0.000621 * ra + 0.00069 * rb
                                                          : 4.7e-10 * ra * rb + 0.00047 * ra + 0.00047 * rb),
                           1.0e-12)
                    << where;
                EXPECT_LT (relativeError (num[1], 0.00047 * ra), 1.0e-12) << where;
                if (bridged)
                {
                    EXPECT_LT (relativeError (den[2], 2.0759e-13 * ra * rb), 1.0e-12) << where;
                    EXPECT_LT (relativeError (num[2], 1.034e-13 * ra * rb), 1.0e-12) << where;
                }
                else
                {
                    EXPECT_EQ (den[2], 0.0) << where;
                    EXPECT_EQ (num[2], 0.0) << where;
                }
            }

        // Post-gain network, to the digits printed.
        struct PostGainCase
        {
            int variant;
            const char *a1, *a2, *b1;
        };
        for (const auto& c : { PostGainCase { 0, "0.01056755", "5.4813e-8", "0.0033" },
                               PostGainCase { 1, "0.00151155", "7.8067e-9", "0.00047" },
                               PostGainCase { 2, "0.01056755", "5.4813e-8", "0.0033" } })
        {
            VeltraPostGain stage;
            stage.setVariant (c.variant);
            double den[3], num[3];
            stage.getAnalogCoefficients (den, num);
            EXPECT_EQ (den[0], 1.0);
            EXPECT_NEAR (den[1], std::stod (c.a1), 0.5 * StageTest::lastDigitUnit (c.a1)) << c.variant;
            EXPECT_NEAR (den[2], std::stod (c.a2), 0.5 * StageTest::lastDigitUnit (c.a2)) << c.variant;
            EXPECT_NEAR (num[1], std::stod (c.b1), 0.5 * StageTest::lastDigitUnit (c.b1)) << c.variant;
            EXPECT_EQ (num[0], 0.0);
            EXPECT_EQ (num[2], 0.0);
        }

        // Post-master: (2 pi 80)^2 and 2 (2 pi 80).
        double den[3], num[3];
        VeltraPostMaster::getAnalogCoefficients (den, num);
        const double w = 2.0 * 3.14159265358979323846 * 80.0;
        EXPECT_LT (relativeError (den[0], w * w), 1.0e-15);
        EXPECT_LT (relativeError (den[1], 2.0 * w), 1.0e-15);
        EXPECT_EQ (den[2], 1.0);
        EXPECT_EQ (num[0], 0.0);
        EXPECT_EQ (num[1], 0.0);
        EXPECT_EQ (num[2], 1.0);

        // The tube models as constructed.
        const TriodeModel triode;
        EXPECT_EQ (triode.plateVoltage, 217.00000166893005);
        EXPECT_EQ (triode.typeCode, 1);
        const PentodeModel pentode;
        EXPECT_EQ (pentode.screenOverKp, 5.416666666666667);
        EXPECT_EQ (pentode.inverseMu, 1.0 / 8.7);
        EXPECT_EQ (pentode.plateFactor, std::atan (21.666666666666668));
        EXPECT_EQ (pentode.typeCode, 1);
    }

    // The ends of each knob: Gain 0 passes nothing, Gain 1 (RB = 0) and variant 2
    // (no CA, CB) leave a first-order network; Low 0 lowers the stack's order;
    // Presence 0 and 1 put the whole pot on one side.
    TEST (VeltraStageExamples, KnobEnds)
    {
        for (int variant = 0; variant < 3; ++variant)
        {
            VeltraGain stage;
            stage.setVariant (variant);
            double den[3], num[3];
            stage.setGain (0.0f);
            stage.getAnalogCoefficients (den, num);
            EXPECT_EQ (num[0], 0.0);
            EXPECT_EQ (num[1], 0.0);
            EXPECT_EQ (num[2], 0.0);

            // Designed and run: exact silence.
            stage.setSampleRate (48000.0f);
            stage.reset();
            stage.update();
            stage.startCoefficientRamp();
            double peak = 0.0;
            for (int i = 0; i < 1000; ++i)
            {
                double x = std::sin (0.1 * i);
                stage.processMono (x);
                peak = std::max (peak, std::abs (x));
            }
            EXPECT_EQ (peak, 0.0) << variant;

            stage.setGain (1.0f);
            stage.getAnalogCoefficients (den, num);
            EXPECT_EQ (den[2], 0.0) << variant;
            EXPECT_EQ (num[2], 0.0) << variant;
        }

        VeltraTonestack stack;
        stack.setLow (0.0f);
        stack.setMid (0.7f);
        stack.setHigh (0.3f);
        double den[4], num[4];
        stack.getAnalogCoefficients (den, num);
        EXPECT_EQ (den[3], 0.0);
        EXPECT_EQ (num[3], 0.0);
        EXPECT_GT (den[2], 0.0);

        VeltraPresence presence;
        double rp1, rp2;
        presence.setPresence (0.0f);
        presence.getElements (rp1, rp2);
        EXPECT_EQ (rp1, 0.0);
        EXPECT_EQ (rp2, 25000.0);
        presence.setPresence (1.0f);
        presence.getElements (rp1, rp2);
        EXPECT_EQ (rp1, 25000.0);
        EXPECT_EQ (rp2, 0.0);
        presence.setPresence (0.25f);
        presence.getElements (rp1, rp2);
        EXPECT_EQ (rp1, 12500.0) << "square-root law";
    }

    //==============================================================================
    // As a chain drives a stage: silent until its first design, that design at
    // once, a later one gliding over the band's ramp from the next block start;
    // repeated designs identical; the fixed stages the same constants each time.
    TEST (VeltraStagePattern, FirstDesignAtOnceLaterOnesRamp)
    {
        VeltraTonestack stage;
        stage.setSampleRate (96000.0f);
        double x = 1.0;
        stage.processMono (x);
        EXPECT_EQ (x, 0.0) << "silent before the first design";

        stage.setLow (0.3f);
        stage.setMid (0.6f);
        stage.setHigh (0.8f);
        stage.update();
        const std::vector<double> first (stage.getCurrentCoefficients(), stage.getCurrentCoefficients() + 8);
        EXPECT_EQ (first, std::vector<double> (stage.getTargetCoefficients(), stage.getTargetCoefficients() + 8));
        stage.update();
        EXPECT_EQ (first, std::vector<double> (stage.getTargetCoefficients(), stage.getTargetCoefficients() + 8))
            << "an unchanged design repeats exactly";

        stage.startCoefficientRamp(); // takes the request the setters left
        for (int i = 0; i < stage.getTransitionLength(); ++i)
            stage.processMono (x);

        stage.setHigh (0.1f); // requests a design for the next block start
        EXPECT_EQ (first, std::vector<double> (stage.getCurrentCoefficients(), stage.getCurrentCoefficients() + 8));
        stage.startCoefficientRamp();
        EXPECT_EQ (stage.getTransitionLength(), 4096) << "96 kHz band";
        stage.processMono (x);
        EXPECT_NE (first, std::vector<double> (stage.getCurrentCoefficients(), stage.getCurrentCoefficients() + 8));
        EXPECT_TRUE (stage.isRamping());
        for (int i = 1; i < 4096; ++i)
            stage.processMono (x);
        EXPECT_FALSE (stage.isRamping());
        EXPECT_EQ (std::vector<double> (stage.getCurrentCoefficients(), stage.getCurrentCoefficients() + 8),
                   std::vector<double> (stage.getTargetCoefficients(), stage.getTargetCoefficients() + 8));

        for (int variant = 0; variant < 3; ++variant)
        {
            VeltraPostGain fixed;
            fixed.setVariant (variant);
            fixed.setSampleRate (48000.0f);
            fixed.update();
            const std::vector<double> once (fixed.getCoefficients(), fixed.getCoefficients() + 5);
            fixed.update();
            EXPECT_EQ (once, std::vector<double> (fixed.getCoefficients(), fixed.getCoefficients() + 5));
        }
    }
}
