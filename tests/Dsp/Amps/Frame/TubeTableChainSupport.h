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
    };

    inline std::vector<float> chirp (int n, float level, const Chirp& c)
    {
        std::vector<float> x ((size_t) n);
        std::uint32_t seed = c.seed;
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.2;
            const double t = (double) i / (double) chainRate;
            x[(size_t) i] = (float) (level * (std::sin (2.0 * 3.14159265358979 * (c.startHz + c.sweep * t) * t) + noise));
        }
        return x;
    }

    // A recipe's stage at its knobs, designed at the rate.
    template <class Stage>
    void prepareStage (Stage& s, float rate)
    {
        s.setSampleRate (rate);
        s.reset();
        s.update();
    }

    // Every chain of a family behind one face; Knobs are the family's.
    template <class Knobs>
    struct ChainProbe
    {
        virtual ~ChainProbe() = default;
        virtual void prepare (int exponent, const Tables& t, const Knobs& k) = 0;
        void prepare (int exponent, const Tables& t) { prepare (exponent, t, Knobs {}); }
        virtual void mono (float* x, int n) = 0;
        virtual void stereo (float* l, float* r, int n) = 0;
        // The left lane's feedback memory; 0 for a chain that has none.
        virtual double feedback() const = 0;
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
    template <class Knobs>
    void expectStereoIsMono (ChainProbe<Knobs>& mono, ChainProbe<Knobs>& stereo, std::vector<float>& signal,
                             const std::string& where)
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
    template <class Knobs>
    void expectSeparateStates (const ProbeMaker<Knobs>& make, int exponent, const Tables& tables, const std::vector<float>& signal,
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
    template <class Knobs, class Signal>
    void expectApartAndStereoIsMono (const ProbeMaker<Knobs>& make, const Tables& tables, Signal&& signal)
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

    inline double energy (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float v : x)
            sum += (double) v * v;
        return sum;
    }
}
