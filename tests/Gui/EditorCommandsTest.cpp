// The editor's file-side commands on temporary trees: MIDI settings saved,
// cleared and loaded back (and undone), a failed save, a refused newer
// preset, the preset menu over the processor's scan, and the factory copy
// the editor runs when it opens.

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/FactoryPresetCopy.h"
#include "Gui/Editor/PluginEditor.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    struct Mapping
    {
        int type, channel, number;
        bool operator== (const Mapping& o) const { return type == o.type && channel == o.channel && number == o.number; }
    };
    Mapping mappingOf (Processor& p, int slot)
    {
        return { p.withMidiMapper (&MidiMapper::getMidiMappingType, slot), p.withMidiMapper (&MidiMapper::getMidiMappingChannel, slot), p.withMidiMapper (&MidiMapper::getMidiMappingNumber, slot) };
    }

    struct Folder
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("fdek-cmd-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        Folder() { dir.createDirectory(); }
        ~Folder()
        {
            dir.setReadOnly (false, true);
            dir.deleteRecursively();
        }
    };

    juce::String browserAnswer (const char* tag, const char* kind, const juce::File& file)
    {
        return juce::String ("HalvexFileBrowser okButtonClicked ") + tag + " " + kind + " path:" + file.getFullPathName();
    }

    TEST (EditorCommands, MidiSettingsSaveClearLoadAndUndo)
    {
        Folder folder;
        auto p = makeProcessor();
        Editor editor (*p);
        p->withMidiMapper (&MidiMapper::setMidiMappingType, 4, 1);
        p->withMidiMapper (&MidiMapper::setMidiMappingChannel, 4, 2);
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 4, 21);
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 30, 64);
        const auto mapped4 = mappingOf (*p, 4), mapped30 = mappingOf (*p, 30);

        const auto file = folder.dir.getChildFile ("Pedals.fdekmidisetting");
        editor.actionListenerCallback (browserAnswer ("saveMidiSettingFile", "saveFile", file));
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (p->getHistory().getNumEntries(), 0); // saving changes nothing to undo

        editor.actionListenerCallback ("Halvex2StateKickDeleteButton clearMidiSetting");
        const auto cleared4 = mappingOf (*p, 4);
        EXPECT_FALSE (cleared4 == mapped4);
        EXPECT_EQ (p->getHistory().getNumEntries(), 1);

        editor.actionListenerCallback (browserAnswer ("loadMidiSettingFile", "openFile", file));
        EXPECT_TRUE (mappingOf (*p, 4) == mapped4);
        EXPECT_TRUE (mappingOf (*p, 30) == mapped30);
        EXPECT_EQ (p->getHistory().getNumEntries(), 2);

        editor.undo();
        EXPECT_TRUE (mappingOf (*p, 4) == cleared4);
        // Undo restores the mappings even while the address is locked.
        p->lockMidiAddress = true;
        editor.undo();
        EXPECT_TRUE (mappingOf (*p, 4) == mapped4);
        EXPECT_TRUE (p->lockMidiAddress.load());
        editor.redo();
        EXPECT_TRUE (mappingOf (*p, 4) == cleared4);
    }

    TEST (EditorCommands, FailedOrRefusedFilesAddNoEntry)
    {
        Folder folder;
        auto p = makeProcessor();
        Editor editor (*p);

        // A folder that cannot be written (as root every folder can: skipped).
        auto locked = folder.dir.getChildFile ("locked");
        locked.createDirectory();
        locked.setReadOnly (true);
        if (! locked.hasWriteAccess())
        {
            editor.actionListenerCallback (browserAnswer ("saveMidiSettingFile", "saveFile", locked.getChildFile ("x.fdekmidisetting")));
            ASSERT_NE (editor.getMessageAlert(), nullptr);
            EXPECT_TRUE (editor.getMessageAlert()->getMessageLabel().getText().contains ("could not be saved"));
        }

        // A file that is no MIDI setting file, and one of a newer version.
        auto junk = folder.dir.getChildFile ("junk.fdekmidisetting");
        junk.replaceWithText ("<notMidi/>");
        editor.actionListenerCallback (browserAnswer ("loadMidiSettingFile", "openFile", junk));
        ASSERT_NE (editor.getMessageAlert(), nullptr);
        EXPECT_EQ (p->getHistory().getNumEntries(), 0);

        // A save answer naming a path that only looks like a command.
        editor.actionListenerCallback (browserAnswer ("", "saveFile", folder.dir.getChildFile ("Halvex2StateKickDeleteButton clearMidiSetting")));
        EXPECT_EQ (p->getHistory().getNumEntries(), 0);
    }

    TEST (EditorCommands, NewerPresetIsRefusedWithTheVersionToUse)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        const auto before = p->createPatchXml (false)->toString();
        auto patch = p->createPatchXml (true);
        if (auto* properties = patch->getChildByName ("Properties"))
        {
            properties->setAttribute ("presetVersion", "2.0");
            properties->setAttribute ("deviceVersion", "2.0.3");
        }
        p->loadPatchXml (patch.get(), true);
        ASSERT_TRUE (pumpUntil ([&] { return ! p->presetTooNew.load(); })); // the editor's timer picks the flag up
        ASSERT_NE (editor.getMessageAlert(), nullptr);
        const auto text = editor.getMessageAlert()->getMessageLabel().getText();
        EXPECT_TRUE (text.contains ("cannot be read by this version")) << text;
        EXPECT_TRUE (text.contains ("Ver.2.0.3 or above")) << text;
        EXPECT_FALSE (p->presetTooNew.load());
        EXPECT_EQ (p->createPatchXml (false)->toString(), before);
    }

    TEST (EditorCommands, PresetMenuFollowsTheScanInNaturalOrder)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        const auto main = Platform::mainPresetFolder();
        const auto made = { "Set 10.hfdkp", "Set 2.hfdkp", "Sub/Inner.hfdkp", "notes.txt" };
        for (auto* name : made)
        {
            auto f = main.getChildFile (name);
            f.getParentDirectory().createDirectory();
            f.replaceWithText (p->createPatchXml (true)->toString());
        }

        auto menu = editor.getTopBar().presetMenu.createMenu();
        const auto items = entries (menu);
        // Sub-folders first, then files in natural order; ids are the scan's.
        std::vector<juce::String> texts;
        for (auto& e : items)
            if (! e.separator)
                texts.push_back (e.text);
        ASSERT_EQ (texts, (std::vector<juce::String> { "Sub", "Inner", "Set 2", "Set 10" }));
        for (auto& e : items)
            if (e.id > 0)
                EXPECT_EQ (p->getPresetNames()[e.id - 1], e.text);

        // Choosing loads through the label; the step buttons wrap around.
        int idSet10 = 0;
        for (auto& e : items)
            if (e.text == "Set 10")
                idSet10 = e.id;
        editor.getTopBar().presetMenu.handleMenuResult (idSet10);
        EXPECT_EQ (p->currentPresetPath, "Set 10.hfdkp");
        editor.buttonClicked (&editor.getTopBar().nextPreset);
        EXPECT_EQ (p->currentPresetPath, "Sub\\Inner.hfdkp");
        editor.buttonClicked (&editor.getTopBar().previousPreset);
        EXPECT_EQ (p->currentPresetPath, "Set 10.hfdkp");
        EXPECT_EQ (editor.getTopBar().presetMenu.getText(), "Set 10");
        // Ids outside the scan do nothing.
        editor.getTopBar().presetMenu.handleMenuResult (999);
        editor.getTopBar().presetMenu.handleMenuResult (-1);
        EXPECT_EQ (p->currentPresetPath, "Set 10.hfdkp");

        main.deleteRecursively();
        main.createDirectory();
    }

    TEST (EditorCommands, OpeningCopiesFactoryPresetsAndStoresTheFlagAtOnce)
    {
        const auto factory = Platform::defaultPresetFolder().getChildFile ("FerrocantoDeck").getChildFile ("Ver.1.1.7");
        factory.getChildFile ("Main/Factory Clean.hfdkp").create();
        Editor::settingsFile().deleteFile();
        Platform::mainPresetFolder().deleteRecursively();
        {
            auto p = makeProcessor();
            Editor editor (*p);
            EXPECT_TRUE (Platform::mainPresetFolder().getChildFile ("Factory Clean.hfdkp").existsAsFile());
            // Written before the editor closes: a crash now does not copy again.
            auto stored = juce::parseXML (Editor::settingsFile());
            ASSERT_NE (stored, nullptr);
            EXPECT_EQ (stored->getChildByName ("PresetProperties")->getStringAttribute ("v117Copied"), "true");
            EXPECT_EQ (stored->getChildByName ("PresetProperties")->getStringAttribute ("v116Copied"), "false");
        }
        // With no factory folder at all the Main folder is still made.
        factory.getParentDirectory().deleteRecursively();
        Platform::mainPresetFolder().deleteRecursively();
        Editor::settingsFile().deleteFile();
        {
            auto p = makeProcessor();
            Editor editor (*p);
            EXPECT_TRUE (Platform::mainPresetFolder().isDirectory());
        }
        Editor::settingsFile().deleteFile();
    }

    TEST (EditorCommands, GridRowsAreReadBackRangeCheckedAndUndone)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        auto& grid = *editor.getMacroPanel().getMidiEditor();
        const auto before = mappingOf (*p, 4);

        grid.getLiveSwitchTypeCombo (4)->setSelectedItemIndex (1, juce::dontSendNotification);
        grid.getLiveSwitchChannelCombo (4)->setSelectedId (3, juce::dontSendNotification);
        grid.getLiveSwitchNumberCombo (4)->setSelectedItemIndex (21, juce::dontSendNotification);
        editor.comboBoxCustomChanged (grid.getLiveSwitchNumberCombo (4));
        EXPECT_TRUE (mappingOf (*p, 4) == (Mapping { 1, 3, 21 }));
        EXPECT_EQ (p->getHistory().getNumEntries(), 1);

        // A number typed out of range goes back to the stored one; nothing sent.
        grid.getLiveSwitchNumberCombo (4)->setText ("200", juce::dontSendNotification);
        editor.comboBoxCustomChanged (grid.getLiveSwitchNumberCombo (4));
        EXPECT_EQ (grid.getLiveSwitchNumberCombo (4)->getSelectedItemIndex(), 21);
        EXPECT_EQ (p->getHistory().getNumEntries(), 1);

        // A total bank typed as anything lands in 1..128 before the processor sees it.
        grid.getTotalBankLabel()->setText ("99999", juce::sendNotificationSync);
        editor.actionListenerCallback ("HalvexMacroMidi paramChanged ");
        EXPECT_GE (p->withMidiMapper (&MidiMapper::getTotalBank), 1);
        EXPECT_LE (p->withMidiMapper (&MidiMapper::getTotalBank), 128);

        while (p->canUndo())
            editor.undo();
        EXPECT_TRUE (mappingOf (*p, 4) == before);
        // The grid shows the restored slot.
        EXPECT_EQ (grid.getLiveSwitchChannelCombo (4)->getSelectedId(), before.channel);
    }

    // Learn and clear by name reach only their own family's slots (live 0-7,
    // toggles 8-15, knobs 16-23, OTHER 28-31); a grid edit and a finished learn
    // lock the MIDI address; a learn finishing in live-edit mode is not recorded.
    TEST (EditorCommands, LearnAndClearStayInTheirFamilyAndLock)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        const int slots[] = { 0, 7, 8, 9, 15, 16, 28 };
        for (int slot : slots)
            p->withMidiMapper (&MidiMapper::setMidiMappingNumber, slot, 20 + slot);
        auto numbers = [&] {
            std::vector<int> v;
            for (int slot : slots)
                v.push_back (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, slot));
            return v;
        };

        struct Case
        {
            juce::String message;
            std::vector<int> after;
        };
        const Case cases[] = {
            // A name of another family: nothing.
            { "Halvex2StateLiveButton midiClear paramName:" + Processor::getMidiSlotName (28), { 20, 27, 28, 29, 35, 36, 48 } },
            { "HalvexMacroParameterKnob midiClear paramName:" + Processor::getMidiSlotName (9), { 20, 27, 28, 29, 35, 36, 48 } },
            // One slot of its own family.
            { "Halvex2StateMacroToggleButton midiClear paramName:" + Processor::getMidiSlotName (9), { 20, 27, 28, 128, 35, 36, 48 } },
            // Clear-all: the family's range only.
            { "Halvex2StateMacroToggleButton allMidiClear paramName:", { 20, 27, 128, 128, 128, 36, 48 } },
            { "Halvex2StateLiveButton allMidiClear paramName:", { 128, 128, 128, 128, 128, 36, 48 } },
            { "Halvex2StateOtherMidiButton midiClear paramName:" + Processor::getMidiSlotName (28), { 128, 128, 128, 128, 128, 36, 128 } },
        };
        for (const auto& c : cases)
        {
            editor.actionListenerCallback (c.message);
            EXPECT_EQ (numbers(), c.after) << c.message;
        }

        // A learn armed for slot 16 and finished by the mapper: one entry with
        // the learn's own snapshots, and the address locked.
        p->lockMidiAddress.store (false);
        const int entries = p->getHistory().getNumEntries();
        editor.actionListenerCallback ("HalvexMacroParameterKnob midiLearn paramName:" + Processor::getMidiSlotName (16));
        EXPECT_EQ (p->getHistory().getNumEntries(), entries);
        p->withMidiMapper (&MidiMapper::assignMidiMapping, 16, 3, 70, false, 1);
        editor.actionListenerCallback ("PluginProcessor midiLearnt ");
        EXPECT_EQ (p->getHistory().getNumEntries(), entries + 1);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 16), 70);
        EXPECT_TRUE (p->lockMidiAddress.load());
        editor.undo();
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 16), 36);
        editor.redo();
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 16), 70);

        // A grid edit locks it too.
        p->lockMidiAddress.store (false);
        editor.actionListenerCallback ("HalvexMacroMidi paramChanged ");
        EXPECT_TRUE (p->lockMidiAddress.load());

        // In live-edit mode a finished learn adds nothing.
        auto& panel = editor.getMacroPanel();
        panel.getEditLiveSwitchButton()->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (panel.getEditLiveSwitchButton());
        const int whileLive = p->getHistory().getNumEntries();
        editor.actionListenerCallback ("PluginProcessor midiLearnt ");
        EXPECT_EQ (p->getHistory().getNumEntries(), whileLive);
    }

    TEST (EditorCommands, LiveEditBlocksTheTopBarButNotTheFloor)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        auto& panel = editor.getMacroPanel();
        panel.getEditLiveSwitchButton()->setToggleState (true, juce::dontSendNotification);
        editor.buttonClicked (panel.getEditLiveSwitchButton());
        EXPECT_TRUE (p->getLiveEditMode());
        EXPECT_TRUE (editor.getOverlay (0).isVisible());
        EXPECT_TRUE (editor.getOverlay (1).isVisible());
        // The floor lies above its blocker.
        EXPECT_GT (editor.getIndexOfChildComponent (&editor.getFloor()), editor.getIndexOfChildComponent (&editor.getOverlay (1)));
        // Names typed meanwhile are not recorded.
        auto* label = panel.getLiveSwitchButton (1)->getNameLabel();
        label->setText ("Verse", juce::dontSendNotification);
        editor.labelTextChanged (label);
        EXPECT_EQ (p->getText (1), "Verse");
        EXPECT_EQ (p->getHistory().getNumEntries(), 1); // the opening only

        panel.getEditLiveSwitchButton()->setToggleState (false, juce::dontSendNotification);
        editor.buttonClicked (panel.getEditLiveSwitchButton());
        EXPECT_FALSE (p->getLiveEditMode());
        EXPECT_FALSE (editor.getOverlay (0).isVisible());
        EXPECT_EQ (p->getHistory().getNumEntries(), 2);
    }

    TEST (EditorCommands, ChannelChecksAndGridRelayout)
    {
        auto p = makeProcessor();
        Editor editor (*p);
        p->withMidiMapper (&MidiMapper::setMidiMappingChannel, 3, 5);
        struct Case
        {
            int current;
            const char* text;
            bool suppress;
            bool sent;
        };
        const Case cases[] = { { 5, "5", false, false }, { 5, "6", false, true }, { -1, "", false, false }, { 5, "", false, true }, { 5, "6", true, false }, { 5, "6 (x)", false, true } };
        for (const auto& c : cases)
            EXPECT_EQ (editor.notifyMacroMidiChange (c.current, c.text, c.suppress), c.sent) << c.text;

        // Macro panel beside the floor (compact, tall): the grid follows the
        // program-change type, 782 or 860 high; in the wide layout nothing moves.
        editor.handleMenuResult (33);
        auto& grid = *editor.getMacroPanel().getMidiEditor();
        ASSERT_TRUE (editor.getMacroPanel().isCompactLayout());
        editor.getMacroPanel().resized();
        const int standardHeight = grid.getHeight();
        ASSERT_GE (standardHeight, 550);
        {
            EXPECT_EQ (standardHeight, 782);
            grid.getPcTypeCombo()->setSelectedItemIndex (1, juce::dontSendNotification);
            editor.comboBoxCustomChanged (grid.getPcTypeCombo());
            EXPECT_EQ (grid.getHeight(), 860);
            grid.getPcTypeCombo()->setSelectedItemIndex (0, juce::dontSendNotification);
            editor.comboBoxCustomChanged (grid.getPcTypeCombo());
            EXPECT_EQ (grid.getHeight(), 782);
        }
    }

    // A scene switched by MIDI on the audio thread is shown by the panels
    // while the editor is open, in a window and out of one: the editor's own
    // update hands the change on (the controller's timer rests meanwhile),
    // and once the editor has gone the controller's timer does it again.
    TEST (EditorCommands, ASceneChangeFromMidiIsHandedOnWhileTheEditorIsOpenAndAfter)
    {
        auto p = makeProcessor();
        auto& controller = *p->floorController;
        Recorder recorder;
        controller.addActionListener (&recorder);
        const auto handedOn = [&] {
            std::thread audio ([&] { controller.applyLiveSwitch (3); });
            audio.join();
            return pumpUntil ([&] {
                for (const auto& m : recorder.messages)
                    if (m == FloorController::liveSwitchUiMessage)
                        return true;
                return false;
            });
        };
        for (bool onScreen : { false, true })
        {
            SCOPED_TRACE (onScreen ? "in a window" : "in none");
            Editor editor (*p);
            if (onScreen)
            {
                editor.addToDesktop (0);
                editor.setVisible (true);
            }
            recorder.messages.clear();
            EXPECT_TRUE (handedOn());
        }
        recorder.messages.clear();
        EXPECT_TRUE (handedOn()) << "no editor";
        controller.removeActionListener (&recorder);
    }
}
