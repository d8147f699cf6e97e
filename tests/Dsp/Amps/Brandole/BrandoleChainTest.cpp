// The Brandole chains on tables whose devices are linear (TubeTableTestTables.h):
// each preamp must then be its filter cascade and each power amp the
// feedback recursion written out below, at 1x and 4x; on curved tables the
// stereo road must equal the mono road lane by lane, and a block of zeros
// must carry every memory on.

#include <gtest/gtest.h>

#include "Dsp/Amps/Brandole/BrandoleChains.h"
#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float baseRate = TubeTableTest::chainRate;

    struct Knobs
    {
        float gain = 0.7f, low = 0.3f, mid = 0.6f, high = 0.8f, master = 0.4f;
        float presence = 0.65f, bias = 0.7f, sag = 0.3f;
    };

    template <class S, class = void>
    struct IsPreAmp : std::false_type
    { };
    template <class S>
    struct IsPreAmp<S, std::void_t<decltype (std::declval<S&>().setGain (0.0f))>> : std::true_type
    { };

    template <class Chain>
    void prepareChain (Chain& chain, int exponent, const TubeTableTest::Tables& tables, const Knobs& k = {})
    {
        chain.setSampleRate (baseRate);
        if constexpr (IsPreAmp<Chain>::value)
        {
            chain.setGain (k.gain);
            chain.setLow (k.low);
            chain.setMid (k.mid);
            chain.setHigh (k.high);
            chain.setMaster (k.master);
        }
        else
        {
            chain.setPresence (k.presence);
            chain.setBias (k.bias);
            chain.setSag (k.sag);
        }
        chain.setOversampling (exponent);
        TubeTableTest::lendAll (chain, tables);
        chain.restart();
    }

    std::vector<float> testSignal (int n, float level) { return TubeTableTest::chirp (n, level, { 12345u, 110.0, 4000.0 }); }

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareOnePole;
    using TubeTableTest::prepareStage;

    // A preamp's filter cascade, built from its stages at the knob settings.
    struct Cascade
    {
        virtual ~Cascade() = default;
        virtual void prepare (float rate, const Knobs& k) = 0;
        virtual void step (double& x) = 0;
    };

    template <class Gain, class ToneStack, bool MasterOnStack>
    struct TwoStageCascade : Cascade
    {
        double inputScale = 1.0;
        Gain gain;
        ToneStack toneStack;
        std::function<void (double&)> afterGain; // fixed coupling networks

        void prepare (float rate, const Knobs& k) override
        {
            gain.setGain (k.gain);
            toneStack.setLow (k.low);
            toneStack.setMid (k.mid);
            toneStack.setHigh (k.high);
            if constexpr (MasterOnStack)
                toneStack.setMaster (k.master);
            prepareStage (gain, rate);
            prepareStage (toneStack, rate);
        }
        void step (double& x) override
        {
            x *= inputScale;
            gain.processMono (x);
            if (afterGain)
                afterGain (x);
            toneStack.processMono (x);
        }
    };

    struct JTM45CleanCascade final : TwoStageCascade<JTM45GainStageDrive, JTM45ToneStackStage, true>
    {
        JTM45CleanCascade() { inputScale = 0.5; }
    };

    struct JTM45DriveCascade final : Cascade
    {
        JTM45GainStageDrive drive;
        JTM45GainStageClean clean;
        JTM45ToneStackStage toneStack;

        void prepare (float rate, const Knobs& k) override
        {
            drive.setGain (k.gain);
            clean.setGain (k.gain);
            toneStack.setLow (k.low);
            toneStack.setMid (k.mid);
            toneStack.setHigh (k.high);
            toneStack.setMaster (k.master);
            prepareStage (drive, rate);
            prepareStage (clean, rate);
            prepareStage (toneStack, rate);
        }
        void step (double& x) override
        {
            double v = x;
            drive.processMono (x);
            clean.processMono (v);
            x = v + x;
            toneStack.processMono (x);
        }
    };

    struct M800Cascade final : TwoStageCascade<M800GainStage, M800ToneStackStage, true>
    {
        M800PostSecondTubeStage coupling;
        M800Cascade()
        {
            afterGain = [this] (double& x) { coupling.processMono (x); };
        }
        void prepare (float rate, const Knobs& k) override
        {
            TwoStageCascade::prepare (rate, k);
            coupling.setSampleRate (rate);
            coupling.update();
        }
    };

    template <class Gain, bool Clean>
    struct M900Cascade final : Cascade
    {
        OnePoleHighpass inputHighpass;
        M900DrivePostFirstTubeStage coupling;
        Gain gain;
        M900ToneStackStage toneStack;
        M900MasterStage master;

        void prepare (float rate, const Knobs& k) override
        {
            prepareOnePole (inputHighpass, rate, 10.0f);
            coupling.setSampleRate (rate);
            coupling.update();
            gain.setGain (k.gain);
            toneStack.setLow (k.low);
            toneStack.setMid (k.mid);
            toneStack.setHigh (k.high);
            master.setMaster (k.master);
            prepareStage (gain, rate);
            prepareStage (toneStack, rate);
            prepareStage (master, rate);
        }
        void step (double& x) override
        {
            if (Clean)
                x *= 0.6;
            inputHighpass.processMono (x);
            if (! Clean)
                coupling.processMono (x);
            gain.processMono (x);
            toneStack.processMono (x);
            master.processMono (x);
        }
    };

    //==========================================================================
    using ChainProbe = TubeTableTest::ChainProbe<Knobs>;
    template <class Chain>
    using Probe = TubeTableTest::Probe<Chain, Knobs, &prepareChain<Chain>>;

    struct PreAmpCase
    {
        const char* name;
        std::function<std::unique_ptr<ChainProbe>()> chain;
        std::function<std::unique_ptr<Cascade>()> cascade;
    };

    template <class T, class Base>
    std::function<std::unique_ptr<Base>()> maker()
    {
        return [] { return std::make_unique<T>(); };
    }

    const std::vector<PreAmpCase> preAmpCases {
        { "JTM45Clean", maker<Probe<JTM45CleanPreAmp>, ChainProbe>(), maker<JTM45CleanCascade, Cascade>() },
        { "JTM45Drive", maker<Probe<JTM45DrivePreAmp>, ChainProbe>(), maker<JTM45DriveCascade, Cascade>() },
        { "M800Clean", maker<Probe<M800CleanPreAmp>, ChainProbe>(), maker<M800Cascade, Cascade>() },
        { "M800Drive", maker<Probe<M800DrivePreAmp>, ChainProbe>(), maker<M800Cascade, Cascade>() },
        { "M900Clean", maker<Probe<M900CleanPreAmp>, ChainProbe>(), maker<M900Cascade<M900CleanGainStage, true>, Cascade>() },
        { "M900Drive", maker<Probe<M900DrivePreAmp>, ChainProbe>(), maker<M900Cascade<M900DriveGainStage, false>, Cascade>() },
    };

    // Equal within the single-precision rounding of the stages' outputs.
    void expectClose (const std::vector<float>& actual, const std::vector<double>& expected, const std::string& where)
    {
        TubeTableTest::expectClose (actual, expected, 2.0e-6, 1.0e-4, where);
    }

    class BrandolePreAmpChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    TEST_P (BrandolePreAmpChain, OnLinearTablesIsItsFilterCascade)
    {
        const auto& c = preAmpCases[std::get<0> (GetParam())];
        const int exponent = std::get<1> (GetParam());
        const auto tables = TubeTableTest::Tables::make (false);

        auto chain = c.chain();
        chain->prepare (exponent, tables);
        ReferenceRoad road;
        const float rate = road.prepare (exponent);
        auto cascade = c.cascade();
        cascade->prepare (rate, Knobs {});

        auto block = testSignal (3000, 0.4f);
        std::vector<double> expected;
        for (float x : block)
            expected.push_back ((double) (float) road.run (x, [&] (double& v) { cascade->step (v); }));
        // Blocks of uneven length: the ramps restart at every block.
        for (int start = 0; start < (int) block.size(); start += 700)
            chain->mono (block.data() + start, std::min (700, (int) block.size() - start));

        expectClose (block, expected, std::string (c.name) + " x" + std::to_string (1 << exponent));
    }

    INSTANTIATE_TEST_SUITE_P (Chains, BrandolePreAmpChain,
                              ::testing::Combine (::testing::Range<size_t> (0, preAmpCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (preAmpCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });

    struct PowerAmpCase
    {
        const char* name;
        std::function<std::unique_ptr<ChainProbe>()> chain;
        float inputHz, couplingHz;
        double feedback;
        float makeUp;
    };

    const std::vector<PowerAmpCase> powerAmpCases {
        { "JTM45Clean", maker<Probe<JTM45CleanPowerAmp>, ChainProbe>(), 4.0f, 7.0f, 0.02236067977, 0.0010625f },
        { "JTM45Drive", maker<Probe<JTM45DrivePowerAmp>, ChainProbe>(), 4.0f, 7.0f, 0.02236067977, 0.00075f },
        { "M800Clean", maker<Probe<M800CleanPowerAmp>, ChainProbe>(), 7.0f, 32.88f, 0.039, 0.001875f },
        { "M800Drive", maker<Probe<M800DrivePowerAmp>, ChainProbe>(), 7.0f, 32.88f, 0.039, 0.000625f },
        { "M900Clean", maker<Probe<M900CleanPowerAmp>, ChainProbe>(), 4.0f, 15.0f, 0.048507125, 0.003f },
        { "M900Drive", maker<Probe<M900DrivePowerAmp>, ChainProbe>(), 4.0f, 15.0f, 0.048507125, 0.00105f },
    };

    // The power amp written out: the feedback of the previous sub-sample,
    // high-passed at 30 Hz, leaves the filtered input; the pair doubles; the
    // new feedback is k times the pair's output through the presence network.
    struct PowerRecursion
    {
        OnePoleHighpass inputHighpass, coupling, feedbackHighpass, outputHighpass;
        OnePoleLowpass inputLowpass;
        JTM45PresenceStage presence;
        double fb = 0.0, k = 0.0;

        void prepare (float rate, const PowerAmpCase& c, const Knobs& knobs)
        {
            prepareOnePole (inputHighpass, rate, c.inputHz);
            prepareOnePole (coupling, rate, c.couplingHz);
            prepareOnePole (feedbackHighpass, rate, 30.0f);
            prepareOnePole (outputHighpass, rate, 10.0f);
            prepareOnePole (inputLowpass, rate, 10000.0f);
            presence.setPresence (knobs.presence);
            prepareStage (presence, rate);
            k = c.feedback;
        }

        void step (double& x)
        {
            inputHighpass.processMono (x);
            inputLowpass.processMono (x);
            feedbackHighpass.processMono (fb);
            x = x - fb;
            coupling.processMono (x);
            x = 2.0 * x;
            fb = k * x;
            presence.processMono (fb);
            outputHighpass.processMono (x);
        }
    };

    class BrandolePowerAmpChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    TEST_P (BrandolePowerAmpChain, OnLinearTablesIsTheFeedbackRecursion)
    {
        const auto& c = powerAmpCases[std::get<0> (GetParam())];
        const int exponent = std::get<1> (GetParam());
        const auto tables = TubeTableTest::Tables::make (false);

        auto chain = c.chain();
        chain->prepare (exponent, tables);
        ReferenceRoad road;
        const float rate = road.prepare (exponent);
        PowerRecursion recursion;
        recursion.prepare (rate, c, Knobs {});

        auto block = testSignal (3000, 2.0f);
        std::vector<double> expected;
        for (float x : block)
            expected.push_back ((double) ((float) road.run (x, [&] (double& v) { recursion.step (v); }) * c.makeUp));
        for (int start = 0; start < (int) block.size(); start += 512)
            chain->mono (block.data() + start, std::min (512, (int) block.size() - start));

        expectClose (block, expected, std::string (c.name) + " x" + std::to_string (1 << exponent));
    }

    INSTANTIATE_TEST_SUITE_P (Chains, BrandolePowerAmpChain,
                              ::testing::Combine (::testing::Range<size_t> (0, powerAmpCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (powerAmpCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });

    // The Clean and Drive power amps of an amp are one circuit: for the same
    // input their outputs stand in the ratio of their make-up gains, each a
    // float result times its gain.
    TEST (BrandolePowerAmpChain, CleanAndDriveDifferByTheirMakeUpGains)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        struct Pair
        {
            std::unique_ptr<ChainProbe> clean, drive;
            float cleanGain, driveGain;
        };
        std::vector<Pair> pairs;
        pairs.push_back ({ std::make_unique<Probe<JTM45CleanPowerAmp>>(), std::make_unique<Probe<JTM45DrivePowerAmp>>(), 0.0010625f, 0.00075f });
        pairs.push_back ({ std::make_unique<Probe<M800CleanPowerAmp>>(), std::make_unique<Probe<M800DrivePowerAmp>>(), 0.001875f, 0.000625f });
        pairs.push_back ({ std::make_unique<Probe<M900CleanPowerAmp>>(), std::make_unique<Probe<M900DrivePowerAmp>>(), 0.003f, 0.00105f });

        for (auto& p : pairs)
        {
            p.clean->prepare (1, tables);
            p.drive->prepare (1, tables);
            auto a = testSignal (1024, 3.0f), b = a;
            p.clean->mono (a.data(), (int) a.size());
            p.drive->mono (b.data(), (int) b.size());
            for (size_t i = 0; i < a.size(); ++i)
            {
                // Both are float (y) times a gain: undo each gain in double.
                const double yClean = (double) a[i] / (double) p.cleanGain, yDrive = (double) b[i] / (double) p.driveGain;
                ASSERT_NEAR (yClean, yDrive, 1.0e-6 * std::abs (yClean) + 1.0e-9) << p.cleanGain << ", sample " << i;
            }
        }
    }

    // On curved tables: the stereo road on equal lanes is the mono road, a
    // mono block continues into the left lane of a stereo one, and zero blocks
    // carry every memory on (the power amp's feedback moves through them).
    TEST (BrandoleChains, StereoEqualsMonoAndZeroBlocksAdvanceTheState)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        std::vector<std::function<std::unique_ptr<ChainProbe>()>> makers;
        for (const auto& c : preAmpCases)
            makers.push_back (c.chain);
        for (const auto& c : powerAmpCases)
            makers.push_back (c.chain);

        for (int exponent : { 0, 3 })
        {
            for (const auto& make : makers)
            {
                auto m = make(), s = make();
                m->prepare (exponent, tables);
                s->prepare (exponent, tables);
                auto mono = testSignal (600, 1.0f);
                TubeTableTest::expectStereoIsMono (*m, *s, mono, "x" + std::to_string (1 << exponent));

                // Zeros after signal: the tails go on.
                std::vector<float> zeros (256, 0.0f);
                const double feedbackBefore = m->feedback();
                TubeTableTest::expectStereoIsMono (*m, *s, zeros, "zeros at x" + std::to_string (1 << exponent));
                EXPECT_GT (TubeTableTest::energy (zeros), 0.0);
                if (feedbackBefore != 0.0)
                    EXPECT_NE (m->feedback(), feedbackBefore);
            }
        }
    }
}
