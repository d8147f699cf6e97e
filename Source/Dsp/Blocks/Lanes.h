#pragma once

// Lanes: the channels a chain runs side by side, so that a chain's step is
// written once and compiled for mono (one lane) and stereo (two lanes).
//
//   Lanes<N>       one sample of each of N lanes (double), in place
//                  (Lanes<2>::of (left, right) over the caller's samples):
//                    x *= gain;                      every lane times a gain
//                    x.map (curve);                  every lane through a function
//                    x.through (stage, args...);     the stage's own lane form
//                                                    stage.process (x, args...), or its
//                                                    processMono (x[0], args...) /
//                                                    processStereo (x[0], x[1], args...),
//                                                    or processSample / processStereoSample
//                  A stage of our own takes the lanes itself:
//                  template <int N> void process (Lanes<N> x, ...) noexcept.
//   LaneBlock<N>   a run of double sub-samples of each of N lanes, in place,
//                  with the operations chains use on it (*=, through), each
//                  over the whole run: a step written over any lane type
//                  (template <class X> void step (X x)) runs a sample at a
//                  time on Lanes<N> and stage by stage on LaneBlock<N>, with
//                  the same operations in the same order per stage
//   BlockLanes<N>  a block of float samples of each of N lanes, in place:
//                    x.through (stage);              stage.process (x) where a stage
//                                                    has that, else its processMonoBlock /
//                                                    processStereoBlock, else its
//                                                    processMono / processStereo (float*, int)
//
// N is a compile-time constant, so a step over Lanes<N> compiles to what the
// hand-written mono and stereo steps were: no loops left, no virtual calls
// (the stage calls are qualified with the stage's own type; chains hold their
// stages as members, whose type is their dynamic type).
//
//   template <int N>
//   void step (Lanes<N> x) noexcept
//   {
//       x.through (toneStack);
//       x *= drive;
//       x.map ([this] (double v) { return curve.lookup (v); });
//   }

#include <type_traits>
#include <utility>

template <int N>
struct Lanes
{
    static_assert (N == 1 || N == 2, "one lane (mono) or two (stereo)");
    static constexpr int count = N;

    // The lanes are the caller's samples (the sub-samples of the oversampling
    // loop), not a copy: the step compiles to what steps on double& left,
    // double& right did. (Packing both lanes side by side in an array lets
    // GCC 12 vectorise a pair of (double) (float) roundings into nothing;
    // see FloatRounding.h.)
    double* v[N];

    static Lanes of (double& sample) noexcept
    {
        static_assert (N == 1, "one sample for one lane");
        return { { &sample } };
    }

    static Lanes of (double& left, double& right) noexcept
    {
        static_assert (N == 2, "two samples for two lanes");
        return { { &left, &right } };
    }

    // Lanes over N values side by side (a stage's per-lane state or temporaries).
    static Lanes over (double* values) noexcept
    {
        Lanes x {};
        for (int i = 0; i < N; ++i)
            x.v[i] = values + i;
        return x;
    }

    double& operator[] (int lane) const noexcept { return *v[lane]; }

    const Lanes& operator*= (double gain) const noexcept
    {
        for (int i = 0; i < N; ++i)
            *v[i] *= gain;
        return *this;
    }

    template <class Function>
    void map (Function&& f) const noexcept
    {
        for (int i = 0; i < N; ++i)
            *v[i] = f (*v[i]);
    }

    // Through a stage, in the first form it has of: process (Lanes<N>,
    // args...) (our own lane-generic stages), processMono (double&, args...) /
    // processStereo (double&, double&, args...) (the ModuleBase forms),
    // processSample / processStereoSample (the CommonBase forms).
    template <class Stage, class... Args>
    void through (Stage& stage, Args&&... args) const noexcept;
};

namespace LanesDetail
{
    template <class Void, class Stage, class... Args>
    struct HasLaneForm : std::false_type
    {
    };

    template <class Stage, class... Args>
    struct HasLaneForm<std::void_t<decltype (std::declval<Stage&>().process (std::declval<Args>()...))>, Stage, Args...>
        : std::true_type
    {
    };

    template <class Void, class Stage, class... Args>
    struct HasModuleForm : std::false_type
    {
    };

