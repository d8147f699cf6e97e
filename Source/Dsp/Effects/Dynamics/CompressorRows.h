#pragma once

// The rows the three compressors share: the switch, the stereo link, the
// compression, the release and the level, in stored order (the VCA
// compressor stores Release before Compressor: releaseFirst). The link is
// read at each block; the compression, the release and the level reach the
// engine through the designs it names, at block start.

#include "Dsp/Effects/Frame/EffectEngine.h"

#include <array>

namespace CompressorRows
{
    inline constexpr int numRows = 5;

    template <class Target>
    using Design = typename ParameterRow<Target>::Design;

    template <class Target>
    constexpr std::array<ParameterRow<Target>, numRows> rows (Design<Target> compression, Design<Target> release,
                                                              Design<Target> level) noexcept
    {
        using Rows = EffectRows<Target>;
        auto out = Rows::engine ({
            Rows::toggle ("LinkOn", "LR Envelope Link"),
            Rows::knob ("Compressor", "Comp", 0.2f),
            Rows::knob ("Release", "Release", 0.2f),
            Rows::knob ("Level", "Level"),
        });
        out[(size_t) ParameterRows::at (out, "Compressor")].design = compression;
        out[(size_t) ParameterRows::at (out, "Release")].design = release;
        out[(size_t) ParameterRows::at (out, "Level")].design = level;
        return out;
    }

    template <class Target>
    constexpr std::array<ParameterRow<Target>, numRows> releaseFirst (Design<Target> compression, Design<Target> release,
                                                                      Design<Target> level) noexcept
    {
        return EffectRows<Target>::swapped (rows<Target> (compression, release, level), "Compressor", "Release");
    }

    // The index constants of a compressor's rows.
    template <bool releaseBeforeCompression>
    struct Indices
    {
        static constexpr auto layout = releaseBeforeCompression ? releaseFirst<EffectEngine> (nullptr, nullptr, nullptr)
                                                                : rows<EffectEngine> (nullptr, nullptr, nullptr);
        static constexpr int onBypass = ParameterRows::at (layout, "OnBypass");
        static constexpr int linkOn = ParameterRows::at (layout, "LinkOn");
        static constexpr int compressor = ParameterRows::at (layout, "Compressor");
        static constexpr int releaseTime = ParameterRows::at (layout, "Release");
        static constexpr int level = ParameterRows::at (layout, "Level");
    };
}
