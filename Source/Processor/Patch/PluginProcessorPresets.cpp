// Main preset navigation: the ordered list of the ".hfdkp" files under the
// main preset folder, the current position in it, and the step-and-load
// operation behind the previous/next buttons and MIDI preset steps.
//
// Order: depth first, every folder's sub-folders (with all they hold) before
// its own files, and at every level JUCE's natural, case-insensitive order of
// the names ("Preset 2" before "Preset 10", "abc" before "ABD"). The list is
// addressed from 1; 0 means the selected preset was not found.
//
// The scan stays inside the main preset folder: a symbolic link is followed
// only when its target lies inside the folder and has not been visited in
// this scan, so links can neither lead the program elsewhere nor loop.
// Presets are read only from files inside the folder, through the same test.

#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>

namespace
{
    constexpr int maxFolderDepth = 128;

    using Platform::realPath;

    void sortNaturally (juce::Array<juce::File>& files)
    {
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });
    }
}

juce::File FerrocantoOneV2PluginAudioProcessor::getPresetFileInsideFolder (const juce::String& storedPath) const
{
    return Platform::fileInsideFolder (storedPath, mainPresetFolder);
}

void FerrocantoOneV2PluginAudioProcessor::selectPreset (const juce::String& presetPath)
{
    selectedPresetPath = presetPath.replaceCharacter ('/', '\\');
    rescanPresets();
}

bool FerrocantoOneV2PluginAudioProcessor::rescanPresets()
{
    bool found = false;
    scanPresetFolder (mainPresetFolder, true, found);
    return found;
}

int FerrocantoOneV2PluginAudioProcessor::scanPresetFolder (const juce::File& folder, bool reset, bool& found)
{
    if (reset)
    {
        presetFiles.clear();
        presetNames.clear();
        scanCounter = 0;
        presetCount = 1;
        visitedFolders.clear();
        mainPresetFolderReal = realPath (mainPresetFolder);
    }

    const int before = scanCounter;
    scanFolder (folder, found, 0);
    return before;
}

void FerrocantoOneV2PluginAudioProcessor::scanFolder (const juce::File& folder, bool& found, int depth)
{
    const auto& root = mainPresetFolderReal;
    const auto real = realPath (folder);
    if (root == juce::File() || real == juce::File() || ! real.isDirectory()
        || ! (real == root || real.isAChildOf (root)) || depth > maxFolderDepth)
        return;
    if (! visitedFolders.insert (real.getFullPathName()).second)
        return;

    auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes);
    sortNaturally (folders);
    for (const auto& sub : folders)
        scanFolder (sub, found, depth + 1);

    auto files = folder.findChildFiles (juce::File::findFiles, false, presetFilePattern, juce::File::FollowSymlinks::yes);
    sortNaturally (files);
    const auto selected = Platform::fileFromStoredPath (selectedPresetPath, mainPresetFolder);
    for (const auto& file : files)
    {
        if (! realPath (file).isAChildOf (root))
            continue;
        if (file.getFullPathName() == selected.getFullPathName())
        {
            found = true;
            currentPresetIndex = presetCount;
        }
        presetFiles.add (file.getFullPathName());
        presetNames.add (file.getFileNameWithoutExtension());
        ++presetCount;
    }

    ++scanCounter;
}

void FerrocantoOneV2PluginAudioProcessor::selectPresetByIndex (int index)
{
    if (index < 1 || index > presetCount - 1 || presetFiles.isEmpty() || presetFiles[0].isEmpty())
        return;

    currentPresetIndex = index;
    selectedPresetPath = Platform::toStoredPath (juce::File (presetFiles[index - 1]), mainPresetFolder);
}

void FerrocantoOneV2PluginAudioProcessor::selectNextPreset()
{
    selectPresetByIndex (currentPresetIndex >= presetCount - 1 ? 1 : currentPresetIndex + 1);
}

void FerrocantoOneV2PluginAudioProcessor::selectPreviousPreset()
{
    selectPresetByIndex (currentPresetIndex < 2 ? presetCount - 1 : currentPresetIndex - 1);
}

void FerrocantoOneV2PluginAudioProcessor::changePreset (int direction)
{
    if (direction == 1)
        selectPreviousPreset();
    else if (direction == 2)
        selectNextPreset();

    auto entry = std::make_unique<juce::XmlElement> ("MainPresetChanged");
    {
        auto before = createPatchXml (true);
        before->setAttribute ("presetPath", currentPresetPath);
        entry->createNewChildElement ("OldMainPreset")->addChildElement (before.release());
    }

    currentPresetPath = selectedPresetPath;

    std::unique_ptr<juce::XmlElement> root;
    const auto file = getPresetFileInsideFolder (currentPresetPath);
    if (file != juce::File())
        root = XmlGuard::parseFile (file, XmlGuard::patchLimits);

    // Checked before the floor is cleared: a refused or unreadable preset
    // leaves the current patch in place.
    switch (checkPatchXml (root.get()))
    {
        case PatchCheck::loadable:
            floorController->clearModules();
            loadCheckedPatch (*root, true);
            migrateMidiSettings (root.get());
            floorController->loadView();
            floorController->arrangeChannels();
            floorController->hideInsertPoints();
            parametersChanged.store (true);
            break;
        case PatchCheck::tooNew:
            notePatchRefused (*root);
            break;
        case PatchCheck::notPatch:
        case PatchCheck::otherProduct:
            break;
    }

    {
        auto after = createPatchXml (true);
        after->setAttribute ("presetPath", currentPresetPath);
        entry->createNewChildElement ("NewMainPreset")->addChildElement (after.release());
    }
    addHistory (std::move (entry), true);
    historyChanged.store (true);
}
