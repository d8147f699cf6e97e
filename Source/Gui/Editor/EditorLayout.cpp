#include "Gui/Editor/EditorLayout.h"

#include <cmath>

namespace EditorLayout
{
    int nearest (double x) noexcept
    {
        // std::nearbyint follows the current rounding mode, which is
        // round-half-to-even unless someone changed it; do it by hand so a
        // host that changes the FPU mode cannot move the layout.
        const double below = std::floor (x);
        const double fraction = x - below;
        if (fraction > 0.5)
            return (int) below + 1;
        if (fraction < 0.5)
            return (int) below;
        const auto whole = (long long) below;
        return (int) ((whole % 2 == 0) ? whole : whole + 1);
    }

    ViewPosition toPosition (int stored) noexcept
    {
        return (stored >= hide && stored <= bottom) ? (ViewPosition) stored : hide;
    }

    int requiredHeight (int moduleList, int macroPanel) noexcept
    {
        const auto list = toPosition (moduleList);
        const auto macro = toPosition (macroPanel);
        const bool topUsed = list == top || macro == top;
        const bool bottomUsed = list == bottom || macro == bottom;
        return 592 + (topUsed ? 78 : 0) + (bottomUsed ? 78 : 0);
    }

    int centringOffset (int editorHeight, int requiredUnscaledHeight, double scale) noexcept
    {
        if (scale <= 0.0)
            return 0;
        const int required = nearest (requiredUnscaledHeight * scale);
        if (editorHeight <= required)
            return 0;
        return nearest (((double) (editorHeight - required) * 0.5) / scale);
    }

    Bounds compute (int moduleListStored, int macroPanelStored, int width, int y0)
    {
        using R = juce::Rectangle<int>;
        const auto list = toPosition (moduleListStored);
        const auto macro = toPosition (macroPanelStored);
        const int W = juce::jmax (unscaledWidth, width);
        const int B = y0 + topBarHeight;
        const int S = sideWidth;

        Bounds b;
        b.topBar = R (0, y0, W, topBarHeight);
        b.moduleListShown = list != hide;
        b.macroPanelShown = macro != hide;
        b.moduleListVertical = list == left || list == right;
        b.macroPanelCompact = macro == left || macro == right;

        // Floor: pushed down by a strip above it, narrowed by a side column.
        const bool stripAbove = list == top || macro == top;
        const int floorY = B + (stripAbove ? 78 : 0);
        const bool leftUsed = list == left || macro == left;
        const bool rightUsed = list == right || macro == right;
        const int floorX = leftUsed ? S + 2 : 0;
        const int floorW = W - (leftUsed ? S + 2 : 0) - (rightUsed ? S + 2 : 0);
        b.floor = R (floorX, floorY, floorW, floorHeight);

        // A strip across the window lies above the floor at B+2, below it at
        // B+554, or at B+632 when the other strip lies above the floor.
        // A strip beside a side column starts after it or ends before it.
        auto across = [&] (int y, ViewPosition other) {
            if (other == left)
                return R (S + 2, y, W - S - 2, stripHeight);
            if (other == right)
                return R (0, y, W - S - 2, stripHeight);
            return R (0, y, W, stripHeight);
        };

        // A column beside the floor: its top and height follow the strips.
        auto column = [&] (ViewPosition side, int y, int h) { return R (side == left ? 0 : W - S, y, S, h); };

        if (list != hide)
        {
            if (list == top || list == bottom)
            {
                const int y = list == top ? B + 2 : (macro == top ? B + 632 : B + 554);
                // Sharing an edge with the macro panel, the list leaves it the last 506.
                b.moduleList = R (0, y, list == macro ? W - 508 : W, stripHeight);
            }
            else if (macro == list)
                b.moduleList = column (list, B + 2, 394);
            else if (macro == top || macro == bottom)
                b.moduleList = column (list, B + 2, 628);
            else
                b.moduleList = column (list, B + 2, 550);
        }

        if (macro != hide)
        {
            if (macro == top || macro == bottom)
            {
                const int y = macro == top ? B + 2 : (list == top ? B + 632 : B + 554);
                if (macro == list)
                    b.macroPanel = R (W - 506, y, 506, stripHeight);
                else if (list == left || list == right)
                    b.macroPanel = across (y, list);
                else
                    b.macroPanel = R (0, y, W, stripHeight);
            }
            else if (macro == list)
                b.macroPanel = column (macro, B + 398, 154);
            else
                b.macroPanel = column (macro, list == top ? B + 80 : B + 2, 550);
        }

        // The trash target covers the strip a panel is most likely dragged
        // towards: the module list when it lies across the window, the macro
        // panel when it lies above the floor, otherwise the top bar.
        if (list == top && macro == top)
        {
            b.trashArea = TrashArea::sharedStrip;
            b.trash = R (0, B + 2, W, stripHeight);
        }
        else if ((list == top && macro != top) || (list == bottom && (macro == left || macro == right)))
        {
            b.trashArea = TrashArea::moduleList;
            b.trash = b.moduleList;
        }
        else if (macro == top && list != top)
        {
            b.trashArea = TrashArea::macroPanel;
            b.trash = b.macroPanel;
        }
        else
        {
            b.trashArea = TrashArea::topBar;
            b.trash = b.topBar;
        }
        return b;
    }
}
