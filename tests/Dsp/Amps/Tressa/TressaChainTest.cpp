// The Tressa chains on tables whose devices are linear (TubeTableTestTables.h):
// each preamp must then be the cascade of its networks and one-poles written
// out below with every constant of its recipe, and each power amp the
// feedback recursion, at 1x and 4x. Curved tables check the lanes: stereo
// equals mono, the channels keep separate state.

#include <gtest/gtest.h>

#include "Dsp/Amps/Tressa/TressaChains.h"
#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"
#include "Dsp/Blocks/StageList.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float baseRate = TubeTableTest::chainRate;

    struct Knobs : TubeTableTest::GainStackKnobs
    {
        float presence = 0.65f, resonance = 0.35f;

        Knobs() : GainStackKnobs { 0.7f, 0.3f, 0.6f, 0.8f, 0.4f, 0.5f, 0.0f } { }
        template <class Chain>
        void powerAmp (Chain& chain) const
        {
            chain.setPresence (presence);
            chain.setResonance (resonance);
        }
    };

    constexpr TubeTableTest::Chirp chirpDrive { 4242u, 90.0, 5000.0 };

    using TubeTableTest::ReferenceRoad;

    //==========================================================================
    // A recipe written out: a list of steps on one sample, each a network, an
    // impulse-invariant one-pole (low-pass, or the input minus it), an RC
    // low-pass that keeps its top octave at the base rates (topPole) or a gain.
    struct Recipe
    {
        std::vector<std::function<void (double&)>> steps;
        std::vector<std::shared_ptr<void>> parts;
        float rate = 0.0f;

        template <class Stage, class Setup>
        Recipe& network (Setup setup)
        {
            auto s = std::make_shared<Stage>();
            setup (*s);
            s->setSampleRate (rate);
            s->reset();
            s->update();
            if constexpr (StageTest_HasRamp<Stage>::value)
                s->startCoefficientRamp();
            parts.push_back (s);
            steps.push_back ([p = s.get()] (double& x) { p->processMono (x); });
            return *this;
        }
        template <class Stage>
        Recipe& network()
        {
            return network<Stage> ([] (Stage&) {});
        }
        Recipe& pole (float hz, bool highpass = false)
        {
            auto p = std::make_shared<OnePole>();
            p->setSampleRate (rate);
            p->setCutoff (hz);
            p->update();
            parts.push_back (p);
            steps.push_back ([q = p.get(), highpass] (double& x) {
                if (highpass)
                    q->highpassMono (x);
                else
                    q->lowpassMono (x);
            });
            return *this;
        }
        Recipe& topPole (float hz)
        {
            auto p = std::make_shared<OnePoleTopMatched>();
            p->setSampleRate (rate);
            p->setCutoff (hz);
            p->update();
            parts.push_back (p);
            steps.push_back ([q = p.get()] (double& x) { q->processMono (x); });
            return *this;
        }
        Recipe& gain (double g)
        {
            steps.push_back ([g] (double& x) { x *= g; });
            return *this;
        }
        void run (double& x)
        {
            for (auto& s : steps)
                s (x);
        }

        template <class S, class = void>
        struct StageTest_HasRamp : std::false_type
        { };
        template <class S>
        struct StageTest_HasRamp<S, std::void_t<decltype (std::declval<S&>().startCoefficientRamp())>> : std::true_type
        { };
    };

    template <class Gain>
    auto gainAt (const Knobs& k)
    {
        return [k] (Gain& g) { g.setGain (k.gain); };
    }
    template <class Tone>
    auto toneAt (const Knobs& k)
    {
        return [k] (Tone& t) {
            TubeTableTest::setBands (t, k);
            t.setMaster (k.master);
        };
    }

    // The A preamps and B Ch3 / C Ch3: six triodes, each a unit gain here.
    template <class Gain, class Post2, class Tone>
    void mark1Recipe (Recipe& r, const Knobs& k, float tube2Lowpass)
    {
        r.pole (12949.0f).network<Gain> (gainAt<Gain> (k)).pole (tube2Lowpass).template network<Post2>();
        r.pole (1793.0f).pole (21.92f, true).pole (4068.0f).network<Mark1PostTube4Stage>();
        r.pole (16000.0f).network<Mark1PostTube5Stage>().pole (16000.0f).network<Mark1PreToneStackStage>();
        r.network<Tone> (toneAt<Tone> (k));
    }

    using RecipeOf = std::function<void (Recipe&, const Knobs&)>;

    const std::vector<std::pair<const char*, RecipeOf>> preAmpRecipes {
        { "Mark1Ch1", [] (Recipe& r, const Knobs& k) { mark1Recipe<Mark1Ch1GainStage, Mark1PostTube2Stage, Mark1Ch1ToneStackMasterStage> (r, k, 2292.0f); } },
        { "Mark1Ch2", [] (Recipe& r, const Knobs& k) { mark1Recipe<Mark1Ch2GainStage, Mark1PostTube2Stage, Mark1Ch2ToneStackMasterStage> (r, k, 2292.0f); } },
        { "Mark1Ch3", [] (Recipe& r, const Knobs& k) { mark1Recipe<Mark1Ch3GainStage, Mark1Ch3PostTube2Stage, Mark1Ch3ToneStackMasterStage> (r, k, 2558.0f); } },
        { "Mark2Ch1", [] (Recipe& r, const Knobs& k) {
             r.network<Mark2PreTube1Stage>().topPole (12885.0f).network<Mark2Ch1PreGainStage>();
             r.network<Mark2Ch1GainStage> (gainAt<Mark2Ch1GainStage> (k));
             r.topPole (16000.0f).network<Mark2Ch1PostTube2Stage>().topPole (7368.0f).network<Mark2Ch1PreToneStackStage>();
             r.network<Mark2Ch1ToneStackMasterStage> (toneAt<Mark2Ch1ToneStackMasterStage> (k));
         } },
        { "Mark2Ch2", [] (Recipe& r, const Knobs& k) {
             r.network<Mark2PreTube1Stage>().topPole (12885.0f).pole (7.234f, true);
             r.network<Mark2Ch2GainStage> (gainAt<Mark2Ch2GainStage> (k));
             r.topPole (16000.0f).network<Mark2Ch1PostTube2Stage>().topPole (7368.0f).network<Mark2Ch2PreToneStackStage>();
             r.network<Mark2Ch2ToneStackMasterStage> (toneAt<Mark2Ch2ToneStackMasterStage> (k));
         } },
        { "Mark2Ch3", [] (Recipe& r, const Knobs& k) {
             r.network<Mark2PreTube1Stage>().pole (12885.0f);
             r.network<Mark2Ch3GainStage> (gainAt<Mark2Ch3GainStage> (k));
             r.pole (2522.0f).network<Mark2Ch3PostTube2Stage>().gain (0.0586875).pole (16000.0f).pole (21.922f, true);
             r.pole (4050.0f).network<Mark1PostTube4Stage>().pole (4749.0f).network<Mark2Ch3PostTube5Stage>();
             r.pole (16000.0f).network<Mark2Ch3PreToneStackStage>();
             r.network<Mark2Ch3ToneStackMasterStage> (toneAt<Mark2Ch3ToneStackMasterStage> (k));
         } },
        { "Mark3Ch1", [] (Recipe& r, const Knobs& k) {
             r.pole (16000.0f).network<Mark3Ch1GainStage> (gainAt<Mark3Ch1GainStage> (k));
             r.pole (16000.0f).network<Mark3Ch1PostTube2Stage>().pole (8726.0f).network<Mark3Ch12PostTube3Stage>();
             r.pole (16000.0f).network<Mark3Ch12PostTube4Stage>();
             r.network<Mark3Ch1ToneStackMasterStage> (toneAt<Mark3Ch1ToneStackMasterStage> (k));
         } },
        { "Mark3Ch2", [] (Recipe& r, const Knobs& k) {
             r.pole (16000.0f).network<Mark3Ch2GainStage> (gainAt<Mark3Ch2GainStage> (k));
             r.pole (16000.0f).network<Mark3Ch2PostTube2Stage>().pole (8726.0f).network<Mark3Ch12PostTube3Stage>();
             r.pole (16000.0f).network<Mark3Ch12PostTube4Stage>().pole (16000.0f).network<Mark3Ch2PreToneStackStage>();
             r.network<Mark3Ch2ToneStackMasterStage> (toneAt<Mark3Ch2ToneStackMasterStage> (k));
         } },
        { "Mark3Ch3", [] (Recipe& r, const Knobs& k) {
             r.pole (12890.0f).network<Mark3Ch3PreGainStage>();
             r.network<Mark3Ch3GainStage> (gainAt<Mark3Ch3GainStage> (k));
             r.pole (16000.0f).network<Mark3Ch3PostTube2Stage>().gain (0.2).pole (1665.0f).pole (21.922f, true);
             r.pole (16000.0f).network<Mark3Ch3PostTube4Stage>().pole (16000.0f).network<Mark3Ch3PostTube5Stage>();
             r.pole (16000.0f).network<Mark3Ch3PostTube6Stage>().network<Mark3Ch3PreToneStackStage>();
             r.network<Mark3Ch3ToneStackMasterStage> (toneAt<Mark3Ch3ToneStackMasterStage> (k));
         } },
    };

    //==========================================================================
    using TubeTableTest::chainAt;

    const std::vector<std::function<std::unique_ptr<TubeTableTest::AnyChain>()>> preAmpChains {
        chainAt<Mark1Ch1Preamp, Knobs>(),
        chainAt<Mark1Ch2Preamp, Knobs>(),
        chainAt<Mark1Ch3Preamp, Knobs>(),
        chainAt<Mark2Ch1Preamp, Knobs>(),
        chainAt<Mark2Ch2Preamp, Knobs>(),
        chainAt<Mark2Ch3Preamp, Knobs>(),
        chainAt<Mark3Ch1Preamp, Knobs>(),
        chainAt<Mark3Ch2Preamp, Knobs>(),
        chainAt<Mark3Ch3Preamp, Knobs>(),
    };

    // The power amp written out: the long chain's seventh triode and its
    // networks, the coupling high-pass, the feedback of the previous
    // sub-sample subtracted, the inverter's two one-poles, two pairs of 2x
    // each (one pair in the short chain) behind their low-passes, the
    // transformer (its own model object, in the state the chain's holds),
    // and the new feedback: half the transformer's output through the
    // presence-resonance network and the 3.38627 Hz high-pass.
    template <class PreTube7, class PostTube7, class PresenceResonance>
    struct PowerRecursion
    {
        bool longChain;
        float transformerGain;
        Recipe front, inverter, feedbackPath, output;
        TransformerSS transformer;
        double fb = 0.0;
        OnePole pairLowpassA, pairLowpassB;

        void prepare (float rate, int exponent, const Knobs& k)
        {
            for (auto* r : { &front, &inverter, &feedbackPath, &output })
                r->rate = rate;
            if (longChain)
                front.network<PreTube7>().pole (16000.0f).template network<PostTube7>();
            front.pole (7.23f, true);
            inverter.pole (12865.0f).pole (15.39f, true);
            feedbackPath.network<PresenceResonance> ([k] (PresenceResonance& p) {
                p.setPresence (k.presence);
                p.setResonance (k.resonance);
            });
            feedbackPath.pole (3.38627f, true);
            output.pole (10.0f, true);
            for (auto* p : { &pairLowpassA, &pairLowpassB })
            {
                p->setSampleRate (rate);
                p->setCutoff (16000.0f);
                p->update();
            }
            transformer.setSampleRate (baseRate);
            transformer.setOversampling (exponent);
            transformer.setOutputGain ((double) transformerGain);
            transformer.update();
        }

        void step (double& x)
        {
            front.run (x);
            x = x - fb;
            inverter.run (x);
            double a = 2.0 * x, b = 2.0 * x;
            pairLowpassA.lowpassMono (a);
            x = a;
            if (longChain)
            {
                pairLowpassB.lowpassMono (b);
                x = b + a;
            }
            transformer.processMono (x);
            fb = 0.5 * x;
            feedbackPath.run (fb);
            output.run (x);
        }
    };

    template <class Chain>
    std::function<std::unique_ptr<TubeTableTest::AnyChain> (const Knobs&)> atKnobs()
    {
        return [] (const Knobs& k) { return chainAt<Chain> (k)(); };
    }

    struct PowerCase
    {
        const char* name;
        std::function<std::unique_ptr<TubeTableTest::AnyChain> (const Knobs&)> chain;
        std::function<std::function<void (double&)> (float rate, int exponent, const Knobs&)> recursion;
        float makeUp;
    };

    template <class Pre7, class Post7, class PR>
    std::function<std::function<void (double&)> (float, int, const Knobs&)> recursionOf (bool longChain, float transformerGain)
    {
        return [=] (float rate, int exponent, const Knobs& k) {
            auto r = std::make_shared<PowerRecursion<Pre7, Post7, PR>>();
            r->longChain = longChain;
            r->transformerGain = transformerGain;
            r->prepare (rate, exponent, k);
            return std::function<void (double&)> ([r] (double& x) { r->step (x); });
        };
    }

    const std::vector<PowerCase> powerCases {
        { "Mark1", atKnobs<Mark1PowerAmp>(), recursionOf<Mark1PreTube7Stage, Mark1PostTube7Stage, Mark1PresenceResonanceStage> (true, 0.035f), 0.045f },
        { "Mark2", atKnobs<Mark2PowerAmp>(), recursionOf<Mark2PreTube7Stage, Mark2PostTube7Stage, Mark2PresenceResonanceStage> (true, 0.035f), 0.045f },
        { "Mark3", atKnobs<Mark3PowerAmp>(), recursionOf<Mark1PreTube7Stage, Mark1PostTube7Stage, Mark3PresenceResonanceStage> (false, 0.05f), 0.038f },
    };

    // Within the single-precision rounding of the stages' outputs, over a low
    // floor: the passive networks attenuate a lot between unit-gain triodes.
    // The lanes: the preamps on curved tables, the power amps on linear ones
    // (the curve is flat around their grid bias).
    std::vector<TubeTableTest::ChainRow> rows()
    {
        std::vector<TubeTableTest::ChainRow> all;
        for (size_t i = 0; i < preAmpChains.size(); ++i)
        {
            auto recipe = [make = preAmpRecipes[i].second] (float rate, int) {
                auto r = std::make_shared<Recipe>();
                r->rate = rate;
                make (*r, Knobs {});
                return TubeTableTest::Step ([r] (double& x) { r->run (x); });
            };
            all.push_back ({ std::string (preAmpRecipes[i].first) + "Pre", preAmpChains[i], recipe, chirpDrive, 0.4f, 1.0f, 700, 2.0e-6,
                             1.0e-14, true, 0.5f });
        }
        // Small enough that the pairs stay inside the table around their grid bias.
        for (const auto& c : powerCases)
        {
            auto recipe = [make = c.recursion] (float rate, int exponent) { return make (rate, exponent, Knobs {}); };
            all.push_back ({ std::string (c.name) + "Power", [m = c.chain] { return m (Knobs {}); }, recipe, chirpDrive, 0.5f, c.makeUp, 512, 2.0e-6, 1.0e-14, false, 0.5f });
        }
        return all;
    }

    FDEK_TUBE_TABLE_CHAIN_ROWS (Tressa, rows());

    // The first sub-sample after clearState subtracts no feedback, so it does not
    // depend on Presence or Resonance; later ones do.
    // At the base rates B's three-tube preamps keep the top octave of what
    // drives their triodes, whose grids conduct on a hard pick's attack: each
    // part passes a tone from 5 to 20 kHz never more than 1 dB over the
    // circuit at the true frequency (nor 4 dB under it). Before, the RC
    // low-passes came out of the impulse-invariant pole 2 to 2.5 dB hot at
    // 20 kHz, and Ch1's input coupling network (still rising there) out of
    // the bilinear transform 7 dB hot; Tressa B sat 3.8 dB over its 8x
    // render for the first 5 ms of a pick.
    TEST (TressaChains, BThreeTubePreampsKeepTheirTopOctaveAtTheBaseRates)
    {
        using Complex = std::complex<double>;
        constexpr double pi = 3.141592653589793;
        struct Part
        {
            std::string name;
            std::function<std::function<void (double&)> (float rate)> make;
            std::function<Complex (Complex s)> circuit;
        };
        std::vector<Part> parts;
        for (float hz : { 12885.0f, 16000.0f, 7368.0f })
            parts.push_back ({ std::to_string ((int) hz) + " Hz RC low-pass",
                               [hz] (float rate) {
                                   auto p = std::make_shared<TressaTopMatchedLowpass> (hz);
                                   p->setSampleRate (rate);
                                   p->reset();
                                   p->update();
                                   return std::function<void (double&)> ([p] (double& x) { p->processMono (x); });
                               },
                               [hz] (Complex s) { return 1.0 / (1.0 + s / (2.0 * pi * (double) hz)); } });
        parts.push_back ({ "Ch1 input coupling network",
                           [] (float rate) {
                               auto p = std::make_shared<Mark2Ch1PreGainStage>();
                               p->setSampleRate (rate);
                               p->reset();
                               p->update();
                               StageList::startCoefficientRamps (std::tie (*p)); // a chain form starts its block
                               return std::function<void (double&)> ([p] (double& x) { p->processMono (x); });
                           },
                           [] (Complex s) {
                               const auto& d = TressaNetworks::mark2Ch1PreGainDen;
                               const auto& n = TressaNetworks::mark2Ch1PreGainNum;
                               return (((n[3] * s + n[2]) * s + n[1]) * s + n[0]) / (((d[3] * s + d[2]) * s + d[1]) * s + d[0]);
                           } });
        for (const auto& part : parts)
            for (float rate : { 44100.0f, 48000.0f })
                for (double hz : { 5000.0, 10000.0, 15000.0, 18000.0, 20000.0 })
                {
                    auto step = part.make (rate);
                    const int n = (int) (0.05f * rate);
                    double sum = 0.0;
                    for (int i = 0; i < 2 * n; ++i)
                    {
                        double x = std::sin (2.0 * pi * hz * (double) i / rate);
                        step (x);
                        if (i >= n)
                            sum += x * x;
                    }
                    const double db = 10.0 * std::log10 (2.0 * sum / n)
                                      - 20.0 * std::log10 (std::abs (part.circuit (Complex (0.0, 2.0 * pi * hz))));
                    const auto where = ::testing::Message() << part.name << " at " << rate << " Hz, " << hz << " Hz";
                    EXPECT_LT (db, 1.0) << where;
                    EXPECT_GT (db, -4.0) << where;
                }
    }

    TEST (TressaPowerAmpChain, TheFirstSubSampleAfterClearingIgnoresTheFeedbackNetwork)
    {
        // Linear tables: the curved one is flat around the pairs' grid bias.
        const auto tables = TubeTableTest::Tables::make (false);
        for (const auto& c : powerCases)
        {
            Knobs one, other;
            other.presence = 0.0f;
            other.resonance = 1.0f;
            auto a = c.chain (one), b = c.chain (other);
            a->prepare (0, tables);
            b->prepare (0, tables);
            auto x = chirpDrive.signal (400, 0.8f), y = x;
            a->mono (x.data(), 400);
            b->mono (y.data(), 400);
            EXPECT_EQ (x[0], y[0]) << c.name;
            double difference = 0.0;
            for (size_t i = 1; i < x.size(); ++i)
                difference = std::max (difference, (double) std::abs (x[i] - y[i]));
            EXPECT_GT (difference, 0.0) << c.name;
        }
    }
}
