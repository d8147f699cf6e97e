#pragma once

// The rows the swept pedal filters share (the wahs, the envelope filter):
// the pedal and its follower, in stored order after the rows an engine puts
// before them. Only the follower's times reach the engine at a request; the
// rest is read at each block.

#include "Dsp/Effects/Frame/EffectEngine.h"

#include <array>

namespace PedalFilterRows
{
    inline constexpr int numRows = 9;

    // followerTimes: the design the attack and release rows make heard.
    template <class Target>
    constexpr std::array<ParameterRow<Target>, numRows> rows (typename ParameterRow<Target>::Design followerTimes) noexcept
    {
        using Rows = EffectRows<Target>;
        auto out = Rows::table ({
            Rows::toggle ("SweepDownOn", "Sweep Down"),
            Rows::toggle ("LinkOn", "LR Envelope Link"),
            Rows::knob ("PedalPos", "PEDAL", 0.0f),
            Rows::knob ("Range", "RANGE"),
            Rows::knob ("Q", "Q"),
            Rows::knob ("EnvAmount", "AMOUNT", 0.0f),
            Rows::knob ("EnvAttack", "ATTACK", 0.2f),
            Rows::knob ("EnvRelease", "RELEASE"),
            Rows::knob ("Level", "LEVEL"),
        });
        out[(size_t) ParameterRows::at (out, "EnvAttack")].design = followerTimes;
        out[(size_t) ParameterRows::at (out, "EnvRelease")].design = followerTimes;
        return out;
    }

    // The index constants of the pedal's rows, after `first` rows of the engine's own.
    template <int first>
    struct Indices
    {
        static constexpr auto pedal = rows<EffectEngine> (nullptr);
        static constexpr int sweepDownOn = first + ParameterRows::at (pedal, "SweepDownOn");
        static constexpr int linkOn = first + ParameterRows::at (pedal, "LinkOn");
        static constexpr int pedalPos = first + ParameterRows::at (pedal, "PedalPos");
        static constexpr int range = first + ParameterRows::at (pedal, "Range");
        static constexpr int q = first + ParameterRows::at (pedal, "Q");
        static constexpr int envAmount = first + ParameterRows::at (pedal, "EnvAmount");
        static constexpr int envAttack = first + ParameterRows::at (pedal, "EnvAttack");
        static constexpr int envRelease = first + ParameterRows::at (pedal, "EnvRelease");
        static constexpr int level = first + ParameterRows::at (pedal, "Level");
    };

    // An engine's rows: its own, then the pedal's (no key used twice).
    template <class Target, std::size_t N>
    constexpr std::array<ParameterRow<Target>, N + numRows> after (const std::array<ParameterRow<Target>, N>& own,
                                                                   typename ParameterRow<Target>::Design followerTimes) noexcept
    {
        std::array<ParameterRow<Target>, N + numRows> out {};
        const auto pedal = rows<Target> (followerTimes);
        for (std::size_t i = 0; i < N; ++i)
            out[i] = own[i];
        for (std::size_t i = 0; i < (std::size_t) numRows; ++i)
            out[N + i] = pedal[i];
        return EffectRows<Target>::unique (out);
    }
}
