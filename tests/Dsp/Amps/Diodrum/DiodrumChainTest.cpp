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

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    struct Knobs : TubeTableTest::GainStackPresenceKnobs
    {
        Knobs() : GainStackPresenceKnobs { { 0.7f, 0.3f, 0.6f, 0.8f, 0.75f, 0.6f, 0.3f }, 0.35f } { }
        // These preamps have Presence too.
        template <class Chain>
        void preAmp (Chain& chain) const
        {
            GainStackKnobs::preAmp (chain);
            chain.setPresence (presence);
        }
    };

    constexpr TubeTableTest::Chirp chirpDrive { 4242u, 70.0, 5000.0 };

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareStage;
    using TubeTableTest::prepareStages;
    using TubeTableTest::setBands;

    template <class Stage>
    std::shared_ptr<Stage> designed (float rate)
    {
        auto s = std::make_shared<Stage>();
        prepareStage (*s, rate);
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

    // The preamps' low-passes: the same poles, their RC's top octave kept at
    // the base rates.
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
        setBands (*toneStack, k);
        auto pm = std::make_shared<PresenceMaster>();
        pm->setPresence (k.presence);
        pm->setMaster (k.master);
        prepareStages (rate, *toneStack, *pm);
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
        setBands (*toneStack, k);
        toneStack->setMaster (k.master);
        if constexpr (std::is_same_v<ToneStack, MBDRC2RawToneStackStage> || std::is_same_v<ToneStack, MBDRC3ModToneStackStage>)
            toneStack->setPresence (k.presence);
        prepareStages (rate, *gain, *toneStack);
        auto post = designed<MBDRC2C3PostThirdTubeStage> (rate);
        auto a = std::make_shared<TopMatchedPole> (rate, 15000.0f), b = std::make_shared<TopMatchedPole> (rate, 15000.0f),
             c = std::make_shared<TopMatchedPole> (rate, 4095.0f);
        auto d = std::make_shared<Pole> (rate, 5.35f, true);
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
    template <class T>
    std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chainOf()
    {
        return TubeTableTest::chainAt<T, Knobs>();
    }

    struct ChainCase
    {
        const char* name;
        std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chain;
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
        auto transformer = std::make_shared<TubeTableTest::LinearTransformer>();
        transformer->prepare (rate, 0.004);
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

    // The preamps within their stages' float rounding, the power amps at
    // small signal within what the transformer's curvature leaves. The lanes:
    // the preamps on curved tables, the power amps on linear ones (the curved
    // test curve is flat at their grid biases: no tail to carry).
    std::vector<TubeTableTest::ChainRow> rows()
    {
        std::vector<TubeTableTest::ChainRow> all;
        for (const auto* cases : { &preampCases, &powerAmpCases })
            for (const auto& c : *cases)
            {
                const bool pre = cases == &preampCases;
                auto recipe = [make = c.recipe] (float rate, int) { return TubeTableTest::Step (make (rate, Knobs {})); };
                all.push_back ({ std::string (c.name) + (pre ? "Pre" : "Power"), c.chain, recipe, chirpDrive, pre ? 0.4f : 0.5f, c.makeUp, 600,
                                 pre ? 2.0e-6 : 2.0e-4, 1.0e-7, pre, 1.0f });
            }
        return all;
    }

    FDEK_TUBE_TABLE_CHAIN_ROWS (Diodrum, rows());

    // The feedback memory starts at 0: the first sample after a restart does not
    // hear the feedback path's presence network; later ones do.
    TEST (DiodrumChains, FirstOutputAfterAClearIgnoresTheFeedbackPresence)
    {
        const auto tables = TubeTableTest::Tables::make (false);
        auto run = [&] (float presence) {
            MBDRC2VinPowerAmp p;
            Knobs k;
            k.presence = presence;
            TubeTableTest::prepareChain (p, 0, tables, k);
            auto x = chirpDrive.signal (64, 0.5f);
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

    // At the base rate the B and C preamps keep the top octave of what feeds
    // their second triode, whose grid conducts on a hard pick's attack: the
    // 15 kHz RC low-pass and the gain network (still rising at 20 kHz, its
    // bright capacitor) pass a tone from 5 to 20 kHz never more than 1 dB
    // over the circuit at the true frequency (nor 4 dB under it). Transformed
    // as they stood they came out up to 10 dB hot there at 48 kHz.
    template <class Gain>
    void expectTopOctaveAheadOfTheSecondTriode (const char* name)
    {
        const float rate = TubeTableTest::chainRate;
        for (float gainKnob : { 0.2f, 0.5f, 0.9f })
        {
            Gain gain;
            gain.setGain (gainKnob);
            prepareStage (gain, rate);
            double den[4], num[4];
            gain.getAnalogCoefficients (den, num);
            for (double hz : { 5000.0, 10000.0, 15000.0, 18000.0, 20000.0 })
            {
                gain.reset();
                gain.update();
                TopMatchedPole lowpass (rate, 15000.0f);
                const int n = (int) (0.05f * rate);
                double sum = 0.0;
                for (int i = 0; i < 2 * n; ++i)
                {
                    double x = std::sin (2.0 * 3.141592653589793 * hz * (double) i / rate);
                    lowpass (x);
                    gain.processMono (x);
                    if (i >= n)
                        sum += x * x;
                }
                const std::complex<double> s (0.0, 2.0 * 3.141592653589793 * hz);
                auto at = [&s] (const double* p) { return ((p[3] * s + p[2]) * s + p[1]) * s + p[0]; };
                const double circuit = std::abs (at (num) / at (den) / (1.0 + s / (2.0 * 3.141592653589793 * 15000.0)));
                const double db = 10.0 * std::log10 (2.0 * sum / n) - 20.0 * std::log10 (circuit);
                const auto where = ::testing::Message() << name << " at Gain " << gainKnob << ", " << hz << " Hz";
                EXPECT_LT (db, 1.0) << where;
                EXPECT_GT (db, -4.0) << where;
            }
        }
    }

    TEST (DiodrumChains, BAndCPreampsKeepTheirTopOctaveAheadOfTheSecondTriode)
    {
        expectTopOctaveAheadOfTheSecondTriode<MBDRC2C3RawGainStage> ("Raw gain network");
        expectTopOctaveAheadOfTheSecondTriode<MBDRC2C3VinModGainStage> ("Vin/Mod gain network");
    }

    // A's Master travels as a quick hand turns it. Jumped from 0 to 1 at a
    // block start, the preamp still passes a tone at least 20 dB under the
    // level it holds at 1 for 5 to 10 ms after (the phase inverter behind it
    // biases itself from what reaches it: a master there within a few ms
    // drove it from rest, 3.5 dB over the level it settles at), never more
    // than that level on the way, and that level from 0.25 s on. Before, the
    // network's coefficient glide took the factor up in a straight line
    // over 43 ms: 15 dB under after 7 ms.
    template <class Pre>
    void expectMasterTravelsAsAHandTurnsIt (const char* name)
    {
        const float rate = TubeTableTest::chainRate;
        const int block = 64, window = (int) (0.005f * rate), jumpAt = (int) (0.1f * rate) / block * block;
        const int length = jumpAt + (int) (0.3f * rate);
        const auto tables = TubeTableTest::Tables::make (false);
        auto play = [&] (float from, bool jump) {
            Knobs k;
            k.master = from;
            auto chain = std::make_unique<Pre>();
            TubeTableTest::prepareChain (*chain, 0, tables, k);
            std::vector<float> x ((size_t) length);
            for (int i = 0; i < length; ++i)
                x[(size_t) i] = 0.1f * (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / rate);
            for (int start = 0; start < length; start += block)
            {
                if (jump && start == jumpAt)
                {
                    chain->setMaster (1.0f);
                    chain->updatePresenceMasterStage();
                }
                chain->processMono (x.data() + start, block);
            }
            std::vector<double> db;
            for (int w = jumpAt; w + window <= length; w += window)
            {
                double sum = 0.0;
                for (int i = w; i < w + window; ++i)
                    sum += (double) x[(size_t) i] * x[(size_t) i];
                db.push_back (10.0 * std::log10 (sum / window + 1e-30));
            }
            return db;
        };
        const auto held = play (1.0f, false), moved = play (0.0f, true);
        EXPECT_LT (moved[1] - held[1], -20.0) << name << ": 5 to 10 ms after the jump";
        for (size_t w = 0; w < moved.size(); ++w)
        {
            const auto where = ::testing::Message() << name << ", " << w * 5 << " ms after the jump";
            EXPECT_LT (moved[w] - held[w], 0.05) << where;
            if (w * 5 >= 250)
                EXPECT_NEAR (moved[w], held[w], 0.05) << where;
        }
    }

    TEST (DiodrumChains, APreampMasterTravelsAsAHandTurnsIt)
    {
        expectMasterTravelsAsAHandTurnsIt<MBDRC1Cl1Preamp> ("MBDRC1Cl1");
        expectMasterTravelsAsAHandTurnsIt<MBDRC1Cl2Preamp> ("MBDRC1Cl2");
        expectMasterTravelsAsAHandTurnsIt<MBDRC1PusPreamp> ("MBDRC1Pus");
    }

    // The power amps on curved tables too: two of one class run apart, and
    // the stereo road on equal lanes is the mono road.
    TEST (DiodrumChains, PowerAmpsOnCurvedTablesRunApartAndStereoEqualsMono)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        for (const auto& c : powerAmpCases)
            TubeTableTest::expectApartAndStereoIsMono (c.chain, tables, [] (int n, float level) { return chirpDrive.signal (n, level); });
    }
}
