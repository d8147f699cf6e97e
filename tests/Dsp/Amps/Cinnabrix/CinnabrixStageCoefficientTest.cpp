// Knob positions against the analog coefficients the Cinnabrix stages hand
// over: the known values with every pot in the middle, values away from the
// middle (where elements that are equal at 0.5, such as the two parts of a
// pot, differ, so that no element can stand in for another in a table), and
// the pot ends.

#include <gtest/gtest.h>

#include "Dsp/Amps/Cinnabrix/CinnabrixStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Analog;
    using StageTest::analogOf;
    using StageTest::Expected;
    using StageTest::pick;

    // One row of a table test: a label for failure messages, a callable that yields the stage's
    // analog polynomials, and the values expected of them. Tests look coefficients up by name, so
    // a row may list just some of them.
    struct Case
    {
        const char* name;
        // Called once per case in the test loop, so mistakes in the pot list are reported while
        // the loop runs and not while the table is being built.
        std::function<Analog()> make;
        std::vector<Expected> values;
    };

    // One setup for every stage type: each branch is compiled only if the stage has that setter,
    // so a stage without a Master, for instance, needs no empty one.
    const auto middle = [] (auto& s) {
        using S = std::decay_t<decltype (s)>;
        // setLow stands for all three bands. A stage that had setLow without setMid and setHigh
        // would fail to compile here, and likewise in turn.
        if constexpr (StageTest::HasSetLow<S>::value)
        {
            s.setLow (0.5f);
            s.setMid (0.5f);
            s.setHigh (0.5f);
        }
        if constexpr (StageTest::HasSetGain<S>::value)
            s.setGain (0.5f);
        if constexpr (StageTest::HasSetPresence<S>::value)
            s.setPresence (0.5f);
        if constexpr (StageTest::HasSetMaster<S>::value)
            s.setMaster (0.5f);
    };

    // The immediate form of analogOf: it sets up a stage and returns the polynomials, where at
    // returns a callable for later. Stage has to be named by the caller, since it cannot be
    // deduced from a lambda.
    template <class Stage>
    Analog analogAt (const std::function<void (Stage&)>& setup)
    {
        return analogOf<Stage> (setup)();
    }

    // A pot of the stages and a position for it: a case's setting, applied in
    // the order given.
    enum Pot
    {
        // Unscoped, so that the tables can write { gain, 0.2f }. A failure message prints the
        // number instead of the name: 0 for gain up to 5 for master. Locals called gain or mid in
        // the tests below hide these enumerators.
        gain,
        low,
        mid,
        high,
        presence,
        master
    };
    struct Position
    {
        Pot pot;
        float value;
    };

    // False where the stage has no such pot (a case's slip).
    template <class Stage>
    bool turn (Stage& s, const Position& p)
    {
        // The pot is compared inside the compile-time check, so a stage with this setter still
        // falls through to the later groups when another pot is asked for.
        if constexpr (StageTest::HasSetGain<Stage>::value)
            if (p.pot == gain)
            {
                s.setGain (p.value);
                return true;
            }
        if constexpr (StageTest::HasSetLow<Stage>::value)
            switch (p.pot)
            {
                case low: s.setLow (p.value); return true;
                case mid: s.setMid (p.value); return true;
                case high: s.setHigh (p.value); return true;
                // Leaves the switch only, not the function: for JCTSPresenceMaster, which has the
                // bands as well as Presence and Master, those last two are handled by the checks
                // below.
                default: break;
            }
        if constexpr (StageTest::HasSetPresence<Stage>::value)
            if (p.pot == presence)
            {
                s.setPresence (p.value);
                return true;
            }
        if constexpr (StageTest::HasSetMaster<Stage>::value)
            if (p.pot == master)
            {
                s.setMaster (p.value);
                return true;
            }
        return false;
    }

    // The stage's analog polynomials with its pots at those positions.
    template <class Stage>
    std::function<Analog()> at (std::vector<Position> positions)
    {
        // The positions are captured by value because the callable outlives this function's
        // parameter. Pots that are not listed keep the position the stage was constructed with.
        return analogOf<Stage> ([positions] (Stage& s) {
            // A missing pot is reported without stopping the loop, so the remaining positions are
            // still applied and the case's coefficients are compared as well.
            for (const auto& p : positions)
                EXPECT_TRUE (turn (s, p)) << "the stage has no pot " << p.pot;
        });
    }

    // The values known to seven significant digits with every position at 0.5.
    TEST (CinnabrixStageCoefficients, KnownValuesWithEveryPotInTheMiddle)
    {
        // The values stay text because the tolerance is worked out from the printed digits.
        // Retyping one with more or fewer digits can change how closely it is checked, not just
        // how it looks.
        const std::vector<Case> cases {
            { "MVCleanGainTS", analogOf<MVCleanGainTS> (middle), { { "a0", "1168738" }, { "a1", "43576.42" }, { "a2", "356.5643" }, { "a3", "0.337277" }, { "a4", "4.794308e-5" }, { "a5", "1.89033e-9" }, { "a6", "7.637851e-15" }, { "b0", "0" }, { "b1", "2586.711" }, { "b2", "29.20887" }, { "b3", "0.01932747" }, { "b4", "5.415062e-6" }, { "b5", "2.616004e-10" }, { "b6", "0" } } },
            { "BKVGTS", analogOf<BKVGTS> (middle), { { "a0", "65000" }, { "a1", "10531.11" }, { "a2", "25.15123" }, { "a3", "0.007788685" }, { "a4", "8.598393e-7" }, { "a5", "3.288277e-11" }, { "a6", "6.763822e-17" }, { "b0", "-1000000" }, { "b1", "-18545.08" }, { "b2", "-25.88766" }, { "b3", "-0.01238529" }, { "b4", "-1.458813e-6" }, { "b5", "-2.523814e-11" }, { "b6", "0" } } },
            { "JCTSPresenceMaster", analogOf<JCTSPresenceMaster> (middle), { { "a0", "1356000" }, { "a1", "31568.35" }, { "a2", "76.05668" }, { "a3", "0.02656427" }, { "a4", "8.425575e-7" }, { "b0", "0" }, { "b1", "5507.7" }, { "b2", "4.51721" }, { "b3", "0.001382239" }, { "b4", "2.683175e-7" } } },
        };

        for (const auto& c : cases)
        {
            // The polynomials are made once per case and then serve all of its coefficients.
            const Analog a = c.make();
            for (const auto& e : c.values)
                EXPECT_NEAR (pick (a, e.coefficient), std::stod (e.printed), StageTest::lastDigitUnit (e.printed))
                    << c.name << ", " << e.coefficient;
        }
    }

    // Every table and element law away from the middle, against values worked
    // out from the networks' term lists by a separate evaluator (single-precision
    // element values, double-precision sums), printed to ten digits.
    TEST (CinnabrixStageCoefficients, ValuesAwayFromTheMiddle)
    {
        // Within a row no two pots share a position and none is at 0.5, so swapped pots or swapped
        // pot halves show up as wrong sums. The four stages with a tone stack have two rows each.
        // The labels are typed by hand and must be changed along with the positions.
        const std::vector<Case> cases {
            { "MVCleanGainTS, gain 0.2, low 0.7, mid 0.9, high 0.35", at<MVCleanGainTS> ({ { gain, 0.2f }, { low, 0.7f }, { mid, 0.9f }, { high, 0.35f } }), { { "a0", "1195741.242" }, { "a1", "51911.65491" }, { "a2", "490.250887" }, { "a3", "0.85851303" }, { "a4", "0.0001057544119" }, { "a5", "3.59022094e-09" }, { "a6", "1.451416175e-14" }, { "b0", "0" }, { "b1", "2425.435311" }, { "b2", "27.75367489" }, { "b3", "0.02669592459" }, { "b4", "6.767376069e-06" }, { "b5", "4.279871334e-10" }, { "b6", "0" } } },
            { "MVCleanGainTS, gain 0.85, low 0.15, mid 0.3, high 1", at<MVCleanGainTS> ({ { gain, 0.85f }, { low, 0.15f }, { mid, 0.3f }, { high, 1.0f } }), { { "a0", "1258318.719" }, { "a1", "42242.63173" }, { "a2", "304.7819689" }, { "a3", "0.04829555214" }, { "a4", "2.012603137e-06" }, { "a5", "2.50880985e-11" }, { "a6", "3.839793793e-20" }, { "b0", "0" }, { "b1", "1283.307489" }, { "b2", "17.05324959" }, { "b3", "0.01346498865" }, { "b4", "5.78112006e-07" }, { "b5", "6.142679208e-12" }, { "b6", "0" } } },
            { "MVLeadGain, gain 0.3", at<MVLeadGain> ({ { gain, 0.3f } }), { { "a0", "1177000" }, { "a1", "23321.024" }, { "a2", "21.4886577" }, { "a3", "0.00208487535" }, { "b0", "0" }, { "b1", "3210.75" }, { "b2", "3.2059611" }, { "b3", "0.00047285055" } } },
            { "MVLeadTS, low 0.7, mid 0.2, high 0.9", at<MVLeadTS> ({ { low, 0.7f }, { mid, 0.2f }, { high, 0.9f } }), { { "a0", "1" }, { "a1", "0.009785000003" }, { "a2", "1.025279403e-05" }, { "a3", "1.125483585e-09" }, { "b0", "0" }, { "b1", "0.0077565" }, { "b2", "3.275354022e-06" }, { "b3", "1.038580565e-09" } } },
            { "MVLeadTS, low 0.1, mid 0.65, high 0.25", at<MVLeadTS> ({ { low, 0.1f }, { mid, 0.65f }, { high, 0.25f } }), { { "a0", "1" }, { "a1", "0.00299899998" }, { "a2", "8.306523935e-07" }, { "a3", "5.880561017e-11" }, { "b0", "0" }, { "b1", "0.0008892499805" }, { "b2", "3.305123752e-07" }, { "b3", "2.963623345e-11" } } },
            { "MVMasterPresence, presence 0.8, master 0.3", at<MVMasterPresence> ({ { presence, 0.8f }, { master, 0.3f } }), { { "a0", "224999.998" }, { "a1", "3466.124966" }, { "a2", "0.4415062213" }, { "b0", "0" }, { "b1", "528.7499931" }, { "b2", "0.06344999587" } } },
            { "BKVGGain, gain 0.7", at<BKVGGain> ({ { gain, 0.7f } }), { { "a0", "161560" }, { "a1", "5236.448" }, { "a2", "2.128896" }, { "b0", "0" }, { "b1", "3554.32" }, { "b2", "52.1752" } } },
            { "BKVGTS, low 0.8, mid 0.25, high 0.4", at<BKVGTS> ({ { low, 0.8f }, { mid, 0.25f }, { high, 0.4f } }), { { "a0", "46199.99902" }, { "a1", "7179.031495" }, { "a2", "23.48184065" }, { "a3", "0.005945842458" }, { "a4", "4.696250964e-07" }, { "a5", "1.209101452e-11" }, { "a6", "1.985452438e-17" }, { "b0", "-1000000" }, { "b1", "-22597.41999" }, { "b2", "-20.78715442" }, { "b3", "-0.00717451573" }, { "b4", "-5.20125092e-07" }, { "b5", "-6.303023222e-12" }, { "b6", "0" } } },
            { "BKVGTS, low 0.1, mid 0.9, high 0.95", at<BKVGTS> ({ { low, 0.1f }, { mid, 0.9f }, { high, 0.95f } }), { { "a0", "104950" }, { "a1", "15164.55869" }, { "a2", "12.15049604" }, { "a3", "0.002940873592" }, { "a4", "2.491444527e-07" }, { "a5", "5.432037806e-12" }, { "a6", "1.778731057e-17" }, { "b0", "-1000000" }, { "b1", "-13009.98426" }, { "b2", "-18.99775727" }, { "b3", "-0.008229396217" }, { "b4", "-1.115840013e-06" }, { "b5", "-3.148196289e-11" }, { "b6", "0" } } },
            { "BKVGPresence, presence 0.3", at<BKVGPresence> ({ { presence, 0.3f } }), { { "a0", "5000" }, { "a1", "0.108405" }, { "b0", "105000" }, { "b1", "3.078405" } } },
            { "JCGain, gain 0.4", at<JCGain> ({ { gain, 0.4f } }), { { "a0", "1" }, { "a1", "0.3100047195" }, { "a2", "1.457000092e-06" }, { "b0", "1" }, { "b1", "0.7800047195" }, { "b2", "1.457000092e-06" } } },
            { "JCTSPresenceMaster, low 0.3, mid 0.8, high 0.6, presence 0.1, master 0.75", at<JCTSPresenceMaster> ({ { low, 0.3f }, { mid, 0.8f }, { high, 0.6f }, { presence, 0.1f }, { master, 0.75f } }), { { "a0", "1334000" }, { "a1", "27101.946" }, { "a2", "55.18564219" }, { "a3", "0.02354533659" }, { "a4", "7.628939986e-07" }, { "b0", "0" }, { "b1", "5474.325" }, { "b2", "5.520697231" }, { "b3", "0.001940452393" }, { "b4", "3.445924015e-07" } } },
            { "JCTSPresenceMaster, low 0.9, mid 0.05, high 0.2, presence 0.7, master 0.15", at<JCTSPresenceMaster> ({ { low, 0.9f }, { mid, 0.05f }, { high, 0.2f }, { presence, 0.7f }, { master, 0.15f } }), { { "a0", "1376500" }, { "a1", "39619.57225" }, { "a2", "112.2873574" }, { "a3", "0.02622629224" }, { "a4", "8.083418764e-07" }, { "b0", "0" }, { "b1", "2795.69625" }, { "b2", "1.892775782" }, { "b3", "0.0002484712663" }, { "b4", "5.958279785e-08" } } },
        };

        for (const auto& c : cases)
        {
            const Analog a = c.make();
            for (const auto& e : c.values)
            {
                const double expected = std::stod (e.printed);
                // The tolerance is relative because the coefficients run from about 1e6 down to
                // 1e-20. Rounding to ten digits costs at most 5e-10 of a value, which leaves room
                // within 1e-9: 1195741.242 may be off by about 0.0012. An expected 0 gets a
                // tolerance of 0 and must be met exactly. Trailing zeros are dropped in the text,
                // so a shorter value is no less precise.
                EXPECT_NEAR (pick (a, e.coefficient), expected, 1.0e-9 * std::abs (expected))
                    << c.name << ", " << e.coefficient;
            }
        }
    }

    // A pot turned to the end that carries the signal (Gain or Master at 0)
    // zeroes every numerator term: the network passes nothing.
    TEST (CinnabrixStageCoefficients, GainOrMasterAtZeroMutes)
    {
        // BKVGGain and JCGain have no row, because Gain at 0 does not mute them: the first keeps
        // its s term of 3554.32, and the second still boosts to 1.92 at its centre.
        const std::vector<std::pair<const char*, Analog>> muted {
            { "MVCleanGainTS, Gain 0", analogAt<MVCleanGainTS> ([] (auto& s) { s.setGain (0.0f); }) },
            { "MVLeadGain, Gain 0", analogAt<MVLeadGain> ([] (auto& s) { s.setGain (0.0f); }) },
            { "MVMasterPresence, Master 0", analogAt<MVMasterPresence> ([] (auto& s) { s.setMaster (0.0f); }) },
            { "MVMasterPresence, Master 0, Presence 1",
              analogAt<MVMasterPresence> ([] (auto& s) { s.setMaster (0.0f); s.setPresence (1.0f); }) },
            { "JCTSPresenceMaster, Master 0", analogAt<JCTSPresenceMaster> ([] (auto& s) { s.setMaster (0.0f); }) },
        };
        for (const auto& [name, a] : muted)
        {
            // The order differs between the stages, and a polynomial of order n has n + 1
            // coefficients, hence the inclusive bound. The comparison is exact: a rounding
            // remainder would let a little signal through.
            for (int k = 0; k <= a.order; ++k)
                EXPECT_EQ (a.num[k], 0.0) << name << ", b" << k;
            // A positive constant term shows that the denominator has not vanished with the
            // numerator, so the response at DC is a true 0 and not 0 / 0.
            EXPECT_GT (a.den[0], 0.0) << name;
        }
    }

    // The pot ends and the stated special positions.
    TEST (CinnabrixStageCoefficients, PotEndsAndSpecialPositions)
    {
        {
            // The treble wiper stops 0.01 % short of the top: RH2 is about 25 ohms, not 0.
            MVCleanGainTS s;
            s.setHigh (1.0f);
            // The array must have room for every element getElements writes, so it has to grow
            // with the stage's element list.
            double e[6];
            s.getElements (e);
            EXPECT_NEAR (e[MVCleanGainTS::highTop], 249975.0, 0.01);
            // 0.01 % of 250 kOhm is 25 ohms. The extra 0.004 comes from single precision: 1 -
            // 0.9999f is about 0.000100017, not 0.0001.
            EXPECT_NEAR (e[MVCleanGainTS::highBottom], 25.004, 0.001);
        }
        {
            MVLeadTS s;
            s.setLow (0.0f);
            s.setMid (1.0f);
            double e[4];
            s.getElements (e);
            // Low at 0 with Mid at 1 must give exactly 0, with no small or negative remainder from
            // rounding.
            EXPECT_EQ (e[MVLeadTS::lowMiddle], 0.0);
        }
        {
            // Presence 0: a flat gain of 21; the stored position stays as given.
            const Analog flat = analogAt<BKVGPresence> ([] (auto& s) { s.setPresence (0.0f); });
            // With both s terms exactly 0 the response no longer depends on frequency, and the
            // ratio of the constant terms is the gain everywhere.
            EXPECT_EQ (flat.den[1], 0.0);
            EXPECT_EQ (flat.num[1], 0.0);
            EXPECT_EQ (flat.num[0] / flat.den[0], 21.0);

            // Presence 1: 90 % of the pot's travel.
            BKVGPresence s;
            s.setPresence (1.0f);
            // The 90 % limit applies to the elements and not to the stored knob: the getter
            // returns 1 while the 5 kOhm pot splits into 4500 and 500 ohms.
            EXPECT_EQ (s.getPresence(), 1.0f);
            double e[2];
            s.getElements (e);
            EXPECT_NEAR (e[BKVGPresence::presenceTop], 4500.0, 0.001);
            EXPECT_NEAR (e[BKVGPresence::presenceBottom], 500.0, 0.001);
            double den[2], num[2];
            s.getAnalogCoefficients (den, num);
            // For a first-order network the gain at high frequencies tends to b1 / a1, here 1 +
            // 100000 / 500 = 201. Using the element itself instead of 500 keeps its
            // single-precision error out of the comparison, which allows the tight tolerance.
            EXPECT_NEAR (num[1] / den[1], 1.0 + 100000.0 / e[BKVGPresence::presenceBottom], 1.0e-9)
                << "rising towards 1 + 100 kOhm / RP2";
        }
        {
            // The gain network's s term does not depend on Gain; Gain 0 removes its s^2 term.
            for (float gain : { 0.0f, 0.3f, 1.0f })
            {
                // The captured gain is the loop's float, which hides the Pot enumerator of that
                // name.
                const Analog a = analogAt<BKVGGain> ([gain] (auto& s) { s.setGain (gain); });
                EXPECT_NEAR (a.num[1], 3554.32, 1.0e-9) << gain;
                if (gain == 0.0f)
                    EXPECT_EQ (a.num[2], 0.0);
            }
        }
        {
            // Whenever Low equals High, a0 is 65 kOhm: a low-frequency gain of -1 MOhm / 65 kOhm
            // (to the single precision of the elements).
            for (int i = 0; i <= 10; ++i)
                for (float mid : { 0.0f, 0.4f, 1.0f })
                {
                    const float v = (float) i / 10.0f;
                    // The two BKVGTS rows away from the middle fit a0 = 65000 + 47000 (High -
                    // Low): 0.4 against 0.8 gives 46200, and 0.95 against 0.1 gives 104950. Equal
                    // positions cancel that term whatever Mid is, which the 33 combinations here
                    // check.
                    const Analog a = analogAt<BKVGTS> ([v, mid] (auto& s) {
                        s.setLow (v);
                        s.setMid (mid);
                        s.setHigh (v);
                    });
                    EXPECT_NEAR (a.den[0], 65000.0, 65000.0 * 6.0e-8) << v << " " << mid;
                    // The ratio is about -15.38, so the same relative tolerance of 6.0e-8, roughly
                    // half a step of single precision, is scaled by 15.4.
                    EXPECT_NEAR (a.num[0] / a.den[0], -1000000.0 / 65000.0, 15.4 * 6.0e-8) << v << " " << mid;
                }
        }
        {
            // The gain boost: 1 + 0.47 / a1 at its centre 1 / (2 pi sqrt (a2)).
            struct Boost
            {
                // The height is a linear gain, not decibels. At Gain 1 it is 1 + 0.47 / 0.0100047,
                // about 48; at Gain 0 it is 1 + 0.47 / 0.5100047, about 1.92.
                float gain;
                const char *a1, *a2;
                double height, centreHz;
            };
            for (const auto& b : { Boost { 1.0f, "0.0100047", "4.7e-8", 48.0, 734.0 },
                                   Boost { 0.0f, "0.5100047", "2.397e-6", 1.92, 103.0 } })
            {
                const Analog a = analogAt<JCGain> ([&b] (auto& s) { s.setGain (b.gain); });
                EXPECT_NEAR (a.den[1], std::stod (b.a1), 1.0e-12) << b.gain;
                EXPECT_NEAR (a.den[2], std::stod (b.a2), 1.0e-18) << b.gain;
                // Numerator and denominator share the constant term 1 and the same s^2
                // coefficient. At this frequency 1 + a2 s^2 is 0 in both, so only the s terms
                // remain and the height is b1 / a1. For a2 = 4.7e-8 the centre is about 734 Hz.
                const double centre = 1.0 / (2.0 * StageTest::pi * std::sqrt (a.den[2]));
                const StageTest::Complex s (0.0L, 2.0L * StageTest::pi * centre);
                const double height = (double) std::abs (StageTest::evaluatePolynomial (a.num, 2, s)
                                                         / StageTest::evaluatePolynomial (a.den, 2, s));
                // The listed heights are rounded, so 1 % is allowed: 0.48 at Gain 1 and about
                // 0.019 at Gain 0.
                EXPECT_NEAR (height, b.height, 0.01 * b.height) << b.gain;
                EXPECT_NEAR (centre, b.centreHz, 1.0) << b.gain;
            }
        }
        {
            JCTSPresenceMaster s;
            s.setPresence (1.0f);
            double e[7];
            s.getElements (e);
            // This presence is the stage's own element index, not the Pot enumerator. At the end
            // of the travel the element must be exactly 0, since no stop short of the end applies
            // here, unlike High in MVCleanGainTS.
            EXPECT_EQ (e[JCTSPresenceMaster::presence], 0.0);
        }
    }
}
