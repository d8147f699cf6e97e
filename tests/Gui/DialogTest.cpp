// The alert's answers, reading answers by start and exact tag, save
// decisions confined to the save root, the browser's overwrite round trip
// and new-folder names.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/DialogResult.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    // Follows the messages that tie the dialogs together: an alert answers with an action string,
    // DialogResult reads such strings, and the file browser uses SaveDecision to save, to ask
    // through its alert, or to refuse. Most tests walk a table of cases and compare complete
    // strings, because a receiver matches the start and the exact tag. The tests on paths work on
    // real folders, which SaveFolders creates and removes again.
    TEST (HalvexAlert, AnswersByModeTickAndTag)
    {
        struct Case
        {
            int mode;
            bool ticked;
            const char* tag;
            bool ok;
            const char* message;
        };
        // Mode 1 only informs, so its OK is silent even with a tag. Mode 2 asks: the answer is the
        // button, then conditionStateTrue if ticked, then the tag. A ticked OK with an empty tag
        // keeps the blank at its end, and a cancel leaves the tick out.
        const Case cases[] = {
            { 1, false, "overwriteComponent_", true, nullptr },
            { 1, true, "", true, nullptr },
            { 2, false, "", true, "HalvexAlertComponent okButtonClicked" },
            { 2, false, "overwriteComponent_", true, "HalvexAlertComponent okButtonClicked overwriteComponent_" },
            { 2, true, "overwriteComponent_", true, "HalvexAlertComponent okButtonClicked conditionStateTrue overwriteComponent_" },
            { 2, true, "", true, "HalvexAlertComponent okButtonClicked conditionStateTrue " },
            { 2, false, "", false, "HalvexAlertComponent cancelButtonClicked" },
            { 2, true, "replace_", false, "HalvexAlertComponent cancelButtonClicked replace_" },
        };
        for (auto& c : cases)
        {
            // A new alert for each case, so that no tick, tag or modal state carries over from the
            // one before.
            HalvexAlertComponent alert ("Halvex Alert Window", 1, 1, 3, true, false, "Exclude Macro Parameter Settings");
            Recorder recorder;
            alert.addActionListener (&recorder);
            alert.setMessageText ("Question?");
            alert.show (c.mode, 1, c.tag);
            EXPECT_TRUE (alert.isVisible());
            EXPECT_EQ (alert.getCancelButton().isVisible(), c.mode == 2);
            alert.getConditionToggle()->setToggleState (c.ticked, juce::dontSendNotification);
            if (c.ok)
                alert.okButtonClicked();
            else
                alert.cancelButtonClicked();
            EXPECT_FALSE (alert.isVisible());
            // Both buttons must end the modal state as well as hide the alert; a hidden component
            // that stayed modal would go on blocking the other windows.
            EXPECT_FALSE (alert.isCurrentlyModal());
            auto sent = recorder.take();
            if (c.message == nullptr)
                EXPECT_TRUE (sent.empty());
            else
                EXPECT_EQ (sent, std::vector<juce::String> { c.message });
        }
    }

    TEST (HalvexAlert, KindsLayoutAndIgnoredModes)
    {
        HalvexAlertComponent alert ("Halvex Alert Window", 1, 1, 3, false);
        // Taken before the first show, so it is the picture the alert was constructed with.
        const auto warning = alert.getIcon();
        alert.show (3, 4, "x"); // not a mode: nothing happens
        EXPECT_FALSE (alert.isVisible());
        alert.show (2, 4, "a");
        EXPECT_EQ (alert.getKind(), 4);
        // JUCE images share their pixel data by reference, so this compares which picture is used
        // and not its pixels: kind 4 has one of its own.
        EXPECT_FALSE (alert.getIcon().getPixelData() == warning.getPixelData());
        EXPECT_EQ (alert.getMessageLabel().getBounds(), juce::Rectangle<int> (6, 56, 472, 92));
        EXPECT_EQ (alert.getOkButton().getBounds(), juce::Rectangle<int> (129, 154, 108, 30));
        alert.hide();
        alert.show (1, 3, "b");
        // With no cancel button, OK moves from x 129 to 189. Its centre is then 189 + 54 = 243,
        // the middle of an alert 486 wide.
        EXPECT_EQ (alert.getOkButton().getBounds(), juce::Rectangle<int> (189, 154, 108, 30));
        alert.hide();

        // The floor controller makes its alerts through the factory.
        auto made = HalvexAlertComponent::factory() ("Halvex Alert Window", 1, 1, 3, false);
        // The factory returns a pointer to a base type, so the cast is what shows which class was
        // really made.
        EXPECT_NE (dynamic_cast<HalvexAlertComponent*> (made.get()), nullptr);
    }

    TEST (DialogResult, AnswersMatchByStartAndExactTag)
    {
        struct Case
        {
            const char* message;
            bool ok;
            const char* tag;
            bool matches;
        };
        // The message must begin with the alert's name and the expected button, and after an
        // optional conditionStateTrue the rest must equal the tag. One extra letter, a shortened
        // tag, a word in front or a missing blank before the tag makes it somebody else's answer.
        const Case cases[] = {
            { "HalvexAlertComponent okButtonClicked overwriteComponent_", true, "overwriteComponent_", true },
            { "HalvexAlertComponent okButtonClicked overwriteComponent_x", true, "overwriteComponent_", false },
            { "HalvexAlertComponent okButtonClicked overwrite", true, "overwriteComponent_", false },
            { "x HalvexAlertComponent okButtonClicked overwriteComponent_", true, "overwriteComponent_", false },
            { "HalvexAlertComponent cancelButtonClicked overwriteComponent_", true, "overwriteComponent_", false },
            { "HalvexAlertComponent okButtonClicked conditionStateTrue HalvexFileBrowser", true, "HalvexFileBrowser", true },
            { "HalvexAlertComponent okButtonClickedHalvexFileBrowser", true, "HalvexFileBrowser", false },
            { "HalvexAlertComponent okButtonClicked", true, "", true },
        };
        for (auto& c : cases)
            EXPECT_EQ (DialogResult::isAlertAnswer (c.message, c.ok, c.tag), c.matches) << c.message;

        // A path cannot pose as a tag or a second answer.
        auto save = DialogResult::readBrowser (
            "HalvexFileBrowser okButtonClicked conditionStateTrue saveMidiSettingFile saveFile path:/a/b saveFile path:/c");
        EXPECT_TRUE (save.valid);
        EXPECT_TRUE (save.conditionTicked);
        EXPECT_EQ (save.tag, "saveMidiSettingFile");
        EXPECT_EQ (save.kind, "saveFile");
        EXPECT_EQ (save.path, "/a/b saveFile path:/c");

        // An empty tag leaves two blanks in a row, which must read as a tag of no length and not
        // shift the kind into its place.
        auto twoBlanks = DialogResult::readBrowser ("HalvexFileBrowser okButtonClicked conditionStateTrue  saveFile path:/p");
        EXPECT_TRUE (twoBlanks.valid);
        EXPECT_EQ (twoBlanks.tag, "");
        auto cancel = DialogResult::readBrowser ("HalvexFileBrowser cancelButtonClicked wavFileBrowserA_ openFile");
        // Valid means that the message could be read, ok means which button was pressed; a cancel
        // is valid without being ok, and has no path.
        EXPECT_TRUE (cancel.valid);
        EXPECT_FALSE (cancel.ok);
        EXPECT_EQ (cancel.tag, "wavFileBrowserA_");
        // The blank between the kind and path: is required.
        EXPECT_FALSE (DialogResult::readBrowser ("HalvexFileBrowser okButtonClicked saveFilepath:/x").valid);
    }

    // A folder tree on disk for the save tests, with a root called Main, an existing file in it
    // and several ways to miss it: a sibling whose name starts with the same letters, a folder
    // elsewhere with the same name, and a link inside the root that leads out.
    struct SaveFolders
    {
        juce::TemporaryFile holder;
        juce::File base, root, sibling, outside;

        SaveFolders()
        {
            // TemporaryFile only supplies an unused path; the tree is built there as a directory.
            base = holder.getFile();
            base.createDirectory();
            root = base.getChildFile ("Main");
            sibling = base.getChildFile ("Main2");
            outside = base.getChildFile ("elsewhere/Main");
            // Creating sub also creates its parent, so root needs no call of its own.
            root.getChildFile ("sub").createDirectory();
            sibling.createDirectory();
            outside.createDirectory();
            root.getChildFile ("sub/old.hfdkp").replaceWithText ("x");
            // The path link/Main/x starts with the root's path but resolves to elsewhere/Main/x.
            // The result is checked because the case that uses the link proves nothing if it was
            // not made.
            EXPECT_EQ (symlink (base.getChildFile ("elsewhere").getFullPathName().toRawUTF8(),
                                root.getChildFile ("link").getFullPathName().toRawUTF8()),
                       0);
        }
        // The destructor body runs before the members are destroyed, so the tree is gone by the
        // time the TemporaryFile removes its own path.
        ~SaveFolders() { base.deleteRecursively(); }
    };

    TEST (SaveDecision, ConfinedToTheCanonicalRoot)
    {
        SaveFolders folders;
        const auto root = folders.root.getFullPathName();
        using A = SaveDecision::Action;
        struct Case
        {
            juce::File chosen;
            A action;
            juce::String file, text;
        };
        // The extension is added before the file is looked up: "sub/old" becomes sub/old.hfdkp,
        // which exists, so the user is asked, with the path shown relative to the root. The
        // refused rows cover the shared name prefix, the same last name, a path through "..", and
        // the link. Choosing the root folder itself names no file and is ignored.
        const Case cases[] = {
            { folders.root.getChildFile ("new"), A::save, "new.hfdkp", {} },
            { folders.root.getChildFile ("new.hfdkp"), A::save, "new.hfdkp", {} },
            { folders.root.getChildFile ("sub/old"), A::askOverwrite, "sub/old.hfdkp", "sub/old.hfdkp" },
            { folders.sibling.getChildFile ("x"), A::refuseOutside, {}, {} },
            { folders.outside.getChildFile ("x"), A::refuseOutside, {}, {} },
            { juce::File (root + "/../Main2/x"), A::refuseOutside, {}, {} },
            { folders.root.getChildFile ("link/Main/x"), A::refuseOutside, {}, {} },
            { folders.root, A::ignore, {}, {} },
        };
        for (auto& c : cases)
        {
            const auto d = SaveDecision::decide (c.chosen, folders.root, root, ".hfdkp");
            EXPECT_EQ ((int) d.action, (int) c.action) << c.chosen.getFullPathName();
            // The result is a canonical path, so the expected one is built from the canonical root
            // as well. The temporary folder may itself lie behind a symbolic link, as it does on
            // macOS. Cases that save nothing have no file to compare.
            if (c.file.isNotEmpty())
                EXPECT_EQ (d.file, SaveDecision::canonical (folders.root).getChildFile (c.file)) << c.chosen.getFullPathName();
            EXPECT_EQ (d.overwriteText, c.text);
        }

        // Without a save root anything goes, and the question names the whole path.
        const auto free = SaveDecision::decide (folders.root.getChildFile ("sub/old.hfdkp"), folders.base, {}, ".hfdkp");
        EXPECT_EQ ((int) free.action, (int) A::askOverwrite);
        EXPECT_EQ (free.overwriteText, free.file.getFullPathName());
    }

    TEST (HalvexFileBrowser, OverwriteRoundTripAndForgedAnswers)
    {
        SaveFolders folders;
        HalvexFileBrowser browser ("Halvex Save File Browser", "Save", folders.root, "*.hfdkp", 5, 1, 5, 3, 8, false, false, {});
        browser.setSaveRootPath (folders.root.getFullPathName());
        browser.setFileExtension (".hfdkp");
        browser.setCurrentFolder (folders.root);
        Recorder recorder;
        browser.addActionListener (&recorder);
        browser.show ("savePreset_");

        // Typed without its extension and naming the file that exists, so OK leads to the question
        // and not to an answer.
        browser.getBrowserComponent()->setFileName ("sub/old");
        browser.okButtonClicked();
        ASSERT_NE (browser.getAlert(), nullptr);
        EXPECT_EQ (browser.getAlert()->getMessageLabel().getText(),
                   "Are you sure you want to overwrite this file?\n\n\"sub/old.hfdkp\"");
        // The choice is still open, so the browser must stay until the alert has been answered.
        EXPECT_TRUE (browser.isVisible());

        // Answers that merely contain the browser's tag are not ours.
        browser.actionListenerCallback ("HalvexAlertComponent okButtonClicked HalvexFileBrowserX");
        // This one carries the exact tag but is a cancel: nothing is sent, and the browser remains
        // open for another choice.
        browser.actionListenerCallback ("HalvexAlertComponent cancelButtonClicked HalvexFileBrowser");
        browser.actionListenerCallback ("x HalvexAlertComponent okButtonClicked HalvexFileBrowser");
        EXPECT_TRUE (recorder.take().empty());
        EXPECT_TRUE (browser.isVisible());

        // The alert's answer is passed in directly, as its listener would receive it. The
        // browser's own message then has the tick, the tag given to show, and the canonical path
        // with the extension added.
        browser.actionListenerCallback ("HalvexAlertComponent okButtonClicked conditionStateTrue HalvexFileBrowser");
        const auto target = SaveDecision::canonical (folders.root).getChildFile ("sub/old.hfdkp").getFullPathName();
        EXPECT_EQ (recorder.take(), std::vector<juce::String> {
                                        "HalvexFileBrowser okButtonClicked conditionStateTrue savePreset_ saveFile path:" + target });
        EXPECT_FALSE (browser.isVisible());

        // Outside the root: an information, no answer, the browser stays.
        browser.show ({});
        browser.getBrowserComponent()->setFileName ("../Main2/x");
        browser.okButtonClicked();
        ASSERT_NE (browser.getAlert(), nullptr);
        // The information names the root as it was configured, not in its canonical form.
        EXPECT_EQ (browser.getAlert()->getMessageLabel().getText(), "Please save the file at: " + folders.root.getFullPathName());
        EXPECT_TRUE (recorder.take().empty());
        // The information is closed first. Its OK sends nothing, so the list below holds only the
        // browser's cancel, which has no path and, with the empty tag, a single blank before the
        // kind.
        browser.getAlert()->okButtonClicked();
        browser.cancelButtonClicked();
        EXPECT_EQ (recorder.take(), std::vector<juce::String> { "HalvexFileBrowser cancelButtonClicked saveFile" });
    }

    TEST (HalvexNewFolder, Names)
    {
        SaveFolders folders;
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                            folders.root, nullptr, nullptr);
        HalvexNewFolderComponent dialog ("newFolderComponent_", &browser, "Please enter the name of the new folder:");
        struct Case
        {
            const char* typed;
            bool created;
            const char* folder;
            const char* alert;
        };
        // Characters that are not allowed in names are dropped before anything else. "::" becomes
        // empty and is refused without an alert, like no name at all. ".." survives and counts as
        // existing, since it is the parent folder. "a/../../escape" loses its slashes and becomes
        // the plain name a....escape inside the root.
        const Case cases[] = {
            { "Live:Set", true, "LiveSet", nullptr },
            { "", false, nullptr, nullptr },
            { "::", false, nullptr, nullptr },
            { "sub", false, nullptr, "The folder name already exist! Try different name." },
            { "..", false, nullptr, "The folder name already exist! Try different name." },
            { "a/../../escape", true, "a....escape", nullptr },
        };
        for (auto& c : cases)
        {
            // One dialog serves all cases, so the text of an earlier alert has to be cleared or it
            // would be taken for the next case's.
            dialog.getAlert().setMessageText ({});
            dialog.getNameEditor().setText (c.typed);
            EXPECT_EQ (dialog.createFolder(), c.created) << c.typed;
            if (c.folder != nullptr)
                EXPECT_TRUE (folders.root.getChildFile (c.folder).isDirectory()) << c.folder;
            EXPECT_EQ (dialog.getAlert().getMessageLabel().getText(), juce::String (c.alert == nullptr ? "" : c.alert));
            // An alert left open would carry its modal state into the next round.
            if (dialog.getAlert().isVisible())
                dialog.getAlert().hide();
        }
        // With its slashes kept, the last name would have climbed out of the root and created this
        // folder.
        EXPECT_FALSE (folders.base.getChildFile ("escape").exists());
    }

    TEST (HalvexAlert, TakesTheModalStateFromItsDialogAndGivesItBack)
    {
        juce::Component dialog ("dialog");
        dialog.setBounds (0, 0, 640, 480);
        HalvexAlertComponent alert ("Halvex Alert Window", 1, 1, 3, false);
        // The alert now becomes a child of the dialog, so its bounds are measured inside the
        // dialog and no longer on the screen.
        alert.removeFromDesktop();
        dialog.addChildComponent (alert);
        // Centred: (640 - 486) / 2 = 77 and (480 - 200) / 2 = 140.
        alert.setBounds (77, 140, 486, 200);
        // Tells the alert that its parent holds the modal state, which show must take over and
        // closing must return; otherwise the dialog would keep blocking the alert's buttons.
        alert.setParentIsModal (true);
        dialog.enterModalState (false);
        ASSERT_TRUE (dialog.isCurrentlyModal());

        alert.show (2, 1, "t");
        EXPECT_FALSE (dialog.isCurrentlyModal());
        EXPECT_TRUE (alert.isCurrentlyModal());
        alert.cancelButtonClicked();
        EXPECT_FALSE (alert.isCurrentlyModal());
        EXPECT_TRUE (dialog.isCurrentlyModal());
        // The dialog is a local object, so its modal state is ended before the drag and before it
        // goes out of scope.
        dialog.exitModalState (0);

        // Dragged far away, it stays wholly inside the dialog.
        alert.mouseDown (mouse (alert, { 10, 10 }, left()));
        // Measured from the press at (10, 10) this is 1990 to the right and 910 up, far past the
        // edges. To stay inside, the alert's corner can only lie between x 0 and 154 and y 0 and
        // 280.
        alert.mouseDrag (mouse (alert, { 2000, -900 }, left(), 1, true, { 10, 10 }));
        EXPECT_TRUE (dialog.getLocalBounds().contains (alert.getBounds())) << alert.getBounds().toString();
    }
}
