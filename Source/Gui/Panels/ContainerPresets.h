#pragma once

// Container presets: one container module with its settings and both lines,
// in a file of its own under the container preset folder, so a chain built
// inside a container can be saved once and loaded into any container.
//
// The file is the container's FILTER state element without "columnId". The
// current preset is the container's "FilePath" text: a path relative to the
// folder in the stored form ("\" separators).
//
// Safety: a stored "FilePath" (from a preset, host state or history) is used
// only when it resolves inside the folder, links resolved; anything else
// falls back to "Init.hfdkcntr". Nothing is ever written outside the folder,
// and a save goes through a temporary file whose result is checked.
//
// Message thread only.

#include <juce_core/juce_core.h>

#include <memory>

class ModuleModel;

namespace ContainerPresets
{
    constexpr const char* initPreset = "Init.hfdkcntr";
    constexpr const char* extension = ".hfdkcntr";
    constexpr const char* wildcard = "*.hfdkcntr";

    juce::File folder();
    // Creates the folder with its parents when missing; false when that fails.
    bool ensureFolder();

    // True when the file lies inside the folder once links are resolved.
    bool isInsideFolder (const juce::File& file);
    // The file a stored relative path names, or the folder's Init file when
    // the path leads outside the folder ("..", absolute, a link out).
    juce::File resolveStoredPath (const juce::String& storedPath);
    // A file inside the folder in the stored form, relative to the folder.
    juce::String storedPathOf (const juce::File& file);

    // The document a save writes: the container's state without
    // "columnId"; with excludeMacroSettings, every live-switch flag false and
    // every macro index 0, in the container and every module of its lines.
    std::unique_ptr<juce::XmlElement> makeDocument (ModuleModel& container, bool excludeMacroSettings);
    void clearLiveSwitchSettings (juce::XmlElement& state);
    void clearMacroIndexSettings (juce::XmlElement& state);

    // Writes the document to a file inside the folder (through a temporary
    // file). False, and nothing written, for a file outside the folder or a
    // failed write.
    bool save (ModuleModel& container, const juce::File& target, bool excludeMacroSettings);

    // The messages to the floor controller. Paths pass ActionMessage's escape.
    juce::String loadMessage (int line0, int line1, int floorId, int column, const juce::String& oldPath,
                              const juce::String& newPath, const juce::File& file);
    juce::String clearMessage (int line0, int line1, int floorId, int column, const juce::String& oldPath);
}
