// The Tollwick chains on tables whose devices are linear
// (TubeTableTestTables.h): each preamp must then be its two branches written
// out below with every constant of its circuit, and each power amp at small
// signal its filters with the transformer's linearised model, at 1x and 4x.
// On curved tables two chains of one class keep separate states, and the
// stereo road equals the mono road.

#include <gtest/gtest.h>

#include "Dsp/Amps/Tollwick/TollwickChains.h"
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
        float normalVolume = 0.7f, boostVolume = 0.6f, boostLow = 0.3f, boostHigh = 0.8f;
        float toneCut = 0.35f, master = 0.75f, bias = 0.6f, sag = 0.3f;
    };

    template <class S, class = void>
    struct IsPreamp : std::false_type
    { };
    template <class S>
    struct IsPreamp<S, std::void_t<decltype (std::declval<S&>().setBoostLow (0.0f))>> : std::true_type
    { };

    template <class Chain>
    void prepareChain (Chain& chain, int exponent, const TubeTableTest::Tables& tables, const Knobs& k = {})
    {
        chain.setSampleRate (baseRate);
        if constexpr (IsPreamp<Chain>::value)
        {
            chain.setNormalVolume (k.normalVolume);
            chain.setBoostVolume (k.boostVolume);
            chain.setBoostLow (k.boostLow);
            chain.setBoostHigh (k.boostHigh);
        }
        else
        {
            chain.setToneCut (k.toneCut);
            chain.setMaster (k.master);
            chain.setBias (k.bias);
            chain.setSag (k.sag);
        }
        chain.setOversampling (exponent);
        TubeTableTest::lendAll (chain, tables);
        chain.restart();
    }

    std::vector<float> testSignal (int n, float level) { return TubeTableTest::chirp (n, level, { 777u, 90.0, 5000.0 }); }

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareStage;

    using TubeTableTest::prepareOnePole;

    //==========================================================================
    // The preamp's recipe: the normal branch (input factor, low-pass,
    // volume), the boost branch (low-pass, volume, factor before the second
    // triode, 15 kHz low-pass, tone stack, end network) and the scaled sum.
    struct Branches
    {
        virtual ~Branches() = default;
        virtual void prepare (float rate, const Knobs& k) = 0;
        virtual void step (double& x) = 0;
    };

    template <class Normal, class Boost, class ToneStack, class End>
    struct PreampBranches final : Branches
    {
        double normalFactor, preTube2, sum;
        float normalHz, boostHz;
        OnePoleTopMatched normalLowpass, boostLowpass, toneLowpass;
        Normal normal;
        Boost boost;
        ToneStack toneStack;
        End end;

        PreampBranches (double nf, float nHz, float bHz, double pre, double s)
            : normalFactor (nf), preTube2 (pre), sum (s), normalHz (nHz), boostHz (bHz)
        {
        }

        void prepare (float rate, const Knobs& k) override
        {
            prepareOnePole (normalLowpass, rate, normalHz);
            prepareOnePole (boostLowpass, rate, boostHz);
            prepareOnePole (toneLowpass, rate, 15000.0f);
            normal.setNormalVolume (k.normalVolume);
            boost.setBoostVolume (k.boostVolume);
            toneStack.setBoostLow (k.boostLow);
            toneStack.setBoostHigh (k.boostHigh);
            prepareStage (normal, rate);
            prepareStage (boost, rate);
            prepareStage (toneStack, rate);
            if constexpr (! std::is_same_v<End, AbsentNetwork>)
            {
                end.setSampleRate (rate);
                end.update();
            }
        }

        void step (double& x) override
        {
            double n = normalFactor * x;
            normalLowpass.processMono (n);
            normal.processMono (n);
            boostLowpass.processMono (x);
            boost.processMono (x);
            x *= preTube2;
            toneLowpass.processMono (x);
            toneStack.processMono (x);
            if constexpr (! std::is_same_v<End, AbsentNetwork>)
                end.processMono (x);
            x = (n + x) * sum;
        }
    };

    using ChainProbe = TubeTableTest::ChainProbe<Knobs>;
    template <class Chain>
    using Probe = TubeTableTest::Probe<Chain, Knobs, &prepareChain<Chain>>;

    template <class T>
    std::function<std::unique_ptr<ChainProbe>()> chainOf()
    {
        return [] { return std::make_unique<Probe<T>>(); };
    }

    struct PreampCase
    {
        const char* name;
        std::function<std::unique_ptr<ChainProbe>()> chain;
        std::function<std::unique_ptr<Branches>()> branches;
    };

    const std::vector<PreampCase> preampCases {
        { "AC30C2", chainOf<AC30C2Preamp>(), [] {
             return std::make_unique<PreampBranches<AC30C2NormalVolumeStage, AC30C2BoostVolumeStage, AC30C2ToneStackStage, AC30C2HighShelf>> (
                 0.8, 6418.0f, 8284.0f, 1.0, 3.2);
         } },
        { "AC30LE", chainOf<AC30LEPreamp>(), [] {
             return std::make_unique<PreampBranches<AC30LENormalVolumeStage, AC30LEBoostVolumeStage, AC30LEToneStackStage, AbsentNetwork>> (
                 1.0, 6418.0f, 6535.0f, 1.0, 3.2);
         } },
        { "AC30RV", chainOf<AC30RVPreamp>(), [] {
             return std::make_unique<PreampBranches<AC30RVNormalVolumeStage, AC30RVBoostVolumeStage, AC30RVToneStackStage, AC30RVPreThirdTubeStage>> (
                 1.0, 3841.0f, 6506.0f, 0.446, 32.0);
         } },
    };

    void expectClose (const std::vector<float>& actual, const std::vector<double>& expected, double relative,
                      const std::string& where)
    {
        TubeTableTest::expectClose (actual, expected, relative, 1.0e-6, where);
    }

    class TollwickPreampChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    TEST_P (TollwickPreampChain, OnLinearTablesIsItsTwoBranchesSummed)
    {
        const auto& c = preampCases[std::get<0> (GetParam())];
        const int exponent = std::get<1> (GetParam());
        const auto tables = TubeTableTest::Tables::make (false);

        auto chain = c.chain();
        chain->prepare (exponent, tables);
        ReferenceRoad road;
        const float rate = road.prepare (exponent);
        auto branches = c.branches();
        branches->prepare (rate, Knobs {});

        auto block = testSignal (3000, 0.4f);
        std::vector<double> expected;
        for (float x : block)
            expected.push_back ((double) (float) road.run (x, [&] (double& v) { branches->step (v); }));
        for (int start = 0; start < (int) block.size(); start += 700)
            chain->mono (block.data() + start, std::min (700, (int) block.size() - start));

        expectClose (block, expected, 2.0e-6, std::string (c.name) + " x" + std::to_string (1 << exponent));
    }

    INSTANTIATE_TEST_SUITE_P (Chains, TollwickPreampChain,
                              ::testing::Combine (::testing::Range<size_t> (0, preampCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (preampCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });

    struct PowerAmpCase
    {
        const char* name;
        std::function<std::unique_ptr<ChainProbe>()> chain;
        std::function<void (float rate, const Knobs&, std::function<void (double&)>&)> toneCutMaster;
        float inputHz;
        double transformerGain;
    };

    template <class Stage>
    void makeToneCutMaster (float rate, const Knobs& k, std::function<void (double&)>& out)
    {
        auto stage = std::make_shared<Stage>();
        stage->setToneCut (k.toneCut);
        stage->setMaster (k.master);
        prepareStage (*stage, rate);
        out = [stage] (double& x) { stage->processMono (x); };
    }

    const std::vector<PowerAmpCase> powerAmpCases {
        { "AC30C2", chainOf<AC30C2PowerAmp>(), &makeToneCutMaster<AC30C2ToneCutMasterStage>, 1.59f, 0.00182 },
        { "AC30LE", chainOf<AC30LEPowerAmp>(), &makeToneCutMaster<AC30LEToneCutMasterStage>, 15.91f, 0.0012 },
        { "AC30RV", chainOf<AC30RVPowerAmp>(), &makeToneCutMaster<AC30RVToneCutMasterStage>, 1.59f, 0.00158 },
    };

    // The output transformer at small signal: its flux s advances by the
    // slope g of its curve at 0, s' = g (A s + 2 B x), and it gives
    // (C s + D s') times its output gain and its fixed make-up 2.31739506256.
    // B = 10 / 3; A, C, D and the curve are those of the effective rate.
    struct LinearTransformer
    {
        double a = 0.0, b = 10.0 / 3.0, c = 0.0, d = 0.0, g = 0.0, gain = 0.0, s = 0.0;

        void prepare (float rate, double outputGain)
        {
            TransformerSS t;
            t.setSampleRate (rate);
            t.update();
            a = t.getA();
            c = t.getC();
            d = t.getD();
            const double h = 1.0e-3 * t.getCurveScale();
            g = (t.curveAt (h) - t.curveAt (-h)) / (2.0 * h);
            gain = outputGain * 2.31739506256;
        }

        void step (double& x)
        {
            const double next = g * (a * s + 2.0 * b * x);
            x = gain * (c * s + d * next);
            s = next;
        }
    };

    // The power amp written out on linear tables: the pair doubles, the
    // inverter passes its input.
    struct PowerRecipe
    {
        OnePoleHighpass inputHighpass, outputHighpass;
        OnePole inverterLowpass, powerLowpass;
        std::function<void (double&)> toneCutMaster;
        LinearTransformer transformer;

        void prepare (float rate, const PowerAmpCase& c, const Knobs& k)
        {
            prepareOnePole (inputHighpass, rate, c.inputHz);
            prepareOnePole (inverterLowpass, rate, 15000.0f);
            prepareOnePole (powerLowpass, rate, 15000.0f);
            prepareOnePole (outputHighpass, rate, 10.0f);
            c.toneCutMaster (rate, k, toneCutMaster);
            transformer.prepare (rate, c.transformerGain);
        }

        void step (double& x)
        {
            inputHighpass.processMono (x);
            inverterLowpass.processMono (x);
            toneCutMaster (x);
            x *= 2.0;
            powerLowpass.processMono (x);
            transformer.step (x);
            outputHighpass.processMono (x);
        }
    };

    class TollwickPowerAmpChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    TEST_P (TollwickPowerAmpChain, AtSmallSignalIsItsFiltersAndTheLinearisedTransformer)
    {
        const auto& c = powerAmpCases[std::get<0> (GetParam())];
        const int exponent = std::get<1> (GetParam());
        const auto tables = TubeTableTest::Tables::make (false);

        auto chain = c.chain();
        chain->prepare (exponent, tables);
        ReferenceRoad road;
        const float rate = road.prepare (exponent);
        PowerRecipe recipe;
        recipe.prepare (rate, c, Knobs {});

        // Small enough that the curve is straight to a part in 10^4.
        auto block = testSignal (3000, 0.002f);
        std::vector<double> expected;
        for (float x : block)
            expected.push_back ((double) (float) road.run (x, [&] (double& v) { recipe.step (v); }));
        for (int start = 0; start < (int) block.size(); start += 512)
            chain->mono (block.data() + start, std::min (512, (int) block.size() - start));

        expectClose (block, expected, 2.0e-4, std::string (c.name) + " x" + std::to_string (1 << exponent));
    }

    INSTANTIATE_TEST_SUITE_P (Chains, TollwickPowerAmpChain,
                              ::testing::Combine (::testing::Range<size_t> (0, powerAmpCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (powerAmpCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });

    // On curved tables: two chains of one class run apart (one's signal leaves
    // the other's state alone), the stereo road on equal lanes is the mono road,
    // and the two first triodes of a preamp keep their own states.
    TEST (TollwickChains, SeparateStatesAndStereoEqualsMono)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        std::vector<std::function<std::unique_ptr<ChainProbe>()>> makers;
        for (const auto& c : preampCases)
            makers.push_back (c.chain);
        for (const auto& c : powerAmpCases)
            makers.push_back (c.chain);

        for (const auto& make : makers)
            TubeTableTest::expectApartAndStereoIsMono (make, tables, testSignal);

        // Tube1 and Tube1B read one table, each with its own state.
        AC30C2Preamp pre;
        prepareChain (pre, 0, tables);
        auto x = testSignal (64, 1.0f);
        pre.processMono (x.data(), 64);
        EXPECT_NE (pre.tube1.getLeftState(), pre.tube1B.getLeftState()) << "the normal branch is fed 0.8 of the boost's";
    }

    // Bias acts from the next sample with no design; ToneCut through its update,
    // from the next block.
    TEST (TollwickChains, BiasActsAtOnceToneCutThroughItsDesign)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        auto run = [&] (auto&& change) {
            AC30C2PowerAmp p;
            prepareChain (p, 0, tables);
            auto x = testSignal (256, 1.0f);
            p.processMono (x.data(), 128);
            change (p);
            p.processMono (x.data() + 128, 128);
            return x;
        };
        const auto plain = run ([] (AC30C2PowerAmp&) {});
        const auto biased = run ([] (AC30C2PowerAmp& p) { p.setBias (0.9f); });
        const auto cutDesigned = run ([] (AC30C2PowerAmp& p) {
            p.setToneCut (0.9f);
            p.updateToneCutMasterStage();
        });
        EXPECT_EQ (biased[127], plain[127]);
        EXPECT_NE (biased[128], plain[128]) << "Bias from the next sample";
        bool differs = false;
        for (size_t i = 128; i < plain.size(); ++i)
            differs = differs || cutDesigned[i] != plain[i];
        EXPECT_TRUE (differs);
    }
}
