// The editor's layout arithmetic: the 25 position pairs written out as a
// literal table (not derived from the rules under test), the base height,
// the centring and the half-to-even rounding of scaled sizes.

#include "Gui/Editor/EditorLayout.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using R = juce::Rectangle<int>;
    using namespace EditorLayout;

    // One expected layout. Rectangles are x, y, width, height in unscaled units and already
    // include the offset B, so they compare directly with what compute returns for y0 = 0.
    struct Row
    {
        int list, macro;
        // A hidden panel's entry holds none and is never compared; the floor is compared in each
        // row.
        R listBounds, macroBounds, floor;
        char trash; // 'g' top bar, 'l' module list, 'm' macro panel, 's' shared strip
        // The 40 of the top bar plus the 552 of the floor give 592. Each horizontal strip adds 78,
        // its 76 and a gap of 2: one strip makes 670, two make 748. Side columns add nothing.
        int height;
    };

    // W = 1200, content at y0 = 0, so B = 40.
    constexpr int W = 1200, B = 40;
    const R none;

    // Panels keep a gap of 2 to their neighbours: a side column is 278 wide and the floor starts
    // at 280. Two panels on the same side share its space. In left/left the list covers y 42 to
    // 436 and the macro panel 438 to 592; in top/top the list ends at W - 508 and the macro panel
    // starts at W - 506, so one strip is enough and the height stays 670.
    const Row rows[] = {
        { hide, hide, none, none, { 0, B, W, 552 }, 'g', 592 },
        { hide, top, none, { 0, B + 2, W, 76 }, { 0, B + 78, W, 552 }, 'm', 670 },
        { hide, left, none, { 0, B + 2, 278, 550 }, { 280, B, W - 280, 552 }, 'g', 592 },
        { hide, right, none, { W - 278, B + 2, 278, 550 }, { 0, B, W - 280, 552 }, 'g', 592 },
        { hide, bottom, none, { 0, B + 554, W, 76 }, { 0, B, W, 552 }, 'g', 670 },
        { top, hide, { 0, B + 2, W, 76 }, none, { 0, B + 78, W, 552 }, 'l', 670 },
        { top, top, { 0, B + 2, W - 508, 76 }, { W - 506, B + 2, 506, 76 }, { 0, B + 78, W, 552 }, 's', 670 },
        { top, left, { 0, B + 2, W, 76 }, { 0, B + 80, 278, 550 }, { 280, B + 78, W - 280, 552 }, 'l', 670 },
        { top, right, { 0, B + 2, W, 76 }, { W - 278, B + 80, 278, 550 }, { 0, B + 78, W - 280, 552 }, 'l', 670 },
        { top, bottom, { 0, B + 2, W, 76 }, { 0, B + 632, W, 76 }, { 0, B + 78, W, 552 }, 'l', 748 },
        { left, hide, { 0, B + 2, 278, 550 }, none, { 280, B, W - 280, 552 }, 'g', 592 },
        { left, top, { 0, B + 2, 278, 628 }, { 280, B + 2, W - 280, 76 }, { 280, B + 78, W - 280, 552 }, 'm', 670 },
        { left, left, { 0, B + 2, 278, 394 }, { 0, B + 398, 278, 154 }, { 280, B, W - 280, 552 }, 'g', 592 },
        { left, right, { 0, B + 2, 278, 550 }, { W - 278, B + 2, 278, 550 }, { 280, B, W - 560, 552 }, 'g', 592 },
        { left, bottom, { 0, B + 2, 278, 628 }, { 280, B + 554, W - 280, 76 }, { 280, B, W - 280, 552 }, 'g', 670 },
        { right, hide, { W - 278, B + 2, 278, 550 }, none, { 0, B, W - 280, 552 }, 'g', 592 },
        { right, top, { W - 278, B + 2, 278, 628 }, { 0, B + 2, W - 280, 76 }, { 0, B + 78, W - 280, 552 }, 'm', 670 },
        { right, left, { W - 278, B + 2, 278, 550 }, { 0, B + 2, 278, 550 }, { 280, B, W - 560, 552 }, 'g', 592 },
        { right, right, { W - 278, B + 2, 278, 394 }, { W - 278, B + 398, 278, 154 }, { 0, B, W - 280, 552 }, 'g', 592 },
        { right, bottom, { W - 278, B + 2, 278, 628 }, { 0, B + 554, W - 280, 76 }, { 0, B, W - 280, 552 }, 'g', 670 },
        { bottom, hide, { 0, B + 554, W, 76 }, none, { 0, B, W, 552 }, 'g', 670 },
        { bottom, top, { 0, B + 632, W, 76 }, { 0, B + 2, W, 76 }, { 0, B + 78, W, 552 }, 'm', 748 },
        { bottom, left, { 0, B + 554, W, 76 }, { 0, B + 2, 278, 550 }, { 280, B, W - 280, 552 }, 'l', 670 },
        { bottom, right, { 0, B + 554, W, 76 }, { W - 278, B + 2, 278, 550 }, { 0, B, W - 280, 552 }, 'l', 670 },
        { bottom, bottom, { 0, B + 554, W - 508, 76 }, { W - 506, B + 554, 506, 76 }, { 0, B, W, 552 }, 'g', 670 },
    };

    // Compares compute and requiredHeight with each row, then checks geometric rules that don't
    // depend on the table's numbers, so a mistyped row that makes shown parts collide fails too.
    TEST (EditorLayout, EveryPositionPair)
    {
        for (const auto& row : rows)
        {
            // All rows run in one test, so the trace is what tells which pair a failure belongs
            // to.
            SCOPED_TRACE (juce::String (row.list) + "/" + juce::String (row.macro));
            const auto b = compute (row.list, row.macro, W, 0);
            EXPECT_EQ (b.topBar, R (0, 0, W, 40));
            EXPECT_EQ (b.moduleListShown, row.list != hide);
            EXPECT_EQ (b.macroPanelShown, row.macro != hide);
            if (row.list != hide)
                EXPECT_EQ (b.moduleList, row.listBounds);
            if (row.macro != hide)
                EXPECT_EQ (b.macroPanel, row.macroBounds);
            EXPECT_EQ (b.floor, row.floor);
            EXPECT_EQ (requiredHeight (row.list, row.macro), row.height);

            // For 's' neither panel alone is the target: the expected area is the whole strip from
            // x = 0 to W, including the gap between the two panels.
            const R expectedTrash = row.trash == 'g'   ? b.topBar
                                    : row.trash == 'l' ? row.listBounds
                                    : row.trash == 'm' ? row.macroBounds
                                                       : R (0, B + 2, W, 76);
            EXPECT_EQ (b.trash, expectedTrash);

            // Nothing overlaps and everything lies inside the required height.
            const R parts[] = { b.topBar, b.moduleList, b.macroPanel, b.floor };
            // The bounds of hidden panels take part here as well, although they were not compared
            // above. An empty rectangle intersects nothing, so it passes the overlap check.
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_LE (parts[i].getBottom(), row.height);
                EXPECT_LE (parts[i].getRight(), W);
                for (int j = i + 1; j < 4; ++j)
                    EXPECT_FALSE (parts[i].intersects (parts[j])) << i << " " << j;
            }
        }
    }

    TEST (EditorLayout, StandardWindowAndCentring)
    {
        // 1080 x 748 at scale 1, module list Top and macro panel Bottom.
        const auto b = compute (top, bottom, 1080, centringOffset (748, 748, 1.0));
        EXPECT_EQ (b.topBar, R (0, 0, 1080, 40));
        EXPECT_EQ (b.moduleList, R (0, 42, 1080, 76));
        EXPECT_EQ (b.floor, R (0, 118, 1080, 552));
        // The floor ends at 118 + 552 = 670; after the gap of 2 the strip runs from 672 to 748,
        // exactly the window's height.
        EXPECT_EQ (b.macroPanel, R (0, 672, 1080, 76));

        // A window 900 high centres the content: (900 - 748) / 2 = 76.
        EXPECT_EQ (centringOffset (900, 748, 1.0), 76);
        // The offset moves the top bar too, not just the parts below it. This 76 is the centring
        // offset and only happens to equal a strip's height.
        EXPECT_EQ (compute (top, bottom, 1080, 76).topBar.getY(), 76);
        // At 200 % the offset is in unscaled units: (1600 - 1496) / 2 / 2 = 26.
        EXPECT_EQ (centringOffset (1600, 748, 2.0), 26);
        // Not taller than the content: no offset.
        EXPECT_EQ (centringOffset (700, 748, 1.0), 0);

        // Narrower than 1080: still laid out 1080 wide.
        EXPECT_EQ (compute (top, bottom, 900, 0).floor.getWidth(), 1080);
        // A stored position outside 0..4 hides.
        EXPECT_FALSE (compute (9, -3, 1080, 0).moduleListShown);
        // Both values count as hidden, which leaves the top bar and the floor: 40 + 552.
        EXPECT_EQ (requiredHeight (9, -3), 592);
    }

    TEST (EditorLayout, ScaledSizesRoundHalfToEven)
    {
        struct Case
        {
            double x;
            int expected;
        };
        // The ties tell the rounding modes apart: rounding halves away from zero would give 503
        // for 502.5 and -1 for -0.5. The other values are not ties and go to the closest integer.
        const Case cases[] = { { 502.5, 502 }, { 503.5, 504 }, { 822.8, 823 }, { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 1187.9999, 1188 }, { 710.4, 710 }, { -0.5, 0 }, { -1.5, -2 } };
        for (const auto& c : cases)
            EXPECT_EQ (nearest (c.x), c.expected) << c.x;

        // The view-size cases: 110 % of 1080 x 748, 75 % of 1080 x 670, 120 % of 592.
        EXPECT_EQ (nearest (1080 * 1.1), 1188);
        EXPECT_EQ (nearest (748 * 1.1), 823);
        EXPECT_EQ (nearest (1080 * 0.75), 810);
        // 670 * 0.75 is exactly 502.5 in binary floating point, so this is a true tie and goes to
        // the even 502.
        EXPECT_EQ (nearest (requiredHeight (hide, top) * 0.75), 502);
        // 592 * 1.2 is about 710.4, well away from a tie, so the inexact 1.2 cannot change the
        // result.
        EXPECT_EQ (nearest (requiredHeight (hide, hide) * 1.2), 710);
    }
}
