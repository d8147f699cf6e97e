#pragma once

// HalvexOptionMenuTree: a label that shows the current file's name and opens
// a menu of every matching file under a root folder, one sub-menu per
// sub-folder. Choosing a file makes it current and tells the label's
// listeners; next and previous step through the files without a menu.
// FdV2PresetMenuAndSave is the container's preset label: four commands above
// the files, files numbered from 5, opened by a double click, and presses
// handed to the container panel so it can be dragged by its label.
//
// Item ids run depth first: a folder's sub-folders before its own files,
// names in natural order ignoring case (a2 before a10).
//
// Folder walking is safe on any tree: each real folder is visited once
// (links resolved), the depth is capped, and the lists grow as needed.
// Paths inside the program are native files; the current file is kept in
// the stored form ("\" separators, relative to the root).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class HalvexOptionMenuTree : public juce::Label
{
public:
    static constexpr int maxDepth = 16;

    explicit HalvexOptionMenuTree (const juce::String& name, int firstItemId = 1);

    // Rebuilds the menu; true when the current file is among the items.
    virtual bool refreshMenu();
    virtual void setRootFolder (const juce::File& folder) { rootFolder = folder; }
    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    virtual void setCurrentFile (const juce::String& storedRelativePath);
    virtual void selectItem (int id);
    void setSearchSubFolders (bool shouldSearch) { searchSubFolders = shouldSearch; }
    void setWildcard (const juce::String& pattern) { wildcard = pattern; }
    const juce::String& getCurrentFile() const noexcept { return currentFile; }
    virtual int getSelectedId() const { return selectedId; }
    juce::String getItemPath (int index) const;
    juce::String getItemName (int index) const;
    int getNextItemId() const noexcept { return nextItemId; }
    int getFirstItemId() const noexcept { return firstItemId; }
    virtual void selectNext();
    virtual void selectPrevious();

    // The menu of the last refresh, and a choice from it (exposed for tests).
    const juce::PopupMenu& getTopMenu() const noexcept { return topMenu; }
    virtual void menuResult (int result);

    void mouseDown (const juce::MouseEvent& e) override;

protected:
    void openMenu();
    // Commands the derived label puts above the files of the top menu.
    virtual void addCommands (juce::PopupMenu&) { }
    juce::String relativePathOf (const juce::File& file) const;

    const int firstItemId;
    juce::File rootFolder;
    juce::String previousFile, currentFile, wildcard { "*" };
    int selectedId = 0;
    int nextItemId;
    bool searchSubFolders = true;
    std::vector<juce::File> itemFiles;

private:
    juce::PopupMenu buildMenu (const juce::File& folder, int depth, juce::Array<juce::File>& visited, bool& found);

    juce::PopupMenu topMenu;
};

class FdV2PresetMenuAndSave : public HalvexOptionMenuTree
{
public:
    enum Command
    {
        saveContainer = 1,
        saveContainerAs,
        clearCurrentContainer,
        goToContainerFolder
    };

    explicit FdV2PresetMenuAndSave (const juce::String& name);

    int getSelectedId() const override { return commandChosen ? commandId : selectedId; }
    void selectNext() override;
    void selectPrevious() override;
    void menuResult (int result) override;
    void setCurrentFile (const juce::String& storedRelativePath) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

protected:
    void addCommands (juce::PopupMenu& menu) override;

private:
    bool commandChosen = false;
    int commandId = 0;
};
