#pragma once

// StageList: a chain's stages named once, for the lifecycle calls to walk.
//
// A chain keeps its stages as named members (its step reads best that way)
// and lists them once, as references:
//
//   auto stages() noexcept { return std::tie (inputHighpass, toneStack, triode, master); }
//
// (an array of stages, built-in or std::array, counts as its elements, a
// section with a stages() list of its own as its stages) and each lifecycle call makes the one call on every stage of the list that
// has it, in list order:
//
//   StageList::clearState (stages())            stage.clearState()
//   StageList::initialise (stages())            stage.initialise()
//   StageList::update (stages())                stage.update()
//   StageList::setSampleRate (stages(), rate)   stage.setSampleRate (rate)
//   StageList::startCoefficientRamps (stages()) stage.startCoefficientRamp()
//   StageList::forEach (stages(), call)         call (stage), e.g. a chain that
//                                               runs whole blocks stage by stage
//
// So a stage's class says what each lifecycle step means for it: a stage
// that has no state, no ramps or nothing to design simply lacks the call. A
// block whose own calls mean something else in a chain (a filter whose
// initialise would zero its fixed design, a smoother whose ramp starts on
// update) goes into the list through a small adapter that gives it the
// chain's meaning (ChannelCoreBlocks.h has those of the channel cores).
// The calls are qualified with the stage's own type: no virtual dispatch.

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace StageListDetail
{
    template <class S, class = void>
    struct HasClearState : std::false_type
    { };
    template <class S>
    struct HasClearState<S, std::void_t<decltype (std::declval<S&>().clearState())>> : std::true_type
    { };

    template <class S, class = void>
    struct HasInitialise : std::false_type
    { };
    template <class S>
    struct HasInitialise<S, std::void_t<decltype (std::declval<S&>().initialise())>> : std::true_type
    { };

    template <class S, class = void>
    struct HasUpdate : std::false_type
    { };
    template <class S>
    struct HasUpdate<S, std::void_t<decltype (std::declval<S&>().update())>> : std::true_type
    { };

    template <class S, class = void>
    struct HasSampleRate : std::false_type
    { };
    template <class S>
    struct HasSampleRate<S, std::void_t<decltype (std::declval<S&>().setSampleRate (1.0f))>> : std::true_type
    { };

    template <class S, class = void>
    struct HasRamp : std::false_type
    { };
    template <class S>
    struct HasRamp<S, std::void_t<decltype (std::declval<S&>().startCoefficientRamp())>> : std::true_type
    { };

    // A std::array of stages is walked like a built-in array: left to the
    // last branch of visit() it would be one stage with none of the calls,
    // and every element would silently miss its rate, clear and design.
    template <class S>
    struct IsStdArray : std::false_type
    { };
    template <class T, std::size_t N>
    struct IsStdArray<std::array<T, N>> : std::true_type
    { };

    template <class S, class = void>
    struct HasStages : std::false_type
    { };
    template <class S>
    struct HasStages<S, std::void_t<decltype (std::declval<S&>().stages())>> : std::true_type
    { };
}

namespace StageList
{
    // Calls call (stage) for every stage of the list, in order. An array in
    // the list (built-in or std::array) counts as its elements, a section (a stage with a stages()
    // list of its own) as its stages.
    template <class Tuple, class Call>
    void forEach (Tuple&& stages, Call&& call);
}

namespace StageListDetail
{
    template <class Stage, class Call>
    void visit (Stage& stage, Call& call)
    {
        if constexpr (std::is_array_v<Stage> || IsStdArray<std::remove_cv_t<Stage>>::value)
        {
            for (auto& element : stage)
                visit (element, call);
        }
        else if constexpr (HasStages<Stage>::value)
        {
            StageList::forEach (stage.stages(), call);
        }
        else
        {
            call (stage);
        }
    }
}

namespace StageList
{
    template <class Tuple, class Call>
    void forEach (Tuple&& stages, Call&& call)
    {
        std::apply ([&call] (auto&... s) { (StageListDetail::visit (s, call), ...); }, stages);
    }

    template <class Tuple>
    void clearState (Tuple&& stages)
    {
        StageList::forEach (stages, [] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasClearState<S>::value)
                s.S::clearState();
        });
    }

    template <class Tuple>
    void initialise (Tuple&& stages)
    {
        StageList::forEach (stages, [] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasInitialise<S>::value)
                s.S::initialise();
        });
    }

    template <class Tuple>
    void update (Tuple&& stages)
    {
        StageList::forEach (stages, [] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasUpdate<S>::value)
                s.S::update();
        });
    }

    template <class Tuple>
    void setSampleRate (Tuple&& stages, float rate)
    {
        StageList::forEach (stages, [rate] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasSampleRate<S>::value)
                s.S::setSampleRate (rate);
        });
    }

    template <class Tuple>
    void startCoefficientRamps (Tuple&& stages)
    {
        StageList::forEach (stages, [] (auto& s) {
            using S = std::decay_t<decltype (s)>;
            if constexpr (StageListDetail::HasRamp<S>::value)
                s.S::startCoefficientRamp();
        });
    }
}
