// The Pistrel chains on tables whose devices are linear (TubeTableTestTables.h):
// each preamp must then be the recursion of its recipe written out below
// (scalings, offsets, tone stack and fixed filters) and each power amp its
// feedback recursion, at 1x and 4x; on curved tables the Normal and Vibrato
// power amps differ only by their make-up gains and stereo equals mono.

#include <gtest/gtest.h>

#include "Dsp/Amps/Pistrel/PistrelChains.h"
#include "Dsp/Amps/Frame/ReferenceRoad.h"
#include "Dsp/Amps/Frame/TubeTableChainSupport.h"
#include "support/FileNamespace.h"

#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    struct Knobs
    {
        float low = 0.3f, mid = 0.6f, high = 0.8f, volume = 0.7f;
        bool bright = true;
        float bias = 0.7f, sag = 0.3f;

        template <class Chain>
        void preAmp (Chain& chain) const
        {
            TubeTableTest::setBands (chain, *this);
            chain.setVolume (volume);
            chain.setBrightOn (bright);
        }
        template <class Chain>
        void powerAmp (Chain&) const
        {
        }
    };

    constexpr TubeTableTest::Chirp chirpDrive { 4711u, 110.0, 4000.0 };

    using TubeTableTest::ReferenceRoad;

    using TubeTableTest::prepareOnePole;

    using Recursion = TubeTableTest::ReferenceRecipe<Knobs>;

    // A preamp on linear triodes, every constant of its recipe written here.
    enum class Recipe
    {
        normalAB,
        vibratoAB,
        normalC,
        vibratoC
    };

    template <class ToneStack, class Coupling, Recipe R>
    struct PreAmpRecursion final : Recursion
    {
        ToneStack toneStack;
        Coupling coupling;
        OnePole trebleLowpass;
        OnePoleHighpass outputHighpass;

        void prepare (float rate, const Knobs& k) override
        {
            TubeTableTest::setBands (toneStack, k);
            toneStack.setVolume (k.volume);
            toneStack.setBright (k.bright);
            TubeTableTest::prepareStage (toneStack, rate);
            coupling.setSampleRate (rate);
            coupling.update();
            prepareOnePole (trebleLowpass, rate, 15000.0f);
            const bool c = R == Recipe::normalC || R == Recipe::vibratoC;
            prepareOnePole (outputHighpass, rate, c ? 10.0f : 15.0f);
        }

        void step (double& x) override
        {
            x = x * 0.1;
            toneStack.processMono (x);
            trebleLowpass.processMono (x);
            switch (R)
            {
                case Recipe::normalAB:
                    x = x - 1.0;
                    outputHighpass.processMono (x);
                    break;
                case Recipe::vibratoAB:
                    x = x - 1.0;
                    x = x * 23.2558139535;
                    coupling.processMono (x);
                    x = x - 33.0;
                    outputHighpass.processMono (x);
                    break;
                case Recipe::normalC:
                    outputHighpass.processMono (x);
                    x = x * 1.64;
                    break;
                case Recipe::vibratoC:
                    x = x * 0.31259957514;
                    outputHighpass.processMono (x);
                    break;
            }
        }
    };

    // The power amp written out: the feedback of the previous sub-sample,
    // high-passed at 30 Hz, leaves the filtered input; x 0.5 and the pair's 2x.
    struct PowerRecursion final : Recursion
    {
        double k;
        OnePoleHighpass inputHighpass, coupling, feedbackHighpass, outputHighpass;
        OnePoleLowpass inputLowpass;
        double fb = 0.0;

        explicit PowerRecursion (double feedback) : k (feedback) { }

        void prepare (float rate, const Knobs&) override
        {
            prepareOnePole (inputHighpass, rate, 10.0f);
            prepareOnePole (coupling, rate, 7.234f);
            prepareOnePole (feedbackHighpass, rate, 30.0f);
            prepareOnePole (outputHighpass, rate, 10.0f);
            prepareOnePole (inputLowpass, rate, 10000.0f);
        }

        void step (double& x) override
        {
            inputHighpass.processMono (x);
            inputLowpass.processMono (x);
            feedbackHighpass.processMono (fb);
            x = x - fb;
            coupling.processMono (x);
            x = x * 0.5;
            x = 2.0 * x;
            fb = k * x;
            outputHighpass.processMono (x);
        }
    };

    struct ChainCase
    {
        const char* name;
        std::function<std::unique_ptr<TubeTableTest::AnyChain> (const Knobs&)> chain;
        std::function<std::unique_ptr<Recursion>()> recursion;
        float makeUp;
        float level;
    };

    template <class Chain>
    std::function<std::unique_ptr<TubeTableTest::AnyChain> (const Knobs&)> chain()
    {
        return [] (const Knobs& k) { return TubeTableTest::chainAt<Chain> (k)(); };
    }
    template <class T>
    std::function<std::unique_ptr<Recursion>()> recursion()
    {
        return [] { return std::make_unique<T>(); };
    }
    std::function<std::unique_ptr<Recursion>()> power (double k)
    {
        return [k] { return std::make_unique<PowerRecursion> (k); };
    }

    constexpr double ftfsFeedback = 0.002908939085;

    const std::vector<ChainCase> chainCases {
        { "FTNormalPre", chain<FTNormalPreAmp>(), recursion<PreAmpRecursion<FTToneStack, FTPostSecondTubeStage, Recipe::normalAB>>(), 1.0f, 1.0f },
        { "FTVibratoPre", chain<FTVibratoPreAmp>(), recursion<PreAmpRecursion<FTToneStack, FTPostSecondTubeStage, Recipe::vibratoAB>>(), 1.0f, 1.0f },
        { "FSNormalPre", chain<FSNormalPreAmp>(), recursion<PreAmpRecursion<FSToneStack, FSPostSecondTubeStage, Recipe::normalAB>>(), 1.0f, 1.0f },
        { "FSVibratoPre", chain<FSVibratoPreAmp>(), recursion<PreAmpRecursion<FSToneStack, FSPostSecondTubeStage, Recipe::vibratoAB>>(), 1.0f, 1.0f },
        { "FVNormalPre", chain<FVNormalPreAmp>(), recursion<PreAmpRecursion<FVToneStack, FTPostSecondTubeStage, Recipe::normalC>>(), 1.0f, 1.0f },
        { "FVVibratoPre", chain<FVVibratoPreAmp>(), recursion<PreAmpRecursion<FVToneStack, FTPostSecondTubeStage, Recipe::vibratoC>>(), 1.0f, 1.0f },
        { "FTNormalPower", chain<FTNormalPowerAmp>(), power (ftfsFeedback), 0.003f, 2.0f },
        { "FTVibratoPower", chain<FTVibratoPowerAmp>(), power (ftfsFeedback), 0.0018f, 2.0f },
        { "FSNormalPower", chain<FSNormalPowerAmp>(), power (ftfsFeedback), 0.0025f, 2.0f },
        { "FSVibratoPower", chain<FSVibratoPowerAmp>(), power (ftfsFeedback), 0.0015f, 2.0f },
        { "FVNormalPower", chain<FVNormalPowerAmp>(), power (0.0), 0.0017f, 2.0f },
        { "FVVibratoPower", chain<FVVibratoPowerAmp>(), power (0.0), 0.001f, 2.0f },
    };

    // Each chain a row at Knobs, and one more with the C stack's treble below
    // its tap; within the stages' float rounding. The lanes: the preamps on
    // curved tables, the power amps on linear ones (the curved test curve is
    // flat at their grid biases). A preamp takes its triodes' rest off as a
    // fixed offset, which the curved test curve does not rest at: silence in
    // gives that difference out, the same in either lane.
    std::vector<TubeTableTest::ChainRow> rowsOf (const std::vector<ChainCase>& cases)
    {
        std::vector<TubeTableTest::ChainRow> rows;
        for (const auto& c : cases)
            for (float high : { 0.8f, 0.2f })
            {
                Knobs k;
                k.high = high;
                auto recipe = TubeTableTest::recipeOf (c.recursion, [k] (Recursion& r, float rate, int) { r.prepare (rate, k); });
                const bool pre = c.makeUp == 1.0f;
                rows.push_back ({ std::string (c.name) + (high == 0.8f ? "" : "TrebleLow"), [k, make = c.chain] { return make (k); }, recipe,
                                  chirpDrive, c.level, c.makeUp, 700, 2.0e-6, 1.0e-6, pre, 1.0f, ! pre });
            }
        return rows;
    }

    const auto rows = rowsOf (chainCases);

    FDEK_TUBE_TABLE_CHAIN_ROWS (Pistrel, rows);

    // The Normal and Vibrato power amps of an amp are one circuit: outputs in
    // the ratio of their make-up gains, each a float result times its gain.
    // (Linear tables: the curved test curve is flat at the pairs' grid biases.)
    TEST (PistrelPowerAmpChain, NormalAndVibratoDifferByTheirMakeUpGains)
    {
        const auto tables = TubeTableTest::Tables::make (false);
        for (size_t first : { 6u, 8u, 10u })
        {
            const auto& n = chainCases[first];
            const auto& v = chainCases[first + 1];
            auto a = n.chain (Knobs {}), b = v.chain (Knobs {});
            TubeTableTest::expectEqualPastMakeUps (*a, n.makeUp, *b, v.makeUp, tables, chirpDrive.signal (1024, 3.0f), 1.0, n.name);
        }
    }
}
