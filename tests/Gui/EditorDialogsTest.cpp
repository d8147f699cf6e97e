// The editor's dialogs as a player meets them on a desktop without a window
// manager (the test's X server): the save dialog opens above the main
// window with its heading and a title of its own, the tuner replaces the
// tempo group, "Go to Preset Folder..." and "User Manual" say where the
// files are when no program can show them, and the view sizes.

#include "Gui/EditorTestSupport.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/PluginEditor.h"
#include "Gui/Faces/FacePanel.h"
#include "Platform/PlatformOpen.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"
#include "support/NestedXml.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    using EditorTest::makeProcessor;

    struct EditorDialogs : ::testing::Test
    {
        Display* display = XOpenDisplay (nullptr);
        EditorDialogs() { Editor::settingsFile().deleteFile(); }
        ~EditorDialogs() override
        {
            Editor::settingsFile().deleteFile();
            Platform::desktopOpenerName() = "xdg-open";
            if (display != nullptr)
                XCloseDisplay (display);
        }

        // Top-level windows from the bottom of the stack to the top.
        std::vector<Window> stack()
        {
            std::vector<Window> out;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            XSync (display, False);
            if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
            {
                out.assign (children, children + count);
                XFree (children);
            }
            return out;
        }

        int stackIndex (juce::Component& c)
        {
            const auto all = stack();
            const auto it = std::find (all.begin(), all.end(), (Window) (juce::pointer_sized_int) c.getWindowHandle());
            return it == all.end() ? -1 : (int) (it - all.begin());
        }

        // The window's size on the screen, as the X server has it.
        juce::Point<int> windowSize (juce::Component& c)
        {
            XWindowAttributes a {};
            XSync (display, False);
            if (c.getWindowHandle() == nullptr
                || XGetWindowAttributes (display, (Window) (juce::pointer_sized_int) c.getWindowHandle(), &a) == 0)
                return {};
            return { a.width, a.height };
        }

        juce::String windowName (juce::Component& c)
        {
            XTextProperty property {};
            XSync (display, False);
            if (XGetWMName (display, (Window) (juce::pointer_sized_int) c.getWindowHandle(), &property) == 0
                || property.value == nullptr)
                return {};
            juce::String out (juce::CharPointer_UTF8 ((const char*) property.value), (size_t) property.nitems);
            XFree (property.value);
            return out;
        }
    };

    // Some of the cream heading's pixels in the dialog's top strip.
    bool hasHeading (juce::Component& dialog)
    {
        auto image = render (dialog);
        int cream = 0;
        for (int y = 4; y < 46; ++y)
            for (int x = 200; x < 440; ++x)
                if (auto p = image.getPixelAt (x, y); p.getRed() > 200 && p.getGreen() > 190 && p.getBlue() < 190)
                    ++cream;
        return cream > 20;
    }

    // A standalone processor's editor put on the desktop as the standalone
    // window puts it: after its dialogs were made.
    struct EditorOnDesktop
    {
        std::unique_ptr<Processor> processor = makeProcessor (true);
        Editor editor { *processor };

        EditorOnDesktop()
        {
            editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor.setVisible (true);
        }
    };

    TEST_F (EditorDialogs, SaveDialogOpensAboveTheMainWindowWithHeadingAndTitle)
    {
        if (display == nullptr)
            GTEST_SKIP() << "needs an X display";
        EditorOnDesktop shown;
        auto& editor = shown.editor;
        pump (50);

        editor.handleMenuResult (2);
        auto* browser = editor.getPresetSaveBrowser();
        ASSERT_TRUE (browser->isVisible());
        // The server restacks in its own time.
        pumpUntil ([&] { return stackIndex (*browser) > stackIndex (editor); });
        const int dialog = stackIndex (*browser), main = stackIndex (editor);
        ASSERT_GE (dialog, 0);
        ASSERT_GE (main, 0);
        EXPECT_GT (dialog, main) << "the save dialog opened behind the main window";
        EXPECT_EQ (windowName (*browser), "Save Preset As");
        EXPECT_TRUE (hasHeading (*browser)) << "the save dialog's heading is blank";
        browser->getCancelButton().triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return ! browser->isVisible(); }));

        // The MIDI-setting dialogs, through their own buttons on the macro
        // panel across the editor (its default place): shown, clear of the
        // expression knobs and inside the panel.
        auto& panel = editor.getMacroPanel();
        for (auto* button : { panel.getSaveMidiSettingButton(), panel.getLoadMidiSettingButton() })
        {
            ASSERT_TRUE (button->isShowing()) << "no MIDI-setting file buttons on the macro panel";
            EXPECT_TRUE (panel.getLocalBounds().contains (button->getBounds()));
            EXPECT_GE (button->getX(), panel.getExpressionKnob (1)->getRight());
            button->triggerClick();
            pumpUntil ([&] { return editor.getMidiBrowser() != nullptr && editor.getMidiBrowser()->isVisible(); });
            auto* midi = editor.getMidiBrowser();
            ASSERT_NE (midi, nullptr);
            ASSERT_NE (midi->getMainButton(), nullptr) << "the MIDI-setting dialog has no main button";
            const bool save = button == editor.getMacroPanel().getSaveMidiSettingButton();
            EXPECT_EQ (midi->getMainButton()->getButtonText(), save ? "SAVE" : "LOAD");
            EXPECT_EQ (midi->getMode(), save ? 5 : 1);
            EXPECT_TRUE (hasHeading (*midi));
            pumpUntil ([&] { return stackIndex (*midi) > stackIndex (editor); });
            EXPECT_GT (stackIndex (*midi), stackIndex (editor));
            midi->getCancelButton().triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return ! midi->isVisible(); }));
        }
        editor.removeFromDesktop();
    }

    TEST_F (EditorDialogs, TunerTakesTheTempoGroupsPlace)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        auto& bar = editor.getTopBar();
        for (bool sync : { false, true })
        {
            SCOPED_TRACE (sync ? "tempo sync on" : "tempo sync off");
            bar.bpmSync.setToggleState (sync, juce::sendNotificationSync);
            bar.tunerButton.setToggleState (true, juce::sendNotificationSync);
            ASSERT_TRUE (bar.tunerView->isVisible());
            for (juce::Component* c : { (juce::Component*) &bar.bpmField, (juce::Component*) &bar.hostTempoLabel,
                                        (juce::Component*) &bar.tapTempo, (juce::Component*) &bar.bpmSync })
                EXPECT_FALSE (c->isVisible()) << c->getName() << " drawn over the tuner";

            // No input at all (nothing plays here): no note.
            pump (150);
            EXPECT_EQ (bar.tunerView->getNoteText(), "--");

            bar.tunerButton.setToggleState (false, juce::sendNotificationSync);
            EXPECT_EQ (bar.bpmField.isVisible(), ! sync);
            EXPECT_EQ (bar.hostTempoLabel.isVisible(), sync);
        }
    }

    // A view-settings file nested 100,000 deep (JUCE's reader overflowed its
    // stack on 40,000): the editor opens at its defaults, the file is set
    // aside, and the editor says so once it is on screen, once.
    TEST_F (EditorDialogs, ASettingsFileNestedTooDeepIsSetAsideAndSaidOnce)
    {
        const auto deep = NestedXml::elements (100000);
        const auto file = Editor::settingsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (deep));
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
        aside.deleteFile();

        auto p = makeProcessor();
        {
            Editor editor (*p);
            EXPECT_EQ (editor.getWidth(), 1080);
            EXPECT_FALSE (file.existsAsFile());
            EXPECT_EQ (aside.loadFileAsString(), deep);
            EXPECT_EQ (editor.getMessageAlert(), nullptr) << "said before the editor is on screen";

            editor.addToDesktop (0);
            editor.setVisible (true);
            pump (200);
            ASSERT_NE (editor.getMessageAlert(), nullptr) << "the set-aside file was not mentioned";
            const auto text = editor.getMessageAlert()->getMessageLabel().getText();
            EXPECT_TRUE (text.contains (file.getFullPathName()) && text.contains (aside.getFileName())) << text;
        }
        Editor second (*p);
        second.addToDesktop (0);
        second.setVisible (true);
        pump (200);
        EXPECT_EQ (second.getMessageAlert(), nullptr) << "said again";
        aside.deleteFile();
    }

    TEST_F (EditorDialogs, FoldersAndManualAreNamedWhenNothingCanShowThem)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        Platform::desktopOpenerName() = "fdek-no-such-opener";
        editor.handleMenuResult (4);
        ASSERT_NE (editor.getMessageAlert(), nullptr) << "Go to Preset Folder failed silently";
        EXPECT_TRUE (editor.getMessageAlert()->getMessageLabel().getText().contains (
            Platform::mainPresetFolder().getFullPathName()));

        const auto manual = Platform::commonMakerFolder().getChildFile ("User Manuals/FerrocantoDeck Manual.pdf");
        manual.deleteFile();
        editor.handleMenuResult (9);
        EXPECT_EQ (editor.getMessageAlert()->getMessageLabel().getText(),
                   "User manual on: \"" + manual.getFullPathName() + "\" is not available.");

        // With an opener: it is given the folder, and leaves no ended child.
        const auto bin = juce::File::createTempFile ("");
        bin.createDirectory();
        const auto log = bin.getChildFile ("opened.txt");
        const auto opener = bin.getChildFile ("fake-opener");
        opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + log.getFullPathName() + ".part' && mv '"
                                    + log.getFullPathName() + ".part' '" + log.getFullPathName() + "'\n",
                                false, false, "\n");
        opener.setExecutePermission (true);
        Platform::desktopOpenerName() = opener.getFullPathName();
        editor.getMessageAlert()->hide();
        auto* alertBefore = editor.getMessageAlert();
        editor.handleMenuResult (4);
        for (int i = 0; i < 500 && ! log.existsAsFile(); ++i)
            juce::Thread::sleep (20);
        EXPECT_EQ (log.loadFileAsString(), Platform::mainPresetFolder().getFullPathName());
        EXPECT_EQ (editor.getMessageAlert(), alertBefore);
        int status = 0;
        EXPECT_LE (waitpid (-1, &status, WNOHANG), 0) << "an ended child was left behind";
        bin.deleteRecursively();
    }

    // The editor at a view size as the player sets it: "Customize..." and
    // APPLY of the X-Large row, and the window taking the size it asks for.
    void setViewSize (Editor& editor, int percent)
    {
        editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize4:" + juce::String (percent));
        pump (30);
        editor.setSize (EditorLayout::nearest (1080 * percent / 100.0), EditorLayout::nearest (748 * percent / 100.0));
        pump (30);
    }

    juce::Point<int> scaled (int width, int height, int percent)
    {
        return { EditorLayout::nearest (width * percent / 100.0), EditorLayout::nearest (height * percent / 100.0) };
    }

    // The dialogs are drawn at the view size: at 200 % the save dialog is
    // 1280 x 960 on the screen, the folder message and the size window
    // 972 x 400, back at 100 % their own sizes. The size window stays open
    // while its APPLY changes the size and follows at once.
    TEST_F (EditorDialogs, DialogsFollowTheViewSize)
    {
        if (display == nullptr)
            GTEST_SKIP() << "needs an X display";
        EditorOnDesktop shown;
        auto& editor = shown.editor;
        Platform::desktopOpenerName() = "fdek-no-such-opener";
        for (int percent : { 200, 100, 150 })
        {
            SCOPED_TRACE (percent);
            setViewSize (editor, percent);

            editor.handleMenuResult (2); // Save Preset As...
            auto* browser = editor.getPresetSaveBrowser();
            pump (50);
            EXPECT_EQ (windowSize (*browser), scaled (640, 480, percent));
            browser->getCancelButton().triggerClick();
            pump (30);

            editor.handleMenuResult (4); // Go to Preset Folder... (no opener: a message)
            ASSERT_NE (editor.getMessageAlert(), nullptr);
            pump (50);
            EXPECT_EQ (windowSize (*editor.getMessageAlert()), scaled (486, 200, percent));
            editor.getMessageAlert()->getOkButton().triggerClick();
            pump (30);
        }

        // Customize...: APPLY of Large at 200 % from 150 %.
        editor.handleMenuResult (45);
        auto* sizes = editor.getSizeWindow();
        ASSERT_NE (sizes, nullptr);
        pump (50);
        EXPECT_EQ (windowSize (*sizes), scaled (486, 200, 150));
        const auto centre = sizes->getScreenBounds().getCentre();
        sizes->getSlider (2).setValue (200, juce::dontSendNotification);
        sizes->getApplyButton (2).triggerClick();
        pump (50);
        EXPECT_TRUE (sizes->isVisible());
        EXPECT_EQ (windowSize (*sizes), scaled (486, 200, 200));
        EXPECT_LE (sizes->getScreenBounds().getCentre().getDistanceFrom (centre), 2);
        sizes->getCloseButton().triggerClick();
        pump (30);
        editor.removeFromDesktop();
    }

    juce::BubbleComponent* findBubble (juce::Component& within)
    {
        for (auto* child : within.getChildren())
        {
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
                return bubble;
            if (auto* inner = findBubble (*child))
                return inner;
        }
        return nullptr;
    }

    template <typename Panel>
    Panel* findPanel (juce::Component& within)
    {
        for (auto* child : within.getChildren())
        {
            if (auto* panel = dynamic_cast<Panel*> (child))
                return panel;
            if (auto* inner = findPanel<Panel> (*child))
                return inner;
        }
        return nullptr;
    }

    // A knob's value bubble, pressed on an amp's knob: drawn whole at the
    // knob's scale (text, frame and arrow), beside the knob it belongs to.
    TEST_F (EditorDialogs, KnobValueBubbleFollowsTheViewSize)
    {
        std::map<int, int> widths;
        for (int percent : { 100, 200 })
        {
            SCOPED_TRACE (percent);
            auto p = makeProcessor (true);
            Editor editor (*p);
            setViewSize (editor, percent);
            p->floorModel->addModule (0, 100, p->floorController.get());
            p->floorController->loadView();
            pump (30);
            auto* panel = findPanel<FacePanel> (editor);
            ASSERT_NE (panel, nullptr);
            auto* knob = findPanel<juce::Slider> (*panel);
            ASSERT_NE (knob, nullptr);
            const auto centre = knob->getLocalBounds().getCentre().toFloat();
            knob->mouseDown (mouse (*knob, centre, left()));
            auto* bubble = findBubble (editor);
            ASSERT_NE (bubble, nullptr) << "no value bubble";
            ASSERT_TRUE (bubble->isVisible());
            EXPECT_NEAR (juce::Component::getApproximateScaleFactorForComponent (bubble), percent / 100.0f, 0.01f);
            const auto knobArea = knob->getScreenBounds(), bubbleArea = bubble->getScreenBounds();
            EXPECT_LT (bubbleArea.getCentre().getDistanceFrom (knobArea.getCentre()), knobArea.getWidth() + bubbleArea.getHeight());
            widths[percent] = bubbleArea.getWidth();
            knob->mouseUp (mouse (*knob, centre, left()));
        }
        EXPECT_NEAR (widths[200], 2 * widths[100], 3);
    }

    // The About box at 200 %: the artwork fills its frame, no more (drawn
    // once at the view scale), with the close button where the artwork is.
    TEST_F (EditorDialogs, AboutBoxIsDrawnWholeAtTheViewSize)
    {
        auto p = makeProcessor (true);
        Editor editor (*p);
        setViewSize (editor, 200);
        editor.buttonClicked (&editor.getTopBar().aboutButton);
        auto* frame = editor.getAboutBox();
        ASSERT_NE (frame, nullptr);
        EXPECT_EQ (frame->getWidth(), 1420);
        EXPECT_EQ (frame->getHeight(), 860);
        auto* splash = dynamic_cast<HalvexSplashScreen*> (frame->getChildComponent (0));
        ASSERT_NE (splash, nullptr);
        EXPECT_EQ (frame->getLocalArea (splash, splash->getLocalBounds()), frame->getLocalBounds());
        EXPECT_EQ (frame->getLocalArea (splash, splash->getCloseButton()->getBounds()),
                   juce::Rectangle<int> (1300, 66, 48, 48));
        EXPECT_EQ (splash->getVersionLabel().getText(), "1.1.8");
        splash->getCloseButton()->triggerClick();
        pump (50);
        EXPECT_EQ (editor.getAboutBox(), nullptr);
    }

    // View sizes in the standalone program: back from 200 % the window is not
    // left twice as wide; in a host the same.
    TEST_F (EditorDialogs, ViewSizeBackToMediumTakesTheWidthBack)
    {
        for (bool standalone : { true, false })
        {
            SCOPED_TRACE (standalone ? "standalone" : "host");
            auto p = makeProcessor (standalone);
            Editor editor (*p);
            struct Sizes : juce::ActionListener
            {
                juce::StringArray received;
                void actionListenerCallback (const juce::String& m) override { received.add (m); }
            } sizes;
            editor.addActionListener (&sizes);
            editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize4:200");
            pump (30);
            if (standalone)
            {
                ASSERT_FALSE (sizes.received.isEmpty());
                EXPECT_TRUE (sizes.received.strings.getLast().startsWith ("sizeAndResizeLimitsChanged width:2160 height:1496"));
                editor.setSize (2160, 1496); // what the window does with it
            }
            else
            {
                EXPECT_EQ (editor.getWidth(), 2160);
            }
            editor.handleMenuResult (42); // Medium
            pump (30);
            if (standalone)
                EXPECT_TRUE (sizes.received.strings.getLast().startsWith ("sizeAndResizeLimitsChanged width:1080 height:748"))
                    << sizes.received.strings.getLast();
            else
                EXPECT_EQ (editor.getWidth(), 1080);
            editor.removeActionListener (&sizes);
        }
    }

    // Pictures for review (FDEK_REVIEW_SHOTS names the folder): the editor with
    // the save dialog open over it, and with the tuner shown, at the view sizes
    // 100 % and 200 %.
    TEST_F (EditorDialogs, ReviewShotsOfTheSaveDialogAndTheTuner)
    {
        const auto folder = GuiTest::shotFolder ("FDEK_REVIEW_SHOTS");
        if (folder == juce::File())
            GTEST_SKIP() << "set FDEK_REVIEW_SHOTS to a folder to write the review pictures";
        auto write = [&folder] (const juce::Image& image, const juce::String& name) { GuiTest::writePng (image, folder.getChildFile (name)); };

        for (int percent : { 100, 200 })
        {
            auto p = makeProcessor (true);
            Editor editor (*p);
            editor.actionListenerCallback ("CustomSizeComponent applyButtonClicked newViewSize4:" + juce::String (percent));
            pump (30);
            editor.setSize (EditorLayout::nearest (1080 * percent / 100.0), EditorLayout::nearest (748 * percent / 100.0));
            editor.setTopLeftPosition (0, 0);
            const auto suffix = "-" + juce::String (percent) + ".png";

            editor.handleMenuResult (2);
            auto* browser = editor.getPresetSaveBrowser();
            pump (300);
            auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
            {
                juce::Graphics g (picture);
                const auto at = editor.getLocalPoint (nullptr, browser->getScreenPosition());
                // The dialog as the screen shows it, at the view size.
                g.drawImageAt (browser->createComponentSnapshot (browser->getLocalBounds(), true, browser->getViewScale()),
                               at.x, at.y);
            }
            write (picture, "save-dialog" + suffix);
            browser->getCancelButton().triggerClick();
            pump (50);

            auto& bar = editor.getTopBar();
            bar.tunerButton.setToggleState (true, juce::sendNotificationSync);
            pump (100);
            const auto strip = editor.getLocalArea (&bar, bar.getLocalBounds());
            write (editor.createComponentSnapshot (strip), "tuner" + suffix);
        }
    }
}
