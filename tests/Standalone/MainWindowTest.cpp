// The standalone program's main window in-process, under the test's bare X
// server (no window manager, so nothing but the program places it): a
// view size that makes the window larger or smaller keeps all of it on the
// screen it is on, wherever it stood.

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/PluginEditor.h"
#include "Gui/Standalone/StandaloneApplication.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;
    using GuiTest::pumpUntil;

    struct MainWindow : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "needs an X display (run under xvfb-run)";
            Editor::settingsFile().deleteFile();
        }
        void TearDown() override { Editor::settingsFile().deleteFile(); }
    };

    // The window with its frame (none without a window manager).
    juce::Rectangle<int> outerBounds (StandaloneFilterWindow& window)
    {
        juce::BorderSize<int> frame;
        if (auto* peer = window.getPeer())
            if (auto size = peer->getFrameSizeIfPresent())
                frame = *size;
        return frame.addedTo (window.getScreenBounds());
    }

    TEST_F (MainWindow, AViewSizeKeepsTheWholeWindowOnItsScreen)
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (screen.getWidth() < 2200 || screen.getHeight() < 1600)
            GTEST_SKIP() << "screen " << screen.toString() << " too small for the window at 200 %";

        struct Case
        {
            const char* what;
            juce::Point<int> at; // the window's top-left corner before, as a share of the free room
            juce::String choice; // what the player applies
            int width;           // the editor's width after
        };
        const Case cases[] = {
            { "centred, X-Large 200 applied", { -1, -1 }, "CustomSizeComponent applyButtonClicked newViewSize4:200", 2160 },
            { "bottom right, X-Large 200 applied", { 1, 1 }, "CustomSizeComponent applyButtonClicked newViewSize4:200", 2160 },
            { "top left, Large 150 applied", { 0, 0 }, "CustomSizeComponent applyButtonClicked newViewSize3:150", 1620 },
            { "right edge, X-Large 200 applied", { 1, 0 }, "CustomSizeComponent applyButtonClicked newViewSize4:200", 2160 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Editor::settingsFile().deleteFile();
            StandaloneFilterWindow window ("Ferrocanto Deck", juce::Colour (18, 16, 17), nullptr, nullptr);
            auto* editor = dynamic_cast<Editor*> (window.getContentComponent());
            ASSERT_NE (editor, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }));
            if (c.at.x >= 0)
            {
                const auto outer = outerBounds (window);
                window.setTopLeftPosition (screen.getX() + c.at.x * (screen.getWidth() - outer.getWidth()),
                                           screen.getY() + c.at.y * (screen.getHeight() - outer.getHeight()));
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            ASSERT_TRUE (screen.contains (outerBounds (window))) << outerBounds (window).toString();
            const auto centreBefore = window.getBounds().getCentre();

            editor->actionListenerCallback (c.choice);
            EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == c.width && window.getWidth() >= c.width; }))
                << editor->getBounds().toString();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            EXPECT_TRUE (screen.contains (outerBounds (window)))
                << "the window " << outerBounds (window).toString() << " leaves the screen " << screen.toString();
            // Where it fits, it grew about its centre.
            if (c.at.x < 0)
                EXPECT_LE (window.getBounds().getCentre().getDistanceFrom (centreBefore), 20) << window.getBounds().toString();

            // Back to Medium: smaller, still on the screen.
            editor->handleMenuResult (42);
            EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == 1080; })) << editor->getBounds().toString();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            EXPECT_TRUE (screen.contains (outerBounds (window))) << outerBounds (window).toString();
        }
    }
}
