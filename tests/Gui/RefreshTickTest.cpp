// A periodic duty on the window's refresh: about every period whether its
// component is in a window or in none, on the window's own ticks while it
// is, and back on the timer once the window has gone (also when nothing told
// the component: a window of its own removed from the desktop).

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/RefreshTick.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    TEST (RefreshTick, RunsAtItsPeriodInAWindowAndOutOfOne)
    {
        juce::Component owner;
        owner.setBounds (100, 100, 200, 100);
        int runs = 0;
        RefreshTick tick (owner, 50, [&runs] { ++runs; });
        EXPECT_FALSE (tick.isRunning());
        tick.start();

        const auto runsOver = [&] (int ms) {
            const int before = runs;
            GuiTest::pump (ms);
            return runs - before;
        };
        struct Phase
        {
            const char* what;
            bool inWindow;
        };
        for (const auto& phase : { Phase { "in none", false }, Phase { "in a window", true }, Phase { "in none again", false } })
        {
            SCOPED_TRACE (phase.what);
            if (phase.inWindow)
            {
                owner.addToDesktop (0);
                owner.setVisible (true);
            }
            else if (owner.isOnDesktop())
                owner.removeFromDesktop();
            // The window's ticks take over, or the timer (within the
            // second in which it notices that a window has gone).
            EXPECT_TRUE (GuiTest::pumpUntil ([&] { return tick.isOnTimer() != phase.inWindow; }, 3000));
            GuiTest::pump (100);
            // About 20 runs a second: the timer or every few refresh ticks.
            const int n = runsOver (1000);
            EXPECT_GE (n, 12);
            EXPECT_LE (n, 24);
            EXPECT_EQ (tick.isOnTimer(), ! phase.inWindow) << "the stand-in timer";
        }
        tick.stop();
        EXPECT_EQ (runsOver (200), 0);
        EXPECT_FALSE (tick.isOnTimer());
    }
}
