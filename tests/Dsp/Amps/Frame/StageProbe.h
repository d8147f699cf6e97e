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

        static constexpr bool hasTone = HasSetLow<Stage>::value;
        static constexpr bool hasGain = HasSetGain<Stage>::value;
        static constexpr bool hasPresence = HasSetPresence<Stage>::value;
        static constexpr bool hasMaster = HasSetMaster<Stage>::value;
        static constexpr bool ramped = HasRamp<Stage>::value;

        int order() const override { return Stage::order; }

        void prepare (float rate, const ProbeKnobs& k) override
        {
            stage.setSampleRate (rate);
            if constexpr (hasTone)
            {
                stage.setLow ((float) k.low);
                stage.setMid ((float) k.mid);
                stage.setHigh ((float) k.high);
            }
            if constexpr (hasGain)
                stage.setGain ((float) k.gain);
            if constexpr (hasPresence)
                stage.setPresence ((float) k.presence);
            if constexpr (hasMaster)
                stage.setMaster ((float) k.master);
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
