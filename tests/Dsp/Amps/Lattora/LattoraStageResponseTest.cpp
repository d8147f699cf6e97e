// The stages' digital responses against their analog prototypes.
//
// The three-knob tone stacks are checked against their circuit: the test
// builds the RC network from its component values, solves the nodal
// equations at s = j 2 fs tan (pi f / fs) (the frequency the bilinear
// transform maps f to) and compares with the stage's measured response: its
// impulse response, run until it has died away, transformed at f. Knob
// settings include the ends of the pots, base rates 44.1 to 96 kHz and
// oversampling factors 1 to 8 (the stage runs at the oversampled rate).
//
// The fifth-order stacks and the gain and coupling networks are given by
// their polynomials; their measured response is checked against those, and
// their polynomials against the laws every RC network obeys: poles real and
// negative, and 0 <= b_k <= a_k for the nodal form of the voltage ratio.

#include <gtest/gtest.h>

#include "Dsp/Amps/Lattora/LattoraStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // `other` is the master.
    using Knobs = StageTest::ToneKnobs<double>;

    const std::vector<Knobs> knobSettings = StageTest::toneKnobSweep<double> ({ 0.0, 1.0, 0.0, 0.6 });

    using StageTest::RatePlan;
    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    //==========================================================================
    // The three-knob network, built from component values.
    struct StackCircuit
    {
        double c1, c, r4, rt, rm, rlMax;
        enum Load
        {
            none,
            master81,
            master16,
            divider
        } load;
        double va = 0.0, vb = 0.0; // divider
        bool lattoraLaws;          // cubic bass law; else 81:1 log bass law
    };

    double log81 (double x) { return (std::pow (81.0, x) - 1.0) * 0.0125; }
    double log16 (double x) { return (std::pow (16.0, x) - 1.0) / 15.0; }

    Complex stackResponse (const StackCircuit& k, const Knobs& p, Complex s)
    {
        const double ha = k.rt * p.high, hb = k.rt * (1.0 - p.high);
        const double ma = k.rm * p.mid, mb = k.rm * (1.0 - p.mid);
        const double rl = k.lattoraLaws ? k.rlMax * p.low * p.low * p.low : 1.0e6 * log81 (p.low);

        enum
        {
            gnd = 0,
            in = 1,
            T,
            N,
            B,
            W,
            O,
            X,
            Out
        };
        StageTest::Network net;
        net.capacitor (in, T, k.c1);
        net.resistor (in, N, k.r4);
        net.capacitor (N, B, k.c);
        net.capacitor (N, W, k.c);
        net.resistor (B, X, rl);
        net.resistor (X, W, mb);
        net.resistor (W, gnd, ma);
        net.resistor (T, O, hb);
        net.resistor (O, B, ha);
        if (k.load == StackCircuit::none)
            return net.transfer (O, s);

        double va = k.va, vb = k.vb;
        if (k.load != StackCircuit::divider)
        {
            va = 1.0e6 * (k.load == StackCircuit::master81 ? log81 (p.other) : log16 (p.other));
            vb = 1.0e6 - va;
        }
        net.resistor (O, Out, vb);
        net.resistor (Out, gnd, va);
        return net.transfer (Out, s);
    }

    //==========================================================================
    using StageTest::probe;

    // The gain networks take the high knob's position; no stage here has a
    // presence knob.
    StageTest::ProbeKnobs probeKnobs (const Knobs& k) { return { k.high, k.low, k.mid, k.high, 0.0, k.other }; }

    struct StageCase
    {
        const char* name;
        StageTest::ProbeMaker make;
        const StackCircuit* circuit; // null: checked against its polynomials
    };

    const StackCircuit azCleanLead { 5.6e-11, 2.2e-8, 150000, 1000000, 20000, 250000, StackCircuit::none, 0, 0, true };
    const StackCircuit azLeadBoost { 5.6e-11, 2.2e-8, 150000, 1000000, 20000, 1000000, StackCircuit::none, 0, 0, true };
    const StackCircuit krkClean { 4.7e-10, 2.2e-8, 100000, 250000, 25000, 1000000, StackCircuit::none, 0, 0, true };
    const StackCircuit krkLead { 5.6e-10, 2.2e-8, 150000, 250000, 25000, 250000, StackCircuit::none, 0, 0, true };
    const StackCircuit krkLeadBoost { 4.7e-10, 2.2e-8, 150000, 250000, 25000, 1000000, StackCircuit::none, 0, 0, true };
    const StackCircuit jtm45 { 2.7e-10, 2.2e-8, 56000, 250000, 25000, 1000000, StackCircuit::master81, 0, 0, false };
    const StackCircuit m800 { 4.7e-10, 2.2e-8, 33000, 250000, 22000, 1000000, StackCircuit::master16, 0, 0, false };
    const StackCircuit m900 { 4.7e-10, 2.2e-8, 33000, 220000, 22000, 1000000, StackCircuit::divider, 47000, 470000, false };

    const std::vector<StageCase> stageCases {
        { "AZCleanLeadTS", probe<AZCleanLeadTS>(), &azCleanLead },
        { "AZLeadBoostTS", probe<AZLeadBoostTS>(), &azLeadBoost },
        { "KRKCleanTS", probe<KRKCleanTS>(), &krkClean },
        { "KRKLeadTS", probe<KRKLeadTS>(), &krkLead },
        { "KRKLeadBoostTS", probe<KRKLeadBoostTS>(), &krkLeadBoost },
        { "JTM45ToneStackStage", probe<JTM45ToneStackStage>(), &jtm45 },
        { "M800ToneStackStage", probe<M800ToneStackStage>(), &m800 },
        { "M900ToneStackStage", probe<M900ToneStackStage>(), &m900 },
        { "CRVCleanLeadTS", probe<CRVCleanLeadTS>(), nullptr },
        { "CRVLeadBoostTS", probe<CRVLeadBoostTS>(), nullptr },
        { "CRVGain", probe<CRVGain>(), nullptr },
        { "KRKGain", probe<KRKGain>(), nullptr },
        { "CRVAfg1", probe<CRVAfg1>(), nullptr },
        { "CRVAfg2", probe<CRVAfg2>(), nullptr },
        { "KRKAfg1", probe<KRKAfg1>(), nullptr },
        { "KRKAfg2", probe<KRKAfg2>(), nullptr },
    };

    std::string describe (const Knobs& k, const RatePlan& plan)
    {
        return "knobs " + std::to_string (k.low) + "/" + std::to_string (k.mid) + "/" + std::to_string (k.high) + "/"
               + std::to_string (k.other) + " at " + plan.label();
    }

    class LattoraStageResponse : public ::testing::TestWithParam<size_t>
    {
    };

    // Measured digital response against the analog prototype (the nodal solution
    // of the circuit, or the stage's polynomials) at the warped frequency.
    TEST_P (LattoraStageResponse, DigitalMatchesAnalogAtWarpedFrequency)
    {
        const auto& c = stageCases[GetParam()];
        // The networks given by polynomials alone need fewer runs: the knobs
        // only move coefficients that the laws test below covers.
        const bool circuit = c.circuit != nullptr;
        const size_t numKnobSettings = circuit ? knobSettings.size() : 2;

        for (size_t ki = 0; ki < numKnobSettings; ++ki)
            for (const auto& plan : ratePlans)
            {
                const Knobs& knobs = knobSettings[ki];
                StageTest::ClosedForm closedForm;
                if (circuit)
                    closedForm = [&] (const double*, Complex s) { return stackResponse (*c.circuit, knobs, s); };
                StageTest::expectResponseAtRate (c.make, plan.baseRate * plan.factor, probeKnobs (knobs), testFrequencies, closedForm,
                                                 std::string (c.name) + ", " + describe (knobs, plan));
            }
    }

    // Every network here is made of resistors and capacitors, so at any knob
    // setting its poles are real and negative, and in the nodal form of the
    // voltage ratio no numerator coefficient is negative or exceeds the
    // denominator's of the same power. A mistyped constant or element in a
    // table breaks these laws somewhere on the grid of positions.
    TEST_P (LattoraStageResponse, RCNetworkLawsAtEveryKnobSetting)
    {
        const auto& c = stageCases[GetParam()];
        const double grid[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
        for (double low : grid)
            for (double mid : grid)
                for (double high : grid)
                {
                    const Knobs knobs { low, mid, high, 1.0 - mid };
                    auto stage = c.make();
                    stage->prepare (48000.0f, probeKnobs (knobs));
                    double den[7], num[7];
                    stage->analog (den, num);
                    const std::string where = std::string (c.name) + ", " + describe (knobs, { 48000.0, 1 });
                    StageTest::expectStableNetwork (den, num, stage->order(), where);
                    StageTest::expectPassiveNumerator (den, num, stage->order(), where);
                }
    }

    INSTANTIATE_TEST_SUITE_P (Stages, LattoraStageResponse, ::testing::Range<size_t> (0, stageCases.size()),
                              [] (const ::testing::TestParamInfo<size_t>& info) { return std::string (stageCases[info.param].name); });
}
