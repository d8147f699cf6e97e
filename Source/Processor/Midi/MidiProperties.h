#pragma once

// MidiProperties: the XML forms of the MIDI settings and the MIDI-settings
// files (".fdekmidisetting").
//
//   <MidiProperties Version="1.0">
//     <Midi property="MidiInputChannel" midiChannel="0"/>
//     <Midi property="ProgramChangeSetting" programChangeType="0" programPerBank="8"
//           totalBank="16" autoPresetChange="true"/>
//     <Midi property="MidiLiveSwitch1" useRPNNRPN="false" midiChannel="0" midiNumber="128" midiType="0"/>
//     ... one per slot, 32 in all
//   </MidiProperties>
//
// The same element sits in the patch document and in the MIDI history
// entries. Children are matched by the value of their first attribute
// (whatever it and the element are called); values by attribute name.
//
// A settings file may instead hold a "CustomMidiProperties" child anywhere
// under its root: the read-only description of a foot controller, which
// switches the mapper to its footswitch-map mode.
//
// Reading is all or nothing: an element whose known values fall outside
// their ranges (a negative channel, a number past the MIDI range, a type
// that does not exist) is refused whole and nothing of it is applied. Files
// are opened only when they are regular files of a sane size, so a path named
// inside a patch can never make the program read a device, a pipe or a huge
// file.

#include "Processor/Midi/MidiMapper.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace MidiProperties
{
    constexpr const char* fileExtension = ".fdekmidisetting";
    constexpr const char* filePattern = "*.fdekmidisetting";
    constexpr const char* version = "1.0";

    // Real files are a few kilobytes and hold about 35 elements.
    constexpr juce::int64 maxFileBytes = 1 << 20;
    constexpr int maxMarkupCount = 1024;

    //==============================================================================
    // Writers (the caller owns the element).
    std::unique_ptr<juce::XmlElement> createMidiPropertiesXml (const MidiMapper& midi);
    std::unique_ptr<juce::XmlElement> createMidiLearnOldXml (const MidiMapper& midi);
    std::unique_ptr<juce::XmlElement> createMidiLearnNewXml (const MidiMapper& midi);
    std::unique_ptr<juce::XmlElement> createMidiSlotPropertiesXml (const MidiMapper& midi, int slot);
    std::unique_ptr<juce::XmlElement> createMidiInputChannelXml (const MidiMapper& midi);
    std::unique_ptr<juce::XmlElement> createProgramChangeSettingXml (const MidiMapper& midi);
    std::unique_ptr<juce::XmlElement> createMidiSlotXml (int slot, const MidiMappingSlot& value);

    //==============================================================================
    // Readers.

    // Applies a "MidiProperties" element; false (nothing applied) when one of
    // its known values is out of range. Neither the tag nor "Version" is read.
    bool readMidiPropertiesXml (MidiMapper& midi, const juce::XmlElement& element);

    // Reads the "CustomMidiProperties" child of root into the footswitch map
    // and activates it; false (nothing changed) when there is none or its
    // values are out of range. Callers reset the slots first.
    bool readCustomMidiProperties (MidiMapper& midi, const juce::XmlElement& root);

    // "Version" read as a number (1 when absent) above 1.0.
    bool isNewerVersion (const juce::XmlElement& midiProperties);

    //==============================================================================
    // Files.
    enum class FileStatus
    {
        ok,
        missing,    // no such file, or a folder
        notRegular, // a device, a pipe, a socket ...
        tooLarge,
        unreadable,
        unparseable
    };

    struct ParsedFile
    {
        FileStatus status = FileStatus::missing;
        std::unique_ptr<juce::XmlElement> root;
    };

    // Parses the bytes of a settings file; nothing for data that is not
    // well-formed UTF-8 XML, is larger than maxFileBytes, has more markup than
    // any settings file or carries a document type.
    std::unique_ptr<juce::XmlElement> parseMidiSettingData (const void* data, size_t size);
    std::unique_ptr<juce::XmlElement> parseMidiSettingText (const juce::String& text);

    // Opens a file only when it is a regular file of at most maxFileBytes.
    ParsedFile parseMidiSettingFile (const juce::File& file);

    // Writes createMidiPropertiesXml as an XML document, creating the parent
    // folder. The caller sets the file path.
    bool writeMidiSettingFile (const MidiMapper& midi, const juce::File& file);

    // Loading a settings file chosen by the user: a footswitch map (path set,
    // slots reset, map read); or "MidiProperties" of version 1.0 or older
    // (path set, slots reset, element read, map reset); a newer version is
    // refused; anything else changes nothing.
    enum class LoadResult
    {
        footswitchMap,
        midiProperties,
        refusedNewerVersion,
        notMidiSettings,
        unreadable
    };
    LoadResult loadMidiSettingFile (MidiMapper& midi, const juce::File& file);
    // The same in two steps: the file is parsed first, then applied (an owner
    // that guards the mapper with a lock parses before taking it).
    LoadResult applyMidiSettingFile (MidiMapper& midi, const juce::File& file, const ParsedFile& parsed);

    // The footswitch map of a file: false, nothing changed, when the file
    // cannot be read or holds no valid map.
    bool loadFootswitchMapFile (MidiMapper& midi, const juce::File& file);

    // The "MidiSettingFilePath" text of a patch: the path is taken; a readable
    // file with a footswitch map resets the slots and reads the map, one with
    // a "MidiProperties" root resets the map; a missing file (or a folder)
    // resets the map; a file that cannot be read changes nothing else.
    void applyMidiSettingFilePathOfPatch (MidiMapper& midi, const juce::String& path);
    // The same in two steps: the file the path names parsed (a relative or
    // empty path names none), then applied.
    ParsedFile parseMidiSettingFileOfPatch (const juce::String& path);
    void applyMidiSettingFilePathOfPatch (MidiMapper& midi, const juce::String& path, const ParsedFile& parsed);
}
