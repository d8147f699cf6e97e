#pragma once

// ParameterRow: one knob of an engine, declared once. The row names the knob
// (its ParameterSpec: key, kind, steps, default, label, unit, choices), says
// what it drives (a setter on the engine or on one of its parts) and when the
// stored value gets there:
//
//   atOnce      the setter runs where the value is stored (setParameter, any
//               thread): it hands the value to an atomic of the part it
//               drives, which picks it up at its next block
//   blockStart  the setter runs at the start of the next block after a
//               request (parameterChanged), on the audio thread, with the
//               stored value
//   handOver    the setter runs where the value is stored and records what
//               is asked for; the request then starts the silent hand-over
//               (a fade to silence, the rebuild on the message thread)
//
// A row may also name the design that makes its value heard while playing
// (a stage's redesign, gliding from the next block start): the amps' chains
// set a knob's value and design its stage at a request, and on a rebuild
// set every value first and design every stage once. An engine whose
// response is built off the audio thread (the convolving cabinet and IR
// loader) runs a row's design at the request itself: it asks for the build,
// which the next block takes over.
//
// From an engine's rows come its ParameterSpec array, its index constants
// (indexOf, by key, at compile time) and the delivery (store, request): no
// switch over indices, and adding a knob is its row plus the stage that uses
// it. The rows are constexpr tables; the sample loop never sees them.

#include "Dsp/Base/ModuleModel.h"

#include <array>
#include <cstddef>
#include <string_view>

enum class ParameterApplies
{
    atOnce,
    blockStart,
    handOver
};

template <class Target>
struct ParameterRow
{
    using Setter = void (*) (Target&, float value);
    using Design = void (*) (Target&);

    ParameterSpec spec;
    Setter setter = nullptr; // none: the engine reads the stored value where it uses it
    ParameterApplies applies = ParameterApplies::atOnce;
    Design design = nullptr; // none: the setter alone makes the value heard
};

namespace ParameterRows
{
    constexpr bool sameKey (const char* a, const char* b) noexcept
    {
        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        return *a == *b;
    }

    // A member function as a row's setter or design (the class named, so a
    // member of a base class serves the derived one).
    template <class Target, auto Member>
    void setWith (Target& target, float value) noexcept
    {
        (target.*Member) (value);
    }
    template <class Target, auto Member>
    void run (Target& target) noexcept
    {
        (target.*Member)();
    }

    // The key of a row, or of the parameter description taken from it.
    constexpr const char* keyOf (const ParameterSpec& spec) noexcept { return spec.name; }
    template <class Target>
    constexpr const char* keyOf (const ParameterRow<Target>& row) noexcept
    {
        return row.spec.name;
    }

    // The index of the row with that key, -1 when there is none.
    template <class Row, std::size_t N>
    constexpr int indexOf (const std::array<Row, N>& rows, const char* key) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            if (sameKey (keyOf (rows[i]), key))
                return (int) i;
        return -1;
    }

    // A key with no row: not a constant expression, so `at` with such a key
    // does not compile.
    inline void noRowHasThatKey() noexcept { }

    // The index of the row with that key, for index constants.
    template <class Row, std::size_t N>
    constexpr int at (const std::array<Row, N>& rows, const char* key) noexcept
    {
        const int index = indexOf (rows, key);
        if (index < 0)
            noRowHasThatKey();
        return index;
    }

    // The number of steps a comma-separated choice list names.
    constexpr int choiceCount (const char* choices) noexcept
    {
        int count = 1;
        for (; *choices != 0; ++choices)
            count += *choices == ',' ? 1 : 0;
        return count;
    }

    // The text of a step of a choice list, without the spaces around it;
    // empty outside the list.
    constexpr std::string_view choiceAt (const char* choices, int index) noexcept
    {
        if (choices == nullptr || index < 0)
            return {};
        for (; index > 0 && *choices != 0; ++choices)
            index -= *choices == ',' ? 1 : 0;
        if (index > 0)
            return {};
        while (*choices == ' ')
            ++choices;
        std::size_t length = 0;
        while (choices[length] != 0 && choices[length] != ',')
            ++length;
        while (length > 0 && choices[length - 1] == ' ')
            --length;
        return { choices, length };
    }

    // True when no two rows share a key.
    template <class Row, std::size_t N>
    constexpr bool keysUnique (const std::array<Row, N>& rows) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + 1; j < N; ++j)
                if (sameKey (keyOf (rows[i]), keyOf (rows[j])))
                    return false;
        return true;
    }

    // True when the count rows from `other` repeat the count rows from
    // `first`, in order: of the same kinds, under keys that differ only
    // where the first's hold `from` and the other's `to` (a slot's rows,
    // "IR1Delay" and "IR2Delay", or "MicDelayA" and "MicDelayB").
    template <class Target, std::size_t N>
    constexpr bool repeats (const std::array<ParameterRow<Target>, N>& rows, int first, int other, int count, char from,
                            char to) noexcept
    {
        if (first < 0 || other < 0 || count < 0 || (std::size_t) (first + count) > N || (std::size_t) (other + count) > N)
            return false;
        for (int k = 0; k < count; ++k)
        {
            const auto& a = rows[(std::size_t) (first + k)].spec;
            const auto& b = rows[(std::size_t) (other + k)].spec;
            if (a.kind != b.kind)
                return false;
            const char* x = a.name;
            const char* y = b.name;
            for (; *x != 0 && *y != 0; ++x, ++y)
                if (*x != *y && ! (*x == from && *y == to))
                    return false;
            if (*x != *y)
                return false;
        }
        return true;
    }

    // The ParameterSpec array the module model reads (names, defaults, texts).
    template <class Row, std::size_t N>
    constexpr std::array<ParameterSpec, N> specsOf (const std::array<Row, N>& rows) noexcept
    {
        std::array<ParameterSpec, N> out {};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = rows[i].spec;
        return out;
    }

    // A stored value reaches what its row drives now (atOnce, handOver).
    template <class Target>
    void store (const ParameterRow<Target>& row, Target& target, float value) noexcept
    {
        if (row.setter != nullptr && row.applies != ParameterApplies::blockStart)
            row.setter (target, value);
    }

    // A request at block start (audio thread): a blockStart row's setter runs
    // with the stored value. Returns how the row applies.
    template <class Target>
    ParameterApplies request (const ParameterRow<Target>& row, Target& target, float value) noexcept
    {
        if (row.setter != nullptr && row.applies == ParameterApplies::blockStart)
            row.setter (target, value);
        return row.applies;
    }
}
