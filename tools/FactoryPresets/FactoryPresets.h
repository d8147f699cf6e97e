#pragma once

// Writes the factory preset set (PresetTable.h) as the program itself saves
// presets: each main preset is the processor's patch document of a floor
// built from its row, each container preset the container's own state
// element without its column, both in JUCE's default XML text format. The
// files go into the folder of the version whose presets the editor copies
// into the user's preset tree on its first start:
//
//   <common data>/Halvex/Default Presets/FerrocantoDeck/Ver.1.1.7/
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
    // The newest factory-preset version the editor copies; this set is it.
    constexpr const char* versionFolderName = "Ver.1.1.7";
    constexpr const char* mainFolderName = "Main";
    constexpr const char* containerFolderName = "Container";

    // The version folder under the platform layer's common data root
    // (FERROCANTO_COMMON_DATA_DIR overrides it).
    juce::File defaultVersionFolder();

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
    // container preset row whose "FilePath" is storedPath. Null with a
    // message when the row cannot be built (a knob the module does not have,
    // a module the floor refuses).
    std::unique_ptr<juce::XmlElement> createMainPreset (const PresetRow& row, juce::String& error);
    std::unique_ptr<juce::XmlElement> createContainerPreset (const PresetRow& row, const juce::String& storedPath,
                                                             juce::String& error);

    // Empties versionFolder and writes every row whose modules are built.
    // False with a message on the first failure.
    bool writeAll (const juce::File& versionFolder, Report& report, juce::String& error);
}
