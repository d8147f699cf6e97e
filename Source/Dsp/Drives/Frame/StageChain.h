#pragma once

// StageChain: a pedal of the drive engine frame (DriveEngine.h) as one row
// of data: its family (the drive knob's key), its circuit stages in signal
// order, which of them read a device table (oversampled), its three knobs
// (Drive, Tone, Level: each the stage it turns and how) and the factor its
// output is scaled by, where it has one. The chain's stages(), its table
// stages and its knob rows all follow from the row, so a pedal is written
// once and every pedal runs the same code.
//
//   using P = StageChain<Overdrives, StagesOf<Gain, Diode, Tone>, TablesAt<1>,
//                        KnobOf<0, gainIndex>, KnobOf<2, toneIndex>, KnobOf<2, levelIndex>>;
//
// A knob turns a stage's knob (KnobOf), the pre-clipping filter inside an
// oversampled diode stage (PreClipperKnobOf), a volume stage's target gain
// at a factor of the knob (VolumeOf, the factor in thousandths), or several
// of these in order (TurnsAll). Factors are given in thousandths because a
// float cannot be a template argument; n / 1000.0f is the float nearest to
// the decimal, as the literal would be.

#include "Dsp/Drives/Frame/CircuitStage.h"

#include <array>
#include <cstddef>
#include <tuple>

template <class... Stages>
struct StagesOf
{
    using List = std::tuple<Stages...>;
};

template <std::size_t... positions>
struct TablesAt
{ };

// The drive knob's key per family; Tone and Level are every pedal's.
struct Overdrives
{
    static constexpr const char* drive = "Overdrive";
};
struct Distortions
{
    static constexpr const char* drive = "Distortion";
};
struct Fuzzes
{
    static constexpr const char* drive = "Fuzz";
};

template <std::size_t stage, int index>
struct KnobOf
{
    template <class Chain>
    static void turn (Chain& c, float v) noexcept
    {
        c.template at<stage>().setKnob (index, v);
    }
};

template <std::size_t stage, int index>
struct PreClipperKnobOf
{
    template <class Chain>
    static void turn (Chain& c, float v) noexcept
    {
        c.template at<stage>().setPreClipperKnob (index, v);
    }
};

template <std::size_t stage, int factorMilli>
struct VolumeOf
{
    static constexpr float factor = (float) factorMilli / 1000.0f;

    template <class Chain>
    static void turn (Chain& c, float v) noexcept
    {
        c.template at<stage>().setTargetGain (factor * v);
    }
};

template <class... Turns>
struct TurnsAll
{
    template <class Chain>
    static void turn (Chain& c, float v) noexcept
    {
        (Turns::turn (c, v), ...);
    }
};

namespace StageChainDetail
{
    // The output factor as the frame looks for it (DriveEngine.h): a member
    // only where the pedal has one (0 = none).
    template <int factorMilli>
    struct OutputFactor
    {
        static constexpr float outputFactor = (float) factorMilli / 1000.0f;
    };
    template <>
    struct OutputFactor<0>
    { };
}

template <class Family, class Stages, class Tables, class Drive, class Tone, class Level, int outputMilli = 0>
struct StageChain;

template <class Family, class... Stages, std::size_t... tables, class Drive, class Tone, class Level, int outputMilli>
struct StageChain<Family, StagesOf<Stages...>, TablesAt<tables...>, Drive, Tone, Level, outputMilli>
    : StageChainDetail::OutputFactor<outputMilli>
{
    std::tuple<Stages...> list;

    template <std::size_t i>
    auto& at() noexcept
    {
        return std::get<i> (list);
    }

    // A stage by its type, where the chain has one of that type.
    template <class S>
    S& stage() noexcept
    {
        return std::get<S> (list);
    }

    auto stages() noexcept
    {
        return std::apply ([] (auto&... s) { return std::tie (s...); }, list);
    }
    auto tableStages() noexcept { return std::tie (std::get<tables> (list)...); }
    // The first table stage: the pedal's oversampled diode stage.
    auto& oversampled() noexcept { return std::get<std::get<0> (std::array<std::size_t, sizeof...(tables)> { tables... })> (list); }

    static constexpr auto knobRows() noexcept
    {
        using R = DriveKnobs<StageChain>;
        return std::array {
            R::knob (Family::drive, &Drive::template turn<StageChain>),
            R::knob ("Tone", &Tone::template turn<StageChain>),
            R::knob ("Level", &Level::template turn<StageChain>),
        };
    }
};
