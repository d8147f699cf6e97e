// Windows that close over the editor (a menu, a dropped icon's drag image)
// must leave nothing painted behind them, also on window systems that send
// no exposure for what they uncover: the editor paints itself once after
// such a window goes. Here a marker in a quiet corner of the editor, away
// from where the window lay (where an exposure would reach), counts the
// editor's paints. The player's mouse is given to the editor's window
// itself, as the window system hands it on, so nothing depends on which
// window holds the keyboard focus.

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/PluginEditor.h"
#include "Gui/Floor/IconView.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <functional>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    struct PaintCounter : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
    };

    struct EditorRepaint : ::testing::Test
    {
        std::unique_ptr<Processor> processor;
        std::unique_ptr<Editor> editor;
        PaintCounter marker;
        float tempo = 121.0f;

        void SetUp() override
        {
            Editor::settingsFile().deleteFile();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            processor.reset (static_cast<Processor*> (createPluginFilter()));
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            editor = std::make_unique<Editor> (*processor);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            // The bottom right corner of the macro strip: nothing there
            // moves by itself, and no menu or drag below passes over it.
            editor->addAndMakeVisible (marker);
            marker.setBounds (editor->getWidth() - 8, editor->getHeight() - 8, 6, 6);
            ASSERT_TRUE (pumpUntil ([&] { return editor->getPeer() != nullptr && marker.paints > 0; }));
            // The paints of the window's first showing and of the editor's
            // first updates are over before a test counts.
            waitForEditorUpdate();
            waitForEditorUpdate();
            editor->getPeer()->performAnyPendingRepaintsNow();
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            if (editor != nullptr)
                editor->removeChildComponent (&marker);
            editor.reset();
            processor.reset();
            Editor::settingsFile().deleteFile();
        }

        // Returns once the editor's periodic update has run (it shows the
        // host tempo the processor last saw).
        void waitForEditorUpdate()
        {
            tempo += 1.0f;
            processor->hostTempo.store (tempo);
            auto& label = editor->getTopBar().hostTempoLabel;
            const auto before = label.getText();
            ASSERT_TRUE (pumpUntil ([&] { return label.getText() != before; })) << "the editor's update never ran";
        }

        // The mouse at a point of c, with the buttons held as given.
        void mouse (juce::Component& c, juce::Point<int> local, juce::ModifierKeys buttons)
        {
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto inPeer = peer->globalToLocal (c.localPointToGlobal (local).toFloat());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }

        // The program's windows (the editor's and those it keeps, such as
        // the tooltip window).
        static juce::Array<juce::Component*> windows()
        {
            juce::Array<juce::Component*> out;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                out.add (desktop.getComponent (i));
            return out;
        }

        // The window that came up since `before` was taken.
        static juce::Component* newWindow (const juce::Array<juce::Component*>& before)
        {
            for (auto* c : windows())
                if (! before.contains (c))
                    return c;
            return nullptr;
        }

        // The area (in the editor) the marker lies in must stay clear of w.
        void expectAwayFromMarker (juce::Component& w)
        {
            EXPECT_FALSE (w.getScreenBounds().intersects (marker.getScreenBounds()))
                << "the marker lies under the window: an exposure would paint it";
        }
    };

    // The FILE menu opened by a click on its button, then closed: the editor
    // paints itself. Without the keyboard focus the toolkit closes the menu
    // by itself, otherwise the test closes it; either way the editor has
    // seen it open, since a click right after one of the editor's updates
    // comes before the menu's first check of the focus.
    TEST_F (EditorRepaint, AClosedMenuIsPaintedOver)
    {
        auto& file = editor->getTopBar().fileButton;
        const auto centre = file.getLocalBounds().getCentre();
        const auto before = windows();
        waitForEditorUpdate();
        mouse (file, centre, left());
        mouse (file, centre, none());
        auto* menu = newWindow (before);
        ASSERT_NE (menu, nullptr) << "the FILE menu did not open";
        expectAwayFromMarker (*menu);
        const int paintsWhileOpen = marker.paints;

        waitForEditorUpdate();
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpUntil ([&] { return windows() == before; })) << "the menu did not close";
        EXPECT_TRUE (pumpUntil ([&] { return marker.paints > paintsWhileOpen; }))
            << "the editor did not paint over the closed menu";
    }

    // A module icon dragged from the module list and dropped on the floor:
    // the module is added, and once its drag image is gone the editor
    // paints itself.
    TEST_F (EditorRepaint, ADroppedIconIsPaintedOver)
    {
        IconView* icon = nullptr;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* i = dynamic_cast<IconView*> (child); icon == nullptr && i != nullptr && i->isShowing())
                    icon = i;
                find (*child);
            }
        };
        find (editor->getModuleList());
        ASSERT_NE (icon, nullptr);
        auto& floor = editor->getFloor();
        const auto from = icon->getLocalBounds().getCentre();
        const auto to = floor.getLocalPoint (nullptr, icon->localPointToGlobal (from));
        const auto target = floor.getLocalBounds().getCentre();
        const int modulesBefore = processor->floorModel->getNumModules();
        const auto before = windows();

        mouse (*icon, from, left());
        auto* image = newWindow (before);
        ASSERT_TRUE (image != nullptr && icon->isDragAndDropActive()) << "no drag started";
        for (int step = 1; step <= 8; ++step)
            mouse (floor, to + (target - to) * step / 8, left());
        waitForEditorUpdate(); // the editor sees the drag under way
        expectAwayFromMarker (*image);
        const int paintsDuringDrag = marker.paints;

        mouse (floor, target, none());
        EXPECT_TRUE (pumpUntil ([&] { return processor->floorModel->getNumModules() == modulesBefore + 1; }))
            << "the drop added no module";
        EXPECT_TRUE (pumpUntil ([&] { return windows() == before; })) << "the drag image stayed";
        EXPECT_TRUE (pumpUntil ([&] { return marker.paints > paintsDuringDrag; }))
            << "the editor did not paint over the drag image";
    }
}
