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
    struct Knobs
    {
        float normalVolume = 0.7f, boostVolume = 0.6f, boostLow = 0.3f, boostHigh = 0.8f;
        float toneCut = 0.35f, master = 0.75f, bias = 0.6f, sag = 0.3f;

        template <class Chain>
        void preAmp (Chain& chain) const
        {
            chain.setNormalVolume (normalVolume);
            chain.setBoostVolume (boostVolume);
            chain.setBoostLow (boostLow);
            chain.setBoostHigh (boostHigh);
        }
        template <class Chain>
        void powerAmp (Chain& chain) const
        {
            chain.setToneCut (toneCut);
            chain.setMaster (master);
        }
    };

    template <class Chain>
    void prepareChain (Chain& chain, int exponent, const TubeTableTest::Tables& tables)
    {
        TubeTableTest::prepareChain (chain, exponent, tables, Knobs {});
    }

    constexpr TubeTableTest::Chirp chirpDrive { 777u, 90.0, 5000.0 };

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareStage;

    using TubeTableTest::prepareOnePole;

    //==========================================================================
    // The preamp's recipe: the normal branch (input factor, low-pass,
    // volume), the boost branch (low-pass, volume, factor before the second
    // triode, 15 kHz low-pass, tone stack, end network) and the scaled sum.
    using Branches = TubeTableTest::ReferenceRecipe<Knobs>;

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
            TubeTableTest::prepareStages (rate, normal, boost, toneStack);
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

    using TubeTableTest::chainAt;
    using Row = TubeTableTest::ChainRow;

    // The preamps within their stages' float rounding.
    template <class Chain, class Normal, class Boost, class ToneStack, class End>
    Row preampRow (const char* name, double normalFactor, float normalHz, float boostHz, double preTube2, double sum)
    {
        auto recipe = TubeTableTest::recipeOf (
            [=] { return std::make_unique<PreampBranches<Normal, Boost, ToneStack, End>> (normalFactor, normalHz, boostHz, preTube2, sum); },
            [] (Branches& b, float rate, int) { b.prepare (rate, Knobs {}); });
        return { name, chainAt<Chain, Knobs>(), recipe, chirpDrive, 0.4f, 1.0f, 700, 2.0e-6, 1.0e-6, true, 1.0f };
    }

    // A power amp's own parts: its tone-cut and master stage, input
    // high-pass and transformer gain.
    struct PowerAmpCase
    {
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

    using TubeTableTest::LinearTransformer;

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

    // The power amps at small signal, within what the transformer's curvature
    // leaves.
    template <class Chain, class ToneCutMaster>
    Row powerAmpRow (const char* name, float inputHz, double transformerGain)
    {
        const PowerAmpCase c { &makeToneCutMaster<ToneCutMaster>, inputHz, transformerGain };
        auto recipe = TubeTableTest::recipeOf ([] { return std::make_unique<PowerRecipe>(); },
                                               [c] (PowerRecipe& r, float rate, int) { r.prepare (rate, c, Knobs {}); });
        // Small enough that the curve is straight to a part in 10^4.
        return { name, chainAt<Chain, Knobs>(), recipe, chirpDrive, 0.002f, 1.0f, 512, 2.0e-4, 1.0e-6, true, 1.0f };
    }

    // The transformer's output gains of the three circuits, each 2 dB down
    // for the amps' default peaks.
    constexpr double levelCorrection = 0.794;

    const std::vector<Row> rows {
        preampRow<AC30C2Preamp, AC30C2NormalVolumeStage, AC30C2BoostVolumeStage, AC30C2ToneStackStage, AC30C2HighShelf> (
            "AC30C2Pre", 0.8, 6418.0f, 8284.0f, 1.0, 3.2),
        preampRow<AC30LEPreamp, AC30LENormalVolumeStage, AC30LEBoostVolumeStage, AC30LEToneStackStage, AbsentNetwork> (
            "AC30LEPre", 1.0, 6418.0f, 6535.0f, 1.0, 3.2),
        preampRow<AC30RVPreamp, AC30RVNormalVolumeStage, AC30RVBoostVolumeStage, AC30RVToneStackStage, AC30RVPreThirdTubeStage> (
            "AC30RVPre", 1.0, 3841.0f, 6506.0f, 0.446, 32.0),
        powerAmpRow<AC30C2PowerAmp, AC30C2ToneCutMasterStage> ("AC30C2Power", 1.59f, 0.00182 * levelCorrection),
        powerAmpRow<AC30LEPowerAmp, AC30LEToneCutMasterStage> ("AC30LEPower", 15.91f, 0.0012 * levelCorrection),
        powerAmpRow<AC30RVPowerAmp, AC30RVToneCutMasterStage> ("AC30RVPower", 1.59f, 0.00158 * levelCorrection),
    };

    FDEK_TUBE_TABLE_CHAIN_ROWS (Tollwick, rows);

    // On curved tables the two first triodes of a preamp read one table, each
    // with its own state.
    TEST (TollwickChains, FirstTriodesKeepTheirOwnStates)
    {
        const auto tables = TubeTableTest::Tables::make (true);
        AC30C2Preamp pre;
        prepareChain (pre, 0, tables);
        auto x = chirpDrive.signal (64, 1.0f);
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
            auto x = chirpDrive.signal (256, 1.0f);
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