    template <class Stage, class... Args>
    struct HasModuleForm<std::void_t<decltype (std::declval<Stage&>().processMono (std::declval<double&>(), std::declval<Args>()...))>,
                         Stage, Args...> : std::true_type
    {
    };

    template <class Stage, class = void>
    struct HasBlockForm : std::false_type
    {
    };

    template <class Stage>
    struct HasBlockForm<Stage, std::void_t<decltype (std::declval<Stage&>().processMonoBlock ((float*) nullptr, 0))>>
        : std::true_type
    {
    };
}

template <int N>
template <class Stage, class... Args>
inline void Lanes<N>::through (Stage& stage, Args&&... args) const noexcept
{
    using S = std::remove_const_t<Stage>;
    if constexpr (LanesDetail::HasLaneForm<void, S, Lanes<N>, Args...>::value)
    {
        stage.S::process (*this, std::forward<Args> (args)...);
    }
    else if constexpr (LanesDetail::HasModuleForm<void, S, Args...>::value)
    {
        if constexpr (N == 1)
            stage.S::processMono (*v[0], std::forward<Args> (args)...);
        else
            stage.S::processStereo (*v[0], *v[1], std::forward<Args> (args)...);
    }
    else
    {
        static_assert (sizeof...(Args) == 0, "the sample forms take no arguments");
        if constexpr (N == 1)
            stage.S::processSample (*v[0]);
        else
            stage.S::processStereoSample (*v[0], *v[1]);
    }
}

template <int N>
struct LaneBlock
{
    static_assert (N == 1 || N == 2, "one lane (mono) or two (stereo)");
    static constexpr int count = N;

    double* v[N];
    int length;

    // The lanes at sub-sample k.
    Lanes<N> at (int k) const noexcept
    {
        Lanes<N> x {};
        for (int i = 0; i < N; ++i)
            x.v[i] = v[i] + k;
        return x;
    }

    const LaneBlock& operator*= (double gain) const noexcept
    {
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < length; ++k)
                v[i][k] *= gain;
        return *this;
    }

    // The stage's own run form (process (LaneBlock<N>)) where it has one,
    // else its lane form (Lanes<N>::through), one sub-sample after the
    // other: the loop carries only this stage's memory from one to the next.
    template <class Stage, class... Args>
    void through (Stage& stage, Args&... args) const noexcept
    {
        using S = std::remove_const_t<Stage>;
        if constexpr (sizeof...(Args) == 0 && LanesDetail::HasLaneForm<void, S, LaneBlock<N>>::value)
            stage.S::process (*this);
        else
            for (int k = 0; k < length; ++k)
                at (k).through (stage, args...);
    }
};

template <int N>
struct BlockLanes
{
    static_assert (N == 1 || N == 2, "one lane (mono) or two (stereo)");
    static constexpr int count = N;

    float* lanes[N];
    int numSamples;

    // The first N of a left and a right buffer.
    static BlockLanes of (float* left, float* right, int numSamples) noexcept
    {
        if constexpr (N == 1)
            return { { left }, numSamples };
        else
            return { { left, right }, numSamples };
    }

    float* operator[] (int lane) const noexcept { return lanes[lane]; }

    // The right lane, or null in mono (for calls that take a null right channel as mono).
    float* rightOrNull() const noexcept
    {
        if constexpr (N == 1)
            return nullptr;
        else
            return lanes[1];
    }

    // The same lanes over another stretch of samples.
    BlockLanes offset (int start, int length) const noexcept
    {
        BlockLanes b = *this;
        for (int i = 0; i < N; ++i)
            b.lanes[i] += start;
        b.numSamples = length;
        return b;
    }

    template <class Stage>
    void through (Stage& stage) const noexcept
    {
        using S = std::remove_const_t<Stage>;
        if constexpr (LanesDetail::HasLaneForm<void, S, BlockLanes>::value)
        {
            stage.S::process (*this);
        }
        else if constexpr (LanesDetail::HasBlockForm<S>::value)
        {
            if constexpr (N == 1)
                stage.S::processMonoBlock (lanes[0], numSamples);
            else
                stage.S::processStereoBlock (lanes[0], lanes[1], numSamples);
        }
        else
        {
            if constexpr (N == 1)
                stage.S::processMono (lanes[0], numSamples);
            else
                stage.S::processStereo (lanes[0], lanes[1], numSamples);
        }
    }
};
