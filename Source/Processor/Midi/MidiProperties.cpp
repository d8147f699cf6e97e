/*
 * Converts a MidiMapper's settings to XML and back, and loads settings files of two kinds: plain
 * MIDI properties (input channel, program-change settings, slots) and a footswitch map held in a
 * child element. A file goes through a check of what is at the path, a bounded read and the
 * guarded parser, which gives a ParsedFile; a separate apply step then changes the mapper. Parsing
 * never touches the mapper, so it can run before the owner's MIDI lock is taken. No function here
 * takes that lock, so callers of the apply and read functions must hold it. Values are
 * range-checked as a whole before they are stored, so a refused map or property set leaves the
 * current one in place.
 */
#include "Processor/Midi/MidiProperties.h"

#include "Platform/PlatformFiles.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Patch/XmlGuard.h"

#include "Dsp/Base/ModuleModel.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace MidiProperties
{
    namespace
    {
        constexpr const char* midiTag = "Midi";
        constexpr const char* inputChannelName = "MidiInputChannel";
        constexpr const char* programChangeName = "ProgramChangeSetting";
        constexpr const char* customTag = "CustomMidiProperties";
        constexpr const char* rootTag = "MidiProperties";

        constexpr int maxChannel = 16;
        constexpr int maxPlainNumber = 128;       // 0..127, 128 unassigned
        constexpr int maxParameterNumber = 16383; // 14-bit RPN/NRPN numbers
        constexpr int maxProgramsPerBank = 128;
        constexpr int maxTotalBanks = 128;

        // Children are told apart by the value of their first attribute, whatever its name is. The
        // create functions must therefore set "property" before anything else; moving it down
        // would make the reader take a channel or a number for the key.
        juce::String firstAttributeValue (const juce::XmlElement& e)
        {
            return e.getNumAttributes() > 0 ? e.getAttributeValue (0) : juce::String();
        }

        // The leading decimal integer of an attribute (saturating), or the
        // default when the attribute is absent.
        int intAttribute (const juce::XmlElement& e, const char* name, int defaultValue)
        {
            // Only an absent attribute gets the default. One that is present but holds no number
            // still goes to the parser, so midiNumber="" does not fall back to 128 here.
            if (! e.hasAttribute (name))
                return defaultValue;
            return ModuleXml::parseLeadingInt (e.getStringAttribute (name));
        }

        bool inRange (int v, int lo, int hi) noexcept { return v >= lo && v <= hi; }

        // The field order matters: readProgramSettings fills the struct by position.
        struct ProgramSettings
        {
            int type, perBank, banks;
            bool autoChange;
        };

        ProgramSettings readProgramSettings (const juce::XmlElement& e)
        {
            // The defaults equal the mapper's initial values. An element that lacks an attribute
            // therefore resets that setting instead of keeping the mapper's current one.
            return { intAttribute (e, "programChangeType", 0), intAttribute (e, "programPerBank", 8),
                     intAttribute (e, "totalBank", 16), e.getBoolAttribute ("autoPresetChange", true) };
        }

        MidiMappingSlot readSlot (const juce::XmlElement& e)
        {
            // Filled by position in the field order of MidiMappingSlot, so reordering that struct
            // would silently swap the integers. An element with nothing but its key reads as an
            // unassigned slot.
            return { e.getBoolAttribute ("useRPNNRPN", false), intAttribute (e, "midiChannel", 0),
                     intAttribute (e, "midiNumber", MidiMapper::unassigned), intAttribute (e, "midiType", 0) };
        }

        bool isValidSlot (const MidiMappingSlot& s) noexcept
        {
            // The number's upper bound depends on the RPN flag: 300 is accepted for a parameter
            // message and refused for a controller or a program. 128, the unassigned number,
            // passes in both cases.
            return inRange (s.midiChannel, 0, maxChannel)
                   && inRange (s.midiNumber, 0, s.useRPNNRPN ? maxParameterNumber : maxPlainNumber)
                   && inRange (s.midiType, 0, 3);
        }

        // A dry run of readMidiPropertiesXml using the same readers and defaults, so both must
        // change together. Children with an unknown key are passed over, and a single value out of
        // range refuses the whole element.
        bool isValidMidiProperties (const juce::XmlElement& element)
        {
            for (auto* child : element.getChildIterator())
            {
                const auto key = firstAttributeValue (*child);
                if (key == inputChannelName)
                {
                    if (! inRange (intAttribute (*child, "midiChannel", 0), 0, maxChannel))
                        return false;
                }
                else if (key == programChangeName)
                {
                    const auto p = readProgramSettings (*child);
                    // Of the type, only negative values are refused; there is no upper bound.
                    if (p.type < 0 || ! inRange (p.perBank, 1, maxProgramsPerBank)
                        || ! inRange (p.banks, 1, maxTotalBanks))
                        return false;
                }
                else if (MidiMapper::findSlotByName (key) >= 0)
                {
                    if (! isValidSlot (readSlot (*child)))
                        return false;
                }
            }
            return true;
        }

        void addSlotChildren (juce::XmlElement& parent, const std::array<MidiMappingSlot, MidiMapper::numSlots>& slots)
        {
            // Unassigned slots are written too, so reading a full set back overwrites all the
            // slots. addChildElement takes ownership of the raw pointer, hence release().
            for (int i = 0; i < MidiMapper::numSlots; ++i)
                parent.addChildElement (createMidiSlotXml (i, slots[(size_t) i]).release());
        }

        std::array<MidiMappingSlot, MidiMapper::numSlots> currentSlots (const MidiMapper& midi)
        {
            std::array<MidiMappingSlot, MidiMapper::numSlots> slots;
            for (int i = 0; i < MidiMapper::numSlots; ++i)
                slots[(size_t) i] = midi.getSlot (i);
            return slots;
        }

        // Searches direct children only and does not look at the root's own tag. The pointer
        // belongs to the root's tree and is valid only as long as that tree.
        const juce::XmlElement* findCustomMidiProperties (const juce::XmlElement& root)
        {
            return root.getChildByName (customTag);
        }

        // Fills the map even when it returns false, so callers read into a local map and hand it
        // to the mapper only on success.
        bool readFootswitchMap (const juce::XmlElement& e, FootswitchMap& map)
        {
            // An absent channel reads as 1 here, unlike the 0 that a fresh FootswitchMap starts
            // with.
            map.midiChannel = intAttribute (e, "midiChannel", 1);
            map.programsPerBank = intAttribute (e, "programPerBank", 8);
            map.totalBanks = intAttribute (e, "totalBank", 16);
            map.autoPresetChange = e.getBoolAttribute ("autoPresetChange", true);
            map.expressionCCNumber1 = intAttribute (e, "expressionCCNumber1", 128);
            map.expressionCCNumber2 = intAttribute (e, "expressionCCNumber2", 128);

            bool valid = inRange (map.midiChannel, 0, maxChannel)
                         && inRange (map.programsPerBank, 1, maxProgramsPerBank)
                         && inRange (map.totalBanks, 1, maxTotalBanks)
                         && inRange (map.expressionCCNumber1, 0, maxPlainNumber)
                         && inRange (map.expressionCCNumber2, 0, maxPlainNumber);

            for (int k = 0; k < FootswitchMap::numSwitches; ++k)
            {
                // Attribute names count from 1 and the arrays from 0: k = 0 reads "switch1" and
                // "switchCCNumber1".
                const auto n = juce::String (k + 1);
                // The default codes for k = 0..7 are 0..7, for k = 8 it is 30 (tap tempo) and for
                // k = 9 it is 31 (tuner).
                const int defaultCode = k < 8 ? k : (k == 8 ? FootswitchMap::targetTapTempo : FootswitchMap::targetTuner);
                map.switchTargets[(size_t) k] = MidiMapper::getFootswitchTargetIndex (
                    e.getStringAttribute ("switch" + n), defaultCode);
                // The raw pointer comes from a temporary string that lives until the end of this
                // statement, which covers the call; it must not be stored.
                map.switchCCNumbers[(size_t) k] = intAttribute (e, ("switchCCNumber" + n).toRawUTF8(), 128);
                valid = valid && inRange (map.switchCCNumbers[(size_t) k], 0, maxPlainNumber);
            }
            map.active = true;
            return valid;
        }

        // What is at a path, without opening it.
        FileStatus probe (const juce::File& file, juce::int64& size)
        {
            // The error_code overloads report failures without throwing.
            std::error_code ec;
            const auto path = Platform::filesystemPath (file);
            const auto status = std::filesystem::status (path, ec);
            // A directory, or a path whose status can't be read, also counts as missing. The
            // difference matters when a patch is applied: missing drops the footswitch map, while
            // the other failures keep it.
            if (ec || ! std::filesystem::exists (status) || std::filesystem::is_directory (status))
                return FileStatus::missing;
            // Refused before opening, because opening a named pipe, for example, can block until
            // another process writes to it.
            if (! std::filesystem::is_regular_file (status))
                return FileStatus::notRegular;
            const auto bytes = std::filesystem::file_size (path, ec);
            if (ec)
                return FileStatus::unreadable;
            if (bytes > (std::uintmax_t) maxFileBytes)
                return FileStatus::tooLarge;
            size = (juce::int64) bytes;
            return FileStatus::ok;
        }
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> createMidiInputChannelXml (const MidiMapper& midi)
    {
        auto e = std::make_unique<juce::XmlElement> (midiTag);
        e->setAttribute ("property", inputChannelName);
        e->setAttribute ("midiChannel", midi.getMidiInputChannel());
        return e;
    }

    std::unique_ptr<juce::XmlElement> createProgramChangeSettingXml (const MidiMapper& midi)
    {
        auto e = std::make_unique<juce::XmlElement> (midiTag);
        e->setAttribute ("property", programChangeName);
        e->setAttribute ("programChangeType", midi.getProgramChangeType());
        e->setAttribute ("programPerBank", midi.getProgramPerBank());
        e->setAttribute ("totalBank", midi.getTotalBank());
        // Written as a word: setAttribute has no bool overload, so a plain bool would be stored as
        // 1 or 0.
        e->setAttribute ("autoPresetChange", midi.getAutoPresetChange() ? "true" : "false");
        return e;
    }

    std::unique_ptr<juce::XmlElement> createMidiSlotXml (int slot, const MidiMappingSlot& value)
    {
        auto e = std::make_unique<juce::XmlElement> (midiTag);
        e->setAttribute ("property", MidiMapper::getMidiSlotName (slot));
        e->setAttribute ("useRPNNRPN", value.useRPNNRPN ? "true" : "false");
        e->setAttribute ("midiChannel", value.midiChannel);
        e->setAttribute ("midiNumber", value.midiNumber);
        e->setAttribute ("midiType", value.midiType);
        return e;
    }

    std::unique_ptr<juce::XmlElement> createMidiPropertiesXml (const MidiMapper& midi)
    {
        auto e = std::make_unique<juce::XmlElement> (rootTag);
        e->setAttribute ("Version", version);
        e->addChildElement (createMidiInputChannelXml (midi).release());
        e->addChildElement (createProgramChangeSettingXml (midi).release());
        addSlotChildren (*e, currentSlots (midi));
        return e;
    }

    // Holds slots only, with no version, input channel or program settings, so reading it back
    // leaves those settings of the mapper alone.
    std::unique_ptr<juce::XmlElement> createMidiLearnOldXml (const MidiMapper& midi)
    {
        auto e = std::make_unique<juce::XmlElement> (rootTag);
        addSlotChildren (*e, midi.getOldSnapshot());
        return e;
    }

    std::unique_ptr<juce::XmlElement> createMidiLearnNewXml (const MidiMapper& midi)
    {
        auto e = std::make_unique<juce::XmlElement> (rootTag);
        addSlotChildren (*e, midi.getNewSnapshot());
        return e;
    }

    // Reading this back changes just the one slot, since readMidiPropertiesXml sets only what it
    // finds.
    std::unique_ptr<juce::XmlElement> createMidiSlotPropertiesXml (const MidiMapper& midi, int slot)
    {
        auto e = std::make_unique<juce::XmlElement> (rootTag);
        e->addChildElement (createMidiSlotXml (slot, midi.getSlot (slot)).release());
        return e;
    }

    //==============================================================================
    bool readMidiPropertiesXml (MidiMapper& midi, const juce::XmlElement& element)
    {
        // The check covers all children before the first setter runs; checking inside the loop
        // below could leave the mapper half changed.
        if (! isValidMidiProperties (element))
            return false;

        // This merges: settings without a child keep their current value, and of two children with
        // the same key the later one wins. A caller that wants a clean start resets the slots
        // first.
        for (auto* child : element.getChildIterator())
        {
            const auto key = firstAttributeValue (*child);
            if (key == inputChannelName)
            {
                midi.setMidiInputChannel (intAttribute (*child, "midiChannel", 0));
            }
            else if (key == programChangeName)
            {
                const auto p = readProgramSettings (*child);
                midi.setProgramChangeType (p.type);
                midi.setProgramPerBank (p.perBank);
                midi.setTotalBank (p.banks);
                midi.setAutoPresetChange (p.autoChange);
            }
            else
            {
                const int slot = MidiMapper::findSlotByName (key);
                if (slot >= 0)
                    midi.setSlot (slot, readSlot (*child));
            }
        }
        return true;
    }

    bool readCustomMidiProperties (MidiMapper& midi, const juce::XmlElement& root)
    {
        // Returns false both for a missing element and for a value out of range. Neither the file
        // path nor the slots are touched here, unlike in applyMidiSettingFile.
        const auto* custom = findCustomMidiProperties (root);
        if (custom == nullptr)
            return false;

        FootswitchMap map;
        if (! readFootswitchMap (*custom, map))
            return false;

        midi.setFootswitchMap (map);
        return true;
    }

    bool isNewerVersion (const juce::XmlElement& midiProperties)
    {
        // An element without the attribute counts as version 1.0: "1.0" is accepted and "1.1" is
        // newer.
        return midiProperties.getDoubleAttribute ("Version", 1.0) > 1.0;
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> parseMidiSettingData (const void* data, size_t size)
    {
        // Settings files come from outside: the strict scan of the XML guard
        // comes before JUCE's reader, with bounds fitting a settings file.
        static constexpr XmlGuard::Limits limits { (size_t) maxFileBytes, 8, maxMarkupCount };
        // An empty file ends up here and is reported as unparseable by parseMidiSettingFile.
        if (data == nullptr || size == 0)
            return {};
        return XmlGuard::parse (data, size, limits);
    }

    std::unique_ptr<juce::XmlElement> parseMidiSettingText (const juce::String& text)
    {
        // The parser needs the length in bytes, which exceeds the character count as soon as the
        // text holds a non-ASCII character.
        const auto* utf8 = text.toRawUTF8();
        return parseMidiSettingData (utf8, std::strlen (utf8));
    }

    ParsedFile parseMidiSettingFile (const juce::File& file)
    {
        ParsedFile result;
        juce::int64 size = 0;
        result.status = probe (file, size);
        if (result.status != FileStatus::ok)
            return result;

        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            result.status = FileStatus::unreadable;
            return result;
        }

        // The file may have grown since it was measured: read one byte past the
        // bound and refuse it if that byte arrives.
        juce::MemoryBlock data;
        const auto read = in.readIntoMemoryBlock (data, (ssize_t) maxFileBytes + 1);
        // A file of exactly maxFileBytes is still accepted.
        if (read > (size_t) maxFileBytes)
        {
            result.status = FileStatus::tooLarge;
            return result;
        }

        result.root = parseMidiSettingData (data.getData(), data.getSize());
        result.status = result.root != nullptr ? FileStatus::ok : FileStatus::unparseable;
        return result;
    }

    bool writeMidiSettingFile (const MidiMapper& midi, const juce::File& file)
    {
        // createDirectory also succeeds when the folder already exists, so only a real failure
        // stops the save.
        if (! file.getParentDirectory().createDirectory())
            return false;
        // The footswitch map and the settings file path are not part of what is written.
        return Platform::writeXmlFile (*createMidiPropertiesXml (midi), file);
    }

    LoadResult loadMidiSettingFile (MidiMapper& midi, const juce::File& file)
    {
        return applyMidiSettingFile (midi, file, parseMidiSettingFile (file));
    }

    LoadResult applyMidiSettingFile (MidiMapper& midi, const juce::File& file, const ParsedFile& parsed)
    {
        if (parsed.status != FileStatus::ok || parsed.root == nullptr)
            return LoadResult::unreadable;

        const auto& root = *parsed.root;
        const auto path = file.getFullPathName();

        // Looked for before the root tag is tested, so a root that holds this element is taken as
        // a footswitch map whatever its tag, and the version check below does not apply to it.
        if (const auto* custom = findCustomMidiProperties (root))
        {
            FootswitchMap map;
            if (! readFootswitchMap (*custom, map))
                return LoadResult::unreadable;
            midi.setMidiSettingFilePath (path);
            midi.resetMidiMappings();
            midi.setFootswitchMap (map);
            return LoadResult::footswitchMap;
        }

        if (root.hasTagName (rootTag))
        {
            // Checked before any setter, so a refused newer file leaves the present mapping
            // working.
            if (isNewerVersion (root))
                return LoadResult::refusedNewerVersion;
            // readMidiPropertiesXml checks this again, but by then the path and the slots would
            // already have been changed. Because of this check its result can be ignored below.
            if (! isValidMidiProperties (root))
                return LoadResult::unreadable;
            midi.setMidiSettingFilePath (path);
            // Needed because the read that follows only merges: slots the file does not name would
            // otherwise keep their old assignment.
            midi.resetMidiMappings();
            readMidiPropertiesXml (midi, root);
            // An active footswitch map replaces the slots, so it has to go for the slots just read
            // to take effect.
            midi.resetCustomMidiProperties();
            return LoadResult::midiProperties;
        }

        return LoadResult::notMidiSettings;
    }

    bool loadFootswitchMapFile (MidiMapper& midi, const juce::File& file)
    {
        auto parsed = parseMidiSettingFile (file);
        // An ok status implies a root, as parseMidiSettingFile sets it only when parsing gave one;
        // the dereference below relies on this.
        if (parsed.status != FileStatus::ok)
            return false;
        return readCustomMidiProperties (midi, *parsed.root);
    }

    void applyMidiSettingFilePathOfPatch (MidiMapper& midi, const juce::String& path)
    {
        applyMidiSettingFilePathOfPatch (midi, path, parseMidiSettingFileOfPatch (path));
    }

    ParsedFile parseMidiSettingFileOfPatch (const juce::String& path)
    {
        // The user's own file, named by an absolute path: never "~" expanded
        // nor resolved against the working folder.
        const auto file = Platform::fileFromStoredPath (path);
        // With no file to open, the result carries no root, so the apply step takes no map from
        // it.
        if (file == juce::File())
            return {};
        return parseMidiSettingFile (file);
    }

    void applyMidiSettingFilePathOfPatch (MidiMapper& midi, const juce::String& path, const ParsedFile& parsed)
    {
        // Stored before the status is looked at, so the mapper keeps the patch's path even when
        // the file is absent or can't be used.
        midi.setMidiSettingFilePath (path);

        // Without this reset, a footswitch map from earlier would stay active for a patch whose
        // file is gone.
        if (parsed.status == FileStatus::missing)
        {
            midi.resetCustomMidiProperties();
            return;
        }
        if (parsed.status != FileStatus::ok || parsed.root == nullptr)
            return;

        const auto& root = *parsed.root;
        if (const auto* custom = findCustomMidiProperties (root))
        {
            FootswitchMap map;
            // The slots are reset only once the map has proved valid; with a bad map both stay as
            // they were.
            if (readFootswitchMap (*custom, map))
            {
                midi.resetMidiMappings();
                midi.setFootswitchMap (map);
            }
        }
        else if (root.hasTagName (rootTag))
        {
            // A plain settings file only ends footswitch mode here. Its slots and program settings
            // are not read, unlike in applyMidiSettingFile, so its version is not checked either.
            midi.resetCustomMidiProperties();
        }
    }
}
