#pragma once

// FactoryPresetCopy: merges the factory preset folders, one per program
// version, into the user's preset tree, each folder once per installation.
//
// A folder is copied when its flag is still false and it exists; its files
// replace their namesakes in the user's tree and the user's other files stay.
// Folders are handled oldest first, so a preset shipped by several versions
// ends up as the newest version's file.
//
// Each file is written to a temporary sibling and renamed over its
// namesake, so a crash or a full disk never leaves a half-written preset
// where a good one was. Links in the factory tree are not followed (a link
// loop or a link out of the tree copies nothing). A row's flag is handed to
// the caller as soon as its folder is complete, so the caller can store it
// at once instead of at editor close (a crash would otherwise repeat the
// copy, replacing the user's edits of the factory presets).
//
// Message thread only.

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace FactoryPresetCopy
{
    static constexpr int numVersions = 10;

    // "Ver.1.0.0" .. "Ver.1.1.7", in the order they are copied.
    const std::array<const char*, numVersions>& versionFolders();

    // Copies the contents of source into destination (merging, replacing
    // namesakes). False at the first failure; what was copied stays.
    bool copyFolder (const juce::File& source, const juce::File& destination, int depth = 0);

    // For every row whose flag is false and whose folder exists under
    // factoryRoot: copy into userRoot and set the flag to the result, then
    // call rowCopied (row) when it succeeded.
    void copyAll (const juce::File& factoryRoot, const juce::File& userRoot, std::array<bool, numVersions>& flags,
                  const std::function<void (int)>& rowCopied = {});
}
