// Stored hostile documents (tests/fixtures) through every road a file takes
// into the processor: the preset loader, the host state (JUCE's envelope
// around the file's bytes) and a floor read directly (as the render tool
// does). Both name a module this build does not hold and mix a text node with
// child elements inside its FILTER; the placeholder must keep that element
// and write it back equal, text nodes included, and nothing may fault.

#include <gtest/gtest.h>
#include "support/Fixtures.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"
#include "support/FileNamespace.h"
#include "support/PresetFiles.h"

#include <memory>
#include <ostream>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    struct Fixture
    {
        const char* file;
        const char* unknownModule;
        bool isOurPatch; // carries our Properties, so the preset and host roads load it
    };

    void PrintTo (const Fixture& f, std::ostream* os) { *os << f.file; }

    const Fixture fixtures[] = {
        { "unknown-module-text-before-element.hfdkp", "Nope", false },
        { "unknown-module-in-container-stray-text.hfdkp", "Nope Amp", true },
    };

    const juce::XmlElement* findFilterOf (const juce::XmlElement& e, const juce::String& moduleName)
    {
        if (e.hasTagName ("FILTER"))
            if (auto* desc = e.getChildByName ("MODULEDESC"))
                if (desc->getStringAttribute ("name") == moduleName)
                    return &e;
        for (auto* child : e.getChildIterator())
            if (auto* found = findFilterOf (*child, moduleName))
                return found;
        return nullptr;
    }

    const juce::XmlElement* findFloor (const juce::XmlElement& e)
    {
        if (e.hasTagName ("FLOOR"))
            return &e;
        for (auto* child : e.getChildIterator())
            if (auto* floor = findFloor (*child))
                return floor;
        return nullptr;
    }

    std::unique_ptr<juce::XmlElement> parseFixture (const Fixture& f)
    {
        const auto bytes = Fixtures::bytes (f.file);
        return XmlGuard::parse (bytes.getData(), bytes.getSize(), XmlGuard::patchLimits);
    }

    // The unknown module's FILTER as read and as written back: equal element
    // for element, text nodes included, and so equal as written text too.
    void expectKeptUnchanged (const Fixture& f, const juce::XmlElement& written)
    {
        auto source = parseFixture (f);
        ASSERT_NE (source, nullptr);
        const auto* original = findFilterOf (*source, f.unknownModule);
        const auto* kept = findFilterOf (written, f.unknownModule);
        ASSERT_NE (original, nullptr);
        ASSERT_NE (kept, nullptr) << "the placeholder wrote nothing for " << f.unknownModule;
        EXPECT_TRUE (kept->isEquivalentTo (original, false));
        EXPECT_EQ (kept->toString(), original->toString());

        // The written document reads back through the guard with the same element.
        const auto text = written.toString();
        auto again = XmlGuard::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), XmlGuard::patchLimits);
        ASSERT_NE (again, nullptr);
        const auto* reread = findFilterOf (*again, f.unknownModule);
        ASSERT_NE (reread, nullptr);
        EXPECT_TRUE (reread->isEquivalentTo (original, false));
    }

    void runOneBlock (Processor& p)
    {
        p.setPlayConfigDetails (2, 2, 48000.0, 64);
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.3f));
            buffer.setSample (1, i, 0.25f);
        }
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    juce::MemoryBlock envelope (const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.getSize() + 1);
        out.write (bytes.getData(), bytes.getSize());
        out.writeByte (0);
        return block;
    }

    class StoredFixtures : public ::testing::TestWithParam<Fixture>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (Fixtures::file (GetParam().file).existsAsFile()) << GetParam().file;
        }
    };

    TEST_P (StoredFixtures, FloorReadDirectlyKeepsTheUnknownModule)
    {
        auto root = parseFixture (GetParam());
        ASSERT_NE (root, nullptr);
        const auto* floorXml = findFloor (*root);
        ASSERT_NE (floorXml, nullptr);

        FloorModel floor;
        floor.setSampleRate (48000.0f);
        floor.setBlockSize (64, true);
        floor.readFloorXml (*floorXml, nullptr);
        floor.setNumInputs (2);
        floor.arrangeChannels();
        floor.prepare();
        float left[64] = {}, right[64] = {};
        floor.process (left, right, 64);

        auto written = std::make_unique<juce::XmlElement> ("halvexPatch");
        written->addChildElement (floor.createFloorXml (0).release());
        expectKeptUnchanged (GetParam(), *written);
    }

    TEST_P (StoredFixtures, PresetRoadLoadsOrRefusesWithoutFault)
    {
        const auto& f = GetParam();
        auto folder = Platform::mainPresetFolder();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (Fixtures::file (f.file).copyFileTo (folder.getChildFile (f.file)));

        auto p = makeProcessor();
        p->selectPreset (f.file);
        p->changePreset (0);
        EXPECT_FALSE (p->isSuspended());
        EXPECT_EQ (p->currentPresetPath, f.file);
        if (f.isOurPatch)
            expectKeptUnchanged (f, *p->createPatchXml (true));
        runOneBlock (*p);
        folder.deleteRecursively();
    }

    TEST_P (StoredFixtures, HostStateRoadRoundTripsWithoutFault)
    {
        const auto& f = GetParam();
        const auto wrapped = envelope (Fixtures::bytes (f.file));

        auto p = makeProcessor();
        p->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        EXPECT_FALSE (p->isSuspended());
        runOneBlock (*p);

        // What it saves, a fresh instance restores with the module still kept;
        // the blob is JUCE's envelope, as its own reader takes it.
        juce::MemoryBlock state;
        p->getStateInformation (state);
        auto decoded = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (decoded, nullptr);
        auto expected = p->createPatchXml (false);
        expected->setAttribute ("presetPath", p->currentPresetPath);
        // (read back from text, as an empty text element is no child once written)
        EXPECT_TRUE (decoded->isEquivalentTo (juce::parseXML (expected->toString()).get(), false));
        auto again = makeProcessor();
        again->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_FALSE (again->isSuspended());
        if (f.isOurPatch)
        {
            expectKeptUnchanged (f, *p->createPatchXml (false));
            expectKeptUnchanged (f, *again->createPatchXml (false));
        }
    }

    INSTANTIATE_TEST_SUITE_P (Hostile, StoredFixtures, ::testing::ValuesIn (fixtures),
                              [] (const auto& info) { return std::string (info.param.isOurPatch ? "InOurPatch" : "BareFloor"); });

    // The preset written back after loading the stored file, line by line: the
    // same text, except that JUCE's writer restarts the indentation at zero for an
    // element that follows a text node (so only leading blanks differ there).
    TEST (StoredFixturesText, PresetWrittenBackMatchesTheStoredFileLineByLine)
    {
        const char* name = "unknown-module-in-container-stray-text.hfdkp";
        ASSERT_TRUE (Fixtures::file (name).existsAsFile());
        const auto stored = Fixtures::file (name).loadFileAsString();
        auto root = XmlGuard::parseFile (Fixtures::file (name), XmlGuard::patchLimits);
        ASSERT_NE (root, nullptr);

        auto p = makeProcessor();
        p->loadPatchXml (root.get(), true);
        const auto written = PresetFiles::writtenText (*p);

        const auto a = juce::StringArray::fromLines (stored), b = juce::StringArray::fromLines (written);
        ASSERT_EQ (a.size(), b.size());
        int reindented = 0;
        for (int i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].trimStart(), b[i].trimStart()) << "line " << i + 1;
            reindented += a[i] != b[i] ? 1 : 0;
        }
        // The eight children of the element after the text node and its closing tag.
        EXPECT_EQ (reindented, 9);
    }
}
