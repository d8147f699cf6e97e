#pragma once

// The amps' parameter rows: the words every amp's table is written in
// (ChannelAmpEngine::Row), so an amp names its knobs instead of spelling
// their specs again. A knob row is continuous and at the middle unless it
// says otherwise; Sag starts at 0. A row's label is the panel's legend,
// upper case unless the amp's panel writes it otherwise.
//
// A knob drives the knob of that number in the amp's cores (its spec's
// target): a channel-stage amp names the knob of its cores' enum (drives);
// a tube-table amp's knobs are numbered by table(), in table order, and its
// chains' routes find them by key (knobOf).

#include "Dsp/Amps/Frame/ChannelAmpEngine.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

namespace AmpRows
{
    using Row = ChannelAmpEngine::Row;

    // A knob row that table() numbers.
    inline constexpr int numbered = -2;

    constexpr Row knob (const char* key, const char* label, float defaultValue = 0.5f) noexcept
    {
        return { { key, ParameterKind::continuous, 0, defaultValue, numbered, label } };
    }
    constexpr Row toggle (const char* key, const char* label, float defaultValue = 0.0f) noexcept
    {
        return { { key, ParameterKind::toggle, 0, defaultValue, numbered, label } };
    }

    constexpr Row onBypass (const char* label = "POWER") noexcept { return ChannelAmpEngine::onBypassRow (label); }
    constexpr Row channel (const char* choices, const char* label = "CHANNEL") noexcept
    {
        return ChannelAmpEngine::channelRow (choices, label);
    }
    constexpr Row oversampling() noexcept { return ChannelAmpEngine::oversamplingRow(); }

    constexpr Row gain (const char* label = "GAIN") noexcept { return knob ("Gain", label); }
    constexpr Row low (const char* label = "LOW") noexcept { return knob ("Low", label); }
    constexpr Row mid (const char* label = "MID") noexcept { return knob ("Mid", label); }
    constexpr Row high (const char* label = "HIGH") noexcept { return knob ("High", label); }
    constexpr Row presence (const char* label = "PRES") noexcept { return knob ("Presence", label); }
    constexpr Row resonance (const char* label = "RESO") noexcept { return knob ("Resonance", label); }
    constexpr Row master (const char* label = "MASTER") noexcept { return knob ("Master", label); }
    constexpr Row bias (const char* label = "BIAS") noexcept { return knob ("Bias", label); }
    constexpr Row sag (const char* label = "SAG") noexcept { return knob ("Sag", label, 0.0f); }

    // The knobs that stand together wherever an amp has them, in panel order:
    // a tone stack's Low, Mid and High, and the power tubes' Bias and Sag
    // (the groups the tube-table routes take, TubeTableChannel.h).
    constexpr std::array<Row, 3> toneStack (const char* low = "LOW", const char* mid = "MID",
                                            const char* high = "HIGH") noexcept
    {
        return { AmpRows::low (low), AmpRows::mid (mid), AmpRows::high (high) };
    }
    constexpr std::array<Row, 2> biasAndSag (const char* bias = "BIAS", const char* sag = "SAG") noexcept
    {
        return { AmpRows::bias (bias), AmpRows::sag (sag) };
    }

    // The row driving that knob of the cores.
    template <class Knob>
    constexpr Row drives (Row row, Knob coreKnob) noexcept
    {
        row.spec.target = static_cast<int> (coreKnob);
        return row;
    }

    // An amp's table, in index order: the knobs not named yet are numbered
    // in table order (the engine's own rows drive no knob).
    template <std::size_t N>
    constexpr std::array<Row, N> table (const Row (&rows)[N]) noexcept
    {
        std::array<Row, N> out {};
        int knobs = 0;
        for (std::size_t i = 0; i < N; ++i)
        {
            out[i] = rows[i];
            if (out[i].spec.target == numbered)
                out[i].spec.target = knobs;
            if (out[i].spec.target >= 0)
                ++knobs;
        }
        return out;
    }

    // The same from rows and groups of rows, in index order.
    template <class Part>
    inline constexpr std::size_t rowsIn = 1;
    template <std::size_t N>
    inline constexpr std::size_t rowsIn<std::array<Row, N>> = N;

    template <class... Parts>
    constexpr std::array<Row, (rowsIn<Parts> + ...)> table (const Parts&... parts) noexcept
    {
        Row all[(rowsIn<Parts> + ...)] {};
        std::size_t next = 0;
        const auto append = [&all, &next] (const auto& part) {
            if constexpr (std::is_same_v<std::decay_t<decltype (part)>, Row>)
                all[next++] = part;
            else
                for (const auto& row : part)
                    all[next++] = row;
        };
        (append (parts), ...);
        return table (all);
    }

    // An amp's parameter specs, in index order, kept beside its rows for the
    // engine's layout to point at.
    template <const auto& rows>
    inline constexpr auto specsOf = ParameterRows::specsOf (rows);

    // An amp's engine layout: its rows, their specs and its gains at the
    // chain's input and output.
    template <const auto& rows>
    constexpr ChannelAmpEngine::Layout layoutOf (float inputGain, float outputGain) noexcept
    {
        return ChannelAmpEngine::layoutOf (rows, specsOf<rows>, inputGain, outputGain);
    }

    // The indices of the knobs most amps share, found by key once for every
    // amp's table (-1 where the amp has no such knob: a use of one that may be
    // missing checks it with a static_assert). An amp's own knobs are found
    // by key where it names them.
    struct StandardIndices
    {
        int onBypass;
        int channel;
        int gain;
        int low;
        int mid;
        int high;
        int presence;
        int resonance;
        int master;
        int bias;
        int sag;
        int oversampling;
    };

    template <std::size_t N>
    constexpr StandardIndices standardIndicesOf (const std::array<Row, N>& rows) noexcept
    {
        const auto at = [&rows] (const char* key) { return ParameterRows::indexOf (rows, key); };
        return { at ("OnBypass"), at ("Channel"), at ("Gain"), at ("Low"), at ("Mid"), at ("High"),
                 at ("Presence"), at ("Resonance"), at ("Master"), at ("Bias"), at ("Sag"), at ("Oversampling") };
    }

    // Whether every one of those indices names a row of its table: for the
    // static_assert where code or a test names standard knobs.
    constexpr bool present (std::initializer_list<int> indices) noexcept
    {
        for (const int index : indices)
            if (index < 0)
                return false;
        return true;
    }

    // The knob a key drives.
    template <std::size_t N>
    constexpr int knobOf (const std::array<Row, N>& rows, const char* key) noexcept
    {
        return rows[(std::size_t) ParameterRows::at (rows, key)].spec.target;
    }
}
