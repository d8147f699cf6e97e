#pragma once

// A face's control rows put together from single rows and runs of rows (a
// row of evenly spaced knobs, a column of lamps), in the order given, which
// is the order the panel creates the controls in:
//
//   inline constexpr auto controls = rows (power (...), lamps (...), knobs (...), cog (...));
//   ... { id, background, form, controls.data(), (int) controls.size(), ... }
//
// Everything here is constexpr, so a family's rows are still fixed data the
// artwork generator reads as it reads a plain array.

#include "Gui/Faces/FaceRow.h"

#include <array>
#include <cstddef>

namespace Faces
{
    template <std::size_t n>
    using Rows = std::array<ControlRow, n>;

    // A control's parameter key and the name printed for it.
    struct Named
    {
        const char* key;
        const char* legend;
    };

    namespace RowRunsDetail
    {
        template <typename Part>
        struct Length
        {
            static constexpr std::size_t value = 1;
        };

        template <std::size_t n>
        struct Length<Rows<n>>
        {
            static constexpr std::size_t value = n;
        };

        template <std::size_t total>
        constexpr void put (Rows<total>& out, std::size_t& at, const ControlRow& row)
        {
            out[at++] = row;
        }

        template <std::size_t total, std::size_t n>
        constexpr void put (Rows<total>& out, std::size_t& at, const Rows<n>& run)
        {
            for (const auto& row : run)
                out[at++] = row;
        }
    }

    // The rows and runs given, one after the other.
    template <typename... Parts>
    constexpr auto rows (const Parts&... parts)
    {
        Rows<(RowRunsDetail::Length<Parts>::value + ...)> out {};
        std::size_t at = 0;
        (RowRunsDetail::put (out, at, parts), ...);
        return out;
    }

    // A run of n rows made by make (i, bounds): the first at `first`, each
    // further one moved on by (dx, dy) from the one before.
    template <std::size_t n, typename Make>
    constexpr Rows<n> evenly (Box first, int dx, int dy, Make make)
    {
        Rows<n> out {};
        for (std::size_t i = 0; i < n; ++i)
            out[i] = make ((int) i, Box { first.x + (int) i * dx, first.y + (int) i * dy, first.width, first.height });
        return out;
    }
}
