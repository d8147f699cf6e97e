// The editor's menus: the file menu and its results, the input-channel
// menu and its results.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/EditorLayout.h"
#include "Platform/PlatformOpen.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

//==============================================================================
// Menus.

juce::PopupMenu FerrocantoOneV2PluginAudioProcessorEditor::createFileMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Save Preset");
    menu.addItem (2, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (3, "Clear Current Preset");
    menu.addSeparator();
    menu.addItem (4, "Go to Preset Folder...");
    menu.addSeparator();
    menu.addItem (6, "Lock Input Channel", true, processor.lockInputChannel.load());
    menu.addItem (7, "Lock Midi Address", true, processor.lockMidiAddress.load());
    menu.addSeparator();

    // Builds one position submenu out of five consecutive ids. The stored position counts from 1
    // in the order of the names and 0 means hidden, so with firstId 21 the item "Bottom" has id 24
    // and is ticked for a stored 4, while "Hide" has id 25. handleMenuResult turns these ids back
    // through positionOf, so the name order here and that table must change together.
    auto positions = [] (int firstId, int current) {
        juce::PopupMenu sub;
        const char* names[] = { "Top", "Left", "Right", "Bottom" };
        for (int i = 0; i < 4; ++i)
            sub.addItem (firstId + i, names[i], true, current == i + 1);
        sub.addSeparator();
        sub.addItem (firstId + 4, "Hide", true, current == 0);
        return sub;
    };
    menu.addSubMenu ("Module List View", positions (21, settings.own.moduleListViewType));
    menu.addSubMenu ("Macro Parameter View", positions (31, settings.own.macroParameterViewType));

    juce::PopupMenu sizes;
    const char* sizeNames[] = { "Small", "Medium", "Large", "X-Large" };
    // Unlike the positions, the stored size type counts from 0, so id 41 stands for type 0.
    // "Customize..." below carries no tick, and a type outside 0 to 3 leaves all four sizes
    // unticked.
    for (int i = 0; i < 4; ++i)
        sizes.addItem (41 + i, sizeNames[i], true, settings.own.viewSizeType == i);
    sizes.addSeparator();
    sizes.addItem (45, "Customize...");
    menu.addSubMenu ("View Size", sizes);
    menu.addSeparator();
    menu.addItem (9, "User Manual");
    return menu;
}

void FerrocantoOneV2PluginAudioProcessorEditor::showFileMenu()
{
    // The menu runs asynchronously, so the editor can be closed and deleted while it is still
    // open. The SafePointer becomes null in that case and the callback drops the result instead of
    // calling into a dead object.
    juce::Component::SafePointer<FerrocantoOneV2PluginAudioProcessorEditor> safe (this);
    createFileMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&topBar->fileButton),
                                    [safe] (int id) {
                                        if (safe != nullptr)
                                            safe->handleMenuResult (id);
                                    });
}

