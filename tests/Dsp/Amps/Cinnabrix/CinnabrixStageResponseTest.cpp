// The Cinnabrix stages' digital responses against their analog prototypes,
// and their polynomials against the laws of their networks.
//
// The stages are given by their polynomials. The small networks (gain,
// presence and master networks, the fixed input network) are written out
// again here from their element values, as closed forms independent of the
// stages' term tables; the large tone networks are checked against their own
// polynomials, whose values the coefficient tests pin down. The measured
// response (the impulse response, run until it has died away, transformed at
// f) must equal the prototype at s = j 2 fs tan (pi f / fs), the frequency the
// bilinear transform maps f to, at base rates 44.1 to 96 kHz and oversampling
// factors 1 to 8 (the stage runs at the oversampled rate).

#include <gtest/gtest.h>

#include "Dsp/Amps/Cinnabrix/CinnabrixStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    using Knobs = StageTest::ProbeKnobs;
    using StageTest::ClosedForm;
    using StageTest::probe;

    using StageTest::RatePlan;
    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    //==========================================================================
    // The small networks written out from their element values (e: the
    // stage's elements in its own order); each returns H(s).

    Complex ratio (std::initializer_list<long double> num, std::initializer_list<long double> den, Complex s)
    {
        auto poly = [s] (std::initializer_list<long double> p) {
            Complex v = 0.0L, power = 1.0L;
            for (long double c : p)
            {
                v += c * power;
                power *= s;
            }
            return v;
        };
        return poly (num) / poly (den);
    }

    // MVLeadGain: RG1, RG2.
    Complex mvLeadGain (const double* e, Complex s)
    {
        const long double g1 = e[0], g2 = e[1], sum = g1 + g2;
        return ratio ({ 0.0L, 0.0107025L * g1, 1.0686537e-5L * g1, 1.5761685e-9L * g1 },
                      { sum + 177000.0L, 0.0204845L * sum + 2836.524L, 1.9069137e-5L * sum + 2.4195207L,
                        1.9709685e-9L * sum + 0.00011390685L },
                      s);
    }

    // MVMasterPresence: RV1, RV2, RP1, RP2.
    Complex mvMasterPresence (const double* e, Complex s)
    {
        const long double v1 = e[0], v2 = e[1], p1 = e[2], p2 = e[3];
        const long double a1 = 4.7e-8L * (v1 * v2 + v1 * p1 + v2 * p1 + v2 * p2) + 5.2e-8L * v1 * p2 + 5e-9L * p1 * p2
                               + 0.0047L * (v1 + p1 + p2);
        const long double a2 = 2.35e-16L * (v1 * v2 * p2 + v1 * p1 * p2 + v2 * p1 * p2) + 2.35e-11L * (v1 * p2 + p1 * p2);
        return ratio ({ 0.0L, 4.7e-8L * v1 * (p1 + p2), 2.35e-16L * v1 * p1 * p2 }, { v1 + p1 + p2, a1, a2 }, s);
    }

    // BKVGGain: RG1, RG2.
    Complex bkvgGain (const double* e, Complex s)
    {
        const long double g1 = e[0], g2 = e[1];
        return ratio ({ 0.0L, 0.022L * (g1 + g2) + 3334.32L, 4.84e-8L * g1 * g2 + 0.0073084L * g1 },
                      { g1 + g2 + 151560.0L, 2.2e-6L * g1 * g2 + 0.0342L * g1 + 0.033232L * g2 + 4851.152L,
                        7.04e-8L * g1 * g2 + 7.04e-5L * g1 + 3.9424e-5L * g2 + 0.039424L },
                      s);
    }

    // BKVGPresence: RP1, RP2.
    Complex bkvgPresence (const double* e, Complex s)
    {
        const long double p1 = e[0], p2 = e[1];
        return ratio ({ p1 + p2 + 100000.0L, 2.2e-8L * p1 * p2 + 0.0022L * p1 }, { p1 + p2, 2.2e-8L * p1 * p2 }, s);
    }

    // JCGain: RG. H(s) = 1 + 0.47 s / (a0 + a1 s + a2 s^2).
    Complex jcGain (const double* e, Complex s)
    {
        const long double rg = e[0];
        return 1.0L + 0.47L * s / (1.0L + (1e-5L * rg + 0.0100047L) * s + (4.7e-11L * rg + 4.7e-8L) * s * s);
    }

    // JCInput: fixed.
    Complex jcInput (const double*, Complex s)
    {
        return ratio ({ 0.0L, 0.0L, 934.636L, 0.0012325092L, 0.0L },
                      { 39000.0L, 6403.2813L, 262.8484503606L, 0.00126146987226L, 1.2325092e-10L }, s);
    }

    // The law of a network's numerator (see NetworkLawsAtEveryKnobSetting).
    enum class Law
    {
        passive,
        inverting,
        nonNegative,
        boost,
        fixed
    };

    struct StageCase
    {
        const char* name;
        StageTest::ProbeMaker make;
        ClosedForm closedForm; // empty: checked against its own polynomials
        Law law;
    };

    const std::vector<StageCase> stageCases {
        { "MVCleanGainTS", probe<MVCleanGainTS>(), {}, Law::passive },
        { "MVLeadGain", probe<MVLeadGain>(), mvLeadGain, Law::passive },
        { "MVLeadTS", probe<MVLeadTS>(), {}, Law::passive },
        { "MVMasterPresence", probe<MVMasterPresence>(), mvMasterPresence, Law::passive },
        { "BKVGGain", probe<BKVGGain>(), bkvgGain, Law::nonNegative },
        { "BKVGTS", probe<BKVGTS>(), {}, Law::inverting },
        { "BKVGPresence", probe<BKVGPresence>(), bkvgPresence, Law::nonNegative },
        { "JCInput", probe<JCInput>(), jcInput, Law::fixed },
        { "JCGain", probe<JCGain>(), jcGain, Law::boost },
        { "JCTSPresenceMaster", probe<JCTSPresenceMaster>(), {}, Law::passive },
    };

    std::string describe (const Knobs& k, const RatePlan& plan)
    {
        return "knobs " + std::to_string (k.gain) + "/" + std::to_string (k.low) + "/" + std::to_string (k.mid) + "/"
               + std::to_string (k.high) + "/" + std::to_string (k.presence) + "/" + std::to_string (k.master) + " at "
               + plan.label();
    }

    class CinnabrixStageResponse : public ::testing::TestWithParam<size_t>
    {
    };

    // Measured digital response against the analog prototype at the warped
    // frequency; knob settings include the pot ends (but not the muting ones).
    TEST_P (CinnabrixStageResponse, DigitalMatchesAnalogAtWarpedFrequency)
    {
        const auto& c = stageCases[GetParam()];
        const std::vector<Knobs> knobSettings {
            { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
            { 0.9, 0.1, 0.8, 0.3, 0.2, 0.7 },
            { 1.0, 1.0, 0.0, 1.0, 0.0, 1.0 },
        };

        StageTest::forEachSettingAndRate (knobSettings, [&] (const auto& knobs, double fs, const StageTest::RatePlan& plan) {
            if (std::string (c.name) == "JCInput" && &knobs != &knobSettings.front())
                return; // no knobs

            StageTest::expectResponseAtRate (c.make, fs, knobs, testFrequencies, c.closedForm,
                                             std::string (c.name) + ", " + describe (knobs, plan));
        });
    }

    // Laws of the networks at every knob setting of a grid; a mistyped constant
    // or element in a table breaks them somewhere on it. All: the poles are real
    // and negative (each network is made of resistors and capacitors around, at
    // most, an ideal amplifier). The passive networks (the MV stages and
    // JCTSPresenceMaster): in the nodal form of the voltage ratio no numerator
    // coefficient is negative or exceeds the denominator's of the same power.
    // The inverting tone stack BKVGTS: no numerator coefficient is positive; the
    // BKVG gain and presence networks: none is negative. JCGain: numerator minus
    // denominator is exactly 0.47 s.
    TEST_P (CinnabrixStageResponse, NetworkLawsAtEveryKnobSetting)
    {
        const auto& c = stageCases[GetParam()];
        const double grid[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        int settings = 0;
        for (double a : grid)
            for (double b : grid)
                for (double d : grid)
                    for (double f : { 0.0, 0.6, 1.0 })
                    {
                        // Six knobs from four grid axes: enough to move every element of every stage.
                        const Knobs knobs { a, b, d, f, 1.0 - a, 1.0 - d };
                        auto stage = c.make();
                        stage->prepare (48000.0f, knobs);
                        double den[7], num[7];
                        stage->analog (den, num);
                        const int n = stage->order();
                        const std::string where = std::string (c.name) + ", " + describe (knobs, { 48000.0, 1 });
                        ++settings;

                        StageTest::expectStableNetwork (den, num, n, where);
                        for (int k = 0; k <= n; ++k)
                            switch (c.law)
                            {
                                case Law::passive: break;
                                case Law::inverting: EXPECT_LE (num[k], 0.0) << where << ", b" << k; break;
                                case Law::nonNegative: EXPECT_GE (num[k], 0.0) << where << ", b" << k; break;
                                case Law::boost: EXPECT_DOUBLE_EQ (num[k] - den[k], k == 1 ? 0.47 : 0.0) << where << ", b" << k; break;
                                case Law::fixed: break;
                            }
                        if (c.law == Law::passive)
                            StageTest::expectPassiveNumerator (den, num, n, where);
                    }
        EXPECT_EQ (settings, 375);
    }

    INSTANTIATE_TEST_SUITE_P (Stages, CinnabrixStageResponse, ::testing::Range<size_t> (0, stageCases.size()),
                              [] (const ::testing::TestParamInfo<size_t>& info) { return std::string (stageCases[info.param].name); });
}
