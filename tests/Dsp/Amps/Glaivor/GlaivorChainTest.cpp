// The Glaivor chains on tables whose devices are linear
// (TubeTableTestTables.h): each preamp must then be the recursion of its
// recipe written out below (input factor, gain networks, coupling high-pass,
// tone stack) and each power amp its own (input high-pass or feedback
// through its high-pass, coupling high-pass or master network, the pair's
// 2x, the transformer by its linearised small-signal model, the output
// high-pass), at 1x and 4x. The make-up gains of each pair, stereo against
// mono, and the first triodes of Glaivor A.

#include <gtest/gtest.h>

#include "Dsp/Amps/Glaivor/GlaivorChains.h"
#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    constexpr float baseRate = TubeTableTest::chainRate;

    struct Knobs : TubeTableTest::GainStackKnobs
    {
        Knobs() : GainStackKnobs { 0.6f, 0.3f, 0.6f, 0.8f, 0.7f, 0.7f, 0.3f } { }
        template <class Chain>
        void powerAmp (Chain& chain) const
        {
            chain.setMaster (master);
        }
    };

    constexpr TubeTableTest::Chirp chirpDrive { 4711u, 110.0, 4000.0 };

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareOnePole;

    template <class Stage>
    void prepareStage (Stage& s, float rate)
    {
        s.setSampleRate (rate);
        s.reset();
        s.update();
        s.startCoefficientRamp();
    }

    struct Recursion
    {
        virtual ~Recursion() = default;
        virtual void prepare (float rate, int exponent, const Knobs& k) = 0;
        virtual void step (double& x) = 0;
    };

    // A preamp on linear triodes: its factor, networks and (C) the 10 Hz high-pass.
    template <class Gain1, class Gain2, class ToneStack, int Factor4ths, bool Coupled>
    struct PreAmpRecursion final : Recursion
    {
        Gain1 gain1;
        Gain2 gain2;
        ToneStack toneStack;
        OnePoleHighpass coupling;
        static constexpr bool secondGain = ! std::is_same_v<Gain2, GlaivorNone>;

        void prepare (float rate, int, const Knobs& k) override
        {
            gain1.setGain (k.gain);
            prepareStage (gain1, rate);
            if constexpr (secondGain)
            {
                gain2.setGain (k.gain);
                prepareStage (gain2, rate);
            }
            TubeTableTest::setBands (toneStack, k);
            if constexpr (secondGain)
                toneStack.setMaster (k.master);
            prepareStage (toneStack, rate);
            prepareOnePole (coupling, rate, 10.0f);
        }

        void step (double& x) override
        {
            x = x * (Factor4ths / 4.0);
            gain1.processMono (x);
            if constexpr (secondGain)
                gain2.processMono (x);
            if constexpr (Coupled)
                coupling.processMono (x);
            toneStack.processMono (x);
        }
    };

    // The transformer linearised about its rest: s' = a s + b x and
    // y = 2.31739506256 D (s' - s), a and b the stored curve's central slope
    // times its input coefficients.
    struct LinearTransformer
    {
        double a = 0.0, b = 0.0, d = 0.0, s = 0.0;

        void prepare (int exponent)
        {
            TransformerSS t;
            t.setSampleRate (baseRate);
            t.setOversampling (exponent);
            t.update();
            const double scale = t.getCurveScale(), h = scale / 2047.0;
            const double slope = (t.curveAt (h) - t.curveAt (-h)) / (2.0 * h);
            a = t.getA() * slope;
            b = 2.0 * 3.3333333333333335 * slope;
            d = t.getD();
            s = 0.0;
        }

        double step (double x)
        {
            const double next = a * s + b * x;
            const double y = 2.31739506256 * d * (next - s);
            s = next;
            return y;
        }
    };

    // A power amp: k the feedback factor (0: none, then the 33.86 Hz input
    // high-pass); coupling the high-pass between inverter and pair (0: the
    // master network there).
    template <class Master>
    struct PowerRecursion final : Recursion
    {
        double k;
        float couplingHz;
        OnePoleHighpass inputHighpass, feedbackHighpass, coupling, outputHighpass;
        Master master;
        LinearTransformer transformer;
        double fb = 0.0;

        PowerRecursion (double feedback, float coupling) : k (feedback), couplingHz (coupling) { }

        void prepare (float rate, int exponent, const Knobs& knobs) override
        {
            prepareOnePole (inputHighpass, rate, 33.86f);
            prepareOnePole (feedbackHighpass, rate, 3.38f);
            prepareOnePole (coupling, rate, couplingHz);
            prepareOnePole (outputHighpass, rate, 10.0f);
            if constexpr (! std::is_same_v<Master, GlaivorNone>)
            {
                master.setMaster (knobs.master);
                prepareStage (master, rate);
            }
            transformer.prepare (exponent);
        }

        void step (double& x) override
        {
            if (k == 0.0)
                inputHighpass.processMono (x);
            else
            {
                feedbackHighpass.processMono (fb);
                x = x - fb;
            }
            if constexpr (std::is_same_v<Master, GlaivorNone>)
                coupling.processMono (x);
            else
                master.processMono (x);
            x = 2.0 * x; // the pair on a linear table
            x = transformer.step (x);
            fb = k * x;
            outputHighpass.processMono (x);
        }
    };

    struct ChainCase
    {
        const char* name;
        std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chain;
        std::function<std::unique_ptr<Recursion>()> recursion;
        float makeUp;
        float level;
    };

    template <class Chain>
    std::function<std::unique_ptr<TubeTableTest::AnyChain>()> chain()
    {
        return TubeTableTest::chainAt<Chain, Knobs>();
    }
    template <class T>
    std::function<std::unique_ptr<Recursion>()> recursion()
    {
        return [] { return std::make_unique<T>(); };
    }
    template <class Master>
    std::function<std::unique_ptr<Recursion>()> power (double k, float coupling)
    {
        return [k, coupling] { return std::make_unique<PowerRecursion<Master>> (k, coupling); };
    }

    // Small power-amp drive: the transformer stays on its linear part.
    constexpr float powerLevel = 0.002f;

    const std::vector<ChainCase> chainCases {
        { "ORAD140Ch1Pre", chain<ORAD140Ch1Preamp>(), recursion<PreAmpRecursion<ORAD140Ch1GainStage, GlaivorNone, ORAD140Ch1ToneStackStage, 16, false>>(), 1.0f, 1.0f },
        { "ORAD140Ch2Pre", chain<ORAD140Ch2Preamp>(), recursion<PreAmpRecursion<ORAD140Ch2GainStage, GlaivorNone, ORAD140Ch2ToneStackStage, 16, false>>(), 1.0f, 1.0f },
        { "ORTVCh1Pre", chain<ORTVCh1Preamp>(), recursion<PreAmpRecursion<ORTVGainStage1, ORTVGainStage2, ORTVCh1ToneStackStage, 8, false>>(), 1.0f, 1.0f },
        { "ORTVCh2Pre", chain<ORTVCh2Preamp>(), recursion<PreAmpRecursion<ORTVGainStage1, ORTVGainStage2, ORTVCh2ToneStackStage, 16, false>>(), 1.0f, 1.0f },
        { "ORRVCh1Pre", chain<ORRVCh1Preamp>(), recursion<PreAmpRecursion<ORRVGainStage1, ORRVGainStage2, ORRVCh1ToneStackStage, 1, true>>(), 1.0f, 1.0f },
        { "ORRVCh2Pre", chain<ORRVCh2Preamp>(), recursion<PreAmpRecursion<ORRVGainStage1, ORRVGainStage2, ORRVCh2ToneStackStage, 4, true>>(), 1.0f, 1.0f },
        { "ORAD140Ch1Power", chain<ORAD140Ch1PowerAmp>(), power<ORAD140MasterStage> (0.0, 1.0f), 0.0027f, powerLevel },
        { "ORAD140Ch2Power", chain<ORAD140Ch2PowerAmp>(), power<ORAD140MasterStage> (0.0, 1.0f), 0.0031f, powerLevel },
        { "ORTVCh1Power", chain<ORTVCh1PowerAmp>(), power<GlaivorNone> (0.00021, 7.2f), 0.0021f, powerLevel },
        { "ORTVCh2Power", chain<ORTVCh2PowerAmp>(), power<ORTVMasterStage> (0.00021, 1.0f), 0.002f, powerLevel },
        { "ORRVCh1Power", chain<ORRVCh1PowerAmp>(), power<GlaivorNone> (0.00021, 10.6f), 0.0031f, powerLevel },
        { "ORRVCh2Power", chain<ORRVCh2PowerAmp>(), power<ORRVMasterStage> (0.00021, 1.0f), 0.0039f, powerLevel },
    };

    // The preamps within their stages' float rounding, their lanes on curved
    // tables; the power amps within what the transformer's curvature leaves
    // at their drive, their lanes on linear tables.
    std::vector<TubeTableTest::ChainRow> rowsOf (const std::vector<ChainCase>& cases)
    {
        std::vector<TubeTableTest::ChainRow> rows;
        for (const auto& c : cases)
        {
            auto recipe = TubeTableTest::recipeOf (c.recursion, [] (Recursion& r, float rate, int exponent) { r.prepare (rate, exponent, Knobs {}); });
            const bool pre = c.makeUp == 1.0f;
            rows.push_back ({ c.name, c.chain, recipe, chirpDrive, c.level, c.makeUp, 700, pre ? 2.0e-6 : 2.0e-4, 1.0e-9, pre, c.level });
        }
        return rows;
    }

    const auto rows = rowsOf (chainCases);

    FDEK_TUBE_TABLE_CHAIN_ROWS (Glaivor, rows);

    // The two power amps of Glaivor A are one circuit: outputs in the ratio of
    // their make-up gains (B's and C's channels differ in their middle stage).
    TEST (GlaivorPowerAmpChain, GlaivorAChannelsDifferByTheirMakeUpGains)
    {
        const auto tables = TubeTableTest::Tables::make (false);
        const auto& n = chainCases[6];
        const auto& v = chainCases[7];
        auto a = n.chain(), b = v.chain();
        TubeTableTest::expectEqualPastMakeUps (*a, n.makeUp, *b, v.makeUp, tables, chirpDrive.signal (1024, 0.5f), 1.0e-3, n.name);
    }

    // The make-up gains of each pair, as the block output applies them.
    TEST (GlaivorPowerAmpChain, MakeUpGainsOfEachPair)
    {
        EXPECT_EQ (ORAD140Ch1PowerAmp::makeUpGain, 0.0027f);
        EXPECT_EQ (ORAD140Ch2PowerAmp::makeUpGain, 0.0031f);
        EXPECT_EQ (ORTVCh1PowerAmp::makeUpGain, 0.0021f);
        EXPECT_EQ (ORTVCh2PowerAmp::makeUpGain, 0.002f);
        EXPECT_EQ (ORRVCh1PowerAmp::makeUpGain, 0.0031f);
        EXPECT_EQ (ORRVCh2PowerAmp::makeUpGain, 0.0039f);
    }

    // Glaivor A's Ch1 first triode reads a curve: the same input gives the same
    // output whatever came before. Ch2's reads a 2-D table whose state carries.
    TEST (GlaivorPreAmpChain, GlaivorAFirstTriodes)
    {
        const auto curved = TubeTableTest::Tables::make (true);
        ORAD140Ch1Preamp ch1;
        ORAD140Ch2Preamp ch2;
        TubeTableTest::lendAll (ch1, curved);
        TubeTableTest::lendAll (ch2, curved);
        for (auto* reader : { (DspBase*) &ch1.tube1, (DspBase*) &ch2.tube1 })
        {
            reader->setSampleRate (baseRate);
            reader->clearState();
            reader->update();
        }
        auto run = [] (auto& reader, std::initializer_list<double> xs) {
            std::vector<double> out;
            for (double x : xs)
            {
                reader.processMono (x);
                out.push_back (x);
            }
            return out;
        };
        const auto one = run (ch1.tube1, { 1.0, 9.0, 1.0 });
        EXPECT_EQ (one[0], one[2]);
        const auto two = run (ch2.tube1, { 1.0, 9.0, 1.0 });
        EXPECT_NE (two[0], two[2]);
    }
}
