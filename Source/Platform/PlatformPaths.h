#pragma once

// Where the program's files live. The program thinks in three roots, as it
// would on its original platform: the user's documents, the per-user
// application data and the common application data. On this platform they
// map to JUCE's special locations, and each can be overridden by an
// environment variable (tests and benchmarks point them at temporary folders):
//
//   FERROCANTO_DOCUMENTS_DIR    user documents (presets, settings, MIDI files)
//   FERROCANTO_USER_DATA_DIR    per-user application data (application properties)
//   FERROCANTO_COMMON_DATA_DIR  common application data (device tables, cabinets,
//                               factory presets)
//
// Paths stored in files use "\" separators so presets move between platforms;
// they are converted to native paths only where a file is opened.

#include <juce_core/juce_core.h>

#include <filesystem>

namespace Platform
{
    juce::File userDocumentsDirectory();
    juce::File userApplicationDataDirectory();
    juce::File commonApplicationDataDirectory();

    // The maker folder inside the user's documents and inside the common data.
    juce::File userMakerFolder();   // <documents>/Halvex
    juce::File commonMakerFolder(); // <common data>/Halvex

    juce::File presetRootFolder();      // <documents>/Halvex/Presets/FerrocantoDeck
    juce::File mainPresetFolder();      // .../Main
    juce::File containerPresetFolder(); // .../Container
    juce::File settingsFolder();        // <documents>/Halvex/Settings
    juce::File libraryFolder();         // <common data>/Halvex/Libraries
    juce::File lookUpTableFolder();     // .../Libraries/LookUpTables
    juce::File cabinetFolder();         // .../Libraries/Cabinets
    juce::File defaultPresetFolder();   // <common data>/Halvex/Default Presets

    // A path as stored in a file ("\" separators) to a native file. A relative
    // stored path is taken relative to base; without a base only a truly
    // absolute path (a leading separator) names a file: "~" is not expanded
    // and nothing is resolved against the working folder, so a stored text
    // means the same file wherever the program runs. A drive form or a path
    // starting with "~" names nothing.
    juce::File fileFromStoredPath (const juce::String& storedPath, const juce::File& base = {});

    // True for a text that can only name an entry of its folder: one path
    // component, not empty, not "." or "..", without "..", a separator, a
    // drive colon, a control character or a leading "~".
    bool isPlainName (const juce::String& name);

    // The path with every link resolved (for a path that does not exist yet,
    // its existing part resolved and the rest appended); {} on failure.
    juce::File realPath (const juce::File& file);

    // A stored path naming a file of a library folder (cabinets, container
    // presets, main presets): relative to root with every component a plain
    // name, or absolute; either way it must still lie inside root once every
    // link is resolved. {} for anything else.
    juce::File fileInsideFolder (const juce::String& storedPath, const juce::File& root);

    // The file as a std::filesystem path (the wide form where paths are wide),
    // for the readers that look at a file before juce opens it.
    std::filesystem::path filesystemPath (const juce::File& file);

    // A native path in the stored form ("\" separators). When base is given and
    // the file lies inside it, the result is relative to base.
    juce::String toStoredPath (const juce::File& file, const juce::File& base = {});
}
