#pragma once

// Writes the factory preset sets (PresetTable.h) as the program itself saves
// presets: each main preset is the processor's patch document of a floor
// built from its row, each container preset the container's own state
// element without its column, both in JUCE's default XML text format. Each
// set goes into the folder of its version, which the editor copies into the
// user's preset tree once (the newest set replacing an earlier set's files
// the user left as they were):
//
//   <common data>/Halvex/Default Presets/FerrocantoDeck/Ver.1.1.7/  the first set
//   <common data>/Halvex/Default Presets/FerrocantoDeck/Ver.1.1.8/  the levelled set
//       Main/<folder>/<name>.hfdkp
//       Container/<folder>/<name>.hfdkcntr
//
// Deterministic: the same build writes the same bytes. Message thread (a
// JUCE message manager must exist: the processor and its modules are
// broadcasters and timers).

#include "FactoryPresets/PresetTable.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace FactoryPresets
{
    // Each set's version folder, by Set; the newest is the program's own version.
    constexpr const char* versionFolderNames[numSets] = { "Ver.1.1.7", "Ver.1.1.8" };
    constexpr const char* mainFolderName = "Main";
    constexpr const char* containerFolderName = "Container";

    // A set's version folder under the platform layer's common data root
    // (FERROCANTO_COMMON_DATA_DIR overrides it).
    juce::File defaultVersionFolder (int set = newestSet);

    struct WrittenPreset
    {
        juce::File file;
        juce::String storedPath; // relative to the "Main" or "Container" folder, "\" separators
        bool container = false;
    };

    struct Report
    {
        std::vector<WrittenPreset> written;
        juce::StringArray skipped; // rows waiting for a module to be built
    };

    // The patch document of a main preset row, and the FILTER element of a
    // container preset row whose "FilePath" is storedPath, each as the set
    // has the row. Null with a message when the row cannot be built (a knob
    // the module does not have, a module the floor refuses).
    std::unique_ptr<juce::XmlElement> createMainPreset (const PresetRow& row, int set, juce::String& error);
    std::unique_ptr<juce::XmlElement> createContainerPreset (const PresetRow& row, int set,
                                                             const juce::String& storedPath, juce::String& error);

    // Empties versionFolder and writes every row of the set whose modules
    // are built. False with a message on the first failure.
    bool writeAll (const juce::File& versionFolder, int set, Report& report, juce::String& error);
}
