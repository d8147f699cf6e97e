#pragma once

// The words the effect engines write their parameter rows in (ParameterRow):
// small functions that make a row, and ones that say what it drives. An
// engine lists its rows once, in stored order,
//
//     static constexpr auto rows = Rows::engine ({
//         Rows::design<&Volume::computeGain> (Rows::knob ("Level", "Level", 1.0f)),
//     });
//
// after the on/off switch, which engine() puts at row 0 for every engine
// (none lists it itself). Its ParameterSpec array and index constants come
// from that list (ParameterRows::specsOf, ParameterRows::at); a key used
// twice does not compile. The frame (EffectEngine) delivers a value
// through its row: a setter at once where the value is stored, or at the
// start of the next block after a request; then, at the request, the
// row's design.
//
// A setter is a member `void (float value)` and a design a member `void ()`
// of the engine or of a base of it, named by pointer: the rows are written
// inside the engine's class, where a pointer to a member declared above may
// be taken but the class cannot yet be used (the calls are made later, by
// ParameterRows::setWith and ParameterRows::run).

#include "Dsp/Base/ParameterRow.h"

#include <array>
#include <cstddef>

namespace EffectKnobs
{
    // The position of a level knob whose gain is 2 (32^x - 1) / 31 where
    // that gain is 1: log (16.5) / log (32).
    inline constexpr float logPotUnity = 0.808878839f;
}

namespace EffectRowChecks
{
    // Not a constant expression: a table with two rows of one key does not compile.
    inline void twoRowsShareAKey() noexcept { }
}

template <class Target>
struct EffectRows
{
    using Row = ParameterRow<Target>;

    // The frame's on/off switch: on unless the engine starts off.
    static constexpr Row onBypass (const char* label = "On", float defaultValue = 1.0f) noexcept
    {
        return { { "OnBypass", ParameterKind::toggle, 0, defaultValue, -1, label } };
    }

    static constexpr Row toggle (const char* key, const char* label, float defaultValue = 0.0f) noexcept
    {
        return { { key, ParameterKind::toggle, 0, defaultValue, -1, label } };
    }

    static constexpr Row knob (const char* key, const char* label, float defaultValue = 0.5f,
                               const char* unit = nullptr) noexcept
    {
        return { { key, ParameterKind::continuous, 0, defaultValue, -1, label, unit } };
    }

    // A choice of the steps its comma-separated texts name.
    static constexpr Row choice (const char* key, const char* label, const char* choices, float defaultValue = 0.0f,
                                 const char* unit = nullptr) noexcept
    {
        return { { key, ParameterKind::choice, ParameterRows::choiceCount (choices) - 1, defaultValue, -1, label, unit,
                   choices } };
    }

    // The setter runs where the value is stored (any thread: atomics only).
    template <auto Setter>
    static constexpr Row setAtOnce (Row row) noexcept
    {
        row.setter = &ParameterRows::setWith<Target, Setter>;
        row.applies = ParameterApplies::atOnce;
        return row;
    }

    // The setter runs at the start of the next block after a request, on
    // the audio thread, with the stored value.
    template <auto Setter>
    static constexpr Row setAtBlockStart (Row row) noexcept
    {
        row.setter = &ParameterRows::setWith<Target, Setter>;
        row.applies = ParameterApplies::blockStart;
        return row;
    }

    // At the start of the next block after a request (after the setter):
    // the design that makes the stored value heard.
    template <auto Design>
    static constexpr Row design (Row row) noexcept
    {
        row.design = &ParameterRows::run<Target, Design>;
        return row;
    }

    // An engine's rows in index order.
    template <std::size_t N>
    static constexpr std::array<Row, N> table (const Row (&rows)[N]) noexcept
    {
        std::array<Row, N> out {};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = rows[i];
        return out;
    }

    // An engine's rows in index order after the on/off switch (row 0). The
    // switch's own row is the frame's unless the engine names it (a label
    // or a default of its own).
    template <std::size_t N>
    static constexpr std::array<Row, N + 1> engine (const Row (&rows)[N], Row onOff = onBypass()) noexcept
    {
        std::array<Row, N + 1> out {};
        out[0] = onOff;
        for (std::size_t i = 0; i < N; ++i)
            out[i + 1] = rows[i];
        return unique (out);
    }

    // The rows as they are, once no two of them share a key.
    template <std::size_t N>
    static constexpr std::array<Row, N> unique (const std::array<Row, N>& rows) noexcept
    {
        if (! ParameterRows::keysUnique (rows))
            EffectRowChecks::twoRowsShareAKey();
        return rows;
    }

    // The rows with the two of those keys at each other's index (a model
    // that stores two knobs the other way round).
    template <std::size_t N>
    static constexpr std::array<Row, N> swapped (std::array<Row, N> rows, const char* a, const char* b) noexcept
    {
        const auto i = (std::size_t) ParameterRows::at (rows, a);
        const auto j = (std::size_t) ParameterRows::at (rows, b);
        const Row first = rows[i];
        rows[i] = rows[j];
        rows[j] = first;
        return rows;
    }
};
