// Knob positions against the analog coefficients the stages hand over: the
// known values of each network at stated positions, agreeing to the digits
// given.

#include <gtest/gtest.h>

#include "Dsp/Amps/Lattora/LattoraStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Analog;
    using StageTest::analogOf;
    using StageTest::Expected;
    using StageTest::pick;

    // Builds a recipe rather than a result: the returned function makes the coefficients when the
    // test calls it. Low, Mid and High all go to the same position, and Master too for the two
    // stages named in the condition. Because that condition is a constexpr test on the template
    // parameter, setMaster is not compiled for the other stages, so they need not have one.
    template <class Stage>
    std::function<Analog()> allKnobs (float position)
    {
        // The position is captured by value because the function outlives this call and runs only
        // later, from the case list.
        return analogOf<Stage> ([position] (Stage& s) {
            s.setLow (position);
            s.setMid (position);
            s.setHigh (position);
            if constexpr (std::is_same_v<Stage, JTM45ToneStackStage> || std::is_same_v<Stage, M800ToneStackStage>)
                s.setMaster (position);
        });
    }

    // The counterpart of allKnobs for the networks with a single gain control, deferred in the
    // same way.
    template <class Stage>
    std::function<Analog()> gainAt (float position)
    {
        return analogOf<Stage> ([position] (Stage& s) { s.setGain (position); });
    }

    // One row of the known-value test. Only the coefficients listed in a row are checked, so a row
    // may give a subset.
    struct Case
    {
        const char* name;
        // Erases the stage type, so that stages of different classes and orders fit in one vector.
        std::function<Analog()> make;
        // The numbers stay as printed text, since the tolerance is derived from how many digits
        // were written down.
        std::vector<Expected> values;
    };

    std::vector<Case> cases()
    {
        // Generic, so that both fifth-order stacks can use it. Mid and High stay at 0.5, so these
        // rows differ from the "at 0.5" rows through Low alone.
        const auto crvLow025 = [] (auto& s) {
            s.setLow (0.25f);
            s.setMid (0.5f);
            s.setHigh (0.5f);
        };
        // Coefficients are compared exactly as each stage hands them over, with no common scaling.
        // Most rows have a0 = 1, but the JTM45, M800 and M900 rows have a0 near 1.25e6 or 7.5e5.
        // Dividing such a stage's coefficients through by a0 would keep its response and still
        // fail here. b0 = 0 in the rows that list it means that the network passes nothing at 0
        // Hz.
        return {
            { "AZCleanLeadTS at 0.5", allKnobs<AZCleanLeadTS> (0.5f), { { "a0", "1" }, { "a1", "0.00800637" }, { "a2", "3.6589102e-06" }, { "a3", "1.8056346e-10" }, { "b0", "0" }, { "b1", "0.00137837" }, { "b2", "4.793602e-07" }, { "b3", "9.671046e-11" } } },
            { "AZLeadBoostTS at 0.5", allKnobs<AZLeadBoostTS> (0.5f), { { "a0", "1" }, { "a1", "0.01007412" }, { "a2", "1.10702152e-05" }, { "a3", "5.9093496e-10" }, { "b0", "0" }, { "b1", "0.00344612" }, { "b2", "1.0844152e-06" }, { "b3", "3.1650696e-10" } } },
            { "KRKCleanTS at 0.5", allKnobs<KRKCleanTS> (0.5f), { { "a0", "1" }, { "a1", "0.008163" }, { "a2", "8.751909375e-06" }, { "a3", "9.188059375e-10" }, { "b0", "0" }, { "b1", "0.00370425" }, { "b2", "1.838409375e-06" }, { "b3", "5.278246875e-10" } } },
            { "KRKLeadTS at 0.5", allKnobs<KRKLeadTS> (0.5f), { { "a0", "1" }, { "a1", "0.008284" }, { "a2", "4.791325e-06" }, { "a3", "5.03965e-10" }, { "b0", "0" }, { "b1", "0.001614" }, { "b2", "1.153075e-06" }, { "b3", "2.816275e-10" } } },
            { "KRKLeadBoostTS at 0.5", allKnobs<KRKLeadBoostTS> (0.5f), { { "a0", "1" }, { "a1", "0.010363" }, { "a2", "1.249300938e-05" }, { "a3", "1.32933625e-09" }, { "b0", "0" }, { "b1", "0.00370425" }, { "b2", "2.122759375e-06" }, { "b3", "7.42864375e-10" } } },
            { "JTM45ToneStackStage at 0.5", allKnobs<JTM45ToneStackStage> (0.5f), { { "a0", "1250000.001" }, { "a1", "6623.750041" }, { "a2", "4.730784669" }, { "a3", "0.0002790758217" }, { "b0", "0" }, { "b1", "309.2500079" }, { "b2", "0.1059485653" }, { "b3", "1.59143742e-05" } } },
            { "M800ToneStackStage at 0.5", allKnobs<M800ToneStackStage> (0.5f), { { "a0", "1247000.001" }, { "a1", "5318.60729" }, { "a2", "3.333273963" }, { "a3", "0.0003054242347" }, { "b0", "0" }, { "b1", "608.4180067" }, { "b2", "0.2231913666" }, { "b3", "3.655230582e-05" } } },
            { "M900ToneStackStage at 0.5", allKnobs<M900ToneStackStage> (0.5f), { { "a0", "749000.0015" }, { "a1", "3044.109004" }, { "a2", "1.820694009" }, { "a3", "0.0001455567813" }, { "b0", "0" }, { "b1", "142.6468816" }, { "b2", "0.05002979073" }, { "b3", "7.610712247e-06" } } },

            { "CRVCleanLeadTS at 0.5", allKnobs<CRVCleanLeadTS> (0.5f), { { "a0", "1" }, { "a1", "0.06904359956" }, { "a2", "0.0005781604737" }, { "a3", "9.693697361e-07" }, { "a4", "3.504331544e-10" }, { "a5", "2.53305624e-14" }, { "b0", "0" }, { "b1", "0.02433085047" }, { "b2", "0.0001109112584" }, { "b3", "1.524795792e-07" }, { "b4", "6.607802185e-11" }, { "b5", "8.842075847e-15" } } },
            { "CRVLeadBoostTS at 0.5", allKnobs<CRVLeadBoostTS> (0.5f), { { "a0", "1" }, { "a1", "0.02489952579" }, { "a2", "0.0001489559022" }, { "a3", "2.244339691e-07" }, { "a4", "8.133444558e-11" }, { "a5", "5.796037983e-15" }, { "b0", "0" }, { "b1", "0.005176776695" }, { "b2", "3.635493311e-05" }, { "b3", "5.333406693e-08" }, { "b4", "1.577864889e-11" }, { "b5", "2.023208433e-15" } } },
            { "CRVCleanLeadTS, Low 0.25", analogOf<CRVCleanLeadTS> (crvLow025), { { "a1", "0.06182484956" }, { "a5", "1.108212105e-14" }, { "b1", "0.006705850468" }, { "b5", "3.868408183e-15" } } },
            { "CRVLeadBoostTS, Low 0.25", analogOf<CRVLeadBoostTS> (crvLow025), { { "a1", "0.02374827579" }, { "a5", "2.535766618e-15" }, { "b1", "0.001426776695" }, { "b5", "8.851536894e-16" } } },

            { "CRVGain at 0.5", gainAt<CRVGain> (0.5f), { { "a0", "1" }, { "a1", "0.2324125" }, { "a2", "0.0002598147125" }, { "a3", "1.321258125e-08" }, { "b0", "0" }, { "b1", "0" }, { "b2", "6.07475e-05" }, { "b3", "0" } } },
            { "KRKGain at 0.5", gainAt<KRKGain> (0.5f), { { "a0", "1" }, { "a1", "0.0325609" }, { "a2", "4.8598e-06" }, { "b0", "0" }, { "b1", "0.011" }, { "b2", "2.4299e-06" } } },
        };
    }

    // The stages compute their element values from single-precision knob laws
    // (square roots, the 16:1 law), so they meet values worked out with exact
    // laws to about seven significant digits; the last-digit unit holds where
    // fewer digits are given.
    TEST (LattoraStageCoefficients, KnownValuesAtStatedPositions)
    {
        for (const auto& c : cases())
        {
            const Analog a = c.make();
            for (const auto& e : c.values)
            {
                const double expected = std::stod (e.printed);
                // The looser of two limits applies. For a1 = "0.00800637" the last digit is worth
                // 1e-8 and the relative limit is 8.0e-10, so the printed digits decide. For
                // "0.06904359956" the digit is worth 1e-11 and the relative limit is 6.9e-9, so
                // single-precision rounding decides. An expected 0 has no relative allowance at
                // all.
                const double tolerance = std::max (StageTest::lastDigitUnit (e.printed), 1.0e-7 * std::abs (expected));
                EXPECT_NEAR (pick (a, e.coefficient), expected, tolerance) << c.name << ", " << e.coefficient;
            }
        }
    }

    // The fifth-order stacks' term tables, evaluated at the exact element values
    // of the stated positions, give every digit of the known coefficients: no
    // term is missing, misplaced or mistyped.
    TEST (LattoraStageCoefficients, FifthOrderTablesToTheLastDigit)
    {
        // The square-root law at position 0.5, about 0.70711, worked out in double so that the
        // float rounding of the stages' setters stays out of this test.
        const double r = std::sqrt (0.5);
        struct TableCase
        {
            const char* name;
            // Only a reference: the two stages declared before the vector stay in scope through
            // the loop, so a table held inside one of them outlives its row.
            const CircuitTermTable<5>& table;
            // Already the law's output, not the knob position: the "Low 0.25" rows hold 0.125, the
            // value lowTaper gives for 0.25.
            double e; // Low law value
            std::vector<Expected> values;
        };
        // No knobs are set on these two stages, because the element values are passed to the
        // evaluation directly.
        const CRVCleanLeadTS cleanLead;
        const CRVLeadBoostTS leadBoost;
        const std::vector<TableCase> tables {
            { "clean/lead at 0.5", cleanLead.getTable(), 0.5, { { "a1", "0.06904359956" }, { "a2", "0.0005781604737" }, { "a3", "9.693697361e-07" }, { "a4", "3.504331544e-10" }, { "a5", "2.53305624e-14" }, { "b1", "0.02433085047" }, { "b2", "0.0001109112584" }, { "b3", "1.524795792e-07" }, { "b4", "6.607802185e-11" }, { "b5", "8.842075847e-15" } } },
            { "lead boost at 0.5", leadBoost.getTable(), 0.5, { { "a1", "0.02489952579" }, { "a2", "0.0001489559022" }, { "a3", "2.244339691e-07" }, { "a4", "8.133444558e-11" }, { "a5", "5.796037983e-15" }, { "b1", "0.005176776695" }, { "b2", "3.635493311e-05" }, { "b3", "5.333406693e-08" }, { "b4", "1.577864889e-11" }, { "b5", "2.023208433e-15" } } },
            { "clean/lead, Low 0.25", cleanLead.getTable(), 0.125, { { "a1", "0.06182484956" }, { "a5", "1.108212105e-14" }, { "b1", "0.006705850468" }, { "b5", "3.868408183e-15" } } },
            { "lead boost, Low 0.25", leadBoost.getTable(), 0.125, { { "a1", "0.02374827579" }, { "a5", "2.535766618e-15" }, { "b1", "0.001426776695" }, { "b5", "8.851536894e-16" } } },
        };

        for (const auto& t : tables)
        {
            // The order must match the element numbering the tables use. Each complementary pair
            // adds up to 1 megohm: e = 0.125 gives 125000 and 875000, and r gives about 707107 and
            // 292893. The last element is about 17678. Only the first pair changes between rows.
            const double elements[] = { 1.0e6 * t.e, 1.0e6 * (1.0 - t.e), 1.0e6 * r, 1.0e6 * (1.0 - r), 25000.0 * r };
            Analog a;
            CircuitTerms::evaluate (t.table, elements, a.den, a.num);
            // a0 and b0 are absent from the rows, so they are checked here, and exactly: the
            // constant terms must not pick up any element value.
            EXPECT_EQ (a.den[0], 1.0) << t.name;
            EXPECT_EQ (a.num[0], 0.0) << t.name;
            // Half a unit in the last place is what correct rounding allows. For "0.06904359956"
            // that is 5e-12, over a thousand times tighter than the limit in the test through the
            // knobs, so a small wrong term shows up here.
            for (const auto& e : t.values)
                EXPECT_NEAR (pick (a, e.coefficient), std::stod (e.printed), 0.5 * StageTest::lastDigitUnit (e.printed))
                    << t.name << ", " << e.coefficient;
        }
    }

    // The S-shaped Low law of the fifth-order stacks: its two branches meet at the
    // middle, and it passes 0, 0.125, 0.5 and 1.
    TEST (LattoraStageCoefficients, FifthOrderLowLaw)
    {
        // Exact comparison is possible because 0, 0.125, 0.5 and 1 are all represented exactly in
        // binary.
        EXPECT_EQ (CRVToneStack::lowTaper (0.0f), 0.0);
        EXPECT_EQ (CRVToneStack::lowTaper (0.25f), 0.125);
        EXPECT_EQ (CRVToneStack::lowTaper (0.5f), 0.5);
        EXPECT_EQ (CRVToneStack::lowTaper (1.0f), 1.0);

        // The next float after 0.5, about 6e-8 higher, so the two lookups lie as close around the
        // middle as the argument type allows.
        const float justAbove = std::nextafter (0.5f, 1.0f);
        const double below = CRVToneStack::lowTaper (0.5f), above = CRVToneStack::lowTaper (justAbove);
        // Strictly greater, so the law must still rise across this smallest step, while the next
        // check bounds the rise.
        EXPECT_GT (above, below);
        EXPECT_LT (above - below, 1.0e-3) << "no step where the branches meet";

        // Below the law's lowest value, so the first comparison, at position 0, passes.
        double previous = -1.0;
        // Counting in integers reaches both ends exactly, with 1000 / 1000 giving 1, where adding
        // up steps of 0.001 would drift.
        for (int i = 0; i <= 1000; ++i)
        {
            const double e = CRVToneStack::lowTaper ((float) i / 1000.0f);
            // Equal neighbours are allowed, but any fall fails: turning Low up must not lower its
            // law value.
            EXPECT_GE (e, previous);
            previous = e;
        }
    }
}
