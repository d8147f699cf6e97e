// Saving main presets as a player does: "Save Preset As..." through the
// dialog's own SAVE button or the Enter key in its name box, "Save Preset"
// through the question's OK button. A saved file holds exactly the floor,
// and a preset loaded and saved again is the same file byte for byte. Under
// a window manager the keys a player types into a save dialog that has just
// opened land in its name box.

#include "Gui/EditorTestSupport.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Editor/PluginEditor.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    using EditorTest::makeProcessor;

    juce::TextEditor* nameBox (HalvexFileBrowser& browser)
    {
        auto* inner = browser.getBrowserComponent();
        if (inner == nullptr)
            return nullptr;
        for (auto* child : inner->getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box;
        return nullptr;
    }

    enum class Confirm
    {
        saveButton,
        enterKey
    };

    // FILE > "Save Preset As...", the name typed, then SAVE or Enter.
    void saveAsThroughDialog (Editor& editor, const juce::String& name, Confirm how)
    {
        editor.handleMenuResult (2);
        auto* browser = editor.getPresetSaveBrowser();
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->isVisible());
        ASSERT_NE (browser->getMainButton(), nullptr) << "the save dialog has no main button";
        EXPECT_EQ (browser->getMainButton()->getButtonText(), "SAVE");
        auto* box = nameBox (*browser);
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return box->hasKeyboardFocus (false); })) << "the name box does not take the keys";
        box->setText (name, true);
        // The dialog's timer enables SAVE for a valid name; Enter before
        // that is ignored, as for a player.
        ASSERT_TRUE (pumpUntil ([&] { return browser->getMainButton()->isEnabled(); }));
        if (how == Confirm::saveButton)
        {
            browser->getMainButton()->triggerClick();
        }
        else
        {
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }
        EXPECT_TRUE (pumpUntil ([&] { return ! browser->isVisible(); }));
    }

    juce::String documentText (Processor& p)
    {
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\r\n";
        format.lineWrapLength = 60;
        return p.createPatchXml (true)->toString (format);
    }

    struct EditorSave : ::testing::Test
    {
        EditorSave() { Editor::settingsFile().deleteFile(); }
        ~EditorSave() override
        {
            Editor::settingsFile().deleteFile();
            Platform::mainPresetFolder().deleteRecursively();
        }
    };

    TEST_F (EditorSave, SaveAsThroughTheDialogWritesExactlyTheFloor)
    {
        for (auto how : { Confirm::saveButton, Confirm::enterKey })
        {
            const juce::String name = how == Confirm::saveButton ? "By Button" : "By Enter";
            SCOPED_TRACE (name);
            auto p = makeProcessor();
            Editor editor (*p);
            p->floorModel->addModule (0, 100, p->floorController.get());
            p->floorController->loadView();
            p->setParameterValue (Processor::inputVolumeIndex, 0.5f);
            const auto expected = documentText (*p);

            saveAsThroughDialog (editor, name, how);
            const auto file = Platform::mainPresetFolder().getChildFile (name + ".hfdkp");
            ASSERT_TRUE (file.existsAsFile());
            EXPECT_EQ (file.loadFileAsString(), expected);
            EXPECT_EQ (p->currentPresetPath, name + ".hfdkp");
            EXPECT_EQ (editor.getTopBar().presetMenu.getText(), name);
            EXPECT_EQ (p->getHistory().getNumEntries(), 1);
        }
    }

    // A preset whose scene flags differ from its modules' on/off states (as a
    // factory preset may): overwriting it after one knob change keeps the flags.
    TEST_F (EditorSave, OverwriteThroughTheQuestionKeepsLiveSwitches)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        auto* amp = p->floorModel->addModule (0, 100, p->floorController.get());
        auto* cabinet = p->floorModel->addModule (0, 200, p->floorController.get());
        ASSERT_NE (amp, nullptr);
        ASSERT_NE (cabinet, nullptr);
        for (auto* module : { amp, cabinet })
            for (int scene = 0; scene < 8; ++scene)
                module->setLiveSwitch (scene, false);
        p->floorController->loadView();
        ASSERT_EQ (juce::roundToInt (p->getParameterValue (Processor::macroSwitchTypeIndex) * 2.0f), 0); // LIVE
        saveAsThroughDialog (editor, "Lattora Amp I", Confirm::saveButton);

        amp->setParameter (1, 0.8f);
        amp->parameterChanged (1);
        const auto expected = documentText (*p);
        editor.handleMenuResult (1);
        auto* question = editor.getQuestionAlert();
        ASSERT_TRUE (question->isVisible());
        EXPECT_EQ (question->getMessageLabel().getText(),
                   "Are you sure you want to overwrite this preset?\n\n\"Lattora Amp I.hfdkp\"");
        question->getOkButton().triggerClick(); // delivered by the message loop
        EXPECT_TRUE (pumpUntil ([&] { return ! question->isVisible(); }));

        const auto file = Platform::mainPresetFolder().getChildFile ("Lattora Amp I.hfdkp");
        EXPECT_EQ (file.loadFileAsString(), expected);
        EXPECT_FALSE (file.loadFileAsString().contains ("liveSwitch1=\"true\""));
        for (auto* module : { amp, cabinet })
            EXPECT_FALSE (module->getLiveSwitch (0));
    }

    TEST_F (EditorSave, PresetLoadedAndSavedAgainIsTheSameFile)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        for (int id : { 100, 200, ModuleCatalogue::containerId })
            p->floorModel->addModule (0, id, p->floorController.get());
        p->floorModel->addModule (1, 103, p->floorController.get());
        p->floorModel->getModule (0, 0)->setLiveSwitch (2, true);
        p->floorController->loadView();
        saveAsThroughDialog (editor, "First", Confirm::saveButton);
        const auto first = Platform::mainPresetFolder().getChildFile ("First.hfdkp");
        ASSERT_TRUE (first.existsAsFile());

        // Something else, then the saved preset chosen again from the menu.
        editor.handleMenuResult (3);
        p->selectPreset ("First.hfdkp");
        editor.labelTextChanged (&editor.getTopBar().presetMenu);
        ASSERT_EQ (p->floorModel->getNumModules(), 3);

        saveAsThroughDialog (editor, "Second", Confirm::enterKey);
        const auto second = Platform::mainPresetFolder().getChildFile ("Second.hfdkp");
        ASSERT_TRUE (second.existsAsFile());
        juce::MemoryBlock a, b;
        first.loadFileAsData (a);
        second.loadFileAsData (b);
        EXPECT_TRUE (a == b) << first.loadFileAsString() << "\n----\n"
                             << second.loadFileAsString();
    }

    // A window manager (openbox, where installed) on the test's own display
    // for as long as it lives: it frames and shows each new window itself,
    // a moment after the program asked, and then gives it the keyboard.
    struct WindowManager
    {
        pid_t pid = -1;

        WindowManager()
        {
            if (std::system ("command -v openbox >/dev/null 2>&1") != 0)
                return;
            char name[] = "openbox";
            char* argv[] = { name, nullptr };
            if (posix_spawnp (&pid, name, nullptr, nullptr, argv, environ) != 0)
                pid = -1;
        }
        ~WindowManager()
        {
            if (pid > 0)
            {
                kill (pid, SIGTERM);
                waitpid (pid, nullptr, 0);
            }
        }
        bool running() const { return pid > 0; }
    };

    // The editor on the desktop in its own framed window, as the standalone
    // window shows it, once the window manager has framed it.
    struct FramedEditor
    {
        std::unique_ptr<Processor> processor = makeProcessor (true);
        Editor editor { *processor };

        // A window made before the window manager is ready may stay
        // unframed: it is made again until one is framed.
        bool show()
        {
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
                editor.setVisible (true);
                if (pumpUntil ([this] {
                        auto* peer = editor.getPeer();
                        const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
                        return frame && frame->getTop() > 0;
                    },
                               3000))
                    return true;
                editor.removeFromDesktop();
            }
            return false;
        }
    };

    // What a player types the moment a save dialog has opened (the dialog
    // the active window) reaches its name box, in each save dialog.
    TEST_F (EditorSave, TypedKeysReachTheNameBoxOfANewSaveDialog)
    {
        if (std::system ("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        // A window manager frames every window on its display: only on a
        // display of the test's own (tests/CMakeLists.txt gives it one).
        if (std::getenv ("FDEK_TEST_OWN_DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display of its own (FDEK_TEST_OWN_DISPLAY) for a window manager";
        WindowManager manager;
        if (! manager.running())
            GTEST_SKIP() << "no window manager (openbox) is installed";
        FramedEditor shown;
        ASSERT_TRUE (shown.show()) << "the window manager did not frame the editor";
        auto& editor = shown.editor;

        struct Dialog
        {
            const char* what;
            std::function<HalvexFileBrowser*()> open;
        };
        std::unique_ptr<HalvexFileBrowser> playersBrowser;
        const Dialog dialogs[] = {
            { "Save Preset As",
              [&] {
                  editor.handleMenuResult (2);
                  return editor.getPresetSaveBrowser();
              } },
            { "Save MIDI Setting File",
              [&] {
                  editor.buttonClicked (editor.getMacroPanel().getSaveMidiSettingButton());
                  return editor.getMidiBrowser();
              } },
            // The player's recording, saved: its browser made and opened as
            // the player's face does.
            { "the player's save",
              [&] {
                  playersBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "SAVE AS",
                                                                        Platform::userMakerFolder(), "*.wav", 5, 1, 5, 3,
                                                                        8, false, false, juce::String());
                  playersBrowser->setFileExtension (".wav");
                  playersBrowser->centreAroundComponent (&editor, 640, 480);
                  playersBrowser->show ({});
                  playersBrowser->toFront (true);
                  return playersBrowser.get();
              } },
        };
        for (const auto& d : dialogs)
        {
            SCOPED_TRACE (d.what);
            auto* browser = d.open();
            ASSERT_NE (browser, nullptr);
            auto* box = browser->getNameBox();
            ASSERT_NE (box, nullptr);
            // Framed, shown and handed the keyboard by the window manager.
            ASSERT_TRUE (pumpUntil ([&] { return browser->isActiveWindow(); })) << "the dialog never became active";
            pump (200);
            ASSERT_EQ (std::system ("xdotool type --delay 20 take1"), 0);
            EXPECT_TRUE (pumpUntil ([&] { return box->getText() == "take1"; }, 5000))
                << "the name box holds \"" << box->getText() << "\"";
            browser->getCancelButton().triggerClick();
            pumpUntil ([&] { return ! browser->isVisible(); });
            pump (100);
        }
    }
}
