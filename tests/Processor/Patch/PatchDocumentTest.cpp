// The patch document: preset files and host state written, read back and
// written again byte for byte (amps, a container with modules on both lines,
// a placeholder for a module this build lacks, MIDI settings); documents that
// are refused leave the processor as it was; the locks; the MIDI migration of
// older documents and the version comparison; the initial patch; the guard in
// front of the XML reader.

#include <gtest/gtest.h>
#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "support/FileNamespace.h"
#include "support/NestedXml.h"
#include "support/PresetFiles.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // createPluginFilter hands over a raw pointer to the base class; the unique_ptr owns it, so
    // each test has a processor of its own.
    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // A module whose name this build does not know, so loading it yields a placeholder. The Custom
    // element fits no parameter either and must still come back when the patch is written.
    const char* const mysteryFilter =
        "<FILTER columnId=\"3\"><MODULEDESC name=\"Mystery Pedal\" descriptiveName=\"x\" format=\"y\"/>"
        "<MODULEINOUT numInputsUsed=\"1\" numOutputsUsed=\"1\"/><MODULESTATE>"
        "<Value property=\"Drive\" type=\"number\">0.75000</Value><Custom deep=\"1\"/></MODULESTATE></FILTER>";

    // A floor and settings away from every default: an amp, a container with
    // an amp on each line, a placeholder; parameters, texts, MIDI settings.
    void buildRichPatch (Processor& p)
    {
        auto* controller = p.floorController.get();
        // The first argument selects the line: 0 is the main floor, and 1 and 2 are the two lines
        // of the container added below. The main floor thus ends with three modules, and all lines
        // together with five.
        auto* amp = p.floorModel->addModule (0, 101, controller);
        amp->setParameter (2, 0.3125f);
        amp->setMacroIndex (3, 9);
        amp->setLiveSwitch (2, true);
        ASSERT_NE (p.floorModel->addModule (0, 2201, controller), nullptr);
        p.floorModel->addModule (1, 100, controller)->setParameter (4, 0.8125f);
        p.floorModel->addModule (2, 102, controller)->setParameter (1, 1.0f);
        auto mystery = juce::parseXML (mysteryFilter);
        ASSERT_NE (p.floorModel->addModuleFromXml (0, *mystery, controller), nullptr);

        p.setParameterValue (2, 0.625f);
        // Parameters are set as fractions of their range, and this one covers 20 to 480 beats per
        // minute: 77.5 / 460 is about 0.1685 and reads back as a tempo of 97.5.
        p.setParameterValue (6, (97.5f - 20.0f) / 460.0f);
        p.setParameterValue (7, 1.0f);
        p.setParameterValue (12, 1.0f);
        p.setParameterValue (20, 0.375f);
        // The two texts contain an ampersand, angle brackets and quotes, which XML must escape on
        // writing and restore on reading.
        p.setText (3, "Solo & <lead>");
        p.setText (27, "Wah \"pedal\"");

        p.withMidiMapper (&MidiMapper::setMidiInputChannel, 3);
        p.withMidiMapper (&MidiMapper::setProgramChangeType, 1);
        p.withMidiMapper (&MidiMapper::setProgramPerBank, 5);
        p.withMidiMapper (&MidiMapper::setTotalBank, 12);
        p.withMidiMapper (&MidiMapper::setAutoPresetChange, false);
        p.withMidiMapper (&MidiMapper::setMidiMappingNumber, 4, 21);
        p.withMidiMapper (&MidiMapper::setMidiMappingType, 4, 1);
        p.withMidiMapper (&MidiMapper::setMidiMappingChannel, 4, 2);
        // Slot 30 is one of those cleared when an older document is migrated, so it survives a
        // round trip only because the patch is written with the current version.
        p.withMidiMapper (&MidiMapper::setMidiMappingNumber, 30, 64);
        // No such file exists. The path itself is part of the patch and has to be kept even when
        // nothing can be loaded from it.
        p.withMidiMapper (&MidiMapper::setMidiSettingFilePath, "/nonexistent/pedals.fdekmidisetting");
    }

    juce::String toText (const juce::XmlElement& e) { return e.toString(); }

    // Wraps a document in JUCE's binary envelope, the form in which restore passes it to
    // setStateInformation.
    juce::MemoryBlock blobOf (const juce::XmlElement& e)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (e, block);
        return block;
    }

    juce::MemoryBlock stateOf (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Goes through the same entry point as a host, including the decoding and the checks that
    // refuse a document.
    void restore (Processor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The second number in this Linux file is the count of resident pages, which is multiplied by
    // the page size. If the file cannot be opened or read, the result is 0, and a difference of
    // two such readings is 0 as well.
    double residentBytes()
    {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose (f);
        }
        return (double) resident * (double) sysconf (_SC_PAGESIZE);
    }

    // Visits the main floor and the lines inside containers, and a container counts as a module
    // itself: the rich patch gives 3 + 2 = 5.
    int countOnAllLines (const FloorModel& floor)
    {
        int n = 0;
        floor.forEachModuleOnAllLines ([&n] (ModuleModel&) { ++n; });
        return n;
    }

    //==============================================================================
    TEST (PatchDocument, PresetFileRoundTripsByteForByte)
    {
        auto source = makeProcessor();
        buildRichPatch (*source);

        auto file = juce::File::createTempFile ("hfdkp");
        // The argument true selects the preset form, which carries no locks; false, used in other
        // tests, selects the host state with them.
        ASSERT_TRUE (source->createPatchXml (true)->writeTo (file));
        const auto written = file.loadFileAsString();
        EXPECT_TRUE (written.contains ("Mystery Pedal"));
        EXPECT_TRUE (written.contains ("Lattora Amp III"));

        auto loaded = makeProcessor();
        // Read through the guard and then checked, the order in which a document must pass before
        // it is loaded.
        auto root = XmlGuard::parseFile (file, XmlGuard::patchLimits);
        ASSERT_NE (root, nullptr);
        ASSERT_EQ (loaded->checkPatchXml (root.get()), Processor::PatchCheck::loadable);
        loaded->loadPatchXml (root.get(), true);
        EXPECT_EQ (loaded->floorModel->getNumModules(), 3);
        EXPECT_EQ (countOnAllLines (*loaded->floorModel), 5);
        EXPECT_EQ (loaded->withMidiMapper (&MidiMapper::getMidiMappingNumber, 30), 64);
        EXPECT_EQ (loaded->getText (3), "Solo & <lead>");
        EXPECT_FALSE (loaded->isSuspended());

        // Compares the whole text, so a changed number format, attribute order or escape fails
        // here even when every value is right.
        EXPECT_EQ (PresetFiles::writtenText (*loaded), written);
        file.deleteFile();
    }

    TEST (PatchDocument, TextBetweenTheModulesOfAFloorIsNotAModule)
    {
        auto source = makeProcessor();
        source->floorModel->addModule (0, 100, source->floorController.get());
        // Puts loose text in front of every FILTER element. JUCE keeps such text as a child node
        // of its own, so a loader that took each child for a module would count one too many.
        auto text = source->createPatchXml (true)->toString().replace ("<FILTER", "stray text <FILTER");
        auto root = XmlGuard::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), XmlGuard::patchLimits);
        ASSERT_NE (root, nullptr);

        auto p = makeProcessor();
        p->loadPatchXml (root.get(), true);
        EXPECT_EQ (p->floorModel->getNumModules(), 1);
        EXPECT_STREQ (p->floorModel->getModule (0)->getName(), "Lattora Amp I");
    }

    TEST (PatchDocument, DocumentOrderAndShape)
    {
        auto p = makeProcessor();
        auto patch = p->createPatchXml (false);
        ASSERT_EQ (patch->getNumAttributes(), 1);
        EXPECT_EQ (patch->getAttributeName (0), "version");
        EXPECT_EQ (patch->getChildElement (0)->getTagName(), "DeviceName");
        EXPECT_EQ (patch->getChildElement (0)->getAllSubText(), "Ferrocanto Deck");

        auto* properties = patch->getChildElement (1);
        ASSERT_EQ (properties->getTagName(), "Properties");
        EXPECT_EQ (properties->getAttributeName (0), "deviceProductID");
        EXPECT_EQ (properties->getAttributeValue (1), "1.1.8");
        // The attributes stand in the order product, device version, preset version. Index 1 is
        // therefore the program's version and index 2 that of the format.
        EXPECT_EQ (properties->getAttributeValue (2), "1.1");

        // Locks, 9 values, 8 texts, 8 toggles, 8 texts, 12 macro values, 12 texts,
        // the MIDI file path, the MIDI settings, the floor.
        juce::StringArray order;
        for (auto* child : properties->getChildIterator())
            order.add (child->getTagName() + ":" + child->getStringAttribute ("property"));
        // The sum is 61, so the valid indexes are 0 to 60. Each expected index below is the start
        // of a group: the texts after the locks and nine values begin at 1 + 9 = 10.
        ASSERT_EQ (order.size(), 1 + 9 + 8 + 8 + 8 + 12 + 12 + 1 + 1 + 1);
        EXPECT_EQ (order[0], "StaticParameterProperties:");
        EXPECT_EQ (order[1], "Value:OnBypass");
        EXPECT_EQ (order[9], "Value:LiveSwitchController");
        EXPECT_EQ (order[10], "Text:LiveSwitchName1");
        EXPECT_EQ (order[18], "Value:MacroToggle1");
        EXPECT_EQ (order[26], "Text:MacroToggleName1");
        EXPECT_EQ (order[34], "Value:MacroParameter1");
        EXPECT_EQ (order[46], "Text:MacroParameterName1");
        EXPECT_EQ (order[58], "Text:MidiSettingFilePath");
        EXPECT_EQ (order[59], "MidiProperties:");
        EXPECT_EQ (order[60], "FLOOR:");
        // Child 59 holds the MIDI settings, and this pins the place of one entry inside it.
        EXPECT_EQ (properties->getChildElement (59)->getChildElement (33)->getStringAttribute ("property"), "Tuner");
        EXPECT_EQ (properties->getChildElement (1)->getAllSubText(), "true");
        EXPECT_EQ (properties->getChildElement (3)->getAllSubText(), "0.50000");
        // The tempo is written in beats per minute, although setParameterValue takes the same
        // parameter as a fraction of its range.
        EXPECT_EQ (properties->getChildElement (7)->getAllSubText(), "120.00000");
    }

    TEST (PatchDocument, HostStateRestoresEverythingIntoAFreshProcessor)
    {
        auto source = makeProcessor();
        buildRichPatch (*source);
        source->currentPresetPath = "Live\\Set 1.hfdkp";
        // The lock belongs to the host state, so it must arrive in the restored processor as well.
        source->lockMidiAddress.store (true);
        const auto state = stateOf (*source);

        auto restored = makeProcessor();
        restored->floorModel->addModule (0, 100, restored->floorController.get()); // replaced
        // Gives the fresh processor something to undo, so that the empty history checked below is
        // the work of the restore.
        restored->addHistory (std::make_unique<juce::XmlElement> ("ParamChanged"), true);
        restore (*restored, state);

        // The document does not contain the preset path, so that is compared on its own. The
        // comparison of the binary states then covers everything the host would store, path
        // included.
        EXPECT_EQ (toText (*restored->createPatchXml (false)), toText (*source->createPatchXml (false)));
        EXPECT_EQ (restored->currentPresetPath, "Live\\Set 1.hfdkp");
        EXPECT_EQ (stateOf (*restored), state);

        // Spot checks of what the comparison above covers.
        ASSERT_EQ (restored->floorModel->getNumModules(), 3);
        // The cast also proves that the container was rebuilt as a real one and not as a
        // placeholder.
        auto* container = dynamic_cast<ModuleContainerModel*> (restored->floorModel->getModule (1));
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->getLine (0)->getNumModules(), 1);
        EXPECT_EQ (container->getLine (1)->getNumModules(), 1);
        EXPECT_FLOAT_EQ (restored->floorModel->getModule (0)->getParameter (2), 0.3125f);
        // The tempo is compared with a tolerance because it passes through a fraction of its range
        // and back.
        EXPECT_NEAR (restored->getManualTempo(), 97.5f, 1e-3f);
        EXPECT_EQ (restored->getMacroSwitchType(), 2);
        EXPECT_EQ (restored->getText (27), "Wah \"pedal\"");
        EXPECT_EQ (restored->withMidiMapper (&MidiMapper::getMidiInputChannel), 3);
        EXPECT_EQ (restored->withMidiMapper (&MidiMapper::getProgramPerBank), 5);
        EXPECT_FALSE (restored->withMidiMapper (&MidiMapper::getAutoPresetChange));
        EXPECT_EQ (restored->withMidiMapper (&MidiMapper::getMidiMappingType, 4), 1);
        EXPECT_EQ (restored->withMidiMapper (&MidiMapper::getMidiMappingChannel, 4), 2);
        EXPECT_EQ (restored->withMidiMapper (&MidiMapper::getMidiSettingFilePath), "/nonexistent/pedals.fdekmidisetting");
        EXPECT_TRUE (restored->lockMidiAddress.load());

        // Entries recorded against the floor that was replaced cannot be replayed.
        EXPECT_FALSE (restored->canUndo());
        EXPECT_FALSE (restored->canRedo());
        EXPECT_TRUE (restored->historyChanged.load());
    }

    //==============================================================================
    // Refused documents change nothing: floor (the same module objects),
    // parameters, preset path, history.

    // A damaged or hostile state of a thousand modules (each reverse delay holds
    // about 6 MB) loads without exhausting memory: the load builds at most its
    // limit, over the main floor and the containers' lines alike, keeps the rest
    // as placeholders holding their data, says how many, and writes the whole
    // document back unchanged.
    TEST (PatchDocument, AThousandModulesLoadWithinTheLimit)
    {
        auto source = makeProcessor();
        auto document = source->createPatchXml (false);
        auto* floor = document->getChildByName ("Properties")->getChildByName ("FLOOR");
        ASSERT_NE (floor, nullptr);
        // Only a name and a column are given, which is enough for a module to be built with its
        // defaults.
        const auto reverseDelay = [] (int column) {
            return juce::parseXML ("<FILTER columnId=\"" + juce::String (column)
                                   + "\"><MODULEDESC name=\"Reverse Delay\"/></FILTER>");
        };
        // A container whose first line holds 10 of them, then 989 more.
        auto container = juce::parseXML ("<FILTER columnId=\"0\"><MODULEDESC name=\"Container\"/>"
                                         "<MODULESTATE><FLOOR lineId=\"0\"/><FLOOR lineId=\"1\"/></MODULESTATE></FILTER>");
        auto* line = container->getChildByName ("MODULESTATE")->getChildByName ("FLOOR");
        for (int i = 0; i < 10; ++i)
            line->addChildElement (reverseDelay (i).release());
        // addChildElement takes ownership, hence the release.
        floor->addChildElement (container.release());
        // Columns 1 to 989 follow the container in column 0. The main floor has 990 children, and
        // with the 10 modules inside the container that makes 1000.
        for (int i = 1; i < 990; ++i)
            floor->addChildElement (reverseDelay (i).release());

        auto p = makeProcessor();
        p->prepareToPlay (48000.0, 128);
        // Taken after the processor is made and prepared, so the difference shows what the load
        // itself costs.
        const double before = residentBytes();
        restore (*p, blobOf (*document));
        const double grown = residentBytes() - before;

        EXPECT_EQ (countOnAllLines (*p->floorModel), 1000);
        EXPECT_EQ (p->modulesKeptAside.load(), 1000 - FloorModel::maxModulesPerLoad);
        // Every module that is not a placeholder counts as built. The container uses one place of
        // the limit and the modules on its lines use others.
        int built = 0;
        p->floorModel->forEachModuleOnAllLines ([&built] (ModuleModel& m) {
            built += dynamic_cast<ModuleFxNotAvailableModel*> (&m) == nullptr ? 1 : 0;
        });
        EXPECT_EQ (built, FloorModel::maxModulesPerLoad); // the container and 63 delays
        // At about 6 MB each, 63 delays need roughly 380 MB, well below this bound, while all 999
        // would need about 6 GB.
        EXPECT_LT (grown, 1.0e9) << "resident memory grew by " << grown / 1.0e6 << " MB";
        std::printf ("a thousand modules: resident memory grew by %.0f MB\n", grown / 1.0e6);

        const auto written = p->createPatchXml (false);
        const auto* writtenFloor = written->getChildByName ("Properties")->getChildByName ("FLOOR");
        // The main floor keeps its 990 children; the ten inside the container are written with the
        // container.
        ASSERT_EQ (writtenFloor->getNumChildElements(), 990);
        // Both indexes lie beyond the limit of the load, one in the middle and one at the very
        // end.
        for (int i : { 100, 989 }) // placeholders write their module back as it came
            EXPECT_EQ (toText (*writtenFloor->getChildElement (i)), toText (*floor->getChildElement (i))) << i;

        // Blocks run; the modules kept aside are silent like any placeholder.
        juce::AudioBuffer<float> audio (2, 128);
        juce::MidiBuffer midi;
        audio.clear();
        p->processBlock (audio, midi);

        // A document within the limit keeps nothing aside.
        p->modulesKeptAside.store (0);
        restore (*p, stateOf (*source));
        EXPECT_EQ (p->modulesKeptAside.load(), 0);
    }

    // Twenty thousand modules (a 1.2 MB state, well inside what the XML guard
    // admits) restore in memory and time that grow with their number: the
    // floor is built once, not a list per module kept until the trash timer.
    TEST (PatchDocument, TwentyThousandModulesRestoreInBoundedMemory)
    {
        constexpr int count = 20000;
        auto source = makeProcessor();
        auto document = source->createPatchXml (false);
        auto* floor = document->getChildByName ("Properties")->getChildByName ("FLOOR");
        ASSERT_NE (floor, nullptr);
        for (int i = 0; i < count; ++i)
        {
            auto* filter = floor->createNewChildElement ("FILTER");
            filter->setAttribute ("columnId", i);
            // The smallest description that names a module: no state and no inputs or outputs.
            filter->createNewChildElement ("MODULEDESC")->setAttribute ("name", "Volume");
        }
        const auto blob = blobOf (*document);
        // The tree is freed before the first reading, which leaves the restore itself as the thing
        // measured.
        document.reset();

        auto p = makeProcessor();
        p->prepareToPlay (48000.0, 128);
        const double before = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        restore (*p, blob);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double grown = residentBytes() - before;

        EXPECT_EQ (p->floorModel->getNumModules(), count);
        EXPECT_EQ (p->modulesKeptAside.load(), count - FloorModel::maxModulesPerLoad);
        // The bound is 10 kB per module. If a copy of the growing list were kept for each module
        // added, the copies would hold about 200 million pointers, or 1.6 GB at 8 bytes each.
        EXPECT_LT (grown, 200.0e6) << "resident memory grew by " << grown / 1.0e6 << " MB";
        // The time is only printed and never compared, so a slow machine does not fail the test.
        std::printf ("%d modules restored in %.2f s, resident memory grew by %.0f MB\n", count, seconds, grown / 1.0e6);

        const auto written = p->createPatchXml (false);
        EXPECT_EQ (written->getChildByName ("Properties")->getChildByName ("FLOOR")->getNumChildElements(), count);
    }

    // An element of a floor that names no module is left out, on the main
    // floor and on a container's line, and the load says how many.
    TEST (PatchDocument, ElementsThatNameNoModuleAreLeftOutAndReported)
    {
        auto source = makeProcessor();
        // A container on the main floor, with a module on its first line, so that there are two
        // floors in the document to damage.
        source->floorModel->addModule (0, 2201, source->floorController.get());
        source->floorModel->addModule (1, 2100, source->floorController.get());
        auto text = source->createPatchXml (false)->toString();
        // The main floor and the container's first line are both written with lineId 0, so one
        // replace reaches both. Each gets an unknown element and a FILTER without a description,
        // and 2 x 2 = 4 entries are skipped.
        text = text.replace ("<FLOOR lineId=\"0\">", "<FLOOR lineId=\"0\"><a/><FILTER columnId=\"9\"/>");
        auto root = XmlGuard::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), XmlGuard::patchLimits);
        ASSERT_NE (root, nullptr);

        auto p = makeProcessor();
        restore (*p, blobOf (*root));
        EXPECT_EQ (p->entriesSkipped.load(), 4); // two on the main floor, two on line 0
        EXPECT_EQ (p->modulesKeptAside.load(), 0);
        ASSERT_EQ (p->floorModel->getNumModules(), 1);
        EXPECT_EQ (countOnAllLines (*p->floorModel), 2);
        // Once the stray elements are dropped, the document must equal the one written before they
        // were added.
        EXPECT_EQ (toText (*p->createPatchXml (false)), toText (*source->createPatchXml (false)));
    }

    TEST (PatchDocument, RefusedDocumentsLeaveTheProcessorUntouched)
    {
        // The source of every refused document differs from the processor under test in a value, a
        // module and the preset path, so anything taken over by mistake shows up.
        auto other = makeProcessor();
        other->setParameterValue (2, 0.1f);
        other->floorModel->addModule (0, 102, other->floorController.get());

        // Makes a fresh, valid document each time and lets the caller damage one thing in it, so
        // that each case is refused for that reason alone.
        auto variant = [&other] (std::function<void (juce::XmlElement&)> change) {
            auto patch = other->createPatchXml (false);
            patch->setAttribute ("presetPath", "Other.hfdkp");
            change (*patch);
            return blobOf (*patch);
        };
        auto properties = [] (juce::XmlElement& patch) { return patch.getChildByName ("Properties"); };

        juce::MemoryBlock truncated = variant ([] (juce::XmlElement&) {});
        truncated.setSize (truncated.getSize() / 2);
        juce::MemoryBlock garbled = variant ([] (juce::XmlElement&) {});
        // The envelope begins with two 4-byte numbers, so byte 60 lies well inside the XML text,
        // where a stray bracket breaks the markup.
        static_cast<char*> (garbled.getData())[60] = '<';
        juce::MemoryBlock deep;
        {
            // The elements are opened and never closed. The text is written directly because
            // copyXmlToBinary would need a finished tree to start from.
            std::string text ("<halvexPatch>");
            for (int i = 0; i < 100000; ++i)
                text += "<a>";
            juce::MemoryOutputStream out (deep, false);
            out.writeInt (0x21324356);
            // The size counts the closing zero byte written below as well, hence the 1.
            out.writeInt ((int) text.size() + 1);
            out.write (text.data(), text.size());
            out.writeByte (0);
        }

        struct Case
        {
            const char* name;
            juce::MemoryBlock blob;
            // Tells a newer format, which the processor reports through presetTooNew, from
            // documents that are refused without setting that flag.
            bool tooNew;
        };
        // The version is checked in every Properties element, not only in the first. The last case
        // passes 23 bytes of plain text without a terminating zero, so the reader has to go by the
        // size alone.
        const Case cases[] = {
            { "newer format", variant ([&] (juce::XmlElement& x) {
              properties (x)->setAttribute ("presetVersion", "1.2");
              properties (x)->setAttribute ("deviceVersion", "2.0.0"); }), true },
            { "newer in a second Properties", variant ([&] (juce::XmlElement& x) {
              auto* second = new juce::XmlElement (*properties (x));
              second->setAttribute ("presetVersion", "7");
              x.addChildElement (second); }), true },
            { "another product", variant ([&] (juce::XmlElement& x) { properties (x)->setAttribute ("deviceProductID", "com.example.other"); }), false },
            { "no Properties", variant ([&] (juce::XmlElement& x) { x.removeChildElement (properties (x), true); }), false },
            { "another root", variant ([] (juce::XmlElement& x) { x.setTagName ("somethingElse"); }), false },
            { "truncated blob", truncated, false },
            { "broken XML", garbled, false },
            { "nesting past any patch", deep, false },
            { "not an envelope", juce::MemoryBlock ("not a state blob at all", 23), false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto p = makeProcessor();
            // The pointer is kept to compare identities later: an equal module built anew would
            // still mean that the floor had been replaced.
            auto* module = p->floorModel->addModule (0, 100, p->floorController.get());
            p->setParameterValue (2, 0.8f);
            p->currentPresetPath = "Keep.hfdkp";
            // An undo step must survive a refusal, whereas a successful restore empties the
            // history.
            p->addHistory (std::make_unique<juce::XmlElement> ("ParamChanged"), true);
            const auto before = toText (*p->createPatchXml (false));

            restore (*p, c.blob);
            EXPECT_EQ (p->floorModel->getNumModules(), 1);
            EXPECT_EQ (p->floorModel->getModule (0), module);
            EXPECT_EQ (toText (*p->createPatchXml (false)), before);
            EXPECT_EQ (p->currentPresetPath, "Keep.hfdkp");
            EXPECT_TRUE (p->canUndo());
            EXPECT_EQ (p->presetTooNew.load(), c.tooNew);
            EXPECT_FALSE (p->isSuspended());
            if (c.tooNew)
                EXPECT_NE (p->refusedPresetVersion, "1.1");

            // The guarded reader refuses the same documents on its own.
            if (auto root = Processor::decodeStateBlob (c.blob.getData(), (int) c.blob.getSize()))
            {
                // Skips the check made on the way in from the host, so loadPatchXml has to refuse
                // by itself whatever could be decoded.
                p->loadPatchXml (root.get(), true);
                EXPECT_EQ (toText (*p->createPatchXml (false)), before);
            }
        }

        // The refused versions are kept as the document spells them, which makes them fit to be
        // shown to the player.
        auto p = makeProcessor();
        restore (*p, variant ([&] (juce::XmlElement& x) {
        properties (x)->setAttribute ("presetVersion", "1.2");
        properties (x)->setAttribute ("deviceVersion", "2.0.0"); }));
        EXPECT_EQ (p->refusedDeviceVersion, "2.0.0");
        EXPECT_EQ (p->refusedPresetVersion, "1.2");

        // "1.1", "1.10" and "1.1.1" (read as the number 1.1) load.
        for (const char* version : { "1.1", "1.10", "1.1.1", "1.0" })
        {
            auto q = makeProcessor();
            restore (*q, variant ([&] (juce::XmlElement& x) { properties (x)->setAttribute ("presetVersion", version); }));
            EXPECT_FLOAT_EQ (q->getParameterValue (2), 0.1f) << version;
            EXPECT_EQ (q->floorModel->getNumModules(), 1) << version;
            EXPECT_FALSE (q->presetTooNew.load()) << version;
        }
    }

    //==============================================================================
    TEST (PatchDocument, LocksKeepInputChannelAndMidiFromPresetsButNotFromHostStateOrReplays)
    {
        auto source = makeProcessor();
        source->setParameterValue (1, 1.0f); // stereo
        source->withMidiMapper (&MidiMapper::setMidiMappingNumber, 8, 77);
        source->withMidiMapper (&MidiMapper::setMidiInputChannel, 9);
        // Both forms are written from the same source, so the differences below come from the
        // locks and from how each form is loaded.
        const auto preset = source->createPatchXml (true);
        auto hostState = source->createPatchXml (false);

        auto p = makeProcessor();
        p->lockInputChannel.store (true);
        p->lockMidiAddress.store (true);
        p->loadPatchXml (preset.get(), true);
        // The migration is a separate step after the load and has to respect the locks too.
        p->migrateMidiSettings (preset.get());
        EXPECT_EQ (p->getInputChannelMode(), 0);
        // 128 stands for a slot without a mapping, one past the highest MIDI number of 127.
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 8), 128);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiInputChannel), 0);

        // A history replay applies them whatever the locks.
        p->replayingHistory.store (true);
        p->restorePatchXml (preset->getChildByName ("Properties")->getFirstChildElement(), true);
        p->replayingHistory.store (false);
        EXPECT_EQ (p->getInputChannelMode(), 3);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 8), 77);

        // A preset has no locks of its own: reading one as host state keeps them.
        auto q = makeProcessor();
        q->lockInputChannel.store (true);
        // With false the document is read as host state, and the input channel is applied although
        // the lock is on and stays on.
        q->loadPatchXml (preset.get(), false);
        EXPECT_TRUE (q->lockInputChannel.load());
        EXPECT_EQ (q->getInputChannelMode(), 3);

        // The host state applies its own locks and everything else.
        auto* locks = hostState->getChildByName ("Properties")->getChildByName ("StaticParameterProperties");
        // The second lock in this element is that of the MIDI address. The old text is removed
        // first because addTextElement appends, and "false" followed by "true" would be neither.
        locks->getChildElement (1)->deleteAllTextElements();
        locks->getChildElement (1)->addTextElement ("true");
        auto r = makeProcessor();
        r->lockInputChannel.store (true);
        restore (*r, blobOf (*hostState));
        // The processor's own lock gives way to the document's. The lock that arrives with the
        // document does not hold back the MIDI mapping that comes with it.
        EXPECT_FALSE (r->lockInputChannel.load());
        EXPECT_TRUE (r->lockMidiAddress.load());
        EXPECT_EQ (r->getInputChannelMode(), 3);
        EXPECT_EQ (r->withMidiMapper (&MidiMapper::getMidiMappingNumber, 8), 77);
    }

    TEST (PatchDocument, ValuesAreMatchedByTheirFirstAttributeWhateverItIsCalled)
    {
        auto p = makeProcessor();
        auto patch = p->createPatchXml (true);
        auto* properties = patch->getChildByName ("Properties");
        auto* value = properties->getChildByAttribute ("property", "OutputVolume");
        // With both attributes gone, "key" becomes the first and only one. Its value still names
        // the parameter, so 0.25 is applied.
        value->removeAttribute ("property");
        value->removeAttribute ("type");
        value->setAttribute ("key", "OutputVolume");
        value->deleteAllTextElements();
        value->addTextElement ("0.25");
        auto* typed = properties->getChildByAttribute ("property", "InputVolume");
        typed->removeAttribute ("property");
        // The attributes are removed and added again to swap their order. The first one now reads
        // "number", which matches no parameter, so 0.9 is not applied and the volume stays at its
        // 0.5.
        typed->removeAttribute ("type");
        typed->setAttribute ("type", "number");
        typed->setAttribute ("property", "InputVolume");
        typed->deleteAllTextElements();
        typed->addTextElement ("0.9");

        p->loadPatchXml (patch.get(), true);
        EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.25f);
        EXPECT_FLOAT_EQ (p->getParameterValue (2), 0.5f) << "a first attribute named type is not the key";
    }

    //==============================================================================
    // MIDI migration and versions.

    TEST (PatchDocument, VersionsCompareAsNumbersWithoutOverflow)
    {
        struct Case
        {
            const char* a;
            const char* b;
            int expected;
        };
        // Versions are compared piece by piece as numbers: 10 beats 9, a missing piece counts as
        // 0, and a letter after the digits is ignored.
        const Case cases[] = {
            { "1.10", "1.9", 1 },
            { "1.1.8", "1.1.8", 0 },
            { "1.1", "1.1.0", 0 },
            { "1.1.7", "1.1.8", -1 },
            { "1.1.8.1", "1.1.8", 1 },
            { "", "1.1.8", -1 },
            { "2", "1.99.99", 1 },
            { "01.02", "1.2", 0 },
            { "1.1.8b", "1.1.8", 0 },
            { "999999999.0", "1", 1 },
            // A piece of 25 digits is no version: it reads as 0 instead of wrapping.
            { "1.9999999999999999999999999", "1.1.8", -1 },
            { "4294967297.0", "1.0", -1 },
            { "1.0000000000000000000000002", "1.2", 0 },
        };
        // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, making it equal to 1.0; it has to
        // read as 0 and lose. Leading zeros do not make a piece too long: 24 zeros and a 2 read as
        // 2.
        for (const auto& c : cases)
        {
            EXPECT_EQ (Processor::compareVersionStrings (c.a, c.b), c.expected) << c.a << " vs " << c.b;
            // The swapped comparison must give the opposite sign, which catches a rule applied to
            // one argument only.
            EXPECT_EQ (Processor::compareVersionStrings (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
        }
    }

    TEST (PatchDocument, OlderDocumentsLoseTheirPresetTapAndTunerMappings)
    {
        auto source = makeProcessor();
        // Each slot gets 40 plus its own index, so slot 5 holds 45 and slot 30 holds 70. Slot 5
        // lies outside the migrated range 28 to 31 and shows that the other mappings are left
        // alone.
        for (int slot : { 5, 28, 29, 30, 31 })
            source->withMidiMapper (&MidiMapper::setMidiMappingNumber, slot, 40 + slot);
        source->withMidiMapper (&MidiMapper::setProgramPerBank, 4);
        source->withMidiMapper (&MidiMapper::setMidiInputChannel, 7);
        source->withMidiMapper (&MidiMapper::setMidiSettingFilePath, "/nonexistent/a.fdekmidisetting");

        struct Case
        {
            const char* deviceVersion; // nullptr: attribute absent
            bool migrated;
        };
        // The boundary is 1.1.8: anything lower is migrated, and so is a document without a
        // version. In the long version the second piece reads as 0, which makes it 1.0.0 and
        // therefore old.
        const Case cases[] = {
            { "1.1.7", true },
            { "1.0", true },
            { nullptr, true },
            { "1.9999999999999999999999999.0", true },
            { "1.1.8", false },
            { "1.10.0", false },
            { "1.1.8.1", false },
            { "2", false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.deviceVersion != nullptr ? c.deviceVersion : "absent");
            auto patch = source->createPatchXml (false);
            auto* properties = patch->getChildByName ("Properties");
            if (c.deviceVersion != nullptr)
                properties->setAttribute ("deviceVersion", c.deviceVersion);
            else
                properties->removeAttribute ("deviceVersion");

            auto p = makeProcessor();
            restore (*p, blobOf (*patch));
            EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 5), 45);
            // Slots 28 to 31 are cleared to 128 by the migration; the programs per bank return to
            // 8, the channel to 0 and the file path to empty.
            for (int slot = 28; slot < 32; ++slot)
                EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, slot), c.migrated ? 128 : 40 + slot);
            EXPECT_EQ (p->withMidiMapper (&MidiMapper::getProgramPerBank), c.migrated ? 8 : 4);
            EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiInputChannel), c.migrated ? 0 : 7);
            EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiSettingFilePath).isEmpty(), c.migrated);
        }

        // A document that keeps its MIDI address is not migrated.
        auto patch = source->createPatchXml (false);
        // An old version together with a set lock: the second lock element is that of the MIDI
        // address, and it alone prevents the migration, so slot 30 keeps its 40 + 30 = 70.
        patch->getChildByName ("Properties")->setAttribute ("deviceVersion", "1.1.7");
        auto* lock = patch->getChildByName ("Properties")->getChildByName ("StaticParameterProperties")->getChildElement (1);
        lock->deleteAllTextElements();
        lock->addTextElement ("true");
        auto p = makeProcessor();
        restore (*p, blobOf (*patch));
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 30), 70);
    }

    TEST (PatchDocument, MidiSettingFilePathOfAPatchLoadsItsFootswitchMap)
    {
        auto file = juce::File::createTempFile ("fdekmidisetting");
        // A small settings file with a channel and one switch, enough to tell a loaded map from a
        // default one.
        ASSERT_TRUE (file.replaceWithText ("<Settings><CustomMidiProperties midiChannel=\"4\" switch3=\"Empty\"/></Settings>"));

        auto source = makeProcessor();
        source->withMidiMapper (&MidiMapper::setMidiMappingNumber, 2, 50);
        source->withMidiMapper (&MidiMapper::setMidiSettingFilePath, file.getFullPathName());
        const auto preset = source->createPatchXml (true);

        auto p = makeProcessor();
        // A mapping that exists only in the receiving processor and has to be gone after the load.
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 3, 60);
        // The order inside the load matters: reading the settings file resets the slots, so the
        // patch's own mappings have to be applied after it. The other way round, slot 2 would lose
        // its 50.
        p->loadPatchXml (preset.get(), true);
        EXPECT_TRUE (p->withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        EXPECT_EQ (p->getMidiMapper().getFootswitchMap().midiChannel, 4);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 3), 128) << "the map's reader reset the slots";
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 2), 50) << "then the patch's own MIDI settings set them";

        // A missing file resets the map; the path is kept.
        file.deleteFile();
        // The same preset is loaded a second time with its file gone, so the map from the first
        // load has to be dropped and not carried over.
        p->loadPatchXml (preset.get(), true);
        EXPECT_FALSE (p->withMidiMapper (&MidiMapper::hasCustomMidiProperties));
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiSettingFilePath), file.getFullPathName());
    }

    TEST (PatchDocument, InitPatchResetsMidiUnlessItsAddressIsLocked)
    {
        auto p = makeProcessor();
        p->withMidiMapper (&MidiMapper::setMidiMappingNumber, 12, 33);
        p->withMidiMapper (&MidiMapper::setProgramChangeType, 1);
        p->withMidiMapper (&MidiMapper::setMidiSettingFilePath, "/x.fdekmidisetting");
        p->setText (5, "Chorus");
        p->currentPresetPath = "A.hfdkp";

        // The lock protects only the MIDI settings; the text and the preset path are reset all the
        // same.
        p->lockMidiAddress.store (true);
        p->resetToInitPatch();
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 12), 33);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getProgramChangeType), 1);
        EXPECT_EQ (p->getText (5), "F");
        EXPECT_EQ (p->currentPresetPath, "Init.hfdkp");

        // The second reset differs from the first only in the lock, so the MIDI values cleared
        // below were held by the lock alone.
        p->lockMidiAddress.store (false);
        p->resetToInitPatch();
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getMidiMappingNumber, 12), 128);
        EXPECT_EQ (p->withMidiMapper (&MidiMapper::getProgramChangeType), 0);
        EXPECT_TRUE (p->withMidiMapper (&MidiMapper::getMidiSettingFilePath).isEmpty());
    }

    //==============================================================================
    TEST (XmlGuard, RefusesWhatJuceReadsBadlyAndPassesWhatTheProgramWrites)
    {
        const auto limits = XmlGuard::patchLimits;
        // Passes the size along with the data, so that text containing a zero byte reaches the
        // guard in full.
        auto accepts = [&limits] (const std::string& text) { return XmlGuard::parse (text.data(), text.size(), limits) != nullptr; };

        // One document with the harmless forms together: a declaration, both kinds of quotes,
        // named and numeric entities, a comment, a CDATA section, an empty element and a final
        // line break.
        EXPECT_TRUE (accepts ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b='1' c=\"&lt;&#10;&#x1F600;\">t &amp; x<!-- c --><![CDATA[<raw>]]><d/></a>\n"));

        // Each text breaks a single rule, so a failure names the rule that was let through. The
        // numeric entities are a zero, a surrogate and a value beyond the Unicode range.
        const char* refused[] = {
            "<a><?pi x?>text</a>", // a processing instruction inside an element
            "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>",
            "<a><b></a></b>", // close tags that do not match
            "<a b=1/>",       // unquoted value
            "<a b=\"<\"/>",
            "<a>&bogus;</a>",
            "<a>&#0;</a>",
            "<a>&#xD800;</a>",
            "<a>&#99999999;</a>",
            "<a><b/>",  // unclosed
            "<a/><b/>", // two roots
            "<a/>trailing",
            "<a b=\"1\"c=\"2\"/>", // attributes run together
            "<\xc3\xa9/>",         // a name JUCE may read differently
            "< a/>",
            "",
        };
        for (const char* text : refused)
            EXPECT_FALSE (accepts (text)) << text;

        // The bytes c0 af spell a slash in two bytes where one is required, and ed a0 80 encodes
        // U+D800; strict UTF-8 allows neither.
        EXPECT_FALSE (accepts (std::string ("<a>\xc0\xaf</a>")));     // overlong form
        EXPECT_FALSE (accepts (std::string ("<a>\xed\xa0\x80</a>"))); // surrogate
        // The length is given because a string built from the literal alone would end at the zero
        // byte: 3 + 1 + 4 = 8 characters.
        EXPECT_FALSE (accepts (std::string ("<a>\x00</a>", 8)));

        std::string deep;
        // Tests the limit from both sides: exactly maxDepth nested elements pass, and one more
        // around them is refused.
        for (int i = 0; i < limits.maxDepth; ++i)
            deep += "<a>";
        for (int i = 0; i < limits.maxDepth; ++i)
            deep += "</a>";
        EXPECT_TRUE (accepts (deep));
        EXPECT_FALSE (accepts ("<a>" + deep + "</a>"));

        // Whatever text the program stores, JUCE's writer produces a document the guard accepts.
        juce::XmlElement e ("Root");
        juce::String awkward;
        // Covers every character from 1 to 0x2FF except the carriage return, control characters
        // included. The line after the loop adds one character of four UTF-8 bytes and one of
        // three.
        for (juce::juce_wchar c = 1; c < 0x300; ++c)
            if (c != '\r') // a carriage return in text reads back as a line feed
                awkward += juce::String::charToString (c);
        awkward += juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8 \xe2\x82\xac");
        // The same text is stored as an attribute and as element text, because the two are escaped
        // and read back by different rules.
        e.setAttribute ("name", awkward);
        e.createNewChildElement ("Text")->addTextElement (awkward);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (e, blob);
        auto back = Processor::decodeStateBlob (blob.getData(), (int) blob.getSize());
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (back->getStringAttribute ("name"), awkward);
        EXPECT_EQ (back->getChildElement (0)->getAllSubText(), awkward);
    }

    // A settings file read at start: one that fails the guard is renamed
    // beside itself (never a second time over the first), read as no file and
    // noted once; absent, empty and good files stay where they are.
    TEST (XmlGuard, StartFilesThatFailAreSetAsideAndNotedOnce)
    {
        // The random name keeps this run apart from other runs and from remains of earlier ones.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("fdek-start-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        const auto file = folder.getChildFile ("FerrocantoDeck.setting");
        // Taking the notice also clears it, so this discards whatever an earlier test may have
        // left.
        XmlGuard::takeSetAsideNotice();

        struct Case
        {
            const char* name;
            // The optional keeps two cases apart that both give no root: a file that does not
            // exist and a file that is empty.
            std::optional<juce::String> text; // none: no file
            bool root, setAside;
            const char* asideName;
        };
        // The order of the rows matters, as they share one folder. The fourth leaves a file with
        // the plain aside name, so the fifth has to take the numbered one.
        const Case cases[] = {
            { "absent", std::nullopt, false, false, "" },
            { "empty", juce::String(), false, false, "" },
            { "good", "<halvexFDekProperty><SharedProperties viewSize1=\"90\"/></halvexFDekProperty>", true, false, "" },
            { "nested 100,000 deep", NestedXml::elements (100000), false, true, "FerrocantoDeck.setting.unreadable" },
            { "not XML, a second one", juce::String ("not xml"), false, true, "FerrocantoDeck.setting(2).unreadable" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            if (c.text.has_value())
                ASSERT_TRUE (file.replaceWithText (*c.text));
            const auto read = XmlGuard::parseStartFile (file, XmlGuard::viewSettingsLimits);
            EXPECT_EQ (read.root != nullptr, c.root);
            EXPECT_EQ (read.failed, c.setAside);
            // Taken once for each case and then again at the end, where it must be empty.
            const auto notice = XmlGuard::takeSetAsideNotice();
            if (c.setAside)
            {
                EXPECT_EQ (read.setAside, folder.getChildFile (c.asideName));
                EXPECT_EQ (read.setAside.loadFileAsString(), *c.text) << "the player's file is kept as it was";
                EXPECT_FALSE (file.exists()) << "the next start finds no file";
                EXPECT_TRUE (notice.contains (file.getFullPathName()) && notice.contains (c.asideName)) << notice;
            }
            else
            {
                // Without a failure nothing is moved: the file is still there if the case wrote
                // one, and no aside name is returned.
                EXPECT_EQ (read.setAside, juce::File());
                EXPECT_EQ (file.exists(), c.text.has_value());
                EXPECT_TRUE (notice.isEmpty()) << notice;
            }
            EXPECT_TRUE (XmlGuard::takeSetAsideNotice().isEmpty()) << "said once";
        }

        // Not a regular file where the settings should be, directly or through
        // a link (a pipe here; /dev/null on a player's machine): failed, never
        // read (a pipe would block) and never moved.
        {
            const auto pipe = folder.getChildFile ("pipe");
            ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
            const auto link = folder.getChildFile ("linked.setting");
            // The link has the look of an ordinary settings file, so the guard must judge what it
            // points to and not its name.
            ASSERT_TRUE (pipe.createSymbolicLink (link, true));
            for (const auto& where : { pipe, link })
            {
                SCOPED_TRACE (where.getFileName());
                const auto read = XmlGuard::parseStartFile (where, XmlGuard::viewSettingsLimits);
                EXPECT_TRUE (read.failed);
                EXPECT_EQ (read.root, nullptr);
                EXPECT_EQ (read.setAside, juce::File());
                // The check answers false when the caller must not open the file; here that
                // protects a later reader from blocking on the pipe.
                EXPECT_FALSE (XmlGuard::checkStartFile (where, XmlGuard::propertiesLimits));
                // For the link, both it and its target must remain.
                EXPECT_TRUE (where.exists() && pipe.exists()) << "left where it is";
                EXPECT_TRUE (XmlGuard::takeSetAsideNotice().contains ("not a regular file"));
            }
            EXPECT_TRUE (link.isSymbolicLink());
            link.deleteFile();
            pipe.deleteFile();
        }

        // A failed file in a folder that cannot be written stays; the check
        // says it may not be read (as root every folder can be written: skipped).
        file.replaceWithText (NestedXml::elements (100000));
        folder.setReadOnly (true);
        // Asks the folder itself instead of testing for root, so the block runs wherever the write
        // protection takes effect.
        if (! folder.hasWriteAccess())
        {
            EXPECT_FALSE (XmlGuard::checkStartFile (file, XmlGuard::propertiesLimits));
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_TRUE (XmlGuard::takeSetAsideNotice().contains ("nor set aside"));
        }
        // Writing is allowed again for two reasons: the check below can now move the file aside
        // and answer true, and the folder can be deleted at the end.
        folder.setReadOnly (false);
        EXPECT_TRUE (XmlGuard::checkStartFile (file, XmlGuard::propertiesLimits));
        // Discards the notice of the last move, so that it does not turn up in another test.
        XmlGuard::takeSetAsideNotice();
        folder.deleteRecursively();
    }
}
