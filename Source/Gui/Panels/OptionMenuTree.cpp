/*
 * Shows a folder tree as a popup menu behind a label that displays the chosen file's name. Each
 * scan numbers the files in sequence from firstItemId and stores them in itemFiles in the same
 * order, so an item's index is its id minus firstItemId; selection, stepping and naming depend on
 * that. Stepping works on the last scan, so refreshMenu must have run before it. The second class
 * puts commands on ids 1 to 4 and files from 5, opens on a double click and hands other mouse
 * events to its parent.
 */
#include "Gui/Panels/OptionMenuTree.h"

#include "Gui/Controls/MouseToParent.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>

namespace
{
    // Natural order ignoring case: digit runs compare by value.
    bool naturalLess (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    }

    // Hidden entries are listed too: a user may keep presets there.
    std::vector<juce::File> childrenOf (const juce::File& folder, int what, const juce::String& pattern)
    {
        std::vector<juce::File> out;
        // Lists a single level; buildMenu does the descent. The results are sorted because a
        // directory is read in no guaranteed order.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, what))
            out.push_back (entry.getFile());
        std::sort (out.begin(), out.end(), naturalLess);
        return out;
    }
}

HalvexOptionMenuTree::HalvexOptionMenuTree (const juce::String& name, int first)
    : juce::Label (name, {}), firstItemId (first), nextItemId (first)
{
    rootFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
    // Clicks must not start text editing, since they are used for the menu.
    setEditable (false, false, false);
    setWantsKeyboardFocus (false);
}

juce::String HalvexOptionMenuTree::relativePathOf (const juce::File& file) const
{
    return Platform::toStoredPath (file, rootFolder);
}

juce::String HalvexOptionMenuTree::getItemPath (int index) const
{
    // An index outside the last scan gives an empty string.
    return index >= 0 && index < (int) itemFiles.size() ? itemFiles[(size_t) index].getFullPathName() : juce::String();
}

juce::String HalvexOptionMenuTree::getItemName (int index) const
{
    return index >= 0 && index < (int) itemFiles.size() ? itemFiles[(size_t) index].getFileNameWithoutExtension()
                                                        : juce::String();
}

juce::PopupMenu HalvexOptionMenuTree::buildMenu (const juce::File& folder, int depth, juce::Array<juce::File>& visited,
                                                 bool& found)
{
    juce::PopupMenu menu;
    const auto real = folder.getLinkedTarget();
    // A link back to a folder already on the walk would never end.
    if (depth > maxDepth || visited.contains (real))
        return menu;
    visited.add (real);

    // Subfolders are walked before this folder's own files get their ids, matching the order on
    // screen. With a first id of 5, two files in a subfolder become 5 and 6, and a file beside
    // that subfolder becomes 7.
    std::vector<std::pair<juce::String, juce::PopupMenu>> subMenus;
    if (searchSubFolders)
        for (const auto& sub : childrenOf (folder, juce::File::findDirectories, "*"))
            subMenus.emplace_back (sub.getFileName(), buildMenu (sub, depth + 1, visited, found));

    // Commands appear once, at the top of the outermost menu.
    if (depth == 0)
        addCommands (menu);
    for (auto& sub : subMenus)
        menu.addSubMenu (sub.first, sub.second, true);

    const auto current = Platform::fileFromStoredPath (currentFile, rootFolder);
    for (const auto& file : childrenOf (folder, juce::File::findFiles, wildcard))
    {
        const int id = nextItemId++;
        // An empty current path ticks nothing, whatever file it might resolve to.
        const bool isCurrent = currentFile.isNotEmpty() && file == current;
        if (isCurrent)
        {
            found = true;
            selectedId = id;
        }
        menu.addItem (id, file.getFileName(), true, isCurrent);
        // Must stay paired with the id increment above, or ids and files drift apart.
        itemFiles.push_back (file);
    }
    return menu;
}

bool HalvexOptionMenuTree::refreshMenu()
{
    // The list and the counter are reset together. The result tells whether the current file was
    // met; if not, selectedId keeps its former value.
    itemFiles.clear();
    nextItemId = firstItemId;
    bool found = false;
    juce::Array<juce::File> visited;
    topMenu = buildMenu (rootFolder, 0, visited, found);
    return found;
}

void HalvexOptionMenuTree::setCurrentFile (const juce::String& storedRelativePath)
{
    // Stored paths use backslashes, so "A/B" becomes "A\B" before it is compared or resolved.
    currentFile = storedRelativePath.replaceCharacter ('/', '\\');
    if (refreshMenu())
        setText (getItemName (selectedId - firstItemId), juce::dontSendNotification);
    else
        setText (Platform::fileFromStoredPath (currentFile, rootFolder).getFileNameWithoutExtension(),
                 juce::dontSendNotification);
}

