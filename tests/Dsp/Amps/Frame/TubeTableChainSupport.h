#pragma once

// What the tube-table chain tests of every family share, beside the tables
// (TubeTableTestTables.h) and the reference road (ReferenceRoad.h): the chirp
// that drives the chains, one face for all the chains of a family (so a
// table of cases can hold them), a recipe's stage made ready, and the checks
// that hold for any chain: close to its recipe, stereo lanes equal to the
// mono road, two chains of one class kept apart, tails carried through zeros.
// Each family keeps its own knobs, recipes, cases and tolerances.

#include "Dsp/Amps/Frame/TubeTableTestTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace TubeTableTest
{
    constexpr float chainRate = 48000.0f;

    // A family's drive signal: a chirp starting at startHz whose phase grows
    // by sweep * t^2 turns, plus noise of a tenth of its level from the seed.
    struct Chirp
    {
        std::uint32_t seed;
        double startHz, sweep;

        // n samples of it at that level.
        std::vector<float> signal (int n, float level) const
        {
            std::vector<float> x ((size_t) n);
            std::uint32_t noiseSeed = seed;
            for (int i = 0; i < n; ++i)
            {
                noiseSeed = noiseSeed * 1664525u + 1013904223u;
                const double noise = ((double) (noiseSeed >> 8) / 16777216.0 - 0.5) * 0.2;
                const double t = (double) i / (double) chainRate;
                x[(size_t) i] = (float) (level * (std::sin (2.0 * 3.14159265358979 * (startHz + sweep * t) * t) + noise));
            }
            return x;
        }
    };

    inline std::vector<float> chirp (int n, float level, const Chirp& c) { return c.signal (n, level); }

    // A recipe written out of a chain's stages: designed at a rate and the
    // knobs, then run a sample at a time (the chains' references).
    template <class Knobs>
    struct ReferenceRecipe
    {
        virtual ~ReferenceRecipe() = default;
        virtual void prepare (float rate, const Knobs& k) = 0;
        virtual void step (double& x) = 0;
    };

    // A recipe's stage at its knobs, designed at the rate.
    template <class Stage>
    void prepareStage (Stage& s, float rate)
    {
        s.setSampleRate (rate);
        s.reset();
        s.update();
    }

    // Several stages of a recipe made ready at the rate, in their order.
    template <class... Stages>
    void prepareStages (float rate, Stages&... stages)
    {
        (prepareStage (stages, rate), ...);
    }

    // A three-band stack (or a chain's) at the knobs' low, mid and high.
    template <class Stack, class Knobs>
    void setBands (Stack& stack, const Knobs& k)
    {
        stack.setLow (k.low);
        stack.setMid (k.mid);
        stack.setHigh (k.high);
    }

    // Every power amp has Bias and Sag; no preamp has them.
    template <class C, class = void>
    struct IsPowerAmp : std::false_type
    { };
    template <class C>
    struct IsPowerAmp<C, std::void_t<decltype (std::declval<C&>().setSag (0.0f))>> : std::true_type
    { };

    // A family's chain at its knobs: the rate, the knobs (a power amp's Bias
    // and Sag here, the rest by the family's Knobs::preAmp or powerAmp), the
    // oversampling and the tables lent, restarted.
    template <class Chain, class Knobs>
    void prepareChain (Chain& chain, int exponent, const Tables& tables, const Knobs& k)
    {
        chain.setSampleRate (chainRate);
        if constexpr (IsPowerAmp<Chain>::value)
        {
            chain.setBias (k.bias);
            chain.setSag (k.sag);
            k.powerAmp (chain);
        }
        else
            k.preAmp (chain);
        chain.setOversampling (exponent);
        lendAll (chain, tables);
        chain.restart();
    }

    // The knobs of a preamp with Gain and a three-band stack behind its
    // Master, as most families have, and a power amp's Bias and Sag; a
    // family's Knobs adds its own and gives these its values.
    struct GainStackKnobs
    {
        float gain, low, mid, high, master, bias, sag;

        template <class Chain>
        void preAmp (Chain& chain) const
        {
            chain.setGain (gain);
            setBands (chain, *this);
            chain.setMaster (master);
        }
        template <class Chain>
        void powerAmp (Chain&) const
        {
        }
    };

    // The same for a family whose power amp has Presence too.
    struct GainStackPresenceKnobs : GainStackKnobs
    {
        float presence;

        template <class Chain>
        void powerAmp (Chain& chain) const
        {
            chain.setPresence (presence);
        }
    };

    // Every chain of every family behind one face, at knobs fixed beforehand.
    struct AnyChain
    {
        virtual ~AnyChain() = default;
        virtual void prepare (int exponent, const Tables& t) = 0;
        virtual void mono (float* x, int n) = 0;
        virtual void stereo (float* l, float* r, int n) = 0;
        // The left lane's feedback memory; 0 for a chain that has none.
        virtual double feedback() const = 0;
    };

    // Every chain of a family behind one face; Knobs are the family's, and
    // `knobs` what the two-argument prepare sets.
    template <class Knobs>
    struct ChainProbe : AnyChain
    {
        Knobs knobs {};
        virtual void prepare (int exponent, const Tables& t, const Knobs& k) = 0;
        void prepare (int exponent, const Tables& t) override { prepare (exponent, t, knobs); }
    };

    template <class C, class = void>
    struct HasFeedback : std::false_type
    { };
    template <class C>
    struct HasFeedback<C, std::void_t<decltype (std::declval<const C&>().getFeedback (0))>> : std::true_type
    { };

    // One chain behind the face, prepared by the family's own prepareChain.
    template <class Chain, class Knobs, void (*Prepare) (Chain&, int, const Tables&, const Knobs&)>
    struct Probe final : ChainProbe<Knobs>
    {
        Chain chain;
        void prepare (int exponent, const Tables& t, const Knobs& k) override { Prepare (chain, exponent, t, k); }
        void mono (float* x, int n) override { chain.processMono (x, n); }
        void stereo (float* l, float* r, int n) override { chain.processStereo (l, r, n); }
        double feedback() const override
        {
            if constexpr (HasFeedback<Chain>::value)
                return chain.getFeedback (0);
            else
                return 0.0;
        }
    };

    template <class Knobs>
    using ProbeMaker = std::function<std::unique_ptr<ChainProbe<Knobs>>()>;

    // A maker of Chain behind the face of its family, at the knobs k.
    template <class Chain, class Knobs>
    std::function<std::unique_ptr<AnyChain>()> chainAt (const Knobs& k = {})
    {
        return [k] {
            auto p = std::make_unique<Probe<Chain, Knobs, &prepareChain<Chain, Knobs>>>();
            p->knobs = k;
            return std::unique_ptr<AnyChain> (std::move (p));
        };
    }

    // Equal within the single-precision rounding of the stages' outputs:
    // `relative` of the expected peak, which must pass `floor` (a recipe that
    // lost the signal would prove nothing).
    inline void expectClose (const std::vector<float>& actual, const std::vector<double>& expected, double relative,
                             double floor, const std::string& where)
    {
        double peak = 0.0;
        for (double v : expected)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, floor) << where;
        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_NEAR (actual[i], expected[i], relative * peak + 1.0e-7 * std::abs (expected[i])) << where << ", sample " << i;
    }

    // The signal through `mono` in place, and through `stereo` on two equal
    // lanes, which must both be the mono road sample for sample.
    inline void expectStereoIsMono (AnyChain& mono, AnyChain& stereo, std::vector<float>& signal, const std::string& where)
    {
        auto left = signal, right = signal;
        mono.mono (signal.data(), (int) signal.size());
        stereo.stereo (left.data(), right.data(), (int) signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
        {
            ASSERT_EQ (left[i], signal[i]) << where << ", sample " << i;
            ASSERT_EQ (right[i], signal[i]) << where << ", sample " << i;
        }
    }

    // Two chains of one class run apart: `first` takes the signal in two
    // halves while `second` plays `other` in between, which `first` must not
    // hear: it gives what a chain left alone gives.
    template <class Maker>
    void expectSeparateStates (const Maker& make, int exponent, const Tables& tables, const std::vector<float>& signal,
                               std::vector<float> other, const std::string& where)
    {
        auto alone = make(), first = make(), second = make();
        for (auto* p : { alone.get(), first.get(), second.get() })
            p->prepare (exponent, tables);
        const int half = (int) signal.size() / 2;
        auto a = signal, b = signal;
        alone->mono (a.data(), half);
        alone->mono (a.data() + half, (int) a.size() - half);
        first->mono (b.data(), half);
        second->mono (other.data(), (int) other.size());
        first->mono (b.data() + half, (int) b.size() - half);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (b[i], a[i]) << where << ", sample " << i;
    }

    // At 1x and 8x: two chains of one class run apart, and on equal lanes
    // the stereo road is the mono road; signal (n, level) is the family's.
    template <class Maker, class Signal>
    void expectApartAndStereoIsMono (const Maker& make, const Tables& tables, Signal&& signal)
    {
        for (int exponent : { 0, 3 })
        {
            const auto where = "x" + std::to_string (1 << exponent);
            expectSeparateStates (make, exponent, tables, signal (600, 1.0f), signal (300, 3.0f), where);
            auto mono = make(), stereo = make();
            mono->prepare (exponent, tables);
            stereo->prepare (exponent, tables);
            auto x = signal (600, 1.0f);
            expectStereoIsMono (*mono, *stereo, x, where);
        }
    }

    // Two chains of one circuit that differ only in their make-up gains, at
    // 2x on the tables: each output over its own make-up is the other's, and
    // its energy passes minEnergy (a silent pair would prove nothing).
    inline void expectEqualPastMakeUps (AnyChain& a, float makeUpA, AnyChain& b, float makeUpB, const Tables& tables,
                                        std::vector<float> x, double minEnergy, const std::string& where)
    {
        a.prepare (1, tables);
        b.prepare (1, tables);
        auto y = x;
        a.mono (x.data(), (int) x.size());
        b.mono (y.data(), (int) y.size());
        double sum = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double ya = (double) x[i] / (double) makeUpA, yb = (double) y[i] / (double) makeUpB;
            ASSERT_NEAR (ya, yb, 1.0e-6 * std::abs (ya) + 1.0e-9) << where << ", sample " << i;
            sum += ya * ya;
        }
        EXPECT_GT (sum, minEnergy) << where;
    }

    inline double energy (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float v : x)
            sum += (double) v * v;
        return sum;
    }

    // A recipe's one sub-sample step, made ready at a rate and exponent.
    using Step = std::function<void (double&)>;

    // One chain of a family as a row of the chain suites: its maker at the
    // family's knobs, the recipe it must equal on linear tables, the family's
    // drive, and the family's tolerances.
    struct ChainRow
    {
        std::string name;
        std::function<std::unique_ptr<AnyChain>()> chain;
        std::function<Step (float rate, int exponent)> recipe;
        Chirp drive;
        float level;      // of the drive against the recipe
        float makeUp;     // the chain's output gain past the recipe, in float
        int blockLength;  // the chain's blocks (the ramps restart at each)
        double relative;  // of the expected peak
        double floor;     // the expected peak must pass it
        bool curvedLanes; // the lanes' checks on curved tables (else linear)
        float laneLevel;  // of the drive in the lanes' checks
        // Silence in gives silence out (false where the lanes' tables leave a
        // triode's rest away from the offset the chain takes off).
        bool silenceIsSilent = true;

        std::vector<float> signal (int n, float l) const { return chirp (n, l, drive); }
    };

    // A recipe maker from a family's recipe object: make () gives it, prepare
    // (recipe, rate, exponent) designs it, and its step (x) is the Step.
    template <class Make, class Prepare>
    std::function<Step (float, int)> recipeOf (Make make, Prepare prepare)
    {
        return [make, prepare] (float rate, int exponent) {
            std::shared_ptr<typename decltype (make())::element_type> r = make();
            prepare (*r, rate, exponent);
            return Step ([r] (double& x) { r->step (x); });
        };
    }

    inline void PrintTo (const ChainRow& row, std::ostream* os) { *os << row.name; }

    inline std::string rowName (const ChainRow& row, int exponent) { return row.name + "_x" + std::to_string (1 << exponent); }
}

// The suites over every tube-table chain: each family instantiates them with
// its rows (TEST_P in TubeTableChainSuiteTest.cpp).
class TubeTableChainRecipe : public ::testing::TestWithParam<std::tuple<TubeTableTest::ChainRow, int>>
{
public:
    static std::string name (const ::testing::TestParamInfo<ParamType>& info)
    {
        return TubeTableTest::rowName (std::get<0> (info.param), std::get<1> (info.param));
    }
};

class TubeTableChainLanes : public ::testing::TestWithParam<TubeTableTest::ChainRow>
{
public:
    static std::string name (const ::testing::TestParamInfo<ParamType>& info) { return info.param.name; }
};

// A family's rows into both suites, the recipes at 1x and 4x.
#define FDEK_TUBE_TABLE_CHAIN_ROWS(family, rows)                                                                                       \
    INSTANTIATE_TEST_SUITE_P (family, TubeTableChainRecipe, ::testing::Combine (::testing::ValuesIn (rows), ::testing::Values (0, 2)), \
                              TubeTableChainRecipe::name);                                                                             \
    INSTANTIATE_TEST_SUITE_P (family, TubeTableChainLanes, ::testing::ValuesIn (rows), TubeTableChainLanes::name)
