/*
 * Exercises reading, writing and resetting of MIDI settings through MidiProperties, against a
 * MidiMapper built on a fake host. Tests that need files write them to a temporary folder, load
 * them into a fresh mapper and check both the returned result and the mapper's state. Refusal
 * tests take a text snapshot of the mapper before the load and compare it afterwards, so a
 * half-applied file shows up as a difference. Slots are addressed by index here and by property
 * name in the XML: MidiLiveSwitch1 is slot 0, NextPreset 29, TapTempo 30 and Tuner 31.
 */
#include <gtest/gtest.h>

#include "Processor/Midi/MidiTestSupport.h"
#include "Processor/Midi/MidiProperties.h"
#include "support/FileNamespace.h"

#include <sys/stat.h>

namespace FDEK_FILE_NAMESPACE
{
    struct Rig
    {
        // Members are constructed in declaration order and destroyed in reverse, so the host must
        // stay above the mapper that is constructed from it.
        FakeMidiHost host;
        MidiMapper midi { host };
    };

    // The random 64-bit folder name keeps tests that run in parallel, or leftovers of an aborted
    // run, from sharing files.
    juce::File scratchFolder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("fdek-midi-tests")
                     .getChildFile (juce::String (juce::Random::getSystemRandom().nextInt64()));
        f.createDirectory();
        return f;
    }

    // Owns one scratch folder for the length of a test: it is created when the object is
    // constructed and removed with all its contents when the object goes out of scope, also when
    // an ASSERT leaves the test early.
    struct Scratch
    {
        juce::File folder = scratchFolder();
        ~Scratch() { folder.deleteRecursively(); }
        // Replaces a file of the same name, so a loop can reuse one name for each of its cases.
        juce::File write (const juce::String& name, const juce::String& text)
        {
            auto f = folder.getChildFile (name);
            f.replaceWithText (text);
            return f;
        }
    };

    // Everything a settings load may touch, as text, for "nothing changed".
    juce::String stateOf (const MidiMapper& midi)
    {
        const auto& map = midi.getFootswitchMap();
        // The XML covers the slots and the general settings. The file path and the footswitch map
        // are not part of it and are appended by hand below.
        juce::String s = MidiProperties::createMidiPropertiesXml (midi)->toString();
        s << midi.getMidiSettingFilePath() << "|" << (int) map.active << map.midiChannel << "," << map.programsPerBank
          << "," << map.totalBanks << "," << map.expressionCCNumber1 << "," << map.expressionCCNumber2;
        for (int k = 0; k < FootswitchMap::numSwitches; ++k)
            s << "," << map.switchTargets[(size_t) k] << "/" << map.switchCCNumbers[(size_t) k];
        return s;
    }

    // Gives the slots varied values that are all in range, so that a field lost or swapped in a
    // round trip is noticed.
    void fillUnusualSettings (MidiMapper& midi)
    {
        midi.setMidiInputChannel (7);
        midi.setProgramChangeType (1);
        midi.setProgramPerBank (5);
        midi.setTotalBank (25);
        midi.setAutoPresetChange (false);
        // Every third slot uses a 14-bit parameter number, the others a small one. Slot 0 becomes
        // { true, 0, 16383, 0 }, with the largest number that loads; slot 5 becomes { false, 5,
        // 25, 1 }; slot 16 gets channel 16, the highest that loads; slot 26 wraps round, as 130 %
        // 129 is 1.
        for (int i = 0; i < MidiMapper::numSlots; ++i)
            midi.setSlot (i, { i % 3 == 0, i % 17, i % 3 == 0 ? 16383 - i * 300 : (i * 5) % 129, i % 4 });
    }

    // A complete settings file with two of the slots. Tests load it whole, and the malformed cases
    // are made by cutting it short or appending bytes to it.
    const char* validFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<MidiProperties Version="1.0">
  <Midi property="MidiInputChannel" midiChannel="3"/>
  <Midi property="ProgramChangeSetting" programChangeType="1" programPerBank="4" totalBank="32" autoPresetChange="false"/>
  <Midi property="MidiLiveSwitch1" useRPNNRPN="false" midiChannel="2" midiNumber="20" midiType="1"/>
  <Midi property="TapTempo" useRPNNRPN="true" midiChannel="0" midiNumber="4000" midiType="0"/>
