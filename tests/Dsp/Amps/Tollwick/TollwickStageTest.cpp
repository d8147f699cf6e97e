// The Tollwick networks: their polynomials at the printed settings against
// the circuit's values, the digital response against the analog polynomials
// (evaluated here) at the frequency the bilinear transform maps each test
// frequency to, poles in the left half-plane over a grid of knob settings,
// and what the pot ends do to each network.

#include <gtest/gtest.h>

#include "Dsp/Amps/Tollwick/TollwickStages.h"
#include "Dsp/Amps/Frame/StageProbe.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // A Tollwick network's one or two pots: a the first, b the second.
    struct Pots
    {
        // Positions run from 0 to 1. Networks with a single pot read a alone, so b may hold any
        // value for them.
        float a, b;
    };

    // Each trait asks whether a stage has the named setter. One setter stands for the whole kind:
    // a stage with setBoostLow is also expected to have setBoostHigh, and one with setToneCut also
    // setMaster, because Route calls both.
    FDEK_STAGE_TEST_HAS (HasToneStack, setBoostLow (0.0f));
    FDEK_STAGE_TEST_HAS (HasToneCut, setToneCut (0.0f));
    FDEK_STAGE_TEST_HAS (HasNormal, setNormalVolume (0.0f));
    FDEK_STAGE_TEST_HAS (HasBoost, setBoostVolume (0.0f));

    // Carries a Pots value to whichever setters a stage has, so one table and one set of tests can
    // serve networks with different controls. The order chosen here also gives the knob numbers of
    // PotEnd their meaning.
    struct Route
    {
        // The pole grid asks this to decide whether b needs sweeping as well. It must agree with
        // set below: 2 exactly where set reads k.b.
        template <class Stage>
        static constexpr int knobs()
        {
            return HasToneStack<Stage>::value || HasToneCut<Stage>::value ? 2 : 1;
        }

        template <class Stage>
        static void set (Stage& stage, const Pots& k)
        {
            // The branches are resolved at compile time and the ones not taken are discarded, so a
            // stage needs only its own setters to compile. The first match wins.
            if constexpr (HasToneStack<Stage>::value)
            {
                stage.setBoostLow (k.a);
                stage.setBoostHigh (k.b);
            }
            else if constexpr (HasToneCut<Stage>::value)
            {
                // ToneCut is knob 0 and Master knob 1. That is why the ToneCutMaster rows in
                // stageCases expect the numerator to vanish for knob 1 at 0.
                stage.setToneCut (k.a);
                stage.setMaster (k.b);
            }
            else if constexpr (HasNormal<Stage>::value)
                stage.setNormalVolume (k.a);
            else if constexpr (HasBoost<Stage>::value)
                stage.setBoostVolume (k.a);
        }
    };

    using Family = StageTest::NetworkFamily<Pots, Route>;
    using Probe = Family::Probe;

    // The pot-end rule of a network: with knob `knob` at `position` (the
    // other in the middle), the named coefficients vanish.
    struct PotEnd
    {
        // 0 turns Pots::a, 1 turns Pots::b.
        int knob;
        float position;
        // Names as StageTest::pick takes them: a0, a1... for the denominator, b0, b1... for the
        // numerator, the digit being the power of s. Listing the whole numerator, b0 first, also
        // makes PotEndsRemoveTheirTerms demand silence.
        std::vector<const char*> zero;
    };

    // One row per network. Its name is more than a label: it becomes the suffix of the gtest name,
    // and the 20 kHz test picks its networks by finding "Volume" in it.
    struct StageCase
    {
        const char* name;
        // Every call hands the caller a probe of its own, so filter state and knob positions don't
        // leak from one setting or test into the next.
        std::function<std::unique_ptr<Probe>()> make;
        std::vector<PotEnd> ends;
    };

    // The full numerators of a second-order and a third-order network. They must stay above
    // stageCases, whose initialiser copies them: objects at namespace scope in one file are built
    // in the order they are written.
    const std::vector<const char*> allNumerator { "b0", "b1", "b2" };
    const std::vector<const char*> allNumerator3 { "b0", "b1", "b2", "b3" };

    // Two kinds of pot end appear here. A volume or Master at 0 empties the numerator. BoostLow at
    // 0, or ToneCut at 1 in the third-order networks, removes the highest power of the
    // denominator, so the network drops from third to second order there.
    const std::vector<StageCase> stageCases {
        { "AC30C2NormalVolume", Family::probe<AC30C2NormalVolumeStage>(), { { 0, 0.0f, allNumerator } } },
        { "AC30C2BoostVolume", Family::probe<AC30C2BoostVolumeStage>(), { { 0, 0.0f, allNumerator } } },
        { "AC30C2ToneStack", Family::probe<AC30C2ToneStackStage>(), { { 0, 0.0f, { "a3", "b3" } } } },
        { "AC30C2ToneCutMaster", Family::probe<AC30C2ToneCutMasterStage>(), { { 1, 0.0f, allNumerator3 }, { 0, 1.0f, { "a3", "b2" } } } },
        { "AC30LENormalVolume", Family::probe<AC30LENormalVolumeStage>(), { { 0, 0.0f, { "b0", "b1" } } } },
        { "AC30LEBoostVolume", Family::probe<AC30LEBoostVolumeStage>(), { { 0, 0.0f, allNumerator } } },
        { "AC30LEToneStack", Family::probe<AC30LEToneStackStage>(), { { 0, 0.0f, { "a3", "b3" } } } },
        { "AC30LEToneCutMaster", Family::probe<AC30LEToneCutMasterStage>(), { { 1, 0.0f, allNumerator3 }, { 0, 1.0f, { "a3", "b2" } } } },
        { "AC30RVNormalVolume", Family::probe<AC30RVNormalVolumeStage>(), { { 0, 0.0f, allNumerator } } },
        { "AC30RVBoostVolume", Family::probe<AC30RVBoostVolumeStage>(), { { 0, 0.0f, allNumerator } } },
        { "AC30RVToneStack", Family::probe<AC30RVToneStackStage>(), { { 0, 0.0f, { "a3", "b3" } } } },
        { "AC30RVToneCutMaster", Family::probe<AC30RVToneCutMasterStage>(), { { 1, 0.0f, allNumerator }, { 0, 1.0f, { "b2" } } } },
    };

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    // The parameter is an index into stageCases, not the row itself.
    class TollwickStage : public ::testing::TestWithParam<size_t>
    {
    };

    // The settings the circuit's documentation prints values for, and those values.
    TEST (TollwickStages, PolynomialsAtPrintedSettingsAreTheCircuitValues)
    {
        // Values stay strings because the count of printed digits sets the tolerance; as doubles,
        // "2.4816" and "2.48160" would be the same.
        struct Printed
        {
            const char* name;
            std::function<StageTest::Analog()> analog;
            std::vector<StageTest::Expected> values;
        };
        // A row checks only the coefficients it lists, signs included. The settings in each label
        // repeat what the lambda sets and have to be kept in step by hand.
        const std::vector<Printed> table {
            { "AC30C2NormalVolume 0.5",
              StageTest::analogOf<AC30C2NormalVolumeStage> ([] (auto& s) { s.setNormalVolume (0.5f); }),
              { { "a0", "520000" }, { "a1", "20216.37" }, { "a2", "0.1033812" }, { "b0", "0" }, { "b1", "-1927" }, { "b2", "-0.1803672" } } },
            { "AC30C2ToneCutMaster 0.5",
              StageTest::analogOf<AC30C2ToneCutMasterStage> ([] (auto& s) { s.setToneCut (0.5f); s.setMaster (0.5f); }),
              { { "a0", "230327" }, { "a1", "3608.596" }, { "a2", "2.314167" }, { "a3", "2.750554e-6" }, { "b0", "0" }, { "b1", "901.635" }, { "b2", "0.4661453" }, { "b3", "0" } } },
            { "AC30LENormalVolume 0.5",
              StageTest::analogOf<AC30LENormalVolumeStage> ([] (auto& s) { s.setNormalVolume (0.5f); }),
              { { "a0", "540000" }, { "a1", "24910" }, { "b0", "0" }, { "b1", "1034" } } },
            { "AC30LENormalVolume 1",
              StageTest::analogOf<AC30LENormalVolumeStage> ([] (auto& s) { s.setNormalVolume (1.0f); }),
              { { "a0", "1440000" }, { "a1", "20680" }, { "b0", "0" }, { "b1", "10340" } } },
            { "AC30LEToneCutMaster 0.5",
              StageTest::analogOf<AC30LEToneCutMasterStage> ([] (auto& s) { s.setToneCut (0.5f); s.setMaster (0.5f); }),
              { { "a0", "270000" }, { "a1", "3992.559" }, { "a2", "2.487669" }, { "a3", "2.67289e-6" }, { "b0", "0" }, { "b1", "1100" }, { "b2", "0.5687" }, { "b3", "0" } } },
            { "AC30RVNormalVolume 0.5",
              StageTest::analogOf<AC30RVNormalVolumeStage> ([] (auto& s) { s.setNormalVolume (0.5f); }),
              { { "a0", "2.9042e12" }, { "a1", "6.779513e10" }, { "a2", "355760.6" }, { "b0", "0" }, { "b1", "2.4299e8" }, { "b2", "8018.67" } } },
            { "AC30RVToneStack BoostLow 1",
              StageTest::analogOf<AC30RVToneStackStage> ([] (auto& s) { s.setBoostLow (1.0f); s.setBoostHigh (0.5f); }),
              { { "a0", "10000" } } },
            { "AC30RVToneCutMaster 0.5",
              StageTest::analogOf<AC30RVToneCutMasterStage> ([] (auto& s) { s.setToneCut (0.5f); s.setMaster (0.5f); }),
              { { "a0", "270000" }, { "a1", "3991.29" }, { "a2", "2.4816" }, { "b0", "0" }, { "b1", "1100" }, { "b2", "0.5687" } } },
        };

        for (const auto& row : table)
        {
            const auto a = row.analog();
            for (const auto& e : row.values)
            {
                const double printed = std::stod (e.printed);
                // The wider of two tolerances applies below. For "2.750554e-6" the relative one
                // wins, 1.4e-12 against a last digit of 1e-12; for "24910" the last digit wins, 1
                // against 0.012.
                const double value = StageTest::pick (a, e.coefficient);
                // A printed 0 has to be met exactly. The tolerance below would be useless for it:
                // lastDigitUnit ("0") is 10^0 = 1, which would let a coefficient of 1e-6 or even
                // 0.5 pass as zero.
                if (printed == 0.0)
                {
                    EXPECT_EQ (value, 0.0) << row.name << " " << e.coefficient;
                    continue;
                }
                // Seven significant digits, or the digits printed.
                EXPECT_NEAR (value, printed, std::max (5.0e-7 * std::abs (printed), StageTest::lastDigitUnit (e.printed)))
                    << row.name << " " << e.coefficient;
            }
        }
    }

    // Each network against its polynomials at every rate: the bilinear image at
    // the warped frequency, or, for the volume networks at the base rate (the
    // matched design), the prototype at the true frequency.
    TEST_P (TollwickStage, DigitalMatchesAnalogAtWarpedFrequency)
    {
        const auto& c = stageCases[GetParam()];
        // No setting puts a pot at 0, where a volume or Master would leave no response to compare.
        // One-pot networks ignore the second number.
        StageTest::forEachSettingAndRate ({ std::pair { 0.5f, 0.5f }, std::pair { 0.13f, 0.9f }, std::pair { 0.9f, 0.2f }, std::pair { 1.0f, 1.0f } }, [&] (std::pair<float, float> knobs, double fs, const StageTest::RatePlan& plan) {
            const auto [a, b] = knobs;
            auto p = c.make();
            // The knobs go in before prepare, so the response measured below belongs to these
            // positions without a further update.
            p->set ({ a, b });
            p->prepare ((float) fs);
            // Room for third order. The zeros matter for lower orders, whose upper entries stay
            // unused.
            double den[4] = {}, num[4] = {};
            p->analog (den, num);
            const std::string where = std::string (c.name) + " at " + std::to_string (a) + "/" + std::to_string (b)
                                      + ", " + plan.label();
            // 68 kHz separates the base rates, 44.1 and 48 kHz, from their multiples, which start
            // at 88.2 kHz. The two branches differ in where the circuit is evaluated: for 10 kHz
            // at 48 kHz the matched design is held to the circuit at 10 kHz, the bilinear one at
            // 96000 tan (37.5 degrees) rad/s, about 11.72 kHz.
            if (fs < 68000.0 && p->matchedAtBaseRates())
                StageTest::expectStageFollowsAnalog ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                                     StageTest::polynomials (den, num, p->order()), where);
            else
                StageTest::expectStageMatches ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                               StageTest::polynomials (den, num, p->order()), StageTest::singleStage,
                                               where);
        });
    }

    // At 44.1 and 48 kHz the volume networks and C's treble lift, which feed
    // the second triode and the phase inverter, follow their circuit within
    // 0.45 dB from 20 Hz up to 20 kHz (their magnitude-matched design). The
    // design that maps each pole and zero alone fell 1.5-3 dB short at 20 kHz,
    // the bilinear transform 3-5 dB over.
    TEST (TollwickStages, VolumeNetworksAndLiftFollowTheCircuitToTwentyKilohertzAtTheBaseRates)
    {
        std::vector<double> frequencies;
        for (double hz = 20.0; hz < 20000.0; hz *= 1.25)
            frequencies.push_back (hz);
        // The steps of 1.25 stop near 16.16 kHz, as the next would be 20.19 kHz, so the upper edge
        // is added by hand.
        frequencies.push_back (20000.0);
        auto expectWithin = [&] (auto&& step, const double* den, const double* num, int order, double fs, const std::string& where) {
            // The step must come from a stage at rest, since its impulse response is recorded. The
            // length follows the slowest time constant, bounded by den[1] / den[0], so den[0] must
            // not be 0: with 24910 / 540000 = 0.0461 s at 48 kHz it is 66427 + 4096 = 70523
            // samples.
            const auto measured = StageTest::measuredResponse (step, frequencies, fs, StageTest::impulseLength (den, fs));
            const auto prototype = StageTest::polynomials (den, num, order);
            for (size_t i = 0; i < frequencies.size(); ++i)
            {
                // The true frequency, with no warping: this test asks how close the stage comes to
                // the circuit itself, not to its bilinear image.
                const auto analog = prototype (StageTest::Complex (0.0L, 2.0L * StageTest::pi * (long double) frequencies[i]));
                // Positive where the digital stage is louder. Only magnitudes are compared, not
                // phase; 0.45 dB is about 5 percent in amplitude.
                const double db = 20.0 * std::log10 ((double) (std::abs (measured[i]) / std::abs (analog)));
                EXPECT_NEAR (db, 0.0, 0.45) << where << ", " << frequencies[i] << " Hz";
            }
        };
        for (double fs : { 44100.0, 48000.0 })
        {
            for (const auto& c : stageCases)
            {
                // Selection by name: a volume network whose row lacks "Volume" in its name would
                // be skipped without a message.
                if (std::string (c.name).find ("Volume") == std::string::npos)
                    continue;
                // Starts above 0, because a volume at 0 has an empty numerator and the level ratio
                // would be 0 / 0.
                for (float knob : { 0.05f, 0.13f, 0.5f, 0.9f, 1.0f })
                {
                    auto p = c.make();
                    p->set ({ knob, 0.0f });
                    p->prepare ((float) fs);
                    double den[4] = {}, num[4] = {};
                    p->analog (den, num);
                    expectWithin ([&] (double& x) { p->step (x); }, den, num, p->order(), fs,
                                  std::string (c.name) + " at " + std::to_string (knob) + ", " + std::to_string (fs));
                }
            }
            // The lift has no pots and is not in stageCases, so it is set up by hand: the rate
            // first, then update, which designs for that rate.
            AC30RVPreThirdTubeStage lift;
            lift.setSampleRate ((float) fs);
            lift.update();
            double den[2], num[2];
            // Static and without a rate: the analog polynomials depend on the circuit alone.
            AC30RVPreThirdTubeStage::getAnalogCoefficients (den, num);
            expectWithin ([&] (double& x) { lift.processMono (x); }, den, num, 1, fs, "treble lift at " + std::to_string (fs));
        }
    }

    TEST_P (TollwickStage, PolesStayInTheLeftHalfPlaneOverTheKnobGrid)
    {
        const auto& c = stageCases[GetParam()];
        auto p = c.make();
        // Both ends, points just beside them where a coefficient is tiny but not yet 0, and the
        // middle. Two-pot networks see 49 settings, one-pot networks 7. A single probe serves them
        // all, since only its analog polynomials are read and no audio runs.
        const std::vector<float> grid { 0.0f, 0.01f, 0.25f, 0.5f, 0.75f, 0.99f, 1.0f };
        for (float a : grid)
            for (float b : (p->knobs() == 2 ? grid : std::vector<float> { 0.0f }))
            {
                p->set ({ a, b });
                double den[4] = {}, num[4] = {};
                p->analog (den, num);
                // Trailing zero coefficients lower the order (a pot end).
                int order = p->order();
                // The exact comparison suffices because the pot ends give exact zeros, which
                // PotEndsRemoveTheirTerms checks. A tone stack with BoostLow at 0 has a3 = 0 and
                // goes on as order 2; at 0.01 it keeps order 3.
                while (order > 0 && den[order] == 0.0)
                    --order;
                StageTest::expectStableNetwork (den, num, order, std::string (c.name) + " at " + std::to_string (a) + "/" + std::to_string (b));
            }
    }

    TEST_P (TollwickStage, PotEndsRemoveTheirTerms)
    {
        const auto& c = stageCases[GetParam()];
        for (const auto& end : c.ends)
        {
            auto p = c.make();
            // The other pot rests in the middle, so a vanished coefficient can be put down to the
            // pot under test and not to a second one at its end.
            p->set ({ end.knob == 0 ? end.position : 0.5f, end.knob == 1 ? end.position : 0.5f });
            StageTest::Analog a;
            a.order = p->order();
            p->analog (a.den, a.num);
            for (const char* name : end.zero)
                EXPECT_EQ (StageTest::pick (a, name), 0.0) << c.name << " knob " << end.knob << " at " << end.position << ": " << name;

            // A pot end that empties the numerator silences the network.
            if (end.zero.size() == (size_t) a.order + 1 && end.zero[0][0] == 'b')
            {
                // Only reached when the row lists order + 1 names beginning with a b: four for
                // Master at 0 in a third-order network, but not the two of { "a3", "b3" }. The
                // coefficients above needed no rate; running audio does. The energy must be
                // exactly 0, as a zero numerator lets nothing of the input through.
                p->prepare (48000.0f);
                EXPECT_EQ (StageTest::sineEnergy ([&] (double& x) { p->step (x); }), 0.0) << c.name;
            }
        }
    }

    // The range follows the table's size, so a new row is tested without a change here. Row names
    // must be unique and hold only letters, digits and underscores, or gtest rejects them.
    INSTANTIATE_TEST_SUITE_P (Networks, TollwickStage, ::testing::Range<size_t> (0, stageCases.size()),
                              [] (const auto& info) { return std::string (stageCases[info.param].name); });

    // The fixed networks: their responses against their polynomials, and the
    // ends the circuit gives them (A's shelf blocks DC and passes 0.732 at the
    // top; C's lift passes 0.0382 at the bottom and 0.2418 at the top).
    TEST (TollwickStages, FixedNetworksMatchTheirPolynomialsAndEnds)
    {
        for (const auto& plan : ratePlans)
        {
            // The rate the stage really runs at, oversampling included.
            const double fs = plan.baseRate * plan.factor;
            AC30C2HighShelf shelf;
            AC30RVPreThirdTubeStage lift;
            shelf.setSampleRate ((float) fs);
            shelf.update();
            lift.setSampleRate ((float) fs);
            lift.update();
            // Shared by both networks and read by the lambda through its reference capture, so
            // each getAnalogCoefficients call must come directly before the expectFollows it
            // belongs to. Three entries fit the second-order shelf; the lift uses the first two.
            double den[3], num[3];
            // At the base rate the lift takes the matched design.
            auto expectFollows = [&] (auto&& step, bool matched, int order, const char* where) {
                if (fs < 68000.0 && matched)
                    StageTest::expectStageFollowsAnalog (step, den, fs, testFrequencies, StageTest::polynomials (den, num, order),
                                                         where);
                else
                    StageTest::expectStageMatches (step, den, fs, testFrequencies, StageTest::polynomials (den, num, order),
                                                   StageTest::singleStage, where);
            };
            AC30C2HighShelf::getAnalogCoefficients (den, num);
            expectFollows ([&] (double& x) { shelf.processMono (x); }, shelf.usesMatchedDesignAtBaseRates(), 2, "high shelf");
            // The ratio of the highest coefficients is the gain as the frequency goes to infinity,
            // the ratio of the constant ones the gain at DC. A zero num[0] therefore blocks DC.
            EXPECT_NEAR (num[2] / den[2], 0.732, 0.0005);
            EXPECT_EQ (num[0], 0.0);
            AC30RVPreThirdTubeStage::getAnalogCoefficients (den, num);
            expectFollows ([&] (double& x) { lift.processMono (x); }, lift.usesMatchedDesignAtBaseRates(), 1, "treble lift");
            // About -28.4 dB at the bottom and -12.3 dB at the top, a lift of 16 dB. The tolerance
            // is half a unit in the fourth decimal.
            EXPECT_NEAR (num[0] / den[0], 0.0382, 0.00005);
            EXPECT_NEAR (num[1] / den[1], 0.2418, 0.00005);
        }
    }

    // A knob network starts with every position at 0 (silent volumes).
    TEST (TollwickStages, PositionsStartAtZero)
    {
        // Read straight after construction, before a setter or a sample rate. Position 0 is
        // ToneCut and 1 is Master, the same order as in Route.
        AC30C2ToneCutMasterStage toneCut;
        EXPECT_EQ (toneCut.getPosition (0), 0.0f);
        EXPECT_EQ (toneCut.getPosition (1), 0.0f);
        AC30LEToneStackStage toneStack;
        EXPECT_EQ (toneStack.getPosition (0), 0.0f);
        EXPECT_EQ (toneStack.getPosition (1), 0.0f);
    }
}
