// The Diodrum networks: their polynomials with every knob in the middle
// against the circuit's printed values, the tone stacks' polynomials against
// a nodal solve of each circuit built here from its parts, the digital
// response against the analog polynomials (evaluated here) at the frequency
// the bilinear transform maps each test frequency to, poles in the left
// half-plane over a grid of knob settings, and what the pot ends do to each
// network.

#include <gtest/gtest.h>

#include "Dsp/Amps/Diodrum/DiodrumStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{

    // Knob settings by name; a stage takes those it has.
    struct Knobs
    {
        float low = 0.5f, mid = 0.5f, high = 0.5f, gain = 0.5f, master = 0.5f, presence = 0.5f;
    };

    struct Route
    {
        template <class Stage>
        static void set (Stage& stage, const Knobs& k)
        {
            StageTest::setKnobsItHas (stage, k);
        }
    };

    using Family = StageTest::NetworkFamily<Knobs, Route>;
    using Probe = Family::Probe;

    // A pot end: the knobs there, and the coefficients that vanish.
    struct PotEnd
    {
        const char* what;
        Knobs knobs;
        std::vector<const char*> zero;
    };

    struct StageCase
    {
        const char* name;
        std::function<std::unique_ptr<Probe>()> make;
        // With every knob at 0.5: a0.., then b0.., to six significant digits.
        std::vector<double> den, num;
        std::vector<PotEnd> ends;
    };

    Knobs with (float Knobs::*knob, float value)
    {
        Knobs k;
        k.*knob = value;
        return k;
    }

    const std::vector<StageCase> stageCases {
        { "MBDRC1ClnToneStack", Family::probe<MBDRC1ClnToneStackStage>(), { 1055000.9, 26682.2, 21.1887, 0.00163335, 2.52135e-8 }, { 0, 649.768, 0.281253, 5.47945e-5, 3.24312e-9 }, { { "Gain 0", with (&Knobs::gain, 0.0f), { "b0", "b1", "b2", "b3", "b4" } } } },
        { "MBDRC1PusToneStack", Family::probe<MBDRC1PusToneStackStage>(), { 1055000.9, 27266.9, 35.764, 0.0114852, 2.26921e-7 }, { 0, 671.768, 1.09433, 0.000402907, 2.91881e-8 }, { { "Gain 0", with (&Knobs::gain, 0.0f), { "b0", "b1", "b2", "b3", "b4" } } } },
        { "MBDRC1ClnPresenceMaster", Family::probe<MBDRC1ClnPresenceMasterStage>(), { 1, 0.05984, 3.76625e-5, 6.4625e-10 }, { 0, 0.00235, 5.875e-7, 0 }, { { "Master 0", with (&Knobs::master, 0.0f), { "b0", "b1", "b2", "b3" } }, { "Presence 0", with (&Knobs::presence, 0.0f), { "a3", "b2" } } } },
        { "MBDRC1PusPresenceMaster", Family::probe<MBDRC1PusPresenceMasterStage>(), { 1, 0.075436, 8.26778e-5, 7.58861e-9, 1.23925e-13 }, { 0, 0.00235, 7.89624e-7, 5.05309e-11, 0 }, { { "Master 0", with (&Knobs::master, 0.0f), { "b0", "b1", "b2", "b3", "b4" } } } },
        { "MBDRC2C3RawGain", Family::probe<MBDRC2C3RawGainStage>(), { 4650000, 109289.95, 25.1998, 2.35648e-5 }, { 0, 550, 0.229845, 2.35648e-5 }, { { "Gain 0", with (&Knobs::gain, 0.0f), { "b0", "b1", "b2", "b3" } }, { "Gain 1", with (&Knobs::gain, 1.0f), { "a3", "b3" } } } },
        { "MBDRC2C3VinModGain", Family::probe<MBDRC2C3VinModGainStage>(), { 2969444, 37154, 18.0234, 0.000141269 }, { 0, 550, 0.72544, 0.000141269 }, { { "Gain 0", with (&Knobs::gain, 0.0f), { "b0", "b1", "b2", "b3" } }, { "Gain 1", with (&Knobs::gain, 1.0f), { "a3", "b3" } } } },
        { "MBDRC2RawToneStack", Family::probe<MBDRC2RawToneStackStage>(), { 1162501.9, 4247.65, 3.30589, 0.000679121, 3.55481e-8 }, { 0, 54.0645, 0.0337567, 7.45039e-6, 5.9686e-10 }, {} },
        { "MBDRC2VinModToneStack", Family::probe<MBDRC2VinModToneStackStage>(), { 1162501.9, 4073.27, 2.78528, 0.000513976, 2.31982e-8 }, { 0, 54.0645, 0.0256469, 4.40616e-6, 2.37304e-10 }, {} },
        { "MBDRC3RawVinToneStack", Family::probe<MBDRC3RawVinToneStackStage>(), { 1237501.9, 6154.89, 6.16904, 0.00166771, 8.27148e-8, 3.89472e-14 }, { 0, 130.941, 0.061056, 1.30471e-5, 6.32793e-10, 0 }, {} },
        { "MBDRC3ModToneStack", Family::probe<MBDRC3ModToneStackStage>(), { 1237501.9, 6411.11, 7.26177, 0.00240765, 1.7974e-7, 8.49818e-14 }, { 0, 133.078, 0.0910276, 2.64924e-5, 2.8165e-9, 0 }, {} },
        { "MBDRC2VinPresence", Family::probe<MBDRC2VinPresenceStage>(), { 1, 0.00658946, 7.77738e-6 }, { 0, 0.000319728, 3.9966e-7 }, {} },
        { "MBDRC2ModPresence", Family::probe<MBDRC2ModPresenceStage>(), { 1, 0.153576, 6.347e-5 }, { 0, 0.1, 5.764e-5 }, {} },
        { "MBDRC3RawVinPresence", Family::probe<MBDRC3RawVinPresenceStage>(), { 1, 0.00583946, 4.01259e-6 }, { 0, 0.000319728, 1.59864e-7 }, {} },
    };

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    // The fifth-order tone stacks span some twenty decades between their
    // coefficients: their single-precision designs round three times wider.
    constexpr StageTest::ResponseTolerance fifthOrder { 3.0e-5L, 1.0e-6L, true };

    class DiodrumStage : public ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (DiodrumStage, PolynomialsInTheMiddleAreTheCircuitValues)
    {
        const auto& c = stageCases[GetParam()];
        auto p = c.make();
        p->set ({});
        double den[6] = {}, num[6] = {};
        p->analog (den, num);
        ASSERT_EQ ((int) c.den.size(), p->order() + 1);
        for (int k = 0; k <= p->order(); ++k)
        {
            // Six significant digits.
            EXPECT_NEAR (den[k], c.den[(size_t) k], 5.0e-6 * std::abs (c.den[(size_t) k])) << c.name << " a" << k;
            if (c.num[(size_t) k] == 0.0)
                EXPECT_EQ (num[k], 0.0) << c.name << " b" << k;
            else
                EXPECT_NEAR (num[k], c.num[(size_t) k], 5.0e-6 * std::abs (c.num[(size_t) k])) << c.name << " b" << k;
        }
    }

    // Each network against its polynomials at every rate: the bilinear image
    // at the warped frequency, or, for B's and C's gain networks at the base
    // rates (the matched design of their third-order cascade), the circuit at
    // the true frequency, within 1 dB hot (at Gain 1 and 44.1 kHz the
    // cascade is 0.8 dB hot at 15 kHz; transformed as it stands, 8.6 dB at
    // 20 kHz).
    TEST_P (DiodrumStage, DigitalMatchesAnalogAtWarpedFrequency)
    {
        const auto& c = stageCases[GetParam()];
        StageTest::forEachSettingAndRate ({ 0.5f, 0.13f, 0.9f, 1.0f }, [&] (float knob, double fs, const StageTest::RatePlan& plan) {
            auto p = c.make();
            Knobs k { knob, 1.0f - knob, knob, knob, 0.5f + 0.5f * knob, 1.0f - knob };
            p->set (k);
            p->prepare ((float) fs);
            double den[6] = {}, num[6] = {};
            p->analog (den, num);
            const std::string where = std::string (c.name) + " at " + std::to_string (knob) + ", " + plan.label();
            if (fs < 68000.0 && p->matchedAtBaseRates())
                StageTest::expectStageFollowsAnalog ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                                     StageTest::polynomials (den, num, p->order()), where, 1.0);
            else
                StageTest::expectStageMatches ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                               StageTest::polynomials (den, num, p->order()),
                                               p->order() < 5 ? StageTest::singleStage : fifthOrder, where);
        });
    }

    TEST_P (DiodrumStage, PolesStayInTheLeftHalfPlaneOverTheKnobGrid)
    {
        const auto& c = stageCases[GetParam()];
        auto p = c.make();
        const float grid[] = { 0.0f, 0.3f, 0.7f, 1.0f };
        for (float a : grid)
            for (float b : grid)
                for (float d : grid)
                {
                    p->set ({ a, b, d, b, d, a });
                    double den[6] = {}, num[6] = {};
                    p->analog (den, num);
                    int order = p->order();
                    while (order > 0 && den[order] == 0.0)
                        --order;
                    StageTest::expectStableNetwork (den, num, order, std::string (c.name) + " at " + std::to_string (a) + "/" + std::to_string (b) + "/" + std::to_string (d));
                }
    }

    TEST_P (DiodrumStage, PotEndsRemoveTheirTerms)
    {
        const auto& c = stageCases[GetParam()];
        for (const auto& end : c.ends)
        {
            auto p = c.make();
            p->set (end.knobs);
            StageTest::Analog a;
            a.order = p->order();
            p->analog (a.den, a.num);
            for (const char* name : end.zero)
                EXPECT_EQ (StageTest::pick (a, name), 0.0) << c.name << " " << end.what << ": " << name;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Networks, DiodrumStage, ::testing::Range<size_t> (0, stageCases.size()),
                              [] (const auto& info) { return std::string (stageCases[info.param].name); });

    //==========================================================================
    // The tone-stack circuits, built here from their parts. Every stack: the
    // treble capacitor C1 to the top T of the treble pot, the slope resistor RS
    // to D, C2 from D to the treble pot's bottom B and C3 from D to C; the bass
    // pot from B to C and the middle pot from C to ground as variable
    // resistors; the treble wiper W feeds the volume pot (Gain or Master)
    // whose wiper is the output. Some add a capacitor CB across one part of
    // the volume pot and a presence branch from W to ground: RF, the presence
    // pot (where the channel has one) and CP. The pot parts are the stage's
    // own element values (their laws are checked by the printed values).
    struct ToneStackCircuit
    {
        const char* name;
        std::function<std::unique_ptr<Probe>()> make;
        double C1, C2, C3, RS;
        double CB;      // 0: none
        bool cbOnLower; // CB from the output to ground, else across the upper part
        double RF, CP;  // RF 0: no presence branch
        bool presencePot;
    };

    const std::vector<ToneStackCircuit> toneStackCircuits {
        { "MBDRC1ClnToneStack", Family::probe<MBDRC1ClnToneStackStage>(), 250e-12, 100e-9, 47e-9, 150e3, 120e-12, false, 0.0, 0.0, false },
        { "MBDRC1PusToneStack", Family::probe<MBDRC1PusToneStackStage>(), 2.25e-9, 100e-9, 47e-9, 150e3, 120e-12, false, 0.0, 0.0, false },
        { "MBDRC2RawToneStack", Family::probe<MBDRC2RawToneStackStage>(), 500e-12, 20e-9, 20e-9, 47e3, 0.0, false, 33e3, 3e-9, true },
        { "MBDRC2VinModToneStack", Family::probe<MBDRC2VinModToneStackStage>(), 500e-12, 20e-9, 20e-9, 47e3, 0.0, false, 33e3, 3e-9, false },
        { "MBDRC3RawVinToneStack", Family::probe<MBDRC3RawVinToneStackStage>(), 500e-12, 20e-9, 20e-9, 47e3, 10e-12, true, 22e3, 3e-9, false },
        { "MBDRC3ModToneStack", Family::probe<MBDRC3ModToneStackStage>(), 680e-12, 20e-9, 20e-9, 47e3, 10e-12, true, 22e3, 3e-9, true },
    };

    // The circuit's voltage ratio at s for the pot parts e (RH1, RH2, RL, RM,
    // the volume pot's lower and upper parts, then RP).
    StageTest::Complex circuitResponse (const ToneStackCircuit& c, const double* e, StageTest::Complex s)
    {
        enum
        {
            gnd,
            in,
            T,
            W,
            B,
            D,
            C,
            OUT,
            Y,
            P
        };
        StageTest::Network n;
        n.capacitor (in, T, c.C1);
        n.resistor (T, W, e[1]);
        n.resistor (W, B, e[0]);
        n.resistor (in, D, c.RS);
        n.capacitor (D, B, c.C2);
        n.resistor (B, C, e[2]);
        n.capacitor (D, C, c.C3);
        n.resistor (C, gnd, e[3]);
        n.resistor (W, OUT, e[5]);
        n.resistor (OUT, gnd, e[4]);
        if (c.CB > 0.0)
        {
            if (c.cbOnLower)
                n.capacitor (OUT, gnd, c.CB);
            else
                n.capacitor (W, OUT, c.CB);
        }
        if (c.RF > 0.0)
        {
            n.resistor (W, Y, c.RF);
            if (c.presencePot)
            {
                n.resistor (Y, P, e[6]);
                n.capacitor (P, gnd, c.CP);
            }
            else
                n.capacitor (Y, gnd, c.CP);
        }
        return n.transfer (OUT, s);
    }

    class DiodrumToneStackCircuit : public ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (DiodrumToneStackCircuit, PolynomialsAreTheNodalSolveOfTheCircuit)
    {
        const auto& c = toneStackCircuits[GetParam()];
        // The middle, the pot ends and settings in between.
        const std::vector<Knobs> settings {
            {},
            { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
            { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
            { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f },
            { 0.9f, 0.1f, 0.7f, 0.25f, 0.6f, 0.35f },
            { 0.2f, 0.8f, 0.95f, 0.7f, 0.05f, 0.85f },
        };
        for (const auto& k : settings)
        {
            auto p = c.make();
            p->set (k);
            double den[6] = {}, num[6] = {}, e[7] = {};
            p->analog (den, num);
            p->elements (e);
            for (double f : { 20.0, 110.0, 440.0, 1500.0, 5000.0, 12000.0, 24000.0, 90000.0 })
            {
                const StageTest::Complex s { 0.0L, 2.0L * StageTest::pi * (long double) f };
                const auto expected = circuitResponse (c, e, s);
                const auto actual = StageTest::evaluatePolynomial (num, p->order(), s) / StageTest::evaluatePolynomial (den, p->order(), s);
                // The solver turns a 0-ohm pot part into 1 micro-ohm, beside
                // parts of up to a megohm: its elimination keeps some eight
                // digits there; any wrong term costs far more.
                EXPECT_LE ((double) std::abs (actual - expected), 1.0e-8 * (double) std::abs (expected) + 1.0e-11)
                    << c.name << " at " << f << " Hz, knobs " << k.low << "/" << k.mid << "/" << k.high << "/" << k.gain << "/"
                    << k.master << "/" << k.presence << ": |H| " << (double) std::abs (expected);
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Networks, DiodrumToneStackCircuit, ::testing::Range<size_t> (0, toneStackCircuits.size()),
                              [] (const auto& info) { return std::string (toneStackCircuits[info.param].name); });

    // Pots that keep 1 ohm: B's and C's tone stacks at Master 0 pass a faint
    // signal, not none; the gain stages have b3 = a3, and b2 = a2 at Gain 1;
    // the power amps' presence at 1 leaves the bare feedback network; B's
    // Vin/Mod tone stack is the Raw one with its presence pot taken out.
    TEST (DiodrumStages, PotEndRules)
    {
        for (auto make : { Family::probe<MBDRC2RawToneStackStage>(), Family::probe<MBDRC3RawVinToneStackStage>(), Family::probe<MBDRC3ModToneStackStage>() })
        {
            auto p = make();
            p->set (with (&Knobs::master, 0.0f));
            double den[6] = {}, num[6] = {};
            p->analog (den, num);
            EXPECT_GT (num[1], 0.0);
            EXPECT_LT (num[1] / den[0], 1.0e-6);
            EXPECT_GE (den[0], 1000002.0 - 1.0e-6);
        }

        for (auto make : { Family::probe<MBDRC2C3RawGainStage>(), Family::probe<MBDRC2C3VinModGainStage>() })
            for (float gain : { 0.2f, 0.5f, 1.0f })
            {
                auto p = make();
                p->set (with (&Knobs::gain, gain));
                double den[4], num[4];
                p->analog (den, num);
                EXPECT_EQ (num[3], den[3]) << gain;
                if (gain == 1.0f)
                    EXPECT_DOUBLE_EQ (num[2], den[2]);
            }

        {
            MBDRC2VinPresenceStage stage;
            stage.setPresence (1.0f);
            double den[3], num[3];
            stage.getAnalogCoefficients (den, num);
            EXPECT_DOUBLE_EQ (den[1], 0.005339456);
            EXPECT_DOUBLE_EQ (den[2], 1.5027216e-6);
            EXPECT_EQ (num[2], 0.0);
            MBDRC3RawVinPresenceStage other;
            other.setPresence (0.0f);
            other.getAnalogCoefficients (den, num);
            EXPECT_DOUBLE_EQ (den[1], 0.005339456 + 1e-7 * 100000.0) << "RP is the whole 100 kΩ at 0";
        }

        // Presence out of the Raw network: at the smallest RP (1 ohm) it is all
        // but the Vin/Mod network.
        {
            MBDRC2RawToneStackStage raw;
            MBDRC2VinModToneStackStage vinMod;
            raw.setLow (0.4f);
            raw.setMid (0.6f);
            raw.setHigh (0.3f);
            raw.setMaster (0.8f);
            raw.setPresence (0.0f);
            vinMod.setLow (0.4f);
            vinMod.setMid (0.6f);
            vinMod.setHigh (0.3f);
            vinMod.setMaster (0.8f);
            double rd[5], rn[5], vd[5], vn[5];
            raw.getAnalogCoefficients (rd, rn);
            vinMod.getAnalogCoefficients (vd, vn);
            for (int k = 0; k <= 4; ++k)
            {
                EXPECT_NEAR (rd[k], vd[k], 1.0e-3 * std::abs (vd[k])) << "a" << k;
                EXPECT_NEAR (rn[k], vn[k], 1.0e-3 * std::abs (vn[k]) + 1.0e-30) << "b" << k;
            }
        }
    }

    // The fixed networks against their polynomials at every rate plan.
    TEST (DiodrumStages, FixedNetworksMatchTheirPolynomials)
    {
        auto check = [] (auto& stage, int order, const char* name) {
            for (const auto& plan : ratePlans)
            {
                const double fs = plan.baseRate * plan.factor;
                stage.setSampleRate ((float) fs);
                stage.clearState();
                stage.update();
                double den[4] = {}, num[4] = {};
                stage.getAnalogCoefficients (den, num);
                StageTest::expectStageMatches ([&] (double& x) { stage.processMono (x); }, den, fs, testFrequencies,
                                               StageTest::polynomials (den, num, order), StageTest::singleStage, name);
            }
        };
        MBDRC1ClnPostSecondTubeStage a;
        MBDRC1PusPostSecondTubeStage b;
        MBDRC2C3PostThirdTubeStage c;
        MBDRSendReturnStage d;
        MBDROutputStage e;
        MBDRC1FeedbackPowerStage f;
        check (a, 3, "Cln post second tube");
        check (b, 2, "Pus post second tube");
        check (c, 2, "post third tube");
        check (d, 1, "send/return");
        check (e, 2, "output");
        check (f, 2, "feedback high-pass");
    }
}