// Ids 1 to 9 are handled in the switch, and those that are done return from there. The submenu ids
// fall out of the default case into the range checks below it. A dismissed menu gives 0 in JUCE,
// which matches nothing, so nothing changes.
void FerrocantoOneV2PluginAudioProcessorEditor::handleMenuResult (int id)
{
    // Menu position ids to stored positions: Top, Left, Right, Bottom, Hide.
    static constexpr int positionOf[] = { 1, 2, 3, 4, 0 };

    switch (id)
    {
        case 1:
        {
            // Overwrite only a preset file that really lies in the Main
            // folder; the Init patch and any other path go to Save As.
            const auto target = processor.getPresetFileInsideFolder (processor.currentPresetPath);
            if (processor.currentPresetPath != Processor::initPresetPath && target != juce::File()
                && target.hasFileExtension (".hfdkp"))
            {
                // This branch only asks the question and returns; no preset has been written at
                // that point. The path is shown relative to the main preset folder, so presets of
                // the same name in different subfolders can be told apart.
                questionAlert->centreAroundComponent (this, 486, 200);
                questionAlert->setMessageText ("Are you sure you want to overwrite this preset?\n\n\""
                                               + target.getRelativePathFrom (Platform::mainPresetFolder()) + "\"");
                questionAlert->show (2, 1, "overwriteComponent_");
                questionAlert->toFront (true);
                return;
            }
            [[fallthrough]];
        }
        case 2:
            // The browser is built on the first Save As and then kept. Because the listener is
            // added inside this block, the editor is registered once, however often the command is
            // chosen.
            if (presetSaveBrowser == nullptr)
            {
                presetSaveBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "Save Preset As",
                                                                         Platform::mainPresetFolder(), "*.hfdkp", 5, 1,
                                                                         5, 3, 8, false, false, juce::String());
                presetSaveBrowser->setSaveRootPath (Platform::mainPresetFolder().getFullPathName());
                presetSaveBrowser->setFileExtension (".hfdkp");
                presetSaveBrowser->setParentIsModal (false);
                presetSaveBrowser->addActionListener (this);
            }
            presetSaveBrowser->centreAroundComponent (this, 640, 480);
            // Sets the folder at every opening, so a kept browser starts in the main preset folder
            // again and not where the user last left it.
            presetSaveBrowser->setCurrentFolder (Platform::mainPresetFolder());
            presetSaveBrowser->show ({});
            presetSaveBrowser->toFront (true);
            return;
        case 3:
        {
            // Clearing is recorded as one history entry holding a full patch before and after. The
            // old patch and its path have to be captured before clearMasterPreset and
            // resetToInitPatch run, or the entry would hold the cleared state twice.
            auto entry = std::make_unique<juce::XmlElement> ("MainPresetCleared");
            auto before = processor.createPatchXml (true);
            before->setAttribute ("presetPath", processor.currentPresetPath);
            // release() gives the patch element to its new parent, which deletes it from then on.
            // The pointer must not be used after this line, which is why the path attribute is set
            // first.
            entry->createNewChildElement ("OldMainPreset")->addChildElement (before.release());
            processor.floorController->clearMasterPreset();
            processor.resetToInitPatch();
            // Has to come before refreshAllFromProcessor, which passes this path to the preset
            // menu, and before the second snapshot, which stores it as the new path.
            processor.currentPresetPath = Processor::initPresetPath;
            processor.floorController->loadView();
            refreshAllFromProcessor();
            auto after = processor.createPatchXml (true);
            after->setAttribute ("presetPath", processor.currentPresetPath);
            entry->createNewChildElement ("NewMainPreset")->addChildElement (after.release());
            addHistory (std::move (entry), true);
            return;
        }
        case 4:
        {
            const auto folder = Platform::mainPresetFolder();
            // Makes sure there is a folder to open, for example before any preset was saved. An
            // existing folder is left as it is.
            folder.createDirectory();
            if (! Platform::openInDesktop (folder))
                showMessageAlert ("No program to show folders is installed.\nThe presets are in:\n\""
                                  + folder.getFullPathName() + "\"");
            return;
        }
        case 6:
            // Flips the flag. No control needs updating here, because createFileMenu reads the
            // flag again for the item's tick each time the menu is built.
            processor.lockInputChannel.store (! processor.lockInputChannel.load());
            return;
        case 7:
            processor.lockMidiAddress.store (! processor.lockMidiAddress.load());
            // This lock is also shown by a button on the macro panel, so the button has to follow
            // the menu. Without dontSendNotification the button would report the change as if the
            // user had clicked it.
            macroPanel->getLockMidiAddressButton()->setToggleState (processor.lockMidiAddress.load(),
                                                                    juce::dontSendNotification);
            return;
        case 9:
        {
            const auto manual = Platform::commonMakerFolder().getChildFile ("User Manuals").getChildFile ("FerrocantoDeck Manual.pdf");
            // A missing manual is tested for first, so that the second message is left for the
            // case where the file is there but could not be opened.
            if (! manual.existsAsFile())
                showMessageAlert ("User manual on: \"" + manual.getFullPathName() + "\" is not available.");
            else if (! Platform::openInDesktop (manual))
                showMessageAlert ("No program to show the manual is installed.\nThe manual is in:\n\""
                                  + manual.getFullPathName() + "\"");
            return;
        }
        default:
            break;
    }

    // Each branch changes one of the two positions and passes the other as it is stored. Id 33,
    // for instance, gives positionOf[2], so the macro view moves to 3 (Right) and the module list
    // stays where it was.
    if (id >= 21 && id <= 25)
        showViewType (positionOf[id - 21], settings.own.macroParameterViewType);
    else if (id >= 31 && id <= 35)
        showViewType (settings.own.moduleListViewType, positionOf[id - 31]);
    else if (id >= 41 && id <= 44)
    {
        // Read before the size type and scale change, so that it describes the window under the
        // old size. sendSizeAndResizeLimits needs this old answer along with the new scale.
        const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
        settings.own.viewSizeType = id - 41;
        // Depends on the size type stored just above. With the default sizes, id 43 selects type
        // 2, which is 110 percent and a scale of 1.1.
        settings.viewScale = settings.scaleForSelectedSize();
        sendSizeAndResizeLimits ((float) settings.viewScale, wasAtMinimumHeight);
    }
    else if (id == 45)
        showCustomSizeWindow();
}

juce::PopupMenu FerrocantoOneV2PluginAudioProcessorEditor::createInputChannelMenu() const
{
    // The parameter runs from 0 to 1 over four modes, so the steps lie a third apart: 0.667 times
    // 3 is about 2, which ticks "Sum L+R".
    const int mode = EditorLayout::nearest (processor.getParameterValue (Processor::inputChannelIndex) * 3.0);
    juce::PopupMenu menu;
    const char* names[] = { "Input L", "Input R", "Sum L+R", "Stereo" };
    // Ids are the mode plus 1, since JUCE reserves 0 for a menu closed without a choice.
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, names[i], true, i == mode);
    return menu;
}

void FerrocantoOneV2PluginAudioProcessorEditor::handleInputChannelMenuResult (int id, int oldMode)
{
    // Leaves on a dismissed menu, an id outside the four items, or the mode already in use, so
    // that none of these touches the host parameter or sends an action message.
    if (id <= 0 || id > 4 || id - 1 == oldMode)
        return;
    const char* texts[] = { "INPUT L", "INPUT R", "SUM L+R", "STEREO" };
    topBar->inputChannel.getLabel()->setText (texts[id - 1], juce::dontSendNotification);
    topBar->inputChannel.repaint();
    // The inverse of the scaling in createInputChannelMenu: id 3 is mode 2 and is stored as 2/3.
    setHostParameter (Processor::inputChannelIndex, (float) (id - 1) / 3.0f);
    // The old mode comes from the caller because the parameter has already been changed by now.
    // Both numbers are modes from 0 to 3, not menu ids, so choosing "Sum L+R" from "Input L" sends
    // oldValue:0 and curValue:2.
    actionListenerCallback ("PopupMenuNumber paramName:InputChannel oldValue:" + juce::String (oldMode)
                            + " curValue:" + juce::String (id - 1));
}
