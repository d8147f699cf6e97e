#pragma once

// One face over the polynomial stages of a response test (the Lattora and
// Cinnabrix stages), whatever knobs each has, and the response check they
// all take: the measured digital response against an analog prototype at
// the warped frequency (StageTestSupport.h).

#include "Dsp/Amps/Frame/StageTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace StageTest
{
    // Knob positions; each goes only to a stage that has that knob.
    struct ProbeKnobs
    {
        double gain, low, mid, high, presence, master;
    };

    template <class S, class = void>
    struct HasElementList : std::false_type
    { };
    template <class S>
    struct HasElementList<S, std::void_t<decltype (std::declval<const S&>().getElements ((double*) nullptr))>> : std::true_type
    { };

    FDEK_STAGE_TEST_HAS (HasMatchedDesign, usesMatchedDesignAtBaseRates());

    // The knobs a stage has, from any positions named gain, low, mid, high,
    // presence and master: one line of every family with those names.
    template <class Stage, class Knobs>
    void setKnobsItHas (Stage& stage, const Knobs& k)
    {
        if constexpr (HasSetLow<Stage>::value)
        {
            stage.setLow ((float) k.low);
            stage.setMid ((float) k.mid);
            stage.setHigh ((float) k.high);
        }
        if constexpr (HasSetGain<Stage>::value)
            stage.setGain ((float) k.gain);
        if constexpr (HasSetPresence<Stage>::value)
            stage.setPresence ((float) k.presence);
        if constexpr (HasSetMaster<Stage>::value)
            stage.setMaster ((float) k.master);
    }

    //==========================================================================
    // What a tube-table family's network tests ask of each of its stages,
    // whatever knobs a stage has. Knobs are the family's positions; the
    // family's Route says how they reach a stage (`template <class Stage>
    // static void set (Stage&, const Knobs&)`) and, where its tests count
    // them, how many a stage takes (`template <class Stage> static constexpr
    // int knobs()`). A family is then one Route, not a probe of its own.
    template <class Knobs>
    struct NetworkProbe
    {
        virtual ~NetworkProbe() = default;
        virtual int order() const = 0;
        virtual int knobs() const = 0;               // 0 where the family's Route does not count them
        virtual bool matchedAtBaseRates() const = 0; // false for a stage without a matched design
        virtual void set (const Knobs&) = 0;
        virtual void prepare (float rate) = 0; // rate, reset, first design, the ramp started
        virtual void analog (double* den, double* num) = 0;
        virtual void elements (double* values) = 0; // the pot parts in ohms, where a stage lists them
        virtual void step (double& x) = 0;
    };

    template <class Route, class Stage, class = void>
    struct RouteCounts : std::false_type
    { };
    template <class Route, class Stage>
    struct RouteCounts<Route, Stage, std::void_t<decltype (Route::template knobs<Stage>())>> : std::true_type
    { };

    template <class Knobs, class Route, class Stage>
    struct NetworkStageProbe final : NetworkProbe<Knobs>
    {
        Stage stage;

        int order() const override { return Stage::order; }
        int knobs() const override
        {
            if constexpr (RouteCounts<Route, Stage>::value)
                return Route::template knobs<Stage>();
            else
                return 0;
        }
        bool matchedAtBaseRates() const override
        {
            if constexpr (HasMatchedDesign<Stage>::value)
                return stage.usesMatchedDesignAtBaseRates();
            else
                return false;
        }
        void set (const Knobs& k) override { Route::set (stage, k); }
        void prepare (float rate) override
        {
            stage.setSampleRate (rate);
            stage.reset();
            stage.update();
            stage.startCoefficientRamp();
        }
        void analog (double* den, double* num) override { stage.getAnalogCoefficients (den, num); }
        void elements (double* values) override
        {
            if constexpr (HasElementList<Stage>::value)
                stage.getElements (values);
        }
        void step (double& x) override { stage.processMono (x); }
    };

    // A family's probes: Family::Probe the face, Family::probe<Stage>() a
    // maker for a table row.
    template <class Knobs, class Route>
    struct NetworkFamily
    {
        using Probe = NetworkProbe<Knobs>;
        using Maker = std::function<std::unique_ptr<Probe>()>;

        template <class Stage>
        static Maker probe()
        {
            return [] { return std::make_unique<NetworkStageProbe<Knobs, Route, Stage>>(); };
        }
    };

    //==========================================================================
    struct StageProbe
    {
        virtual ~StageProbe() = default;
        virtual int order() const = 0;
        virtual void prepare (float rate, const ProbeKnobs& knobs) = 0; // rate, positions, reset, first design
        virtual void analog (double* den, double* num) const = 0;
        virtual void elements (double* e) const = 0; // the stage's elements in its own order, where it lists them
        virtual void step (double& x) = 0;
    };

    template <class Stage>
    struct Probe final : StageProbe
    {
        Stage stage;

        static constexpr bool ramped = HasRamp<Stage>::value;

        int order() const override { return Stage::order; }

        void prepare (float rate, const ProbeKnobs& k) override
        {
            stage.setSampleRate (rate);
            setKnobsItHas (stage, k);
            stage.reset();
            stage.update();
            if constexpr (ramped)
                stage.startCoefficientRamp();
        }

        void analog (double* den, double* num) const override { stage.getAnalogCoefficients (den, num); }

        void elements (double* e) const override
        {
            if constexpr (HasElementList<Stage>::value)
                stage.getElements (e);
        }

        void step (double& x) override { stage.processMono (x); }
    };

    using ProbeMaker = std::function<std::unique_ptr<StageProbe>()>;

    template <class Stage>
    ProbeMaker probe()
    {
        return [] { return std::make_unique<Probe<Stage>>(); };
    }

    // H(s) written out apart from the stage, given its elements (e) at the knobs.
    using ClosedForm = std::function<Complex (const double* e, Complex s)>;

    // A new stage at fs and the knobs: its measured response against the
    // closed form, or against its own polynomials where there is none.
    inline void expectResponseAtRate (const ProbeMaker& make, double fs, const ProbeKnobs& knobs, const std::vector<double>& frequencies,
                                      const ClosedForm& closedForm, const std::string& where)
    {
        auto stage = make();
        stage->prepare ((float) fs, knobs);
        double den[7], num[7], e[8];
        stage->analog (den, num);
        stage->elements (e);
        const auto prototype = closedForm ? Prototype ([&] (Complex s) { return closedForm (e, s); }) : polynomials (den, num, stage->order());
        expectStageMatches ([&] (double& x) { stage->step (x); }, den, fs, frequencies, prototype, doubleStage, where);
    }
}
