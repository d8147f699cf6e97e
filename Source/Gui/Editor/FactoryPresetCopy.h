#pragma once

// FactoryPresetCopy: merges the factory preset folders, one per program
// version, into the user's preset tree, each folder once per installation.
//
// A folder is copied when its flag is still false and it exists; the user's
// files that have no namesake in it stay. Folders are handled oldest first,
// so a preset shipped by several versions ends up as the newest version's
// file.
//
// A factory file never replaces a preset of the user's own: a namesake is
// replaced only while it is byte for byte a factory file of that name from
// an earlier version folder that is installed (a copy the user left as it
// came). A file the user saved under a factory preset's name, or a factory
// preset the user changed, stays as it is, and the folder still counts as
// copied; so a later version's set reaches a user who has an earlier one
// without costing them their own sounds, and clearing the flags (deleting
// the view-settings file) copies the set again without undoing their edits.
//
// Each file is written to a temporary sibling and renamed over its
// namesake, so a crash or a full disk never leaves a half-written preset
// where a good one was. Links in the factory tree are not followed (a link
// loop or a link out of the tree copies nothing). A row's flag is handed to
// the caller as soon as its folder is complete, so the caller can store it
// at once instead of at editor close.
//
// Message thread only.

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

namespace FactoryPresetCopy
{
    static constexpr int numVersions = 11;

    // "Ver.1.0.0" .. "Ver.1.1.8", in the order they are copied.
    const std::array<const char*, numVersions>& versionFolders();

    // Copies the contents of source into destination (merging). A namesake
    // in destination is replaced only when it has the same bytes as the file
    // at the same place in one of the earlier folders; otherwise it is the
    // user's and stays. False at the first failure; what was copied stays.
    bool copyFolder (const juce::File& source, const juce::File& destination,
                     const std::vector<juce::File>& earlierFolders = {}, int depth = 0);

    // For every row whose flag is false and whose folder exists under
    // factoryRoot: copy into userRoot (the installed folders of the rows
    // before it being the earlier ones) and set the flag to the result, then
    // call rowCopied (row) when it succeeded.
    void copyAll (const juce::File& factoryRoot, const juce::File& userRoot, std::array<bool, numVersions>& flags,
                  const std::function<void (int)>& rowCopied = {});
}