void HalvexOptionMenuTree::selectItem (int id)
{
    // With a first id of 5 and three files, 5 to 7 are valid. The label is updated silently, so
    // callers have to act on the new selection themselves.
    if (id < firstItemId || id > nextItemId - 1 || itemFiles.empty())
        return;
    selectedId = id;
    currentFile = relativePathOf (itemFiles[(size_t) (id - firstItemId)]);
    setText (getItemName (id - firstItemId), juce::dontSendNotification);
}

void HalvexOptionMenuTree::selectNext()
{
    const int last = nextItemId - 1;
    // Wraps from the last item to the first, and also starts at the first when the selection lies
    // outside the list.
    selectItem (selectedId >= firstItemId && selectedId < last ? selectedId + 1 : firstItemId);
}

void HalvexOptionMenuTree::selectPrevious()
{
    const int last = nextItemId - 1;
    // Wraps from the first item to the last. With no files, last is one below firstItemId and
    // selectItem ignores it.
    selectItem (selectedId > firstItemId && selectedId <= last ? selectedId - 1 : last);
}

void HalvexOptionMenuTree::menuResult (int r)
{
    if (r < firstItemId || r >= nextItemId)
        return;
    selectedId = r;
    currentFile = relativePathOf (itemFiles[(size_t) (r - firstItemId)]);
    const auto name = getItemName (r - firstItemId);
    // A different file always notifies the listeners. Picking the same one again notifies them
    // just when the label's text differs from the name, because setText stays quiet on equal text.
    if (currentFile != previousFile)
    {
        previousFile = currentFile;
        setText (name, juce::dontSendNotification);
        callChangeListeners();
    }
    else
    {
        setText (name, juce::sendNotificationSync);
    }
}

void HalvexOptionMenuTree::openMenu()
{
    // Scans again on each opening, so files added or removed since are taken into account. The
    // safe pointer covers the label being deleted while the menu is open.
    refreshMenu();
    juce::Component::SafePointer<HalvexOptionMenuTree> safeThis (this);
    topMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int result) {
        if (safeThis != nullptr)
            safeThis->menuResult (result);
    });
}

void HalvexOptionMenuTree::mouseDown (const juce::MouseEvent&) { openMenu(); }

//==============================================================================
FdV2PresetMenuAndSave::FdV2PresetMenuAndSave (const juce::String& name) : HalvexOptionMenuTree (name, 5)
{
    setTooltip ("Double click to open preset menu");
}

void FdV2PresetMenuAndSave::addCommands (juce::PopupMenu& menu)
{
    // These ids must stay below 5, the first file id, as menuResult tells commands from files by
    // that limit.
    menu.addItem (saveContainer, "Save Container");
    menu.addItem (saveContainerAs, "Save Container As...");
    menu.addSeparator();
    menu.addItem (clearCurrentContainer, "Clear Current Container");
    menu.addSeparator();
    menu.addItem (goToContainerFolder, "Go to Container Folder...");
    menu.addSeparator();
}

void FdV2PresetMenuAndSave::setCurrentFile (const juce::String& storedRelativePath)
{
    HalvexOptionMenuTree::setCurrentFile (storedRelativePath);
}

void FdV2PresetMenuAndSave::selectNext()
{
    const int last = nextItemId - 1;
    // The same wrap as in the base class with the first id written out; a different first id in
    // the constructor would need changes here, in selectPrevious and in menuResult.
    selectItem (selectedId > 4 && selectedId < last ? selectedId + 1 : 5);
}

void FdV2PresetMenuAndSave::selectPrevious()
{
    const int last = nextItemId - 1;
    selectItem (selectedId > 5 && selectedId <= last ? selectedId - 1 : last);
}

void FdV2PresetMenuAndSave::menuResult (int r)
{
    if (r <= 0)
        return;
    // A command leaves selectedId and currentFile alone, so the preset shown stays selected while
    // the listeners handle the command.
    if (r <= 4)
    {
        commandChosen = true;
        commandId = r;
        callChangeListeners();
        return;
    }
    if (r >= nextItemId)
        return;
    // Unlike the base class, this notifies on every file picked, so choosing the current preset
    // again can load it afresh.
    commandChosen = false;
    selectedId = r;
    currentFile = relativePathOf (itemFiles[(size_t) (r - firstItemId)]);
    // The listeners see the new current file before the text changes.
    callChangeListeners();
    previousFile = currentFile;
    setText (getItemName (r - firstItemId), juce::dontSendNotification);
}

// Presses, drags and releases go to the parent, so the panel can still be dragged by this part of
// its frame; that is why the menu waits for a double click.
void FdV2PresetMenuAndSave::mouseDown (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }

void FdV2PresetMenuAndSave::mouseDrag (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }

void FdV2PresetMenuAndSave::mouseUp (const juce::MouseEvent& e) { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

void FdV2PresetMenuAndSave::mouseDoubleClick (const juce::MouseEvent&) { openMenu(); }
