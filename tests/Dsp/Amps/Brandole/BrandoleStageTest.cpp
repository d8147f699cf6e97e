// The Brandole gain, master, presence and fixed networks: their polynomials
// at the middle position against the circuit's printed values, their
// digital responses against the analog prototype at the frequency the
// bilinear transform maps each test frequency to, and the pot ends.
//
// The prototypes here are written from the element values of each network
// (the pot's taper computed afresh in the test), not taken from the stages.

#include <gtest/gtest.h>

#include "Dsp/Amps/Stages/BrandoleStages.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    using StageTest::Complex;

    // Tapers as the circuit gives them, in single precision.
    float taper81 (float x) { return (std::pow (81.0f, x) - 1.0f) * 0.0125f; }
    // Rises from 0 at x = 0 to 1 at x = 1. The middle position gives (4 - 1) / 15 = 0.2, where
    // taper81 gives (9 - 1) * 0.0125 = 0.1.
    float taper16 (float x) { return (std::pow (16.0f, x) - 1.0f) / 15.0f; }

    // Evaluates a polynomial whose coefficients stand in ascending powers of s, constant term
    // first, the same order as the den and num lists in stageCases.
    Complex poly (std::initializer_list<long double> p, Complex s)
    {
        Complex v = 0.0L, power = 1.0L;
        for (long double c : p)
        {
            v += c * power;
            power *= s;
        }
        return v;
    }

    // H(s) of the third-order gain network from its pot parts.
    Complex gainNetwork (long double GA, long double GB, long double p, long double q, long double r, long double u,
                         long double v, long double w, long double d, Complex s)
    {
        // The numerator has no constant term, so DC is blocked, and each of its terms carries GA,
        // so GA = 0 gives exactly zero. The cubic coefficient is shared by both polynomials and
        // vanishes when GB = 0, so at full position the network drops to second order.
        return poly ({ 0.0L, p * GA, u * GA * GB + v * GA, d * GA * GB }, s)
               / poly ({ 1.0L, p * GA + q * GB + r, u * GA * GB + v * GA + w * GB, d * GA * GB }, s);
    }

    using Prototype = std::function<Complex (float position, Complex s)>;

    // GA and GB are the two parts of one pot and sum to 1.0e6. At 0.5, GA = 1e5 and GB = 9e5, so
    // a1 = 0.0022 + 0.020196 + 0.000235 = 0.022631, the value printed in the table.
    const Prototype jtm45Drive = [] (float x, Complex s) {
        const long double GA = 1.0e6L * taper81 (x), GB = 1.0e6L - GA;
        return gainNetwork (GA, GB, 2.2e-8L, 2.244e-8L, 0.000235L, 9.68e-18L, 5.17e-12L, 5.2734e-12L, 2.2748e-21L, s);
    };
    // GA + GB is constant, so the denominator stays 1 + 0.022 s at every position and the knob
    // moves only the numerator.
    const Prototype jtm45Clean = [] (float x, Complex s) {
        const long double GA = 1.0e6L * taper81 (x), GB = 1.0e6L - GA;
        return poly ({ 0.0L, 2.2e-8L * GA }, s) / poly ({ 1.0L, 2.2e-8L * (GA + GB) }, s);
    };
    // Uses the 16-based taper: at 0.5, GA = 2e5, which gives b1 = 2.2e-8 * 2e5 = 0.0044.
    const Prototype m800Gain = [] (float x, Complex s) {
        const long double GA = 1.0e6L * taper16 (x), GB = 1.0e6L - GA;
        return gainNetwork (GA, GB, 2.2e-8L, 2.3e-8L, 0.0105609L, 2.2e-17L, 4.8598e-12L, 1.54207e-11L, 4.8598e-21L, s);
    };
    // The fixed 22000 added to GA stays when the taper reaches 0. The numerator then keeps b1 =
    // 2.2e-8 * 22000 = 0.000484, so this network still passes signal at position 0.
    const Prototype m900Drive = [] (float x, Complex s) {
        const long double t = taper81 (x), GA = 1.0e6L * t + 22000.0L, GB = 1.0e6L * (1.0L - t);
        return gainNetwork (GA, GB, 2.2e-8L, 2.42e-8L, 0.00048884L, 4.84e-17L, 1.0648e-13L, 1.181928e-12L,
                            2.34256e-22L, s);
    };
    const Prototype m900Clean = [] (float x, Complex s) {
        const long double RG = 220000.0L * taper81 (x);
        return poly ({ 0.0L, 1e-8L * RG }, s) / poly ({ 1.0L, 1.022e-8L * RG + 0.001L, 2.2e-13L * RG }, s);
    };
    // The denominator is not normalised to a constant of 1. The stage's coefficients are compared
    // as they stand, so scaling either side would break the match. At 0.5, RV = 1e5 gives 2.2e10
    // over 3.3e10 at DC.
    const Prototype m900Master = [] (float x, Complex s) {
        const long double RV = 1.0e6L * taper81 (x);
        return poly ({ 220000.0L * RV }, s) / poly ({ 3.3e10L, 0.33L * RV + 72600.0L, 7.26e-7L * RV }, s);
    };
    // RP reduces to 22000 times the 16-based taper of 1 - x: at 0.5 it is 4400, so b1 = 0.00047 *
    // 4400 = 2.068 and a1 = 46.068 + 47 = 93.068. The DC gain is 4700 / 104700 at every position,
    // so the knob acts only above DC.
    const Prototype presence = [] (float x, Complex s) {
        const float W = 1.0f - (std::pow (16.0f, 1.0f - x) - 1.0f) / 15.0f;
        const long double RP = 22000.0L * (1.0L - (long double) W);
        return poly ({ 4700.0L, 0.00047L * RP }, s) / poly ({ 104700.0L, 0.01047L * RP + 47.0L }, s);
    };
    // A fixed network: the position is ignored, so each setting a test tries must give the same
    // response.
    const Prototype m800PostSecondTube = [] (float, Complex s) {
        return poly ({ 0.0L, 0.01034L, 2.284106e-6L }, s) / poly ({ 1.0L, 0.0209009L, 2.284106e-6L }, s);
    };
    const Prototype m900PostFirstTube = [] (float, Complex s) {
        return poly ({ 0.0L, 0.0022L }, s) / poly ({ 1.0L, 0.0032484L, 4.84e-8L }, s);
    };

    //==========================================================================
    struct Probe
    {
        // Hides the stage's type so that one table can drive unrelated stage classes. The tests
        // own probes through this base, hence the virtual destructor.
        virtual ~Probe() = default;
        virtual int order() const = 0;
        virtual void prepare (float rate, float position) = 0;
        virtual void analog (double* den, double* num) = 0;
        virtual void step (double& x) = 0;
    };

    template <class Stage>
    struct StageProbe final : Probe
    {
        Stage stage;

        int order() const override { return Stage::order; }

        void set (float position) { StageTest::setLevelKnobsItHas (stage, position); }

        // The rate and the position go in before update(), so that the design is made for them,
        // and the histories are cleared before the first sample.
        void prepare (float rate, float position) override
        {
            stage.setSampleRate (rate);
            set (position);
            stage.reset();
            stage.update();
            // Decided at compile time: for a stage without a ramp the call is discarded, so the
            // stage need not have that method.
            if constexpr (StageTest::HasRamp<Stage>::value)
                stage.startCoefficientRamp();
        }

        void analog (double* den, double* num) override { stage.getAnalogCoefficients (den, num); }
        void step (double& x) override { stage.processMono (x); }
    };

    struct StageCase
    {
        const char* name;
        // Builds a new probe on each call, so no filter history passes from one test or setting to
        // the next.
        std::function<std::unique_ptr<Probe>()> make;
        Prototype prototype;
        // True where the prototype's numerator is zero at position 0.
        bool silentAtZero;
        // At the middle position (den, then num), as the circuit's values print.
        std::vector<const char*> den, num;
    };

    template <class Stage>
    std::function<std::unique_ptr<Probe>()> probe()
    {
        return [] { return std::make_unique<StageProbe<Stage>>(); };
    }

    // Each row copies its Prototype during start-up, and objects in one source file are
    // initialised in the order they are defined, so the prototypes must stay above this table.
    // Both lists of a row need order + 1 entries, with missing powers written as "0".
    const std::vector<StageCase> stageCases {
        { "JTM45GainStageDrive", probe<JTM45GainStageDrive>(), jtm45Drive, true, { "1", "0.022631", "6.134260011e-06", "2.047320027e-10" }, { "0", "0.002200000033", "1.388200019e-06", "2.047320027e-10" } },
        { "JTM45GainStageClean", probe<JTM45GainStageClean>(), jtm45Clean, true, { "1", "0.022" }, { "0", "0.002200000033" } },
        { "M800GainStage", probe<M800GainStage>(), m800Gain, true, { "1", "0.0333609", "1.682852e-05", "7.77568e-10" }, { "0", "0.0044", "4.49196e-06", "7.77568e-10" } },
        { "M900CleanGainStage", probe<M900CleanGainStage>(), m900Clean, true, { "1", "0.001224840003", "4.840000072e-09" }, { "0", "0.0002200000033", "0" } },
        { "M900DriveGainStage", probe<M900DriveGainStage>(), m900Drive, false, { "1", "0.02495284", "6.391045815e-06", "2.572130907e-11" }, { "0", "0.002684000033", "5.327310616e-06", "2.572130907e-11" } },
        { "M900MasterStage", probe<M900MasterStage>(), m900Master, true, { "3.3e10", "105600.0005", "0.07260000108" }, { "2.200000033e10", "0", "0" } },
        { "JTM45PresenceStage", probe<JTM45PresenceStage>(), presence, false, { "104700", "93.068" }, { "4700", "2.068" } },
        { "M800PresenceStage", probe<M800PresenceStage>(), presence, false, { "104700", "93.068" }, { "4700", "2.068" } },
        { "M900PresenceStage", probe<M900PresenceStage>(), presence, false, { "104700", "93.068" }, { "4700", "2.068" } },
        { "M800PostSecondTubeStage", probe<M800PostSecondTubeStage>(), m800PostSecondTube, false, { "1", "0.0209009", "2.284106e-6" }, { "0", "0.01034", "2.284106e-6" } },
        { "M900DrivePostFirstTubeStage", probe<M900DrivePostFirstTubeStage>(), m900PostFirstTube, false, { "1", "0.0032484", "4.84e-8" }, { "0", "0.0022", "0" } },
    };

    using StageTest::ratePlans;
    using StageTest::testFrequencies;

    // The parameter is a row index into stageCases.
    class BrandoleStage : public ::testing::TestWithParam<size_t>
    {
    };

    TEST_P (BrandoleStage, PolynomialsAtTheMiddlePositionAreTheCircuitValues)
    {
        const auto& c = stageCases[GetParam()];
        auto p = c.make();
        p->prepare (44100.0f, 0.5f);
        double den[4] = {}, num[4] = {};
        p->analog (den, num);

        // Stops the test before the loop below can index past the end of the row's denominator
        // list.
        ASSERT_EQ ((int) c.den.size(), p->order() + 1);
        for (int k = 0; k <= p->order(); ++k)
        {
            // The tolerance comes from the text of the printed value, which is why the table holds
            // strings: a double would lose how many digits were given.
            const double unitDen = StageTest::lastDigitUnit (c.den[(size_t) k]);
            const double unitNum = StageTest::lastDigitUnit (c.num[(size_t) k]);
            EXPECT_NEAR (den[k], std::stod (c.den[(size_t) k]), unitDen) << c.name << " a" << k;
            EXPECT_NEAR (num[k], std::stod (c.num[(size_t) k]), unitNum) << c.name << " b" << k;
        }
    }

    TEST_P (BrandoleStage, DigitalMatchesAnalogAtWarpedFrequency)
    {
        const auto& c = stageCases[GetParam()];
        // The bilinear transform with its usual constant 2 fs makes the digital filter at f act
        // like the analog one at 2 fs tan(pi f / fs) rad/s: 10 kHz at 48 kHz lands near 11.72 kHz.
        // Position 1.0 covers the case where GB = 0. Position 0 has its own test, since several
        // prototypes are zero there.
        StageTest::forEachSettingAndRate ({ 0.5f, 0.13f, 0.9f, 1.0f }, [&] (float position, double fs, const StageTest::RatePlan& plan) {
            auto p = c.make();
            p->prepare ((float) fs, position);
            double den[4] = {}, num[4] = {};
            p->analog (den, num);
            StageTest::expectStageMatches ([&] (double& x) { p->step (x); }, den, fs, testFrequencies,
                                           [&] (Complex s) { return c.prototype (position, s); },
                                           StageTest::singleStage,
                                           std::string (c.name) + " at " + std::to_string (position) + ", "
                                               + plan.label());
        });
    }

    TEST_P (BrandoleStage, PositionZeroMutesOnlyTheNetworksWhosePotShortsTheSignal)
    {
        const auto& c = stageCases[GetParam()];
        auto p = c.make();
        p->prepare (48000.0f, 0.0f);
        const double energy = StageTest::sineEnergy ([&] (double& x) { p->step (x); });
        // Exact zero is required, not just a small energy. A power of 0 is exactly 1, so both
        // tapers are exactly 0 at position 0 and leave no residue.
        if (c.silentAtZero)
            EXPECT_EQ (energy, 0.0) << c.name;
        else
            EXPECT_GT (energy, 1.0e-6) << c.name;
    }

    // A new row in stageCases gets all the parameterised tests without further changes. Its name
    // becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    INSTANTIATE_TEST_SUITE_P (Networks, BrandoleStage, ::testing::Range<size_t> (0, stageCases.size()),
                              [] (const auto& info) { return std::string (stageCases[info.param].name); });

    // At full presence the pot is shorted: H(s) = 4700 / (104700 + 47 s); at
    // none it is the whole 22 kΩ.
    TEST (BrandolePresence, PotEndsGiveTheShortedAndTheWholePot)
    {
        JTM45PresenceStage stage;
        stage.setPresence (1.0f);
        StageTest::expectAnalogCoefficients (stage, { 104700.0, 47.0 }, { 4700.0, 0.0 });

        // The taper at its far end is (16 - 1) / 15 = 1, so the whole resistance remains.
        EXPECT_DOUBLE_EQ (BrandoleNetworks::presenceResistance (0.0f), 22000.0);
    }

    // A fixed network hands over the same constants on every update and they
    // apply at once: the second update changes nothing in a running filter.
    TEST (BrandoleFixedStage, UpdateKeepsTheDesignAndTheHistories)
    {
        M800PostSecondTubeStage a, b;
        for (auto* s : { &a, &b })
        {
            s->setSampleRate (48000.0f);
            s->update();
        }
        for (int i = 0; i < 300; ++i)
        {
            double x = std::sin (0.01 * i), y = x;
            // By now the histories hold signal, so an update that cleared them or altered a
            // coefficient would make b depart from a, which is never updated again.
            if (i == 150)
                b.update();
            a.processMono (x);
            b.processMono (y);
            // Both filters start alike and get the same input, so the outputs must be equal to the
            // last bit, with no tolerance.
            ASSERT_EQ (x, y) << i;
        }
    }
}
