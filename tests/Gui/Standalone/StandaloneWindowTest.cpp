// The standalone program's main window in the test program: the menu bar
// and the menus it drops follow the editor's view size, as the editor's own
// menus do.

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/PluginEditor.h"
#include "Gui/Standalone/StandaloneApplication.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <map>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    // The window of an open pop-up menu.
    juce::Component* openMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
                return c;
        return nullptr;
    }

    TEST (StandaloneWindow, MenuBarAndItsMenusFollowTheViewSize)
    {
        const auto wrapperBefore = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        Editor::settingsFile().deleteFile();
        juce::ApplicationCommandManager commands;
        std::map<int, juce::Rectangle<int>> menus, bars;
        for (int percent : { 100, 200 })
        {
            SCOPED_TRACE (percent);
            {
                StandaloneFilterWindow window ("Ferrocanto Deck", juce::Colour (18, 16, 17), nullptr, &commands);
                commands.registerAllCommandsForTarget (&window);
                auto* editor = dynamic_cast<Editor*> (window.getContentComponent());
                ASSERT_NE (editor, nullptr);
                editor->actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize4:"
                                                + juce::String (percent));
                // The editor takes its new minimum size at once, and the
                // window its size request soon after.
                pump (300);
                ASSERT_EQ (window.getWidth(), EditorLayout::nearest (1080 * percent / 100.0) + window.getFrameExtraWidth());

                auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
                ASSERT_NE (bar, nullptr);
                bars[percent] = bar->getScreenBounds();
                EXPECT_NEAR (bars[percent].getWidth(), window.getWidth(), 1);
                EXPECT_EQ (editor->getScreenBounds().getY(), bars[percent].getBottom());

                // The menu's window is made and placed as the menu drops (on
                // this bare X server nothing keeps the focus on the program
                // for the menu to stay open).
                bar->showMenu (0); // "Preference"
                auto* menu = openMenuWindow();
                ASSERT_NE (menu, nullptr) << "no menu dropped";
                menus[percent] = menu->getScreenBounds();
                juce::PopupMenu::dismissAllActiveMenus();
                pump (100);
            }
            Editor::settingsFile().deleteFile();
        }
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperBefore;
        EXPECT_NEAR (bars[200].getHeight(), 2 * bars[100].getHeight(), 1);
        EXPECT_NEAR (menus[200].getWidth(), 2 * menus[100].getWidth(), 2);
        EXPECT_NEAR (menus[200].getHeight(), 2 * menus[100].getHeight(), 2);
    }
}
