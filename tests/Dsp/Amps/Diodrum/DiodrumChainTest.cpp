// The Diodrum chains on tables whose devices are linear
// (TubeTableTestTables.h): each preamp must then be its filter cascade with
// every constant of its circuit, and each power amp at small signal the
// recursion written below (the feedback one sub-sample late, two identical
// pairs giving twice one pair, the transformer by its linearised model), at
// 1x and 4x. The first output after a clear does not hear the feedback
// path's presence; two chains of one class keep separate states.

#include <gtest/gtest.h>

#include "Dsp/Amps/Diodrum/DiodrumChains.h"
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
        float gain = 0.7f, low = 0.3f, mid = 0.6f, high = 0.8f, presence = 0.35f, master = 0.75f, bias = 0.6f, sag = 0.3f;
    };

    template <class S, class = void>
    struct IsPreamp : std::false_type
    { };
    template <class S>
    struct IsPreamp<S, std::void_t<decltype (std::declval<S&>().setGain (0.0f))>> : std::true_type
    { };

    template <class Chain>
    void prepareChain (Chain& chain, int exponent, const TubeTableTest::Tables& tables, const Knobs& k = {})
    {
        chain.setSampleRate (baseRate);
        if constexpr (IsPreamp<Chain>::value)
        {
            chain.setGain (k.gain);
            chain.setLow (k.low);
            chain.setMid (k.mid);
            chain.setHigh (k.high);
            chain.setMaster (k.master);
        }
        else
        {
            chain.setBias (k.bias);
            chain.setSag (k.sag);
        }
        chain.setPresence (k.presence);
        chain.setOversampling (exponent);
        TubeTableTest::lendAll (chain, tables);
        chain.restart();
    }

    std::vector<float> testSignal (int n, float level) { return TubeTableTest::chirp (n, level, { 4242u, 70.0, 5000.0 }); }

    using TubeTableTest::ReferenceRoad;

    template <class Stage>
    std::shared_ptr<Stage> designed (float rate)
    {
        auto s = std::make_shared<Stage>();
        s->setSampleRate (rate);
        s->reset();
        s->update();
        return s;
    }

    // A one-pole of the impulse-invariant kind; high-pass = input minus it.
    struct Pole
    {
        OnePole filter;
        bool highpass = false;
        Pole (float rate, float hz, bool isHighpass = false) : highpass (isHighpass)
        {
            filter.setSampleRate (rate);
            filter.setCutoff (hz);
            filter.update();
        }
        void operator() (double& x)
        {
            if (highpass)
                filter.highpassMono (x);
            else
                filter.lowpassMono (x);
        }
    };

    // Diodrum A's preamp low-passes: the same poles, their RC's top octave
    // kept at the base rates.
    struct TopMatchedPole
    {
        OnePoleTopMatched filter;
        TopMatchedPole (float rate, float hz)
        {
            filter.setSampleRate (rate);
            filter.setCutoff (hz);
            filter.update();
        }
        void operator() (double& x) { filter.processMono (x); }
    };

    using Recipe = std::function<void (double&)>;

    template <class Stage>
    Recipe stageStep (std::shared_ptr<Stage> s)
    {
        return [s] (double& x) { s->processMono (x); };
    }

    //==========================================================================
    // The preamps written out.
    template <class ToneStack, class PostSecond, class PresenceMaster>
    Recipe aPreamp (float rate, const Knobs& k)
    {
        auto toneStack = std::make_shared<ToneStack>();
        toneStack->setGain (k.gain);
        toneStack->setLow (k.low);
        toneStack->setMid (k.mid);
        toneStack->setHigh (k.high);
        auto pm = std::make_shared<PresenceMaster>();
        pm->setPresence (k.presence);
        pm->setMaster (k.master);
        for (ModuleBase* s : { (ModuleBase*) toneStack.get(), (ModuleBase*) pm.get() })
        {
            s->setSampleRate (rate);
            s->reset();
            s->update();
        }
        auto post = designed<PostSecond> (rate);
        auto p1 = std::make_shared<TopMatchedPole> (rate, 15000.0f), p2 = std::make_shared<TopMatchedPole> (rate, 15000.0f),
             p3 = std::make_shared<TopMatchedPole> (rate, 15000.0f);
        auto coupling = std::make_shared<Pole> (rate, 10.0f, true);
        return [=] (double& x) {
            (*p1) (x);
            toneStack->processMono (x);
            (*p2) (x);
            (*coupling) (x);
            post->processMono (x);
            (*p3) (x);
            pm->processMono (x);
            x *= 2.0;
        };
    }

    template <class Gain, class ToneStack>
    Recipe bcPreamp (float rate, const Knobs& k)
    {
        auto gain = std::make_shared<Gain>();
        gain->setGain (k.gain);
        auto toneStack = std::make_shared<ToneStack>();
        toneStack->setLow (k.low);
        toneStack->setMid (k.mid);
        toneStack->setHigh (k.high);
        toneStack->setMaster (k.master);
        if constexpr (std::is_same_v<ToneStack, MBDRC2RawToneStackStage> || std::is_same_v<ToneStack, MBDRC3ModToneStackStage>)
            toneStack->setPresence (k.presence);
        for (ModuleBase* s : { (ModuleBase*) gain.get(), (ModuleBase*) toneStack.get() })
        {
            s->setSampleRate (rate);
            s->reset();
            s->update();
        }
        auto post = designed<MBDRC2C3PostThirdTubeStage> (rate);
        auto a = std::make_shared<Pole> (rate, 15000.0f), b = std::make_shared<Pole> (rate, 15000.0f),
             c = std::make_shared<Pole> (rate, 4095.0f), d = std::make_shared<Pole> (rate, 5.35f, true);
        return [=] (double& x) {
            (*a) (x);
            gain->processMono (x);
            (*b) (x);
            (*d) (x);
            x *= 0.2;
            post->processMono (x);
            (*c) (x);
            toneStack->processMono (x);
        };
    }

    //==========================================================================
    using ChainProbe = TubeTableTest::ChainProbe<Knobs>;
    template <class Chain>
    using Probe = TubeTableTest::Probe<Chain, Knobs, &prepareChain<Chain>>;

    template <class T>
    std::function<std::unique_ptr<ChainProbe>()> chainOf()
    {
        return [] { return std::make_unique<Probe<T>>(); };
    }

    struct ChainCase
    {
        const char* name;
        std::function<std::unique_ptr<ChainProbe>()> chain;
        std::function<Recipe (float rate, const Knobs&)> recipe;
        float makeUp;
    };

    const std::vector<ChainCase> preampCases {
        { "MBDRC1Cl1", chainOf<MBDRC1Cl1Preamp>(), &aPreamp<MBDRC1ClnToneStackStage, MBDRC1ClnPostSecondTubeStage, MBDRC1ClnPresenceMasterStage>, 1.0f },
        { "MBDRC1Cl2", chainOf<MBDRC1Cl2Preamp>(), &aPreamp<MBDRC1ClnToneStackStage, MBDRC1PusPostSecondTubeStage, MBDRC1PusPresenceMasterStage>, 1.0f },
        { "MBDRC1Pus", chainOf<MBDRC1PusPreamp>(), &aPreamp<MBDRC1PusToneStackStage, MBDRC1PusPostSecondTubeStage, MBDRC1PusPresenceMasterStage>, 1.0f },
        { "MBDRC2Raw", chainOf<MBDRC2RawPreamp>(), &bcPreamp<MBDRC2C3RawGainStage, MBDRC2RawToneStackStage>, 1.0f },
        { "MBDRC2VinMod", chainOf<MBDRC2VinModPreamp>(), &bcPreamp<MBDRC2C3VinModGainStage, MBDRC2VinModToneStackStage>, 1.0f },
        { "MBDRC3Raw", chainOf<MBDRC3RawPreamp>(), &bcPreamp<MBDRC2C3RawGainStage, MBDRC3RawVinToneStackStage>, 1.0f },
        { "MBDRC3Vin", chainOf<MBDRC3VinPreamp>(), &bcPreamp<MBDRC2C3VinModGainStage, MBDRC3RawVinToneStackStage>, 1.0f },
        { "MBDRC3Mod", chainOf<MBDRC3ModPreamp>(), &bcPreamp<MBDRC2C3VinModGainStage, MBDRC3ModToneStackStage>, 1.0f },
    };

    //==========================================================================
    // The output transformer at small signal (as in TollwickChainTest.cpp):
    // s' = g (A s + 2 B x), y = (C s + D s') x 0.004 x 2.31739506256.
    struct LinearTransformer
    {
        double a = 0.0, b = 10.0 / 3.0, c = 0.0, d = 0.0, g = 0.0, gain = 0.0, s = 0.0;

        explicit LinearTransformer (float rate)
        {
            TransformerSS t;
            t.setSampleRate (rate);
            t.update();
            a = t.getA();
            c = t.getC();
            d = t.getD();
            const double h = 1.0e-3 * t.getCurveScale();
            g = (t.curveAt (h) - t.curveAt (-h)) / (2.0 * h);
            gain = 0.004 * 2.31739506256;
        }

        void operator() (double& x)
        {
            const double next = g * (a * s + 2.0 * b * x);
            x = gain * (c * s + d * next);
            s = next;
        }
    };

    enum class Feedback
    {
        none,
        fixed,
        presence
    };

    template <class Presence>
    std::shared_ptr<Presence> presenceAt (float rate, float knob)
    {
        auto p = std::make_shared<Presence>();
        p->setPresence (knob);
        p->setSampleRate (rate);
        p->reset();
        p->update();
        return p;
    }

    // The power amp written out: on linear tables the inverter passes its
    // input and each pair gives twice it, so the two pairs give 4 x.
    template <class ForwardPresence, class FeedbackPresence, Feedback kind>
    Recipe powerAmp (float rate, const Knobs& k)
    {
        auto sendReturn = designed<MBDRSendReturnStage> (rate);
        auto output = designed<MBDROutputStage> (rate);
        auto feedbackNetwork = designed<MBDRC1FeedbackPowerStage> (rate);
        auto a = std::make_shared<Pole> (rate, 15000.0f), b = std::make_shared<Pole> (rate, 15000.0f),
             c = std::make_shared<Pole> (rate, 15000.0f), d = std::make_shared<Pole> (rate, 15000.0f);
        auto e = std::make_shared<Pole> (rate, 7.957f, true), f = std::make_shared<Pole> (rate, 15.39f, true),
             g = std::make_shared<Pole> (rate, 10.0f, true), h = std::make_shared<Pole> (rate, 1.59f, true);
        auto transformer = std::make_shared<LinearTransformer> (rate);
        std::shared_ptr<ForwardPresence> forward;
        std::shared_ptr<FeedbackPresence> back;
        if constexpr (! std::is_same_v<ForwardPresence, void>)
            forward = presenceAt<ForwardPresence> (rate, k.presence);
        if constexpr (! std::is_same_v<FeedbackPresence, void>)
            back = presenceAt<FeedbackPresence> (rate, k.presence);
        auto fb = std::make_shared<double> (0.0);
        return [=] (double& x) {
            sendReturn->processMono (x);
            (*a) (x);
            output->processMono (x);
            if constexpr (! std::is_same_v<ForwardPresence, void>)
                forward->processMono (x);
            (*e) (x);
            x = (x - *fb) * 3.2;
            (*b) (x);
            (*f) (x);
            double u = 2.0 * x;
            x = 2.0 * x;
            (*c) (x);
            (*d) (u);
            x = u + x;
            (*transformer) (x);
            if constexpr (kind == Feedback::fixed)
            {
                *fb = x;
                feedbackNetwork->processMono (*fb);
            }
            else if constexpr (kind == Feedback::presence)
            {
                *fb = x + x;
                back->processMono (*fb);
                (*h) (*fb);
            }
            (*g) (x);
        };
    }

    const std::vector<ChainCase> powerAmpCases {
        { "MBDRC1", chainOf<MBDRC1PowerAmp>(), &powerAmp<void, void, Feedback::fixed>, 2.4f },
        { "MBDRC2Raw", chainOf<MBDRC2RawPowerAmp>(), &powerAmp<void, void, Feedback::fixed>, 2.8f },
        { "MBDRC2Vin", chainOf<MBDRC2VinPowerAmp>(), &powerAmp<void, MBDRC2VinPresenceStage, Feedback::presence>, 3.2f },
        { "MBDRC2Mod", chainOf<MBDRC2ModPowerAmp>(), &powerAmp<MBDRC2ModPresenceStage, void, Feedback::none>, 3.5f },
        { "MBDRC3RawVin", chainOf<MBDRC3RawVinPowerAmp>(), &powerAmp<void, MBDRC3RawVinPresenceStage, Feedback::presence>, 3.0f },
        { "MBDRC3Mod", chainOf<MBDRC3ModPowerAmp>(), &powerAmp<void, void, Feedback::none>, 2.1f },
    };

    void expectClose (const std::vector<float>& actual, const std::vector<double>& expected, double relative,
                      const std::string& where)
    {
        TubeTableTest::expectClose (actual, expected, relative, 1.0e-7, where);
    }

    void checkChain (const ChainCase& c, int exponent, float level, double relative)
    {
        const auto tables = TubeTableTest::Tables::make (false);
        auto chain = c.chain();
        chain->prepare (exponent, tables, Knobs {});
        ReferenceRoad road;
        const float rate = road.prepare (exponent);
        auto recipe = c.recipe (rate, Knobs {});

        auto block = testSignal (3000, level);
        std::vector<double> expected;
        for (float x : block)
            expected.push_back ((double) ((float) road.run (x, recipe) * c.makeUp));
        for (int start = 0; start < (int) block.size(); start += 600)
            chain->mono (block.data() + start, std::min (600, (int) block.size() - start));
        expectClose (block, expected, relative, std::string (c.name) + " x" + std::to_string (1 << exponent));
    }

    class DiodrumPreampChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    class DiodrumPowerAmpChain : public ::testing::TestWithParam<std::tuple<size_t, int>>
    {
    };

    TEST_P (DiodrumPreampChain, OnLinearTablesIsItsFilterCascade)
    {
        checkChain (preampCases[std::get<0> (GetParam())], std::get<1> (GetParam()), 0.4f, 2.0e-6);
    }

    TEST_P (DiodrumPowerAmpChain, AtSmallSignalIsItsRecursion)
    {
        checkChain (powerAmpCases[std::get<0> (GetParam())], std::get<1> (GetParam()), 0.5f, 2.0e-4);
    }

    INSTANTIATE_TEST_SUITE_P (Chains, DiodrumPreampChain,
                              ::testing::Combine (::testing::Range<size_t> (0, preampCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (preampCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });
    INSTANTIATE_TEST_SUITE_P (Chains, DiodrumPowerAmpChain,
                              ::testing::Combine (::testing::Range<size_t> (0, powerAmpCases.size()), ::testing::Values (0, 2)),
                              [] (const auto& info) {
                                  return std::string (powerAmpCases[std::get<0> (info.param)].name) + "_x"
                                         + std::to_string (1 << std::get<1> (info.param));
                              });

    // The feedback memory starts at 0: the first sample after a restart does not
    // hear the feedback path's presence network; later ones do.
    TEST (DiodrumChains, FirstOutputAfterAClearIgnoresTheFeedbackPresence)
    {
        const auto tables = TubeTableTest::Tables::make (false);
        auto run = [&] (float presence) {
            MBDRC2VinPowerAmp p;
            Knobs k;
            k.presence = presence;
            prepareChain (p, 0, tables, k);
            auto x = testSignal (64, 0.5f);
            p.processMono (x.data(), 64);
            return x;
        };
        const auto a = run (0.1f), b = run (0.9f);
        EXPECT_EQ (a[0], b[0]);
        bool differs = false;
        for (size_t i = 1; i < a.size(); ++i)
            differs = differs || a[i] != b[i];
        EXPECT_TRUE (differs);
    }

    // On curved tables two chains of one class run apart, and the stereo road
    // on equal lanes equals the mono road.
    TEST (DiodrumChains, SeparateStatesAndStereoEqualsMono)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        std::vector<std::function<std::unique_ptr<ChainProbe>()>> makers;
        for (const auto& c : preampCases)
            makers.push_back (c.chain);
        for (const auto& c : powerAmpCases)
            makers.push_back (c.chain);

        for (const auto& make : makers)
            TubeTableTest::expectApartAndStereoIsMono (make, tables, testSignal);
    }
}
