// Container presets on the test's own documents folder: what a save writes,
// where it may write, the option that strips live and macro settings, the
// preset menu's order and stepping, and the load round trip through the
// real controller.

#include "Gui/Floor/FloorRig.h"
#include "Gui/GuiTestSupport.h"

#include "Gui/Panels/ContainerPresets.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "Gui/Panels/OptionMenuTree.h"
#include "Processor/Edit/ActionMessage.h"
#include "support/FileNamespace.h"

#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    // A fresh, empty preset folder for each test.
    struct PresetFolder
    {
        juce::File folder = ContainerPresets::folder();
        PresetFolder()
        {
            // Clears whatever an interrupted run left behind, since leftover files would change
            // the item ids and menu order that the tests rely on.
            folder.deleteRecursively();
            EXPECT_TRUE (ContainerPresets::ensureFolder());
        }
        // Runs when a fatal assertion leaves a test early, too. Tests declare this object first,
        // so it is destroyed last, after the rigs that use the folder.
        ~PresetFolder() { folder.deleteRecursively(); }
        // Creates a preset file at a path relative to the folder, along with the subfolders it
        // needs. The content is a bare stub, enough for the menu tests, which look only at names
        // and places.
        juce::File touch (const juce::String& relative)
        {
            auto file = folder.getChildFile (relative);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<FILTER/>");
            return file;
        }
    };

    // A container [Lattora I (live scene 2 on, Gain on macro 9) | Volume].
    struct Filled
    {
        FloorGuiTest::RealRig rig;
        ModuleContainerModel* container = nullptr;
        Filled()
        {
            // The first argument is a floor id: the container stands on main floor 0, and its two
            // lines are floors 1 and 2. The amp therefore lands in the upper line and the volume
            // in the lower one.
            container = dynamic_cast<ModuleContainerModel*> (rig.floor.addModule (0, 2201, &rig.controller));
            auto* amp = rig.floor.addModule (1, 100, &rig.controller);
            amp->setLiveSwitch (2, true);
            amp->setMacroIndex (2, 9);
            rig.floor.addModule (2, 2100, &rig.controller);
            // The container gets a live switch and a macro index of its own, so stripping has
            // something to clear on the outer module as well as on the nested amp.
            container->setLiveSwitch (0, true);
            container->setMacroIndex (1, 3);
            // Comes after the modules are added, because panel() finds the container's view in the
            // view loaded here.
            rig.controller.loadView();
        }
        // Looks the panel up afresh on each call rather than keeping a pointer to it. The first
        // module on the main floor must be the container, as the constructor arranges, since the
        // result is dereferenced without a check.
        ModuleContainerViewController& panel()
        {
            return *dynamic_cast<ModuleContainerViewController*> (rig.view().getModuleView (0));
        }
    };

    // Collects values from every element with the given tag, at any depth, so modules nested in a
    // container count too. With an empty attribute it takes the text of each child element.
    // Otherwise it takes the values of all the element's attributes; the name passed only selects
    // this mode and does not filter.
    juce::StringArray allValuesNamed (const juce::XmlElement& root, const juce::String& tag, const juce::String& attribute)
    {
        juce::StringArray out;
        // A named std::function, because the lambda has to call itself for the children.
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
            if (e.hasTagName (tag))
            {
                if (attribute.isEmpty())
                    for (auto* child : e.getChildIterator())
                        out.add (child->getAllSubText());
                else
                    for (int i = 0; i < e.getNumAttributes(); ++i)
                        out.add (e.getAttributeValue (i));
            }
            for (auto* child : e.getChildIterator())
                walk (*child);
        };
        walk (root);
        return out;
    }

    TEST (ContainerPresets, ASaveHoldsNoColumnAndLoadsIntoAnotherColumnUnchanged)
    {
        PresetFolder presets;
        std::unique_ptr<juce::XmlElement> saved;
        juce::File file = presets.folder.getChildFile ("Rigs/Clean.hfdkcntr");
        {
            Filled source;
            source.rig.floor.moveModule (0, 0, 0, 0);
            ASSERT_TRUE (source.panel().saveTo (file, false, true));
            // Stored paths are relative to the preset folder and use backslashes on every
            // platform, while the menu shows just the file name without folder or extension.
            EXPECT_EQ (source.container->getText (0), "Rigs\\Clean.hfdkcntr");
            EXPECT_EQ (source.panel().getPresetMenu().getText(), "Clean");
            saved = juce::parseXML (file);
            ASSERT_NE (saved, nullptr);
            // The column belongs to the place, not to the preset; leaving it out lets the file
            // load anywhere.
            EXPECT_FALSE (saved->hasAttribute ("columnId"));
        }

        // Into a container standing in column 1 of another floor.
        FloorGuiTest::RealRig other;
        // This module takes column 0, which pushes the container to column 1, a different place
        // from the one it was saved in.
        other.floor.addModule (0, 300, &other.controller);
        other.floor.addModule (0, 2201, &other.controller);
        other.controller.loadView();
        auto* panel = dynamic_cast<ModuleContainerViewController*> (other.view().getModuleView (1));
        ASSERT_NE (panel, nullptr);
        GuiTest::Recorder toController;
        panel->addActionListener (&toController);
        panel->getPresetMenu().refreshMenu();
        // Ids 1 to 4 are taken by the menu's own entries, so the first file is 5.
        panel->getPresetMenu().menuResult (5); // Rigs\Clean, the only file
        const auto sent = toController.take();
        ASSERT_EQ (sent.size(), 1u);
        // Only the beginning is compared, because the full path that follows depends on the
        // machine. Choosing a preset sends a request that clears both of the container's lines,
        // floors 1 and 2, and then loads into its own place.
        EXPECT_TRUE (sent[0].startsWith ("ModuleContainerViewController loadContainerPreset clear floorIdLine0:1 clear "
                                         "floorIdLine1:2 load floorId:0 column:1 oldPresetPath:Init.hfdkcntr "
                                         "newPresetPath:Rigs\\Clean.hfdkcntr fullPath:"));
        // The recorded text itself is sent to the rig, so the load runs from exactly the message
        // checked above.
        other.send (sent[0]);
        ASSERT_TRUE (FloorGuiTest::viewMatchesModel (other));
        auto loaded = other.floor.getModule (0, 1)->createFilterXml();
        // A module on a floor does write its column. With that attribute removed, the rest must
        // match the saved file character by character, including the nested modules.
        loaded->removeAttribute ("columnId");
        EXPECT_EQ (loaded->toString(), saved->toString());
    }

    TEST (ContainerPresets, ExcludingMacroSettingsClearsLiveFlagsAndIndexesEverywhere)
    {
        PresetFolder presets;
        Filled filled;
        // Both documents come from the same container. The unstripped one proves that there was a
        // live flag and a macro index to clear.
        auto kept = ContainerPresets::makeDocument (*filled.container, false);
        auto stripped = ContainerPresets::makeDocument (*filled.container, true);
        EXPECT_TRUE (allValuesNamed (*kept, "MODULELIVESWITCH", "x").contains ("true"));
        EXPECT_TRUE (allValuesNamed (*kept, "MODULEMACROPARAMETERINDEX", {}).contains ("9"));
        const auto live = allValuesNamed (*stripped, "MODULELIVESWITCH", "x");
        const auto macros = allValuesNamed (*stripped, "MODULEMACROPARAMETERINDEX", {});
        // Every flag of every state element that has them.
        EXPECT_EQ (live.size(), allValuesNamed (*kept, "MODULELIVESWITCH", "x").size());
        EXPECT_GE (live.size(), 16);
        for (auto& v : live)
            EXPECT_EQ (v, "false");
        // Guards the loop below, which would pass without checking anything if no index were
        // found.
        EXPECT_GT (macros.size(), 8);
        for (auto& v : macros)
            EXPECT_EQ (v, "0");
    }

    // "Save Container As..." and "Save Container" through their own dialogs:
    // the tick box starts unticked, so the live switches and macro indexes are
    // written as they are; ticked once, it stays ticked for the next save.
    TEST (ContainerPresets, SavesThroughTheDialogsKeepLiveSettingsUnlessTicked)
    {
        PresetFolder presets;
        Filled filled;
        auto& panel = filled.panel();
        panel.getPresetMenu().menuResult (2); // Save Container As...
        auto* browser = panel.getSaveBrowser();
        ASSERT_NE (browser, nullptr);
        ASSERT_TRUE (browser->isVisible());
        ASSERT_NE (browser->getMainButton(), nullptr) << "the save dialog has no SAVE button";
        ASSERT_NE (browser->getConditionToggle(), nullptr);
        EXPECT_FALSE (browser->getConditionToggle()->getToggleState());
        // Given without an extension; the save adds it, as the file name expected below shows.
        browser->getBrowserComponent()->setFileName ("Kept");
        // The dialog's timer enables SAVE for a valid name; the click is posted.
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return browser->getMainButton()->isEnabled(); }));
        browser->getMainButton()->triggerClick();
        const auto kept = presets.folder.getChildFile ("Kept.hfdkcntr");
        // Waits for both signs, as the click is handled later in the message loop: the dialog has
        // closed and the file is on disk.
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! browser->isVisible() && kept.existsAsFile(); }));
        auto document = juce::parseXML (kept);
        ASSERT_NE (document, nullptr);
        EXPECT_TRUE (allValuesNamed (*document, "MODULELIVESWITCH", "x").contains ("true"));
        EXPECT_TRUE (allValuesNamed (*document, "MODULEMACROPARAMETERINDEX", {}).contains ("9"));

        // "Save Container": the question asks with the path as the player's
        // system writes it, and its tick box is unticked too.
        panel.getPresetMenu().menuResult (1);
        auto* question = panel.getOverwriteAlert();
        ASSERT_NE (question, nullptr);
        ASSERT_NE (question->getConditionToggle(), nullptr);
        EXPECT_FALSE (question->getConditionToggle()->getToggleState());
        EXPECT_TRUE (question->getMessageLabel().getText().endsWith ("\"Kept.hfdkcntr\""));

        // Ticked in the question: stripped, and ticked the next time.
        question->getConditionToggle()->setToggleState (true, juce::dontSendNotification);
        question->getOkButton().triggerClick();
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! question->isVisible(); }));
        // Read again from disk, since the first document still holds the content from before the
        // overwrite.
        document = juce::parseXML (kept);
        ASSERT_NE (document, nullptr);
        EXPECT_FALSE (allValuesNamed (*document, "MODULELIVESWITCH", "x").contains ("true"));
        panel.getPresetMenu().menuResult (1);
        EXPECT_TRUE (panel.getOverwriteAlert()->getConditionToggle()->getToggleState());
        // Closes the question without saving, so no dialog is left open when the rig is destroyed.
        panel.getOverwriteAlert()->hide();
    }

    TEST (ContainerPresets, PathsOutsideTheFolderAreRefused)
    {
        PresetFolder presets;
        const auto init = presets.folder.getChildFile ("Init.hfdkcntr");
        const auto outside = presets.folder.getParentDirectory().getChildFile ("Elsewhere");
        outside.createDirectory();
        const auto link = presets.folder.getChildFile ("Out");
        // The link lies inside the preset folder but leads out of it, so a path through it looks
        // fine as text and only resolving the link shows where it ends. The assertion stops the
        // test if the link could not be made.
        ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        // Pairs a stored path with the file it must resolve to. The first row turns backslashes
        // into real folders. The others climb out, are absolute, or pass through the link, and
        // fall back to Init. In the third row one of the two upward steps cancels Rigs and the
        // other leaves the folder.
        struct Case
        {
            juce::String stored;
            juce::File expected;
        } cases[] = {
            { "Rigs\\Clean.hfdkcntr", presets.folder.getChildFile ("Rigs/Clean.hfdkcntr") },
            { "..\\Main\\x.hfdkcntr", init },
            { "Rigs\\..\\..\\x.hfdkcntr", init },
            { outside.getChildFile ("x.hfdkcntr").getFullPathName(), init },
            { "\\etc\\x.hfdkcntr", init },
            { "Out\\x.hfdkcntr", init },
            { "", init },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ContainerPresets::resolveStoredPath (c.stored), c.expected) << c.stored;

        Filled filled;
        // Saving is tested separately from resolving, because it receives a ready file and never
        // sees a stored path. The target is tried directly and through the link, and neither
        // attempt may leave a file.
        EXPECT_FALSE (ContainerPresets::save (*filled.container, outside.getChildFile ("x.hfdkcntr"), false));
        EXPECT_FALSE (ContainerPresets::save (*filled.container, link.getChildFile ("x.hfdkcntr"), false));
        EXPECT_FALSE (outside.getChildFile ("x.hfdkcntr").exists());
        // A stored path leading out is shown and saved as Init.
        filled.container->setText (0, "..\\..\\x.hfdkcntr");
        EXPECT_EQ (filled.panel().getPresetPath(), "Init.hfdkcntr");
        // This folder is a sibling of the preset folder, so the fixture's cleanup does not reach
        // it.
        outside.deleteRecursively();
    }

    TEST (ContainerPresets, AFailedSaveShowsTheAlertAndKeepsTheCurrentPreset)
    {
        PresetFolder presets;
        // A plain file occupies the name that the save needs as a folder, which makes the save
        // fail whatever rights the test runs with.
        presets.folder.getChildFile ("Blocked").replaceWithText ("a file where a folder should be");
        Filled filled;
        filled.container->setText (0, "Old.hfdkcntr");
        EXPECT_FALSE (filled.panel().saveTo (presets.folder.getChildFile ("Blocked/New.hfdkcntr"), false, true));
        ASSERT_NE (filled.panel().getSaveFailedAlert(), nullptr);
        EXPECT_TRUE (filled.panel().getSaveFailedAlert()->isVisible());
        // The stored path changes only after a successful save, so the old preset stays current.
        EXPECT_EQ (filled.container->getText (0), "Old.hfdkcntr");
    }

    TEST (PresetMenu, FoldersFirstNaturalOrderAndWrappingSteps)
    {
        PresetFolder presets;
        // Natural order compares digits as numbers, so a2 comes before a10, where plain text order
        // would reverse them. The file in folder B comes ahead of both, and the .txt file does not
        // match the wildcard.
        presets.touch ("a10.hfdkcntr");
        presets.touch ("a2.hfdkcntr");
        presets.touch ("B/c.hfdkcntr");
        presets.touch ("ignored.txt");
        FdV2PresetMenuAndSave menu ("presetMenu_");
        menu.setRootFolder (presets.folder);
        menu.setWildcard (ContainerPresets::wildcard);
        menu.refreshMenu();
        // Three files take ids 5, 6 and 7, so the next free one is 8. Item names are indexed from
        // 0 over the files alone, and an index past the end gives an empty name.
        EXPECT_EQ (menu.getNextItemId(), 8);
        EXPECT_EQ (menu.getItemName (0), "c");
        EXPECT_EQ (menu.getItemName (1), "a2");
        EXPECT_EQ (menu.getItemName (2), "a10");
        EXPECT_EQ (menu.getItemName (3), "");

        struct Listener : juce::Label::Listener
        {
            int calls = 0;
            void labelTextChanged (juce::Label*) override { ++calls; }
        } listener;
        menu.addListener (&listener);
        menu.menuResult (6);
        EXPECT_EQ (listener.calls, 1);
        EXPECT_EQ (menu.getCurrentFile(), "a2.hfdkcntr");
        EXPECT_EQ (menu.getSelectedId(), 6);
        EXPECT_EQ (menu.getText(), "a2");
        // Id 3 is one of the menu's own entries: it becomes the selected id, but the current file
        // stays as it was.
        menu.menuResult (3);
        EXPECT_EQ (menu.getSelectedId(), 3);
        EXPECT_EQ (menu.getCurrentFile(), "a2.hfdkcntr");

        // Id 7 is the last file, so the next step wraps to the first one, in folder B, and the
        // step back wraps to the end again.
        menu.menuResult (7);
        menu.selectNext();
        EXPECT_EQ (menu.getCurrentFile(), "B\\c.hfdkcntr");
        menu.selectPrevious();
        EXPECT_EQ (menu.getCurrentFile(), "a10.hfdkcntr");
        // The file does not exist, and its name is still shown without folder or extension.
        menu.setCurrentFile ("Gone\\lost.hfdkcntr");
        EXPECT_EQ (menu.getText(), "lost");
    }

    TEST (PresetMenu, ALinkLoopEnds)
    {
        PresetFolder presets;
        presets.touch ("Loop/a.hfdkcntr");
        const auto back = presets.folder.getChildFile ("Loop/Back");
        // The link points from inside Loop back to the root, so a scan that followed it would find
        // Loop again and again without end.
        ASSERT_EQ (symlink (presets.folder.getFullPathName().toRawUTF8(), back.getFullPathName().toRawUTF8()), 0);
        HalvexOptionMenuTree menu ("tree");
        menu.setRootFolder (presets.folder);
        menu.setWildcard ("*.hfdkcntr");
        menu.refreshMenu();
        // This tree has no entries of its own before the files, so ids start at 1 and a single
        // file leaves 2 as the next.
        EXPECT_EQ (menu.getNextItemId(), 2); // a.hfdkcntr once
    }

    TEST (ActionMessageEscape, FreeTextRoundTripsAndPlainTextIsUnchanged)
    {
        // Messages are made of key:value parts separated by spaces, so a space inside a value
        // would cut it short. The text a%20b has to survive as well: if the percent sign were not
        // escaped, unescaping would turn it into a space. The last case imitates the start of
        // another key.
        const juce::String cases[] = { "Init.hfdkcntr", "My Rigs\\Clean Tone.hfdkcntr", "100% wet", "a%20b", "%", " key:x" };
        for (const auto& text : cases)
        {
            const auto sent = ActionMessage::escape (text);
            EXPECT_FALSE (sent.containsChar (' ')) << text;
            EXPECT_EQ (ActionMessage::unescape (sent), text);
        }
        // Text with nothing to escape passes through as it is, so messages with simple names stay
        // readable.
        EXPECT_EQ (ActionMessage::escape ("Init.hfdkcntr"), "Init.hfdkcntr");
    }
}
