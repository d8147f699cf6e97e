// The factory preset sets as the editor's first start finds them: every set
// the program has shipped in its version's folder, the files where the copy
// looks, named as the rows say, one per row whose modules are built; the
// same build writes the same bytes, and an earlier set the bytes it shipped
// with, so a player who has it gets the newest set and keeps their own
// presets; every preset loads into a fresh processor, is written back byte
// for byte and plays through the render tool to finite audio; played as the
// program plays them, on guitar signals of different character, the newest
// set's presets lie within one window of loudness, their median near the dry
// guitar's, none near full scale; and the amps with their cabinets at their
// defaults lie within 12 dB of their median.

#include <gtest/gtest.h>
#include "support/AmpLevels.h"
#include "DataLibrary/LibraryFiles.h"
#include "FactoryPresets/FactoryPresets.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorRules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Patch/XmlGuard.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "Gui/Editor/FactoryPresetCopy.h"
#include "Gui/Panels/ContainerPresets.h"
#include "RenderTool.h"
#include "support/FileNamespace.h"
#include "support/GuitarPhrases.h"
#include "support/SanitizerBudget.h"
#include "support/TestSources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // What the program writes for a document: JUCE's default text format.
    juce::MemoryBlock bytesOf (const juce::XmlElement& document)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        document.writeTo (out);
        out.flush();
        return block;
    }

    int countOnAllLines (const FloorModel& floor)
    {
        int n = 0;
        floor.forEachModuleOnAllLines ([&n] (ModuleModel&) { ++n; });
        return n;
    }

    int countUnits (const std::vector<FactoryPresets::Unit>& chain)
    {
        int n = 0;
        for (const auto& u : chain)
            n += 1 + countUnits (u.line0) + countUnits (u.line1);
        return n;
    }

    // Every set once per test program, each in its version's folder of one
    // factory folder in the sandbox, as the build installs them.
    struct WrittenSet
    {
        int set = 0;
        juce::File folder;
        FactoryPresets::Report report;
        juce::String error;
        bool ok = false;
    };

    const std::vector<WrittenSet>& theSets()
    {
        static const std::vector<WrittenSet> sets = [] {
            const auto factory = juce::File::createTempFile ("presets");
            std::vector<WrittenSet> all ((size_t) FactoryPresets::numSets);
            for (int set = 0; set < FactoryPresets::numSets; ++set)
            {
                auto& s = all[(size_t) set];
                s.set = set;
                s.folder = factory.getChildFile (FactoryPresets::versionFolderNames[set]);
                s.ok = FactoryPresets::writeAll (s.folder, set, s.report, s.error);
            }
            return all;
        }();
        return sets;
    }

    // The set this build brings, the one a player gets now.
    const WrittenSet& theSet() { return theSets()[(size_t) FactoryPresets::newestSet]; }

    // The table's rows as a set has them.
    std::vector<FactoryPresets::PresetRow> rowsInSet (const std::vector<FactoryPresets::PresetRow>& rows, int set)
    {
        std::vector<FactoryPresets::PresetRow> inSet;
        for (const auto& row : rows)
            inSet.push_back (FactoryPresets::inSet (row, set));
        return inSet;
    }

    // The rows with the kind's folder and extension, keyed by stored path.
    std::map<juce::String, const FactoryPresets::PresetRow*> rowsByPath (const std::vector<FactoryPresets::PresetRow>& rows,
                                                                         const char* extension)
    {
        std::map<juce::String, const FactoryPresets::PresetRow*> byPath;
        for (const auto& row : rows)
        {
            const juce::String folder = juce::String (row.folder).replaceCharacter ('/', '\\');
            byPath[(folder.isEmpty() ? juce::String() : folder + "\\") + juce::String (row.name) + extension] = &row;
        }
        return byPath;
    }

    // The guitar-like signal as a mono WAV file (a DI'd guitar).
    juce::File guitarWav()
    {
        static const juce::File file = [] {
            auto f = juce::File::createTempFile ("wav");
            juce::AudioBuffer<float> audio (1, AmpLevels::signalLength);
            for (int i = 0; i < AmpLevels::signalLength; ++i)
                audio.setSample (0, i, AmpLevels::testSignal (i));
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (f.createOutputStream().release(), AmpLevels::sampleRate, 1, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, AmpLevels::signalLength);
            return f;
        }();
        return file;
    }

    struct Rendered
    {
        bool ok = false;
        juce::String message;
        bool finite = true;
        AmpLevels::Level level;
    };

    // The render tool's whole run on a patch file, its output read back.
    Rendered render (const juce::File& patch)
    {
        Rendered r;
        const auto out = juce::File::createTempFile ("wav");
        const auto outcome = RenderTool::run ({ guitarWav().getFullPathName(), out.getFullPathName(), "--patch",
                                                patch.getFullPathName() },
                                              juce::File::getCurrentWorkingDirectory());
        r.message = outcome.message;
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (out.createInputStream().release(), true));
        if (outcome.exitCode != 0 || reader == nullptr)
            return r;
        const int length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, length);
        reader->read (&audio, 0, length, 0, true, true);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                r.finite = r.finite && std::isfinite (audio.getSample (ch, i));
        r.level = AmpLevels::measureRendered (audio.getReadPointer (0), audio.getReadPointer (audio.getNumChannels() - 1), length);
        r.ok = length == AmpLevels::signalLength;
        out.deleteFile();
        return r;
    }

    // The knobs an amp's own preset turns (most leave the amp at its
    // defaults; an amp that starts on a quiet clean channel turns Master up).
    std::vector<FactoryPresets::Knob> ownPresetKnobs (const CatalogueEntry& entry)
    {
        for (const auto& row : rowsInSet (FactoryPresets::mainPresetRows(), FactoryPresets::newestSet))
            if (row.name == entry.displayName && ! row.chain.empty() && row.chain[0].id == entry.id)
                return row.chain[0].knobs;
        return {};
    }

    // One built amp with the knobs given, followed by its default cabinet,
    // through the render tool.
    AmpLevels::Level renderWithCabinet (const CatalogueEntry& entry, const std::vector<FactoryPresets::Knob>& knobs)
    {
        juce::XmlElement patch ("halvexPatch");
        auto* floor = patch.createNewChildElement ("FLOOR");
        floor->setAttribute ("lineId", 0);
        auto module = createModule (entry.id);
        for (const auto& knob : knobs)
            for (int i = 0; i < module->getNumParameters(); ++i)
                if (juce::String (module->getParameterName (i)) == knob.name)
                {
                    module->setParameter (i, knob.value);
                    module->parameterChanged (i);
                }
        auto amp = module->createFilterXml();
        amp->setAttribute ("columnId", 0);
        floor->addChildElement (amp.release());
        floor->addChildElement (FloorRules::createDefaultCabinetXml (entry.id, 1).release());
        const auto file = juce::File::createTempFile ("hfdkp");
        patch.writeTo (file);
        const auto r = render (file);
        file.deleteFile();
        auto level = r.level;
        level.id = entry.id;
        return level;
    }

    // Every built amp with its default cabinet, at its defaults and with
    // its knobs as its own preset sets them (most leave the amp at its
    // defaults: one render serves both). Rendered once per test program,
    // from the data library this run computed.
    struct AmpWithCabinet
    {
        const CatalogueEntry* entry = nullptr;
        AmpLevels::Level defaults, ownPreset;
    };
    const std::vector<AmpWithCabinet>& ampsWithCabinets()
    {
        static const std::vector<AmpWithCabinet> amps = [] {
            setenv ("FERROCANTO_COMMON_DATA_DIR", LibraryFiles::commonData().getFullPathName().toRawUTF8(), 1);
            std::vector<AmpWithCabinet> all;
            for (const auto& entry : ModuleCatalogue::entries())
            {
                if (! ModuleCatalogue::isAmp (entry.id) || ! ModuleCatalogue::isBuilt (entry.id))
                    continue;
                AmpWithCabinet a;
                a.entry = &entry;
                a.defaults = renderWithCabinet (entry, {});
                const auto knobs = ownPresetKnobs (entry);
                a.ownPreset = knobs.empty() ? a.defaults : renderWithCabinet (entry, knobs);
                std::printf ("  %-30s with its cabinet %6.1f dB RMS at its defaults, %6.1f as its preset sets it\n",
                             entry.displayName, a.defaults.rmsDb, a.ownPreset.rmsDb);
                all.push_back (a);
            }
            return all;
        }();
        return amps;
    }

    // A container preset as it plays: the container alone on a patch's floor.
    juce::File patchHoldingContainer (const juce::XmlElement& filter)
    {
        juce::XmlElement patch ("halvexPatch");
        auto* floor = patch.createNewChildElement ("FLOOR");
        floor->setAttribute ("lineId", 0);
        auto* copy = new juce::XmlElement (filter);
        copy->setAttribute ("columnId", 0);
        floor->addChildElement (copy);
        auto file = juce::File::createTempFile ("hfdkp");
        patch.writeTo (file);
        return file;
    }

    TEST (FactoryPresets, EveryBuiltRowIsAFileWhereTheFirstStartCopyLooks)
    {
        // The folders the editor copies from, under the platform's common
        // data root: each set's a row of the copy, in the sets' order, the
        // newest the program's own version.
        const auto factory = Platform::commonMakerFolder().getChildFile ("Default Presets").getChildFile ("FerrocantoDeck");
        EXPECT_EQ (FactoryPresets::defaultVersionFolder(), factory.getChildFile ("Ver." + juce::String (Processor::deviceVersion)));
        const auto& copied = FactoryPresetCopy::versionFolders();
        const auto* previous = copied.begin();
        for (int set = 0; set < FactoryPresets::numSets; ++set)
        {
            const juce::String name (FactoryPresets::versionFolderNames[set]);
            EXPECT_EQ (FactoryPresets::defaultVersionFolder (set), factory.getChildFile (name));
            const auto* row = std::find_if (copied.begin(), copied.end(), [&] (const char* c) { return name == c; });
            EXPECT_TRUE (row != copied.end() && (set == 0 || row > previous)) << name << " is not copied after the set before it";
            previous = row;
        }

        struct Kind
        {
            std::vector<FactoryPresets::PresetRow> rows;
            const char* folder;
            const char* extension;
        };
        for (const auto& set : theSets())
        {
            SCOPED_TRACE (FactoryPresets::versionFolderNames[set.set]);
            ASSERT_TRUE (set.ok) << set.error;
            for (const auto& kind : { Kind { rowsInSet (FactoryPresets::mainPresetRows(), set.set), "Main", ".hfdkp" },
                                      Kind { rowsInSet (FactoryPresets::containerPresetRows(), set.set), "Container", ".hfdkcntr" } })
            {
                const auto rows = rowsByPath (kind.rows, kind.extension);
                EXPECT_EQ (rows.size(), kind.rows.size()) << "two rows share a file name";
                int built = 0;
                for (const auto& [path, row] : rows)
                {
                    const auto file = set.folder.getChildFile (kind.folder).getChildFile (path.replaceCharacter ('\\', '/'));
                    EXPECT_EQ (file.existsAsFile(), FactoryPresets::isBuilt (*row)) << path;
                    built += FactoryPresets::isBuilt (*row) ? 1 : 0;
                }
                // Nothing else in the folder: every file is a preset of a row.
                juce::Array<juce::File> files;
                set.folder.getChildFile (kind.folder).findChildFiles (files, juce::File::findFiles, true, "*");
                EXPECT_EQ (files.size(), built) << kind.folder;
                for (const auto& f : files)
                    EXPECT_TRUE (f.hasFileExtension (kind.extension)) << f.getFullPathName();
            }
            EXPECT_EQ (set.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "files beside Main and Container";

            // Every built amp has its own preset, in its family's folder.
            for (const auto& entry : ModuleCatalogue::entries())
                if (ModuleCatalogue::isAmp (entry.id) && ModuleCatalogue::isBuilt (entry.id))
                {
                    const juce::String name (entry.displayName);
                    EXPECT_TRUE (set.folder.getChildFile ("Main/Amps").getChildFile (name.upToFirstOccurrenceOf (" ", false, false)).getChildFile (name + ".hfdkp").existsAsFile()) << name;
                }
        }
    }

    // A container on a main preset is headed with the container preset it
    // holds: that preset is in the set and holds the same chain.
    TEST (FactoryPresets, MainPresetContainersNameTheirContainerPreset)
    {
        for (int set = 0; set < FactoryPresets::numSets; ++set)
        {
            SCOPED_TRACE (FactoryPresets::versionFolderNames[set]);
            const auto containerTable = rowsInSet (FactoryPresets::containerPresetRows(), set);
            const auto containers = rowsByPath (containerTable, ".hfdkcntr");
            int seen = 0;
            for (const auto& row : rowsInSet (FactoryPresets::mainPresetRows(), set))
                for (const auto& unit : row.chain)
                    if (unit.id == ModuleCatalogue::containerId)
                    {
                        SCOPED_TRACE (row.name);
                        ++seen;
                        const juce::String stored (unit.containerPreset);
                        ASSERT_TRUE (containers.count (stored) == 1) << "no container preset \"" << stored << "\"";
                        EXPECT_EQ (countUnits (containers.at (stored)->chain), countUnits (row.chain));
                    }
            EXPECT_GE (seen, 2);
        }
    }

    TEST (FactoryPresets, TheSameBuildWritesTheSameBytes)
    {
        for (const auto& set : theSets())
        {
            SCOPED_TRACE (FactoryPresets::versionFolderNames[set.set]);
            ASSERT_TRUE (set.ok) << set.error;
            const auto again = juce::File::createTempFile ("presets");
            FactoryPresets::Report report;
            juce::String error;
            ASSERT_TRUE (FactoryPresets::writeAll (again, set.set, report, error)) << error;
            ASSERT_EQ (report.written.size(), set.report.written.size());
            for (size_t i = 0; i < report.written.size(); ++i)
            {
                juce::MemoryBlock a, b;
                set.report.written[i].file.loadFileAsData (a);
                report.written[i].file.loadFileAsData (b);
                EXPECT_TRUE (a.getSize() > 0 && a == b) << set.report.written[i].storedPath;
            }
            again.deleteRecursively();
        }
    }

    // FNV-1a of 64 bits: a fingerprint a script computes the same way.
    juce::String fingerprintOf (const juce::MemoryBlock& bytes)
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < bytes.getSize(); ++i)
            h = (h ^ (std::uint8_t) bytes[i]) * 0x100000001b3ull;
        return juce::String::toHexString ((juce::int64) h).paddedLeft ('0', 16);
    }

    // Players keep the files of a set as it was copied, and a later set
    // replaces only those still byte for byte as an earlier set wrote them.
    // So an earlier set is written exactly as it shipped, every file, for
    // as long as later sets are built: the fingerprints (size and FNV-1a of
    // every file) of the first set, taken from the build that shipped it,
    // are stored in tests/fixtures/factory-presets/ and never rewritten. A
    // difference means a change to the table's earlier knobs or to a
    // module's stored state, which would leave every player's copy of that
    // set looking like their own presets.
    TEST (FactoryPresets, AnEarlierSetIsWrittenAsItShipped)
    {
        const auto& set = theSets()[(size_t) FactoryPresets::firstSet];
        ASSERT_TRUE (set.ok) << set.error;
        const auto fixture = TestSources::fixtures().getChildFile ("factory-presets").getChildFile (juce::String (FactoryPresets::versionFolderNames[set.set]) + ".txt");
        ASSERT_TRUE (fixture.existsAsFile()) << fixture.getFullPathName();

        // One line a file, "<fingerprint> <size> <path>", in the order of the paths.
        std::map<std::string, std::string> byPath;
        for (const auto& written : set.report.written)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (written.file.loadFileAsData (bytes));
            const auto path = written.file.getRelativePathFrom (set.folder).replaceCharacter ('\\', '/');
            byPath[path.toStdString()] = (fingerprintOf (bytes) + " " + juce::String ((juce::int64) bytes.getSize()) + " " + path).toStdString();
        }
        std::vector<std::string> lines;
        for (const auto& [path, line] : byPath)
            lines.push_back (line);
        juce::StringArray stored;
        stored.addLines (fixture.loadFileAsString());
        stored.removeEmptyStrings();
        ASSERT_EQ ((size_t) stored.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ (lines[i], stored[(int) i].toStdString());
    }

    // A player who has the first set, as the program of its version copied
    // it, with one factory preset changed and one of their own saved under
    // a later preset's name: the editor's copy brings every other preset to
    // the newest set and keeps those two.
    TEST (FactoryPresets, APlayerWithTheFirstSetGetsTheNewestAndKeepsTheirOwn)
    {
        for (const auto& set : theSets())
            ASSERT_TRUE (set.ok) << set.error;
        const auto& first = theSets()[(size_t) FactoryPresets::firstSet];
        const auto& newest = theSet();
        const auto factory = newest.folder.getParentDirectory();
        const auto player = juce::File::createTempFile ("player");
        ASSERT_TRUE (FactoryPresetCopy::copyFolder (first.folder, player));
        std::array<bool, FactoryPresetCopy::numVersions> flags {};
        const auto* firstRow = std::find_if (FactoryPresetCopy::versionFolders().begin(), FactoryPresetCopy::versionFolders().end(),
                                             [] (const char* name) { return juce::String (name) == FactoryPresets::versionFolderNames[FactoryPresets::firstSet]; });
        ASSERT_NE (firstRow, FactoryPresetCopy::versionFolders().end());
        flags[(size_t) (firstRow - FactoryPresetCopy::versionFolders().begin())] = true;

        ASSERT_GE (newest.report.written.size(), 2u);
        const auto changed = player.getChildFile (newest.report.written[0].file.getRelativePathFrom (newest.folder));
        const auto own = player.getChildFile (newest.report.written[1].file.getRelativePathFrom (newest.folder));
        ASSERT_TRUE (changed.appendText (" "));
        ASSERT_TRUE (own.replaceWithText ("<halvexPatch/>"));
        juce::MemoryBlock changedBytes;
        changed.loadFileAsData (changedBytes);

        FactoryPresetCopy::copyAll (factory, player, flags);
        for (size_t i = 0; i < newest.report.written.size(); ++i)
        {
            const auto& written = newest.report.written[i];
            const auto mine = player.getChildFile (written.file.getRelativePathFrom (newest.folder));
            SCOPED_TRACE (written.storedPath.toStdString());
            if (i == 0)
            {
                juce::MemoryBlock now;
                mine.loadFileAsData (now);
                EXPECT_TRUE (now == changedBytes);
            }
            else if (i == 1)
                EXPECT_EQ (mine.loadFileAsString(), "<halvexPatch/>");
            else
                EXPECT_TRUE (mine.hasIdenticalContentTo (written.file));
        }
        EXPECT_TRUE (flags[(size_t) FactoryPresetCopy::numVersions - 1]);
        player.deleteRecursively();
    }

    // Every set a player may have: each preset loads, is written back byte
    // for byte and plays.
    TEST (FactoryPresets, EveryPresetLoadsPlaysAndWritesBack)
    {
        // The cabinets come from the data library this run computed.
        setenv ("FERROCANTO_COMMON_DATA_DIR", LibraryFiles::commonData().getFullPathName().toRawUTF8(), 1);
        int index = 0;
        for (const auto& set : theSets())
        {
            ASSERT_TRUE (set.ok) << set.error;
            ASSERT_FALSE (set.report.written.empty());
            const auto mainTable = rowsInSet (FactoryPresets::mainPresetRows(), set.set);
            const auto containerTable = rowsInSet (FactoryPresets::containerPresetRows(), set.set);
            const auto mainRows = rowsByPath (mainTable, ".hfdkp");
            const auto containerRows = rowsByPath (containerTable, ".hfdkcntr");
            for (const auto& written : set.report.written)
            {
                SCOPED_TRACE ((juce::String (FactoryPresets::versionFolderNames[set.set]) + " " + written.storedPath).toStdString());
                // Under a sanitizer every preset loads and writes back, every
                // other one plays.
                const bool plays = SanitizerBudget::plays (index++);
                juce::MemoryBlock stored;
                ASSERT_TRUE (written.file.loadFileAsData (stored));
                auto document = XmlGuard::parseFile (written.file, XmlGuard::patchLimits);
                ASSERT_NE (document, nullptr);

                auto p = makeProcessor();
                juce::File playable = written.file;
                if (! written.container)
                {
                    ASSERT_EQ (p->checkPatchXml (document.get()), Processor::PatchCheck::loadable);
                    p->loadPatchXml (document.get(), true);
                    EXPECT_EQ (countOnAllLines (*p->floorModel), countUnits (mainRows.at (written.storedPath)->chain));
                    EXPECT_TRUE (bytesOf (*p->createPatchXml (true)) == stored);
                }
                else
                {
                    // The container's own reader, then its writer as the panel saves.
                    ASSERT_TRUE (document->hasTagName ("FILTER"));
                    auto* container = dynamic_cast<ModuleContainerModel*> (
                        p->floorModel->addModuleFromXml (0, *document, p->floorController.get()));
                    ASSERT_NE (container, nullptr);
                    EXPECT_EQ (countOnAllLines (*p->floorModel), countUnits (containerRows.at (written.storedPath)->chain));
                    EXPECT_EQ (container->getText (0), written.storedPath);
                    auto again = container->createFilterXml();
                    again->removeAttribute ("columnId");
                    EXPECT_TRUE (bytesOf (*again) == stored);
                    if (plays)
                        playable = patchHoldingContainer (*document);
                }
                if (! plays)
                    continue;

                // Through the render tool, as one renders a preset for listening.
                const auto r = render (playable);
                ASSERT_TRUE (r.ok) << r.message;
                EXPECT_TRUE (r.finite);
                if (playable != written.file)
                    playable.deleteFile();
            }
        }
    }

    //==============================================================================
    // Loudness: what a player hears stepping through the set.

    // The signals the presets are played with, each at a rate and block size
    // a player's set-up may have: fingerpicked arpeggios, strummed chords with
    // single notes, and a single-note lead line as a host at 44.1 kHz plays
    // it; each peaks at -12 dBFS.
    //
    // With them the amps' own test signal (a plucked low E of six harmonics,
    // then a chord of four). It is far darker than a played guitar: in
    // octave-wide bands its energy at 1 and 2 kHz lies 14 and 21 dB under
    // the whole, a played phrase's 3 to 7 dB. A clean preset's tone stack and
    // cabinet take most of it away while a high-gain preset makes highs of
    // its own, so how much quieter a preset plays it than a played phrase
    // varies over 12 to 15 dB across the set: no setting after the amps can
    // level the set on both. It is played for the peaks (its low E is the
    // hardest on a preset's headroom) and shown in the table; the set is
    // levelled on the played phrases.
    struct Signal
    {
        const char* name;
        double rate;
        int blockSize;
        std::vector<float> samples;
        bool levelled;    // the window and the median are checked on it
        int measuredFrom; // the first half second (warm-up, fade-in) is not measured
    };

    const std::vector<Signal>& signals()
    {
        static const std::vector<Signal> all = [] {
            std::vector<float> ampTest ((size_t) AmpLevels::signalLength);
            for (int i = 0; i < AmpLevels::signalLength; ++i)
                ampTest[(size_t) i] = AmpLevels::testSignal (i);
            std::vector<Signal> s;
            s.push_back ({ "plucked", 48000.0, 256, GuitarPhrases::pluckedArpeggios (48000.0), true, 0 });
            s.push_back ({ "strummed", 48000.0, 128, GuitarPhrases::strummedChords (48000.0), true, 0 });
            s.push_back ({ "lead line", 44100.0, 512, GuitarPhrases::singleNoteLine (44100.0), true, 0 });
            s.push_back ({ "amp test", AmpLevels::sampleRate, 256, std::move (ampTest), false, 0 });
            for (auto& signal : s)
                signal.measuredFrom = (int) std::lround (GuitarPhrases::leadIn * signal.rate);
            return s;
        }();
        return all;
    }

    // The limits a player's ear sets: stepping from any preset to any other
    // changes the level by at most the window; the middle of the set is about
    // as loud as the guitar alone (so switching the program on or bypassing it
    // keeps the level); nothing comes near clipping from a guitar peaking at
    // -12 dBFS.
    constexpr double levelWindowDb = 6.0;
    constexpr double medianAgainstDryDb = 4.0;
    constexpr double peakCeilingDb = -1.0;

    struct Loudness
    {
        bool played = false, finite = true;
        double rmsDb = -200.0, peakDb = -200.0;
    };

    // RMS of both channels' power over the measured span, peak of either
    // over all of it.
    Loudness measure (const float* left, const float* right, int length, int from)
    {
        Loudness l;
        double sum = 0.0, peak = 0.0;
        for (int i = 0; i < length; ++i)
        {
            l.finite = l.finite && std::isfinite (left[i]) && std::isfinite (right[i]);
            peak = std::max ({ peak, std::fabs ((double) left[i]), std::fabs ((double) right[i]) });
            if (i >= from)
                sum += 0.5 * ((double) left[i] * left[i] + (double) right[i] * right[i]);
        }
        l.rmsDb = 10.0 * std::log10 (sum / std::max (1, length - from) + 1e-30);
        l.peakDb = 20.0 * std::log10 (peak + 1e-30);
        l.played = true;
        return l;
    }

    double dryDb (const Signal& s)
    {
        return measure (s.samples.data(), s.samples.data(), (int) s.samples.size(), s.measuredFrom).rmsDb;
    }

    // The modules' own timers (a rebuild behind a fade, a cabinet's new
    // response) run on the message thread while the audio plays: here at
    // their intervals of the audio's time.
    class ModuleTimers
    {
    public:
        void advance (FloorModel& floor, double seconds)
        {
            now += seconds;
            floor.forEachModuleOnAllLines ([this] (ModuleModel& m) {
                auto* timer = dynamic_cast<juce::Timer*> (&m);
                if (timer == nullptr || ! timer->isTimerRunning())
                    return;
                auto& due = dueAt[timer];
                if (due == 0.0)
                    due = now;
                if (now >= due)
                {
                    due = now + timer->getTimerInterval() * 0.001;
                    timer->timerCallback();
                }
            });
        }

    private:
        double now = 0.0;
        std::map<juce::Timer*, double> dueAt;
    };

    // A preset as the program plays it, from the player's preset folders
    // where the editor's copy put it: a main preset chosen from the preset
    // list and loaded by the processor, a container preset loaded into a
    // container, the only module of the floor, by the container panel's
    // message. The processor then plays the signal in the signal's blocks,
    // the guitar on both inputs (the input channel mode takes the left).
    Loudness playAsTheProgram (const FactoryPresets::WrittenPreset& preset, const Signal& s)
    {
        auto p = makeProcessor();
        p->prepareToPlay (s.rate, s.blockSize);
        if (! preset.container)
        {
            p->selectPreset (preset.storedPath);
            p->changePreset (0);
            if (p->currentPresetPath != preset.storedPath || p->floorModel->getNumModules() == 0)
                return {};
        }
        else
        {
            auto* container = dynamic_cast<ModuleContainerModel*> (
                p->floorModel->addModule (0, ModuleCatalogue::containerId, p->floorController.get()));
            if (container == nullptr)
                return {};
            const auto file = ContainerPresets::folder().getChildFile (preset.storedPath.replaceCharacter ('\\', '/'));
            p->floorController->actionListenerCallback (ContainerPresets::loadMessage (
                container->getLine (0)->getFloorId(), container->getLine (1)->getFloorId(), 0, 0,
                ContainerPresets::initPreset, preset.storedPath, file));
            if (container->getText (0) != preset.storedPath || countOnAllLines (*p->floorModel) < 2)
                return {};
        }

        const int length = (int) s.samples.size();
        std::vector<float> left ((size_t) length), right ((size_t) length);
        juce::AudioBuffer<float> block (2, s.blockSize);
        juce::MidiBuffer midi;
        ModuleTimers timers;
        for (int start = 0; start < length; start += s.blockSize)
        {
            const int n = std::min (s.blockSize, length - start);
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, s.samples.data() + start, n);
            p->processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, left.begin() + start);
            std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, right.begin() + start);
            timers.advance (*p->floorModel, n / s.rate);
        }
        p->releaseResources();
        return measure (left.data(), right.data(), length, s.measuredFrom);
    }

    double medianOf (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort (v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }

    // Every preset, main and container, on every signal: within the window
    // of each other, their median near the dry guitar, every peak under the
    // ceiling. The table shows each preset's level against the dry signal
    // and its peak.
    TEST (FactoryPresets, EveryPresetPlaysWithinOneWindowNearTheDryGuitar)
    {
        const auto& set = theSet();
        ASSERT_TRUE (set.ok) << set.error;
        ASSERT_FALSE (set.report.written.empty());
        setenv ("FERROCANTO_COMMON_DATA_DIR", LibraryFiles::commonData().getFullPathName().toRawUTF8(), 1);

        // Where the editor's first start puts them: every set copied, oldest
        // first, into a player's empty preset folders.
        const auto player = Platform::presetRootFolder();
        player.deleteRecursively();
        std::array<bool, FactoryPresetCopy::numVersions> copied {};
        FactoryPresetCopy::copyAll (set.folder.getParentDirectory(), player, copied);
        ASSERT_TRUE (copied.back());

        const auto& all = signals();
        std::vector<std::vector<Loudness>> levels (set.report.written.size(), std::vector<Loudness> (all.size()));
        for (size_t i = 0; i < set.report.written.size(); ++i)
        {
            // Under a sanitizer one preset in four plays (each plays four
            // signals of seconds).
            if (! SanitizerBudget::plays ((int) i, 0, 4))
                continue;
            for (size_t k = 0; k < all.size(); ++k)
            {
                levels[i][k] = playAsTheProgram (set.report.written[i], all[k]);
                EXPECT_TRUE (levels[i][k].played) << set.report.written[i].storedPath << " did not load";
                EXPECT_TRUE (levels[i][k].finite) << set.report.written[i].storedPath << " on " << all[k].name;
            }
        }

        std::printf ("  level against the dry guitar (dB RMS) and peak (dBFS):\n  %-55s", "");
        for (const auto& s : all)
            std::printf (" %20s", s.name);
        std::printf ("\n");
        for (size_t i = 0; i < set.report.written.size(); ++i)
        {
            if (! levels[i][0].played)
                continue;
            std::printf ("  %-55s", set.report.written[i].storedPath.toRawUTF8());
            for (size_t k = 0; k < all.size(); ++k)
                std::printf ("      %+6.1f %6.1f", levels[i][k].rmsDb - dryDb (all[k]), levels[i][k].peakDb);
            std::printf ("\n");
        }

        for (size_t k = 0; k < all.size(); ++k)
        {
            SCOPED_TRACE (all[k].name);
            const double dry = dryDb (all[k]);
            std::vector<double> against;
            double loudest = -200.0, quietest = 200.0;
            juce::String loudestName, quietestName;
            for (size_t i = 0; i < set.report.written.size(); ++i)
            {
                const auto& l = levels[i][k];
                if (! l.played)
                    continue;
                const auto& name = set.report.written[i].storedPath;
                against.push_back (l.rmsDb - dry);
                if (l.rmsDb > loudest)
                    loudest = l.rmsDb, loudestName = name;
                if (l.rmsDb < quietest)
                    quietest = l.rmsDb, quietestName = name;
                EXPECT_LE (l.peakDb, peakCeilingDb) << name;
            }
            ASSERT_FALSE (against.empty());
            const double median = medianOf (against);
            std::printf ("  %s: dry %.1f dB RMS; presets' median %+.1f dB against it, spread %.1f dB"
                         " (loudest %s, quietest %s)\n",
                         all[k].name, dry, median, loudest - quietest, loudestName.toRawUTF8(), quietestName.toRawUTF8());
            if (! all[k].levelled)
                continue;
            EXPECT_LE (loudest - quietest, levelWindowDb) << "loudest " << loudestName << ", quietest " << quietestName;
            EXPECT_NEAR (median, 0.0, medianAgainstDryDb);
        }
        player.deleteRecursively();
    }

    // The amps as they come, each with its default cabinet and every knob at its
    // default: within 12 dB of their median. Two sit under it by their circuit:
    // Tressa B and C start on their clean channel, whose Master pot at mid
    // position passes 0.40 % (B, -48.1 dB) and 3.4 % (C, -29.3 dB) of the
    // signal (the pot's taper, no table's make-up). That claim is checked here:
    // from mid to the Master their own presets set (0.8) the pot's divider
    // rises by 21.2 dB (B) and 15.5 dB (C), and so does what they play; there
    // they are within the window, and at mid they are not over it.
    TEST (FactoryPresets, EveryAmpWithItsCabinetAtItsDefaultsSitsAroundTheirMedian)
    {
        struct CircuitLevel
        {
            ModuleId id;
            double masterRiseDb; // the Master divider from 0.5 to its own preset's 0.8
        };
        const CircuitLevel circuitLevels[] = { { 122, 21.2 }, { 123, 15.5 } };

        const auto& amps = ampsWithCabinets();
        ASSERT_FALSE (amps.empty());
        std::vector<AmpLevels::Level> levels;
        for (const auto& a : amps)
            levels.push_back (a.defaults);
        const double median = AmpLevels::medianDb (levels);
        const double window = 12.0;
        std::printf ("  median of the amps with their cabinets at their defaults %.1f dB RMS\n", median);
        for (const auto& a : amps)
        {
            SCOPED_TRACE (a.entry->displayName);
            EXPECT_LT (a.defaults.peakDb, 0.0);
            const auto* circuit = std::find_if (std::begin (circuitLevels), std::end (circuitLevels),
                                                [&] (const CircuitLevel& c) { return c.id == a.entry->id; });
            if (circuit == std::end (circuitLevels))
            {
                EXPECT_NEAR (a.defaults.rmsDb, median, window);
                continue;
            }
            EXPECT_LT (a.defaults.rmsDb, median + window);
            EXPECT_NEAR (a.ownPreset.rmsDb - a.defaults.rmsDb, circuit->masterRiseDb, 1.5);
            EXPECT_NEAR (a.ownPreset.rmsDb, median, window);
        }
    }
}