</MidiProperties>
)";

    //==============================================================================
    TEST (MidiProperties, WrittenAndReadBackByteForByte)
    {
        Scratch scratch;
        Rig a;
        fillUnusualSettings (a.midi);
        const auto first = scratch.folder.getChildFile ("sub/first.fdekmidisetting");
        ASSERT_TRUE (MidiProperties::writeMidiSettingFile (a.midi, first)); // creates the folder

        // A second mapper that has never seen the settings, so the values checked below can only
        // have come from the file.
        Rig b;
        ASSERT_EQ (MidiProperties::loadMidiSettingFile (b.midi, first), MidiProperties::LoadResult::midiProperties);
        EXPECT_EQ (b.midi.getMidiSettingFilePath(), first.getFullPathName());
        for (int i = 0; i < MidiMapper::numSlots; ++i)
            EXPECT_EQ (b.midi.getSlot (i), a.midi.getSlot (i)) << i;
        EXPECT_EQ (b.midi.getMidiInputChannel(), 7);
        EXPECT_EQ (b.midi.getProgramChangeType(), 1);
        EXPECT_EQ (b.midi.getProgramPerBank(), 5);
        EXPECT_EQ (b.midi.getTotalBank(), 25);
        EXPECT_FALSE (b.midi.getAutoPresetChange());

        // Writing the loaded mapper out again must give the same bytes. That also covers fields
        // not compared one by one above, and shows that the settings path, which is set only by
        // the load, does not end up in the file.
        const auto second = scratch.folder.getChildFile ("second.fdekmidisetting");
        ASSERT_TRUE (MidiProperties::writeMidiSettingFile (b.midi, second));
        juce::MemoryBlock x, y;
        first.loadFileAsData (x);
        second.loadFileAsData (y);
        // Guards the comparison below, which two empty files would also pass.
        EXPECT_GT (x.getSize(), 1000u);
        EXPECT_TRUE (x == y);
    }

    TEST (MidiProperties, ElementLayout)
    {
        Rig r;
        r.midi.setSlot (30, { true, 2, 300, 1 });
        const auto e = MidiProperties::createMidiPropertiesXml (r.midi);
        EXPECT_EQ (e->getTagName(), "MidiProperties");
        EXPECT_EQ (e->getAttributeName (0), "Version");
        EXPECT_EQ (e->getAttributeValue (0), "1.0");
        // One element for the input channel, one for the program-change settings and 32 for the
        // slots.
        ASSERT_EQ (e->getNumChildElements(), 34);

        const auto* program = e->getChildElement (1);
        const juce::StringArray programAttributes { "property", "programChangeType", "programPerBank", "totalBank", "autoPresetChange" };
        // The order of the attributes is part of the format: the reader identifies an element by
        // the value of its first attribute, so "property" has to be written first.
        for (int i = 0; i < programAttributes.size(); ++i)
            EXPECT_EQ (program->getAttributeName (i), programAttributes[i]);
        EXPECT_EQ (program->getStringAttribute ("autoPresetChange"), "true");

        // Slot elements follow the two general ones in index order, so slot i is child 2 + i and
        // slot 30 is child 32.
        const auto* tap = e->getChildElement (2 + 30);
        EXPECT_EQ (tap->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
                   R"(<Midi property="TapTempo" useRPNNRPN="true" midiChannel="2" midiNumber="300" midiType="1"/>)");

        // The learn snapshot holds the 32 slots alone, without the two general elements and
        // without a version.
        const auto learnOld = MidiProperties::createMidiLearnOldXml (r.midi);
        EXPECT_FALSE (learnOld->hasAttribute ("Version"));
        EXPECT_EQ (learnOld->getNumChildElements(), 32);
        const auto one = MidiProperties::createMidiSlotPropertiesXml (r.midi, 30);
        ASSERT_EQ (one->getNumChildElements(), 1);
        EXPECT_EQ (one->getChildElement (0)->getIntAttribute ("midiNumber"), 300);
    }

    // A learn changes a slot, and the mapper can then give the slots from before and after it as
    // two XML trees. Reading either one into a mapper must restore that side of the change.
    TEST (MidiProperties, LearnSnapshotsBecomeTheHistoryHalves)
    {
        Rig r;
        // Has to be set before learning starts, because this is the value the old snapshot is
        // expected to hold.
        r.midi.setSlot (3, { false, 1, 10, 0 });
        r.midi.setMidiLearn (true, 3);
        r.midi.handleMidi (MidiBlock::of ({ MidiBlock::cc (2, 44, 1), MidiBlock::cc (2, 44, 1) }), 32);

        // The new half is read first and the old half second into the same mapper, so the second
        // read must overwrite what the first one left, as an undo would.
        Rig replay;
        ASSERT_TRUE (MidiProperties::readMidiPropertiesXml (replay.midi, *MidiProperties::createMidiLearnNewXml (r.midi)));
        EXPECT_EQ (replay.midi.getSlot (3), (MidiMappingSlot { false, 2, 44, 1 }));
        ASSERT_TRUE (MidiProperties::readMidiPropertiesXml (replay.midi, *MidiProperties::createMidiLearnOldXml (r.midi)));
        EXPECT_EQ (replay.midi.getSlot (3), (MidiMappingSlot { false, 1, 10, 0 }));
    }

    TEST (MidiProperties, PartialElementsAndOtherTags)
    {
        Scratch scratch;
        Rig r;
        r.midi.setMidiInputChannel (9);
        r.midi.setProgramPerBank (3);
        r.midi.setSlot (0, { false, 1, 1, 1 });
        // The file names a single slot and gives only its number. The attributes left out come
        // back as false, channel 0 and type 0, and the general settings, whose elements are
        // absent, keep the values set above.
        const auto f = scratch.write ("tap.fdekmidisetting",
                                      R"(<MidiProperties Version="1.0"><Midi property="TapTempo" midiNumber="33"/></MidiProperties>)");
        ASSERT_EQ (MidiProperties::loadMidiSettingFile (r.midi, f), MidiProperties::LoadResult::midiProperties);
        EXPECT_EQ (r.midi.getSlot (30), (MidiMappingSlot { false, 0, 33, 0 }));
        EXPECT_EQ (r.midi.getSlot (0), MidiMappingSlot()); // the loader reset the slots
        EXPECT_EQ (r.midi.getMidiInputChannel(), 9);
        EXPECT_EQ (r.midi.getProgramPerBank(), 3);

        // Matched by the first attribute's value, whatever the tag or the attribute is called.
        auto e = juce::parseXML (R"(<Whatever><Other name="Tuner" midiNumber="5" midiType="2"/>)"
                                 R"(<Midi midiType="1" property="NextPreset"/></Whatever>)");
        // The reader takes any root name; it is the file loader that insists on a known one. The
        // second element starts with midiType, so its key is "1", which matches no property, and
        // slot 29 stays at its default.
        ASSERT_TRUE (MidiProperties::readMidiPropertiesXml (r.midi, *e));
        EXPECT_EQ (r.midi.getSlot (31), (MidiMappingSlot { false, 0, 5, 2 }));
        EXPECT_EQ (r.midi.getSlot (29), MidiMappingSlot());

        // Values are the leading number of their text; booleans as JUCE reads them.
        e = juce::parseXML (R"(<M><Midi property="Tuner" useRPNNRPN="yes" midiChannel=" 4x" midiNumber="x" midiType="3.9"/></M>)");
        ASSERT_TRUE (MidiProperties::readMidiPropertiesXml (r.midi, *e));
        // " 4x" gives 4, "x" has no leading number and gives 0, "3.9" is cut to 3, and "yes"
        // counts as true.
        EXPECT_EQ (r.midi.getSlot (31), (MidiMappingSlot { true, 4, 0, 3 }));
    }

    TEST (MidiProperties, NewerVersionRefused)
    {
        Scratch scratch;
        // The version is compared as a number against 1.0, so 1.01 is already too new and "1e9" is
        // read with its exponent.
        for (const char* version : { "1.1", "2", "1.01", "1e9" })
        {
            SCOPED_TRACE (version);
            Rig r;
            r.midi.setSlot (30, { false, 0, 1, 0 });
            // The old path is part of the snapshot, so the test also fails if a refused file is
            // recorded as the current one.
            r.midi.setMidiSettingFilePath ("/old/path.fdekmidisetting");
            const auto before = stateOf (r.midi);
            const auto f = scratch.write ("newer.fdekmidisetting",
                                          juce::String (R"(<MidiProperties Version=")") + version
                                              + R"("><Midi property="TapTempo" midiNumber="33"/></MidiProperties>)");
            EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, f), MidiProperties::LoadResult::refusedNewerVersion);
            EXPECT_EQ (stateOf (r.midi), before);
        }

        // Versions up to 1.0 load. "1.0.7" does too, since only its leading number 1.0 counts.
        for (const char* version : { "1.0", "1", "0.9", "1.0.7", "" })
        {
            SCOPED_TRACE (version);
            Rig r;
            const auto f = scratch.write ("older.fdekmidisetting",
                                          juce::String (R"(<MidiProperties Version=")") + version
                                              + R"("><Midi property="TapTempo" midiNumber="33"/></MidiProperties>)");
            EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, f), MidiProperties::LoadResult::midiProperties);
            EXPECT_EQ (r.midi.getSlot (30).midiNumber, 33);
        }
    }

    // A program-change type other than 0 and 1 is legal and inert: it loads, and
    // program changes then select nothing.
    TEST (MidiProperties, OtherProgramChangeTypesLoadAndDoNothing)
    {
        Rig r;
        auto e = juce::parseXML ("<MidiProperties><Midi property=\"ProgramChangeSetting\" programChangeType=\"2\" "
                                 "programPerBank=\"8\" totalBank=\"16\" autoPresetChange=\"true\"/></MidiProperties>");
        ASSERT_NE (e, nullptr);
        // Type 2 is accepted, whereas the malformed cases below show that -1 is refused.
        EXPECT_TRUE (MidiProperties::readMidiPropertiesXml (r.midi, *e));
        EXPECT_EQ (r.midi.getProgramChangeType(), 2);
    }

    // Files that are broken, hostile or simply not settings: nothing of them is
    // loaded and nothing crashes.
    TEST (MidiProperties, MalformedFilesLoadNothing)
    {
        const juce::String valid (validFile);
        // Puts a valid TapTempo element in front of the faulty one. A reader that applied elements
        // as it met them would already have changed slot 30 when it reached the fault, so these
        // cases demand that everything is checked before anything is stored.
        const auto slotLine = [] (const juce::String& attributes) {
            return "<MidiProperties Version=\"1.0\"><Midi property=\"TapTempo\" midiNumber=\"5\"/>"
                   "<Midi property=\"Tuner\" "
                   + attributes + "/></MidiProperties>";
        };
        // The same trap for the program-change settings: the valid slot element in front must not
        // take effect when the second element is refused.
        const auto settingsLine = [] (const juce::String& attributes) {
            return "<MidiProperties><Midi property=\"TapTempo\" midiNumber=\"5\"/>"
                   "<Midi property=\"ProgramChangeSetting\" "
                   + attributes + "/></MidiProperties>";
        };
        const auto mapLine = [] (const juce::String& attributes) {
            return "<Root><CustomMidiProperties " + attributes + "/></Root>";
        };
        // 5000 nested opening tags with no closing ones; a parser that recurses without a limit
        // could exhaust the stack here.
        juce::String deep;
        for (int i = 0; i < 5000; ++i)
            deep << "<MidiProperties>";

        // The contents are std::string because some hold zero bytes or invalid UTF-8. Those with
        // zero bytes pass their length explicitly (6, 73 and 10), as a plain literal would end at
        // the first zero. Several numbers sit just past a limit: channel 17, number 129, parameter
        // number 16384, type 4. Others would wrap in a 32-bit int: 2147483648 turns negative and
        // 4294967296 turns into 0, so range checks made after a narrowing conversion would judge
        // the wrong value.
        const std::vector<std::pair<const char*, std::string>> cases = {
            { "empty", "" },
            { "truncated half", valid.substring (0, valid.length() / 2).toStdString() },
            { "truncated inside a tag", valid.substring (0, valid.indexOf ("TapTempo")).toStdString() },
            { "truncated before the end tag", valid.upToLastOccurrenceOf ("</", false, false).toStdString() },
            { "binary", std::string ("\x01\x02\xff\xfe<\x00", 6) },
            { "not XML", "MidiProperties Version=1.0" },
            { "wrong root", "<MidiSettings Version=\"1.0\"><Midi property=\"TapTempo\" midiNumber=\"5\"/></MidiSettings>" },
            { "patch root", "<halvexPatch version=\"1.0\"><Properties/></halvexPatch>" },
            { "huge number", slotLine ("midiNumber=\"99999999999999999999\"").toStdString() },
            { "huge channel", slotLine ("midiChannel=\"2147483648\"").toStdString() },
            { "negative channel", slotLine ("midiChannel=\"-1\"").toStdString() },
            { "channel 17", slotLine ("midiChannel=\"17\"").toStdString() },
            { "number 129", slotLine ("midiNumber=\"129\"").toStdString() },
            { "negative number", slotLine ("midiNumber=\"-5\"").toStdString() },
            { "parameter number past 14 bits", slotLine ("useRPNNRPN=\"true\" midiNumber=\"16384\"").toStdString() },
            { "type 4", slotLine ("midiType=\"4\"").toStdString() },
            { "negative type", slotLine ("midiType=\"-1\"").toStdString() },
            { "negative input channel", "<MidiProperties><Midi property=\"TapTempo\" midiNumber=\"5\"/>"
                                        "<Midi property=\"MidiInputChannel\" midiChannel=\"-3\"/></MidiProperties>" },
            { "no programs per bank", settingsLine ("programPerBank=\"0\"").toStdString() },
            { "negative programs per bank", settingsLine ("programPerBank=\"-8\"").toStdString() },
            { "huge programs per bank", settingsLine ("programPerBank=\"4294967296\"").toStdString() },
            { "negative banks", settingsLine ("totalBank=\"-16\"").toStdString() },
            { "negative program-change type", settingsLine ("programChangeType=\"-1\"").toStdString() },
            { "map: negative channel", mapLine ("midiChannel=\"-1\"").toStdString() },
            { "map: no programs per bank", mapLine ("programPerBank=\"0\"").toStdString() },
            { "map: huge switch number", mapLine ("switchCCNumber4=\"99999999999\"").toStdString() },
            { "map: negative pedal", mapLine ("expressionCCNumber2=\"-7\"").toStdString() },
            { "deep nesting", deep.toStdString() },
            { "entity expansion", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                  "<MidiProperties><Midi property=\"TapTempo\" midiNumber=\"&b;\"/></MidiProperties>" },
            { "self-referencing entity", "<!DOCTYPE r [<!ENTITY a \"&a;\">]><MidiProperties a=\"&a;\"/>" },
            { "invalid UTF-8 lead bytes", (valid.upToLastOccurrenceOf ("</", false, false) + "</MidiProperti").toStdString()
                                              + std::string (120, '\xff') + "es>\n" },
            { "truncated UTF-8 sequence", std::string (validFile) + "<!-- \xe2\x82" },
            { "overlong UTF-8", "<MidiProperties a=\"\xc0\xbc\"/>" },
            { "UTF-16 surrogate in UTF-8", "<MidiProperties a=\"\xed\xa0\x80\"/>" },
            { "NUL inside", std::string ("<MidiProperties>\0<Midi property=\"Tuner\" midiNumber=\"9\"/></MidiProperties>", 73) },
            { "instruction followed by text", "<MidiProperties><?pi x?>text<Midi property=\"Tuner\" midiNumber=\"9\"/></MidiProperties>" },
            { "second declaration", std::string (validFile) + "<?xml version=\"1.0\"?>" },
            { "unterminated declaration", "<?xml version=\"1.0\" <MidiProperties/>" },
            { "UTF-16 file", std::string ("\xff\xfe<\0M\0/\0>\0", 10) },
        };

        Scratch scratch;
        for (const auto& [what, text] : cases)
        {
            SCOPED_TRACE (what);
            // A fresh mapper for each case, so that one failure does not spill over into the next.
            Rig r;
            // Slot 30 is the TapTempo slot. With number 77 here and 5 in the files, a partly
            // applied file is visible in the snapshot.
            r.midi.setSlot (30, { false, 3, 77, 1 });
            r.midi.setMidiInputChannel (2);
            r.midi.setMidiSettingFilePath ("/before.fdekmidisetting");
            const auto before = stateOf (r.midi);
            const auto f = scratch.folder.getChildFile ("bad.fdekmidisetting");
            // Written as raw bytes; going through juce::String would alter or cut the cases with
            // invalid UTF-8 and zero bytes.
            ASSERT_TRUE (f.replaceWithData (text.data(), text.size()));

            const auto result = MidiProperties::loadMidiSettingFile (r.midi, f);
            // Which of the two results applies depends on whether the text parses at all, so
            // either one is accepted.
            EXPECT_TRUE (result == MidiProperties::LoadResult::unreadable || result == MidiProperties::LoadResult::notMidiSettings);
            EXPECT_FALSE (MidiProperties::loadFootswitchMapFile (r.midi, f));
            EXPECT_EQ (stateOf (r.midi), before);

            // Out-of-range values are refused by the element readers themselves,
            // wherever the element comes from (a patch, a history entry).
            if (auto e = MidiProperties::parseMidiSettingData (text.data(), text.size()))
            {
                // The reader ignores the root name, so for the "wrong root" case it would rightly
                // accept the valid slot inside. Only trees with the proper root are expected to
                // fail here.
                if (e->hasTagName ("MidiProperties"))
                    EXPECT_FALSE (MidiProperties::readMidiPropertiesXml (r.midi, *e));
                // False covers both a tree without a map element and a map with a value out of
                // range.
                EXPECT_FALSE (MidiProperties::readCustomMidiProperties (r.midi, *e));
                EXPECT_EQ (stateOf (r.midi), before);
            }
        }
    }

    //==============================================================================
    // Footswitch maps.
    TEST (MidiProperties, FootswitchMapDefaultsAndTargets)
    {
        Rig r;
        // The root name does not matter to this reader. Attributes left out, such as midiChannel
        // and expressionCCNumber2, must take their defaults.
        auto root = juce::parseXML (R"(<AnyRoot><CustomMidiProperties programPerBank="10" totalBank="12"
        autoPresetChange="false" expressionCCNumber1="11" switch1="TapTempo" switch3="Empty" switch4="Nonsense"
        switch8="LiveAToggle1" switchCCNumber1="80" switchCCNumber10="89"/></AnyRoot>)");
        r.midi.setSlot (4, { false, 0, 9, 0 });
        ASSERT_TRUE (MidiProperties::readCustomMidiProperties (r.midi, *root));

        const auto& map = r.midi.getFootswitchMap();
        EXPECT_TRUE (r.midi.hasCustomMidiProperties());
        EXPECT_EQ (map.midiChannel, 1);
        EXPECT_EQ (map.programsPerBank, 10);
        EXPECT_EQ (map.totalBanks, 12);
        EXPECT_FALSE (map.autoPresetChange);
        EXPECT_EQ (map.expressionCCNumber1, 11);
        EXPECT_EQ (map.expressionCCNumber2, 128);
        // Attribute names count from 1 and the array from 0. TapTempo gives 30, Empty gives 128
        // for no target, and LiveAToggle1 gives slot 0. Switch 4 has an unknown name and falls
        // back to its default 3, just as the switches left out do: 1 for the second, 4 to 6 for
        // the fifth to seventh, and 30 and 31 for the last two.
        const std::array<int, 10> targets { 30, 1, 128, 3, 4, 5, 6, 0, 30, 31 };
        EXPECT_EQ (map.switchTargets, targets);
        EXPECT_EQ (map.switchCCNumbers[0], 80);
        EXPECT_EQ (map.switchCCNumbers[1], 128);
        EXPECT_EQ (map.switchCCNumbers[9], 89);
        EXPECT_EQ (r.midi.getSlot (4).midiNumber, 9); // the reader leaves the slots to its caller

        r.midi.resetCustomMidiProperties();
        EXPECT_FALSE (r.midi.hasCustomMidiProperties());
        // The map after a reset differs from one read with no attributes: channel 0 instead of 1,
        // and first target 128 instead of a slot.
        EXPECT_EQ (r.midi.getFootswitchMap().midiChannel, 0);
        EXPECT_EQ (r.midi.getFootswitchMap().switchTargets[0], 128);

        auto none = juce::parseXML ("<MidiProperties/>");
        EXPECT_FALSE (MidiProperties::readCustomMidiProperties (r.midi, *none));
    }

    TEST (MidiProperties, LoadingFilesSwitchesModes)
    {
        Scratch scratch;
        Rig r;
        r.midi.setSlot (2, { false, 0, 9, 0 });
        // Version 9.0 would be refused in a plain settings file. The map element decides first, so
        // the version does not stop a footswitch map from loading.
        const auto mapFile = scratch.write ("board.fdekmidisetting",
                                            R"(<MidiProperties Version="9.0"><CustomMidiProperties midiChannel="4"/></MidiProperties>)");
        EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, mapFile), MidiProperties::LoadResult::footswitchMap);
        EXPECT_TRUE (r.midi.hasCustomMidiProperties());
        EXPECT_EQ (r.midi.getFootswitchMap().midiChannel, 4);
        EXPECT_EQ (r.midi.getSlot (2), MidiMappingSlot());
        EXPECT_EQ (r.midi.getMidiSettingFilePath(), mapFile.getFullPathName());

        const auto settings = scratch.write ("plain.fdekmidisetting", validFile);
        // Loading plain settings must also end footswitch mode, or the map from the previous file
        // would stay active beside the new slots.
        EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, settings), MidiProperties::LoadResult::midiProperties);
        EXPECT_FALSE (r.midi.hasCustomMidiProperties());
        EXPECT_EQ (r.midi.getSlot (0), (MidiMappingSlot { false, 2, 20, 1 }));
        EXPECT_EQ (r.midi.getSlot (30), (MidiMappingSlot { true, 0, 4000, 0 }));
        EXPECT_EQ (r.midi.getProgramPerBank(), 4);

        const auto other = scratch.write ("other.xml", "<Something/>");
        EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, other), MidiProperties::LoadResult::notMidiSettings);
        // A file that is not accepted leaves the path of the last one that was.
        EXPECT_EQ (r.midi.getMidiSettingFilePath(), settings.getFullPathName());

        EXPECT_FALSE (MidiProperties::loadFootswitchMapFile (r.midi, scratch.folder.getChildFile ("missing")));
        // The map loader takes the same file directly and reports success as a plain bool.
        EXPECT_TRUE (MidiProperties::loadFootswitchMapFile (r.midi, mapFile));
    }

    //==============================================================================
    // The settings path named in a patch.
    TEST (MidiProperties, PatchPathOpensOnlyRegularFilesOfSaneSize)
    {
        Scratch scratch;
        const auto mapText = R"(<R><CustomMidiProperties midiChannel="6"/></R>)";

        // Starting state for the cases below: an active map on channel 3 and a number in slot 7.
        // The map file uses channel 6, so a kept map, a replaced map and a reset map can be told
        // apart.
        const auto withMap = [] (Rig& r) {
            FootswitchMap map;
            map.active = true;
            map.midiChannel = 3;
            r.midi.setFootswitchMap (map);
            r.midi.setSlot (7, { false, 0, 70, 0 });
        };

        { // A footswitch map: slots reset, map read.
            Rig r;
            withMap (r);
            const auto f = scratch.write ("map.fdekmidisetting", mapText);
            MidiProperties::applyMidiSettingFilePathOfPatch (r.midi, f.getFullPathName());
            EXPECT_EQ (r.midi.getFootswitchMap().midiChannel, 6);
            EXPECT_EQ (r.midi.getSlot (7), MidiMappingSlot());
            EXPECT_EQ (r.midi.getMidiSettingFilePath(), f.getFullPathName());
        }
        { // Plain settings: map reset, slots kept (the patch's own element sets them).
            Rig r;
            withMap (r);
            const auto f = scratch.write ("plain.fdekmidisetting", validFile);
            MidiProperties::applyMidiSettingFilePathOfPatch (r.midi, f.getFullPathName());
            EXPECT_FALSE (r.midi.hasCustomMidiProperties());
            EXPECT_EQ (r.midi.getSlot (7).midiNumber, 70);
        }
        for (const juce::String& path : { scratch.folder.getChildFile ("gone.fdekmidisetting").getFullPathName(),
                                          scratch.folder.getFullPathName(), juce::String(), juce::String ("relative/x") })
        { // Missing, a folder, empty or relative: map reset.
            SCOPED_TRACE (path);
            Rig r;
            withMap (r);
            MidiProperties::applyMidiSettingFilePathOfPatch (r.midi, path);
            EXPECT_FALSE (r.midi.hasCustomMidiProperties());
            EXPECT_EQ (r.midi.getSlot (7).midiNumber, 70);
            // The path is stored exactly as the patch gave it, even when nothing can be opened
            // there.
            EXPECT_EQ (r.midi.getMidiSettingFilePath(), path);
        }

        // Unreadable kinds: nothing but the path changes, and nothing blocks.
        const auto fifo = scratch.folder.getChildFile ("pipe.fdekmidisetting");
        // Opening a pipe for reading blocks while it has no writer, so the kind of file has to be
        // found out before it is opened; otherwise this test would hang.
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        auto huge = scratch.folder.getChildFile ("huge.fdekmidisetting");
        {
            juce::String text (mapText);
            // The map at the start is valid and the padding is only blanks, so the size is the
            // sole reason to refuse the file. It exceeds the bound by the length of mapText.
            text << juce::String::repeatedString (" ", (int) MidiProperties::maxFileBytes);
            huge.replaceWithText (text);
        }
        const auto broken = scratch.write ("broken.fdekmidisetting", "<R><CustomMidiProperties");
        // This one parses, so its status is ok; it is the map reader that turns down channel -2.
        // It has to end like the files that cannot be read.
        const auto badMap = scratch.write ("badmap.fdekmidisetting", R"(<R><CustomMidiProperties midiChannel="-2"/></R>)");

        // /dev/zero never ends and /dev/null reads as empty, so neither a read to the end nor a
        // size of zero may be relied on to sort out devices.
        const std::vector<std::pair<juce::File, MidiProperties::FileStatus>> unreadable = {
            { fifo, MidiProperties::FileStatus::notRegular },
            { juce::File ("/dev/zero"), MidiProperties::FileStatus::notRegular },
            { juce::File ("/dev/null"), MidiProperties::FileStatus::notRegular },
            { huge, MidiProperties::FileStatus::tooLarge },
            { broken, MidiProperties::FileStatus::unparseable },
            { badMap, MidiProperties::FileStatus::ok },
        };
        for (const auto& [file, status] : unreadable)
        {
            SCOPED_TRACE (file.getFullPathName());
            EXPECT_EQ (MidiProperties::parseMidiSettingFile (file).status, status);
            Rig r;
            withMap (r);
            const auto before = stateOf (r.midi);
            MidiProperties::applyMidiSettingFilePathOfPatch (r.midi, file.getFullPathName());
            EXPECT_EQ (r.midi.getMidiSettingFilePath(), file.getFullPathName());
            // The path is the one thing that may change. Setting it to a known text and cutting
            // that text out of the snapshot gives the form of the earlier one, whose path was
            // still empty.
            r.midi.setMidiSettingFilePath ("/before");
            EXPECT_EQ (stateOf (r.midi).replace ("/before", ""), before);
            EXPECT_EQ (MidiProperties::loadMidiSettingFile (r.midi, file), MidiProperties::LoadResult::unreadable);
        }

        // A file at the bound is still read.
        {
            juce::String text (mapText);
            // Blanks and markup are one byte per character in UTF-8, so padding by the remaining
            // length gives a file of exactly maxFileBytes, which is the largest size accepted.
            text << juce::String::repeatedString (" ", (int) MidiProperties::maxFileBytes - text.length());
            huge.replaceWithText (text);
            EXPECT_EQ (huge.getSize(), MidiProperties::maxFileBytes);
            EXPECT_EQ (MidiProperties::parseMidiSettingFile (huge).status, MidiProperties::FileStatus::ok);
        }
    }

    TEST (MidiProperties, ResetsOfInitAndOldPatches)
    {
        Rig r;
        fillUnusualSettings (r.midi);
        FootswitchMap map;
        map.active = true;
        r.midi.setFootswitchMap (map);
        r.midi.setMidiSettingFilePath ("/x.fdekmidisetting");
        // Slot 5 lies outside the range the first reset clears, so its value is kept for
        // comparison.
        const auto slot5 = r.midi.getSlot (5);

        // Clears the path, the general settings, the map and slots 28 to 31, and leaves slot 5 as
        // it was.
        r.midi.resetMidiSettingsOfOldPatch();
        EXPECT_EQ (r.midi.getMidiSettingFilePath(), "");
        EXPECT_EQ (r.midi.getMidiInputChannel(), 0);
        EXPECT_EQ (r.midi.getProgramChangeType(), 0);
        EXPECT_EQ (r.midi.getProgramPerBank(), 8);
        EXPECT_EQ (r.midi.getTotalBank(), 16);
        EXPECT_TRUE (r.midi.getAutoPresetChange());
        EXPECT_FALSE (r.midi.hasCustomMidiProperties());
        EXPECT_EQ (r.midi.getSlot (5), slot5);
        for (int i = 28; i < 32; ++i)
            EXPECT_EQ (r.midi.getSlot (i), MidiMappingSlot());

        // The full reset takes the slots that the previous one spared.
        r.midi.resetAllMidiSettings();
        EXPECT_EQ (r.midi.getSlot (5), MidiMappingSlot());

        // Set to values other than the defaults, to show what the narrower reset touches: the
        // input channel returns to 0 but the program-change type stays at 1.
        r.midi.setProgramChangeType (1);
        r.midi.setMidiInputChannel (4);
        r.midi.resetMidiProgramSettings();
        EXPECT_EQ (r.midi.getProgramChangeType(), 1);
        EXPECT_EQ (r.midi.getMidiInputChannel(), 0);
    }
}
