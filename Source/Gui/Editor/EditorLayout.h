#pragma once

// EditorLayout: where the editor's parts go, as plain arithmetic.
//
// The editor is laid out in unscaled units (the whole editor then carries
// one scale transform): a top bar 40 high, the floor 552 high, and the
// module list and the macro panel each either hidden, lying across the
// window (76 high, a strip of 78 with its gap) or standing beside the floor
// (278 wide). Kept apart from the component so the table of positions, the
// base height and the rounding can be checked without a window.

#include <juce_graphics/juce_graphics.h>

namespace EditorLayout
{
    // Where the module list and the macro panel stand (stored in the view
    // settings as integers).
    enum ViewPosition
    {
        hide = 0,
        top = 1,
        left = 2,
        right = 3,
        bottom = 4
    };

    static constexpr int unscaledWidth = 1080;
    static constexpr int topBarHeight = 40;
    static constexpr int floorHeight = 552;
    static constexpr int stripHeight = 76;
    static constexpr int sideWidth = 278;

    // The whole number nearest to x, halves going to the even neighbour
    // (502.5 gives 502, 823.5 gives 824).
    int nearest (double x) noexcept;

    // A stored position outside 0..4 is taken as hidden.
    ViewPosition toPosition (int stored) noexcept;

    // The unscaled height the two positions need: 592 plus a strip of 78
    // for each edge (top, bottom) that holds the list or the panel.
    int requiredHeight (int moduleList, int macroPanel) noexcept;

    // What the trash target covers while a panel is dragged.
    enum class TrashArea
    {
        topBar,
        moduleList,
        macroPanel,
        sharedStrip
    };

    struct Bounds
    {
        juce::Rectangle<int> topBar, moduleList, macroPanel, floor, trash;
        bool moduleListShown = false, macroPanelShown = false;
        bool moduleListVertical = false; // scrolls vertically (beside the floor)
        bool macroPanelCompact = false;  // stands beside the floor
        TrashArea trashArea = TrashArea::topBar;
    };

    // The children's bounds for an editor of unscaled width W (at least
    // 1080 is used) whose content starts at y0.
    Bounds compute (int moduleList, int macroPanel, int width, int y0);

    // The vertical offset that centres the content in an editor of the given
    // pixel height: nearest(((h - nearest(H * s)) / 2) / s), or 0 when the
    // editor is not taller than the content.
    int centringOffset (int editorHeight, int requiredUnscaledHeight, double scale) noexcept;
}
