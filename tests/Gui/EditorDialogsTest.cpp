// The editor's dialogs as a player meets them on a desktop without a window
// manager (the test's X server): the save dialog opens above the main
// window with its heading and a title of its own, the tuner replaces the
// tempo group, "Go to Preset Folder..." and "User Manual" say where the
// files are when no program can show them, and the view sizes.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Editor/EditorLayout.h"
#include "Gui/Editor/PluginEditor.h"
#include "Platform/PlatformOpen.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    std::unique_ptr<Processor> makeProcessor (bool standalone = false)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_VST3);
        std::unique_ptr<Processor> p (static_cast<Processor*> (createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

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

    TEST_F (EditorDialogs, SaveDialogOpensAboveTheMainWindowWithHeadingAndTitle)
    {
        if (display == nullptr)
            GTEST_SKIP() << "needs an X display";
        auto p = makeProcessor (true);
        Editor editor (*p);
        // As the standalone window does: the editor goes on the desktop after
        // its dialogs were made.
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        pump (50);

        editor.handleMenuResult (2);
        auto* browser = editor.getPresetSaveBrowser();
        ASSERT_TRUE (browser->isVisible());
        pump (50);
        const int dialog = stackIndex (*browser), main = stackIndex (editor);
        ASSERT_GE (dialog, 0);
        ASSERT_GE (main, 0);
        EXPECT_GT (dialog, main) << "the save dialog opened behind the main window";
        EXPECT_EQ (windowName (*browser), "Save Preset As");
        EXPECT_TRUE (hasHeading (*browser)) << "the save dialog's heading is blank";
        browser->getCancelButton().triggerClick();
        pump (50);
        EXPECT_FALSE (browser->isVisible());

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
            pump (50);
            auto* midi = editor.getMidiBrowser();
            ASSERT_NE (midi, nullptr);
            ASSERT_NE (midi->getMainButton(), nullptr) << "the MIDI-setting dialog has no main button";
            const bool save = button == editor.getMacroPanel().getSaveMidiSettingButton();
            EXPECT_EQ (midi->getMainButton()->getButtonText(), save ? "SAVE" : "LOAD");
            EXPECT_EQ (midi->getMode(), save ? 5 : 1);
            EXPECT_TRUE (hasHeading (*midi));
            pump (50);
            EXPECT_GT (stackIndex (*midi), stackIndex (editor));
            midi->getCancelButton().triggerClick();
            pump (50);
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
        const auto* folderName = std::getenv ("FDEK_REVIEW_SHOTS");
        if (folderName == nullptr || *folderName == 0)
            GTEST_SKIP() << "set FDEK_REVIEW_SHOTS to a folder to write the review pictures";
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
        folder.createDirectory();
        auto write = [&folder] (const juce::Image& image, const juce::String& name) {
            juce::FileOutputStream out (folder.getChildFile (name));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        };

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
                g.drawImageAt (browser->createComponentSnapshot (browser->getLocalBounds()), at.x, at.y);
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
