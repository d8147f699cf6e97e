// The Glaivor tone stacks, gain and master networks: their polynomials
// against the circuit's printed values, their digital responses against a
// nodal solution of each circuit (the test's own, fed the component table
// with the pot tapers computed afresh) at the frequency the bilinear
// transform maps each test frequency to, and the pot ends.

#include <gtest/gtest.h>

#include "Dsp/Amps/Glaivor/GlaivorStages.h"
#include "Dsp/Amps/Stages/ThreeKnobToneStack.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // Tapers as the circuit gives them, each step in single precision.
    float taper81 (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }
    // Runs from exactly 0 at x = 0 to 1 at x = 1, since the divisor is the base less one. Halfway
    // the root of the base counts: (5.657 - 1) / 31 = 0.150, so a 1 MOhm pot stands at about 150
    // kOhm.
    float taper32 (float x) { return (std::pow (32.0f, x) - 1.0f) / 31.0f; }
    // Halfway gives (4 - 1) / 15 = 0.2.
    float taper16 (float x) { return (std::pow (16.0f, x) - 1.0f) / 15.0f; }
    // Halfway gives (2.333 - 1) / 4.445, about 0.3. It is used as the inner step of taper32A.
    float taperA (float x) { return (std::pow (5.445f, x) - 1.0f) / 4.445f; }

    // Filled by position in braces, so the order low, mid, high, master is part of every
    // initialiser below.
    struct Knobs
    {
        float low, mid, high, master; // a gain or master network reads `master` as its one pot
    };

    // ------------------------------------------------------------ circuits
    struct ToneStackRow
    {
        // What sets one stack apart from the next. rlMax is the Low pot's full resistance; the
        // High and Mid pots are the same for all rows and stand in toneStack.
        double c1, r4, rlMax;
        bool rheostatMid; // A: the middle pot as a variable resistor
        double masterPot; // 0: unloaded
        bool doubleTaper;
    };

    // Builds the circuit for one knob setting and reports through `output` the node to listen at:
    // the High pot's wiper O, or the master pot's wiper OUT where the stack is loaded.
    StageTest::Network toneStack (const ToneStackRow& r, const Knobs& k, int& output)
    {
        StageTest::Network n;
        // Node 0 is ground, so the named nodes start at 1 and run on without a gap. OUT comes last
        // because an unloaded stack has no such node.
        enum
        {
            IN = 1,
            T,
            N,
            B,
            W,
            O,
            X,
            OUT
        };
        const double C = 22e-9, Rt = 250000.0, Rm = 25000.0;
        // High and Mid are linear pots, while Low goes through taper81. The knobs are widened to
        // double first, so the product is not rounded to single precision.
        const double HA = (double) k.high * Rt, MA = (double) k.mid * Rm;
        n.capacitor (IN, T, r.c1);
        n.resistor (IN, N, r.r4);
        n.capacitor (N, B, C);
        n.capacitor (N, W, C);
        // The High pot in its two halves around the wiper O. Their sum stays 250 kOhm, and at
        // either end of the knob one half becomes 0 ohms.
        n.resistor (T, O, Rt - HA);
        n.resistor (O, B, HA);
        n.resistor (B, X, r.rlMax * taper81 (k.low));
        // As a potentiometer, the part above the wiper W and the part below it add up to 25 kOhm
        // whatever Mid is. As a variable resistor the upper part is shorted, so Mid changes the
        // total path from X to ground. With all pots at 0 that path is 0 ohms, which
        // PotAtZeroMutes relies on for these stacks.
        n.resistor (X, W, r.rheostatMid ? 0.0 : Rm - MA);
        n.resistor (W, 0, MA);
        output = O;
        // The master pot hangs from O to ground with its full resistance, so its load on the stack
        // does not change with Master; the knob just moves the tap.
        if (r.masterPot > 0.0)
        {
            // The double taper feeds the curve into itself. At Master 0.5 the single taper gives
            // 0.1, or 50 kOhm of a 500 kOhm pot; the double one gives taper81 (0.1) = 0.0069,
            // about 3.4 kOhm. Both are exactly 0 at Master 0, which grounds OUT.
            const double VA = r.masterPot * (r.doubleTaper ? taper81 (taper81 (k.master)) : taper81 (k.master));
            n.resistor (O, OUT, r.masterPot - VA);
            n.resistor (OUT, 0, VA);
            output = OUT;
        }
        return n;
    }

    // Parts of a gain network. A value of 0 for rs, cx or cb means that the part is absent; the
    // other values must be above 0.
    struct GainRow
    {
        double rs, ca, rl, cx, pot, cb;
        float (*taper) (float);
    };

    // A series resistor (optional), the coupling capacitor, a load to ground and then the pot with
    // its wiper as output. Nodes are numbered to fit: with rs they are IN 1, Q 2, P 3, W 4;
    // without it Q falls on IN, and P and W move down to 2 and 3.
    StageTest::Network gainNetwork (const GainRow& r, float position, int& output)
    {
        StageTest::Network n;
        // Without RS, Q is IN itself (the solver wants no empty node).
        const int IN = 1, Q = r.rs > 0.0 ? 2 : IN, P = Q + 1, W = P + 1;
        const int q = Q;
        if (r.rs > 0.0)
            n.resistor (IN, Q, r.rs);
        n.capacitor (q, P, r.ca);
        n.resistor (P, 0, r.rl);
        if (r.cx > 0.0)
            n.capacitor (P, 0, r.cx);
        // The resistance below the wiper. For ORAD140Ch1GainStage at 0.5 it is 250 kOhm * 0.1 = 25
        // kOhm, and b1 = ca * rl * RG = 4.7e-9 * 470000 * 25000 = 55.225, the printed value.
        const double RG = r.pot * r.taper (position);
        n.resistor (P, W, r.pot - RG);
        // The bright capacitor bridges the upper part of the pot, so its effect depends on the
        // position: at 1 that part is 0 ohms and shorts it.
        if (r.cb > 0.0)
            n.capacitor (P, W, r.cb);
        n.resistor (W, 0, RG);
        output = W;
        return n;
    }

    // A 1 MOhm pot between two 100 nF capacitors, loaded by rl. The two capacitors make the
    // numerator start at s squared: with rl = 100 kOhm and taper81 at 0.5, b2 = 1e-7 * 1e-7 *
    // 100000 * 100000 = 1e-4, while b1 is 0 at any position.
    StageTest::Network masterNetwork (double rl, float (*taper) (float), float position, int& output)
    {
        StageTest::Network n;
        enum
        {
            IN = 1,
            P,
            W,
            Q
        };
        const double RV = 1.0e6 * taper (position);
        n.capacitor (IN, P, 100e-9);
        n.resistor (P, W, 1.0e6 - RV);
        n.resistor (W, 0, RV);
        n.capacitor (W, Q, 100e-9);
        n.resistor (Q, 0, rl);
        output = Q;
        return n;
    }

    // taperA bends the knob before taper32 does: 0.5 becomes 0.3 and then 0.059, so the 1 MOhm pot
    // stands at about 59 kOhm.
    float taper32A (float x) { return taper32 (taperA (x)); }

    // --------------------------------------------------------------- probes
    // A tone stack takes every knob (and, where it has one, the master); a
    // gain or master network its one pot from `master`.
    struct Route
    {
        template <class Stage>
        static void set (Stage& stage, const Knobs& k)
        {
            // The order of the tests matters. A loaded tone stack also has setMaster, so stacks
            // are picked out by setLow first. Being resolved at compile time, the branches may
            // name setters that the stage at hand lacks.
            if constexpr (StageTest::HasSetLow<Stage>::value)
            {
                stage.setLow (k.low);
                stage.setMid (k.mid);
                stage.setHigh (k.high);
                if constexpr (StageTest::HasSetMaster<Stage>::value)
                    stage.setMaster (k.master);
            }
            else if constexpr (StageTest::HasSetGain<Stage>::value)
                stage.setGain (k.master);
            else
                stage.setMaster (k.master);
        }
    };

    using Family = StageTest::NetworkFamily<Knobs, Route>;
    using Probe = Family::Probe;

    // One row of the tests: a maker of fresh probes for the stage, the circuit it is held against,
    // and the printed coefficients. The circuit is built from the component values and not from
    // the printed ones, so the two checks are independent of each other.
    struct StageCase
    {
        const char* name;
        std::function<std::unique_ptr<Probe>()> make;
        std::function<StageTest::Network (const Knobs&, int&)> circuit;
        // Tells the stacks from the gain and master networks, which share name prefixes with them;
        // PotAtZeroMutes needs the difference.
        bool toneStack;
        // Every position at x: a0.., b1.. as printed ("" past the order).
        std::vector<std::pair<float, std::pair<std::vector<const char*>, std::vector<const char*>>>> values;
    };

    // The row is captured by value, because the closure stored in `cases` outlives the temporary
    // it was built from.
    std::function<StageTest::Network (const Knobs&, int&)> stack (ToneStackRow r)
    {
        return [r] (const Knobs& k, int& out) { return toneStack (r, k, out); };
    }
    // The gain position travels in `master`, matching Route, which hands the same field to
    // setGain. Both sides must read the same field or stage and circuit would be set differently.
    std::function<StageTest::Network (const Knobs&, int&)> gain (GainRow r)
    {
        return [r] (const Knobs& k, int& out) { return gainNetwork (r, k.master, out); };
    }
    std::function<StageTest::Network (const Knobs&, int&)> master (double rl, float (*taper) (float))
    {
        return [rl, taper] (const Knobs& k, int& out) { return masterNetwork (rl, taper, k.master, out); };
    }

    using V = std::vector<const char*>;

    // Each row gives the polynomials at 0, 0.5 and 1, denominator first. They are compared without
    // normalising, so the scale counts: a0 is 1 in some rows and, for instance, 470000 + 250000 =
    // 720000 in ORAD140Ch1GainStage. The denominator's length also states the order of the
    // network.
    const std::vector<StageCase> cases {
        { "ORAD140Ch1ToneStackStage", Family::probe<ORAD140Ch1ToneStackStage>(), stack ({ 150e-12, 91000.0, 250000.0, true, 0.0, false }), true, { { 0.0f, { V { "1", "0.0040415", "1.50150e-7", "0" }, V { "0", "0", "0" } } }, { 0.5f, { V { "1", "0.00514713", "1.46730e-6", "4.90277e-11" }, V { "0.00112438", "2.91129e-7", "2.83821e-11" } } }, { 1.0f, { V { "1", "0.0106827", "1.46194e-5", "5.67641e-10" }, V { "0.00667875", "3.60844e-6", "5.67641e-10" } } } } },
        { "ORAD140Ch2ToneStackStage", Family::probe<ORAD140Ch2ToneStackStage>(), stack ({ 250e-12, 68000.0, 250000.0, true, 0.0, false }), true, { { 0.0f, { V { "1", "0.0030545", "1.87000e-7", "0" }, V { "0", "0", "0" } } }, { 0.5f, { V { "1", "0.00416388", "1.25957e-6", "6.34494e-11" }, V { "0.00114063", "3.43269e-7", "3.77369e-11" } } }, { 1.0f, { V { "1", "0.00972325", "1.20926e-5", "7.54738e-10" }, V { "0.00673125", "3.86458e-6", "7.54738e-10" } } } } },
        { "ORTVCh1ToneStackStage", Family::probe<ORTVCh1ToneStackStage>(), stack ({ 470e-12, 22000.0, 500000.0, false, 500000.0, true }), true, { { 0.0f, { V { "525000", "850.763", "0.230813", "1.56393e-5" }, V { "0", "0", "0" } } }, { 0.5f, { V { "700000", "1986.04", "0.878169", "7.14207e-5" }, V { "6.9636", "0.00242599", "3.01575e-7" } } }, { 1.0f, { V { "1.27500e6", "10766.3", "9.6154", "6.99501e-4" }, V { "6232.12", "3.9768", "6.99501e-4" } } } } },
        { "ORTVCh2ToneStackStage", Family::probe<ORTVCh2ToneStackStage>(), stack ({ 560e-12, 22000.0, 500000.0, false, 500000.0, false }), true, { { 0.0f, { V { "525000", "863.7", "0.249524", "1.86340e-5" }, V { "0", "0", "0" } } }, { 0.5f, { V { "700000", "2002.91", "0.919834", "8.50970e-5" }, V { "101.85", "0.0382833", "5.20905e-6" } } }, { 1.0f, { V { "1.27500e6", "10801.2", "9.79766", "8.33448e-4" }, V { "6267", "4.15906", "8.33448e-4" } } } } },
        { "ORRVCh1ToneStackStage", Family::probe<ORRVCh1ToneStackStage>(), stack ({ 235e-12, 47000.0, 500000.0, false, 1.0e6, true }), true, { { 0.0f, { V { "9.63500e-4", "2.57165e-6", "6.93433e-10", "3.14065e-14" }, V { "0", "0", "0" } } }, { 0.5f, { V { "0.001128", "4.46186e-6", "2.19718e-9", "1.10027e-13" }, V { "1.27868e-8", "3.84158e-12", "4.41931e-16" } } }, { 1.0f, { V { "0.0016685", "1.80977e-5", "2.18235e-8", "1.02505e-12" }, V { "1.15452e-5", "6.77001e-9", "1.02505e-12" } } } } },
        { "ORRVCh2ToneStackStage", Family::probe<ORRVCh2ToneStackStage>(), stack ({ 560e-12, 39000.0, 500000.0, false, 500000.0, false }), true, { { 0.0f, { V { "525000", "1256.4", "0.412588", "3.30330e-5" }, V { "0", "0", "0" } } }, { 0.5f, { V { "700000", "2526.51", "1.32621", "1.27844e-4" }, V { "101.85", "0.0424721", "7.18891e-6" } } }, { 1.0f, { V { "1.27500e6", "11754.9", "13.1483", "0.00115023" }, V { "6267", "4.32137", "0.00115023" } } } } },
        { "ORAD140Ch1GainStage", Family::probe<ORAD140Ch1GainStage>(), gain ({ 0.0, 4.7e-9, 470000.0, 0.0, 250000.0, 100e-12, &taper81 }), false, { { 0.0f, { V { "720000", "564", "0" }, V { "0", "0" } } }, { 0.5f, { V { "720000", "563.387", "0.00124256" }, V { "55.225", "0.00124256" } } }, { 1.0f, { V { "720000", "552.25", "0" }, V { "552.25", "0" } } } } },
        { "ORAD140Ch2GainStage", Family::probe<ORAD140Ch2GainStage>(), gain ({ 0.0, 2.2e-9, 470000.0, 0.0, 250000.0, 0.0, &taper81 }), false, { { 0.0f, { V { "720000", "258.5" }, V { "0" } } }, { 0.5f, { V { "720000", "258.5" }, V { "25.85" } } }, { 1.0f, { V { "720000", "258.5" }, V { "258.5" } } } } },
        { "ORTVGainStage1", Family::probe<ORTVGainStage1>(), gain ({ 220000.0, 1e-9, 470000.0, 0.0, 1.0e6, 100e-12, &taper32 }), false, { { 0.0f, { V { "1.47000e6", "840.4", "0.01034" }, V { "0", "0" } } }, { 0.5f, { V { "1.47000e6", "846.105", "0.0175949" }, V { "70.6039", "0.00599977" } } }, { 1.0f, { V { "1.47000e6", "793.4", "0" }, V { "470", "0" } } } } },
        { "ORTVGainStage2", Family::probe<ORTVGainStage2>(), gain ({ 220000.0, 2.2e-9, 470000.0, 0.0, 1.0e6, 0.0, &taper32 }), false, { { 0.0f, { V { "1.47000e6", "1745.48" }, V { "0" } } }, { 0.5f, { V { "1.47000e6", "1745.48" }, V { "155.329" } } }, { 1.0f, { V { "1.47000e6", "1745.48" }, V { "1034" } } } } },
        { "ORRVGainStage1", Family::probe<ORRVGainStage1>(), gain ({ 220000.0, 1e-9, 220000.0, 470e-12, 1.0e6, 100e-12, &taper16 }), false, { { 0.0f, { V { "1.22000e6", "613.8", "0.027588", "0" }, V { "0", "0", "0" } } }, { 0.5f, { V { "1.22000e6", "625.4", "0.0353144", "3.63968e-7" }, V { "44", "0.00352", "0" } } }, { 1.0f, { V { "1.22000e6", "591.8", "0.022748", "0" }, V { "220", "0", "0" } } } } },
        { "ORRVGainStage2", Family::probe<ORRVGainStage2>(), gain ({ 220000.0, 2.2e-9, 470000.0, 0.0, 1.0e6, 0.0, &taper16 }), false, { { 0.0f, { V { "1.47000e6", "1745.48" }, V { "0" } } }, { 0.5f, { V { "1.47000e6", "1745.48" }, V { "206.8" } } }, { 1.0f, { V { "1.47000e6", "1745.48" }, V { "1034" } } } } },
        { "ORAD140MasterStage", Family::probe<ORAD140MasterStage>(), master (100000.0, &taper81), false, { { 0.0f, { V { "1", "0.11", "0.001" }, V { "0", "0" } } }, { 0.5f, { V { "1", "0.12", "0.0019" }, V { "0", "1.00000e-4" } } }, { 1.0f, { V { "1", "0.21", "0.001" }, V { "0", "0.001" } } } } },
        { "ORTVMasterStage", Family::probe<ORTVMasterStage>(), master (220000.0, &taper81), false, { { 0.0f, { V { "1", "0.122", "0.0022" }, V { "0", "0" } } }, { 0.5f, { V { "1", "0.132", "0.0031" }, V { "0", "2.20000e-4" } } }, { 1.0f, { V { "1", "0.222", "0.0022" }, V { "0", "0.0022" } } } } },
        { "ORRVMasterStage", Family::probe<ORRVMasterStage>(), master (220000.0, &taper32A), false, { { 0.0f, { V { "1", "0.122", "0.0022" }, V { "0", "0" } } }, { 0.5f, { V { "1", "0.127898", "0.002755" }, V { "0", "1.29752e-4" } } }, { 1.0f, { V { "1", "0.222", "0.0022" }, V { "0", "0.0022" } } } } },
    };

    // A printed zero is met below a millionth of the coefficient's largest printed value.
    double zeroTolerance (const StageCase& c, bool denominator, size_t k)
    {
        // The scale is taken over the positions of this one coefficient, because coefficients
        // differ by many powers of ten. For a3 of ORAD140Ch1ToneStackStage the largest is
        // 5.67641e-10, so its zero is met below 5.7e-16. Where all printed values are 0, as for b1
        // of the master networks, the tolerance is 0 and the stage must give exactly 0.
        double largest = 0.0;
        for (const auto& v : c.values)
            largest = std::max (largest, std::abs (std::stod ((denominator ? v.second.first : v.second.second)[k])));
        return 1.0e-6 * largest;
    }

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    // Pot ends included; none mutes the network (that is checked apart).
    const std::vector<Knobs> responseKnobs {
        { 0.5f, 0.5f, 0.5f, 0.5f },
        { 0.0f, 1.0f, 0.0f, 1.0f },
        { 1.0f, 0.0f, 1.0f, 0.8f },
        { 0.3f, 0.7f, 0.2f, 0.13f },
        { 1.0f, 1.0f, 1.0f, 1.0f },
    };

    // The parameter is an index into `cases`, which lets the instantiation below name each test
    // after its row.
    class GlaivorStage : public ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (GlaivorStage, PolynomialsAreTheCircuitValues)
    {
        const auto& c = cases[GetParam()];
        for (const auto& [x, printed] : c.values)
        {
            auto p = c.make();
            // Sets all four knobs to x, so a gain or master network finds its position in the
            // fourth.
            p->set ({ x, x, x, x });
            // Room for order three, the highest in the table.
            double den[4] = {}, num[4] = {};
            p->analog (den, num);
            const std::string where = std::string (c.name) + " at " + std::to_string (x);
            // Asserted, not expected: the loop below indexes the stage's coefficients by the
            // printed count, which means nothing if the orders differ.
            ASSERT_EQ ((int) printed.first.size(), p->order() + 1) << where;
            // A capacitor lies in each path from input to output, so none of these networks passes
            // DC. That is why the printed numerators start at b1 and are read from num[k + 1]
            // below.
            EXPECT_EQ (num[0], 0.0) << where;
            for (size_t k = 0; k < printed.first.size(); ++k)
            {
                const double expected = std::stod (printed.first[k]);
                // A printed "0" has no digits to show the size of the coefficient, so it takes its
                // tolerance from the other positions.
                if (expected == 0.0)
                    EXPECT_LE (std::abs (den[k]), zeroTolerance (c, true, k)) << where << ", a" << k;
                else
                    EXPECT_NEAR (den[k], expected, StageTest::lastDigitUnit (printed.first[k])) << where << ", a" << k;
            }
            for (size_t k = 0; k < printed.second.size(); ++k)
            {
                const double expected = std::stod (printed.second[k]);
                if (expected == 0.0)
                    EXPECT_LE (std::abs (num[k + 1]), zeroTolerance (c, false, k)) << where << ", b" << k + 1;
                else
                    EXPECT_NEAR (num[k + 1], expected, StageTest::lastDigitUnit (printed.second[k])) << where << ", b" << k + 1;
            }
        }
    }

    // Each network against its circuit at every rate: the bilinear image at the
    // warped frequency, or, for Glaivor A's Ch1 gain network at the base rate
    // (the matched design), the circuit at the true frequency.
    TEST_P (GlaivorStage, DigitalMatchesTheCircuitAtWarpedFrequency)
    {
        const auto& c = cases[GetParam()];
        StageTest::forEachSettingAndRate (responseKnobs, [&] (const auto& k, double fs, const StageTest::RatePlan& plan) {
            // A fresh probe for each setting and rate, so that no filter state or earlier knob
            // position carries over.
            auto p = c.make();
            p->set (k);
            p->prepare ((float) fs);
            double den[4] = {}, num[4] = {};
            p->analog (den, num);
            StageTest::expectStableNetwork (den, num, p->order(), c.name);
            int output = 0;
            // Fills `output` as well, so it must run before the lambda below reads it.
            const auto network = c.circuit (k, output);
            const auto circuit = [&] (Complex s) { return network.transfer (output, s); };
            const std::string where = std::string (c.name) + " low " + std::to_string (k.low) + " mid "
                                      + std::to_string (k.mid) + " high " + std::to_string (k.high) + " pot "
                                      + std::to_string (k.master) + ", " + plan.label();
            // The bilinear transform bends the frequency axis: at 48 kHz a 10 kHz tone lands on
            // the circuit's response at 48000 / pi * tan (pi * 10 / 48), about 11.7 kHz. A matched
            // design aims at the true frequency instead, so it is held to the circuit without that
            // shift. Both conditions are needed, as the same stage is compared through the warp at
            // higher rates.
            if (fs < 68000.0 && p->matchedAtBaseRates())
                StageTest::expectStageFollowsAnalog ([&] (double& x) { p->step (x); }, den, fs, testFrequencies, circuit,
                                                     where);
            else
                StageTest::expectStageMatches ([&] (double& x) { p->step (x); }, den, fs, testFrequencies, circuit,
                                               StageTest::singleStage, where);
        });
    }

    // The pot that carries the signal at 0 mutes the stage: Gain or Master at
    // 0, a loaded stack's Master at 0, A's stacks with every pot at 0 (the
    // output node grounded).
    TEST_P (GlaivorStage, PotAtZeroMutes)
    {
        const auto& c = cases[GetParam()];
        auto p = c.make();
        // The name test means "starts with". The flag is needed beside it because the gain and
        // master stages of ORAD140 share the prefix, and they mute by their one pot.
        const bool unloadedStack = c.toneStack && std::string (c.name).rfind ("ORAD140", 0) == 0;
        // For the rest the first three knobs stay well above 0, so silence can come from the
        // fourth alone.
        p->set (unloadedStack ? Knobs { 0.0f, 0.0f, 0.0f, 0.0f } : Knobs { 0.6f, 0.4f, 0.7f, 0.0f });
        p->prepare (48000.0f);
        const double energy = StageTest::sineEnergy ([&] (double& x) { p->step (x); });
        // Compared with exactly 0: a small rounding residue in the numerator would leak signal and
        // fail here.
        EXPECT_EQ (energy, 0.0) << c.name;
    }

    // The names come from the rows, so a new row needs a unique name made of letters, digits and
    // underscores, as GoogleTest requires.
    INSTANTIATE_TEST_SUITE_P (Networks, GlaivorStage, ::testing::Range<size_t> (0, cases.size()),
                              [] (const auto& info) { return std::string (cases[info.param].name); });

    // The order-one gain networks keep their denominator whatever the pot: it
    // only scales the numerator. At Gain 1 the bright capacitor lies across
    // nothing and its terms vanish.
    TEST (GlaivorGainStage, PotEndsOfTheGainNetworks)
    {
        ORTVGainStage2 order1;
        double den[2], num[2];
        for (float x : { 0.0f, 0.3f, 1.0f })
        {
            order1.setGain (x);
            order1.getAnalogCoefficients (den, num);
            // The value is ca * (rs * (rl + pot) + rl * pot) = 2.2e-9 * (3.234e11 + 4.7e11) =
            // 1745.48, in which the wiper position does not appear.
            EXPECT_NEAR (den[1], 1745.48, 0.01) << x;
        }
        ORRVGainStage1 bright;
        double d3[4], n3[4];
        // Both terms checked below carry the product of the pot's two parts. At 0.5 that is 200
        // kOhm * 800 kOhm and b2 = 0.00352; at 1 the upper part is 0. The comparison is exact, so
        // the taper must reach 1 without rounding error.
        bright.setGain (1.0f);
        bright.getAnalogCoefficients (d3, n3);
        EXPECT_EQ (d3[3], 0.0);
        EXPECT_EQ (n3[2], 0.0);
    }
}
