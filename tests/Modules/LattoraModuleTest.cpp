// The Lattora amp modules: identity, the MODULESTATE form, reading presets
// (including hand-edited ones) and a floor of amps written, read and written
// again byte for byte.

#include "Modules/ModuleAmpLattoraModels.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto e = juce::parseXML (text);
        EXPECT_NE (e, nullptr) << text;
        return e;
    }

    void readState (ModuleModel& m, const juce::String& valuesXml, bool notify = false)
    {
        auto state = parse ("<MODULESTATE>" + valuesXml + "</MODULESTATE>");
        m.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
    }
}

TEST (LattoraModules, IdentityAndDefaultState)
{
    struct Case
    {
        ModuleId id;
        const char* name;
        const char* description;
    };
    for (const auto& c : { Case { 100, "Lattora Amp I", "Sharp and bitting, FMV type tonestack model." },
                           Case { 101, "Lattora Amp II", "Full mid tone, baxandall type tonestack model." },
                           Case { 102, "Lattora Amp III", "Big tonal and heavy character." } })
    {
        auto m = createModule (c.id);
        ASSERT_NE (m, nullptr);
        EXPECT_STREQ (m->getName(), c.name);
        EXPECT_EQ (moduleNameForId (c.id), juce::String (c.name));
        EXPECT_EQ (m->getDescriptiveName(), juce::String (c.description));
        EXPECT_EQ (m->getFormat(), "Effect");
        EXPECT_EQ (m->getCategory(), "Amp");
        EXPECT_EQ (m->getVersion(), "1.0.1");
        EXPECT_EQ (m->getAvailableInputs(), 2);
        EXPECT_EQ (m->getAvailableOutputs(), 2);
        EXPECT_STREQ (createModuleByName (c.name)->getName(), c.name);

        EXPECT_EQ (toText (*m->createModuleStateXml()),
                   "<MODULESTATE>"
                   "<Value property=\"OnBypass\" type=\"boolean\">true</Value>"
                   "<Value property=\"Channel\" type=\"number\">0</Value>"
                   "<Value property=\"Gain\" type=\"number\">0.50000</Value>"
                   "<Value property=\"Low\" type=\"number\">0.50000</Value>"
                   "<Value property=\"Mid\" type=\"number\">0.50000</Value>"
                   "<Value property=\"High\" type=\"number\">0.50000</Value>"
                   "<Value property=\"Master\" type=\"number\">0.50000</Value>"
                   "<Value property=\"Oversampling\" type=\"number\">0</Value>"
                   "</MODULESTATE>");

        for (int count : { 1, 2 })
        {
            m->setNumInputsUsed (count);
            EXPECT_EQ (m->getNumOutputsUsed(), count) << "hands on as many channels as it gets";
        }
    }
}

TEST (LattoraModules, WrittenStepsAreTheStepsThatSound)
{
    ModuleAmpLattoraIModel m;
    struct Case
    {
        int parameter;
        float value;
        const char* text;
    };
    for (const auto& c : { Case { 0, 0.5f, "false" }, Case { 0, 0.51f, "true" }, Case { 1, 0.25f, "0" },
                           Case { 1, 0.5f, "1" }, Case { 1, 0.75f, "2" }, Case { 7, 0.5f, "2" },
                           Case { 7, 1.0f / 3.0f, "1" }, Case { 2, 0.123456f, "0.12346" }, Case { 6, 1.0f, "1.00000" },
                           Case { 6, 0.0f, "0.00000" } })
    {
        m.setParameter (c.parameter, c.value);
        const auto state = m.createModuleStateXml();
        EXPECT_EQ (state->getChildElement (c.parameter)->getAllSubText(), juce::String (c.text))
            << c.parameter << " " << c.value;
    }
}

// Reading: steps divided by N; values outside their range (a hand-edited
// preset) limited, so no channel or oversampling set outside the tables is
// ever selected; unknown keys and elements keyed by another first attribute
// passed over; the last of two elements wins.
TEST (LattoraModules, ReadsAndLimitsStoredValues)
{
    struct Case
    {
        const char* xml;
        int parameter;
        float expected;
        int channel, exponent;
    };
    const Case cases[] = {
        { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 },
        { "<Value property=\"Channel\" type=\"number\">7</Value>", 1, 1.0f, 2, 0 },
        { "<Value property=\"Channel\" type=\"number\">-4</Value>", 1, 0.0f, 0, 0 },
        { "<Value property=\"Oversampling\" type=\"number\">2</Value>", 7, 2.0f / 3.0f, 0, 2 },
        { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 7, 1.0f, 0, 3 },
        { "<Value property=\"Oversampling\" type=\"number\">12</Value>", 7, 1.0f, 0, 3 },
        { "<Value property=\"Oversampling\" type=\"number\">junk</Value>", 7, 0.0f, 0, 0 },
        { "<Value property=\"Gain\" type=\"number\">0.25000</Value>", 2, 0.25f, 0, 0 },
        { "<Value property=\"Gain\" type=\"number\">9.5</Value>", 2, 1.0f, 0, 0 },
        { "<Value property=\"Gain\" type=\"number\">-2</Value>", 2, 0.0f, 0, 0 },
        { "<Value property=\"OnBypass\" type=\"boolean\">True</Value>", 0, 0.0f, 0, 0 },
        { "<Value type=\"number\" property=\"Gain\">0.9</Value>", 2, 0.5f, 0, 0 },     // keyed by "type": passed over
        { "<Value property=\"Presence\" type=\"number\">0.9</Value>", 2, 0.5f, 0, 0 }, // not a Lattora key
        { "<Value property=\"Gain\">0.1</Value><Value property=\"Gain\">0.7</Value>", 2, 0.7f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        ModuleAmpLattoraIIModel m;
        readState (m, c.xml);
        EXPECT_EQ (m.getParameter (c.parameter), c.expected) << c.xml;
        EXPECT_EQ (m.getChannelRequested(), c.channel) << c.xml;
        EXPECT_EQ (m.getOversamplingExponent(), c.exponent) << c.xml;
    }

    ModuleAmpLattoraIIModel m;
    m.readModuleStateXml (nullptr, nullptr, true); // nothing to read
    EXPECT_EQ (m.getParameter (2), 0.5f);
}

// notify false (a preset): values set, nothing started until prepare.
// notify true (undo/redo): each value takes effect with the next block.
TEST (LattoraModules, ReadingWithAndWithoutNotification)
{
    for (bool notify : { false, true })
    {
        ModuleAmpLattoraIIIModel m;
        m.setSampleRate (48000.0f);
        m.setBlockSize (64, true);
        m.prepare();
        m.setNumInputsUsed (2);
        readState (m, "<Value property=\"Channel\" type=\"number\">2</Value>", notify);
        std::vector<float> l (64, 0.0f), r (l);
        m.process (l.data(), r.data(), 64);
        EXPECT_EQ (m.getChannelTarget(), notify ? 2 : 0) << notify;
    }
}

// A floor of the three amps with every parameter, macro and live switch away
// from its default, written, read into a new floor and written again: the
// same bytes. The second floor's amps sound as the first's.
TEST (LattoraModules, FloorOfAmpsRoundTripsByteForByte)
{
    FloorModel a;
    a.setSampleRate (48000.0f);
    a.setBlockSize (128, true);
    int n = 0;
    for (ModuleId id : { 100, 101, 102 })
    {
        auto* m = a.addModule (0, id, nullptr);
        ASSERT_NE (m, nullptr);
        m->setParameter (0, id == 101 ? 0.0f : 1.0f);
        m->setParameter (1, 0.5f * (float) (n % 3));
        for (int p = 2; p <= 6; ++p)
            m->setParameter (p, (float) (p + 2 * n) / 16.0f); // exact in five decimals
        m->setParameter (7, (float) (n + 1) / 3.0f);
        m->setMacroIndex (2, 9 + n);
        m->setLiveSwitch (n, true);
        ++n;
    }
    a.setNumInputs (2);
    a.arrangeChannels();
    const auto first = toText (*a.createFloorXml (0));

    FloorModel b;
    b.setSampleRate (48000.0f);
    b.setBlockSize (128, true);
    b.readFloorXml (*parse (first), nullptr);
    ASSERT_EQ (b.getNumModules(), 3);
    EXPECT_EQ (toText (*b.createFloorXml (0)), first);

    // The same parameters give the same sound.
    a.prepare();
    b.setNumInputs (2);
    b.arrangeChannels();
    b.prepare();
    std::vector<float> la (512), ra (512);
    for (size_t i = 0; i < la.size(); ++i)
        la[i] = ra[i] = 0.2f * (float) std::sin (0.05 * (double) i);
    std::vector<float> lb (la), rb (ra);
    a.process (la.data(), ra.data(), 512);
    b.process (lb.data(), rb.data(), 512);
    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
}

// The main preset: a patch with each Lattora amp (settings away from the
// defaults) written to a file, loaded into a new processor and written again:
// the same bytes; the host's state blob carries the same patch.
TEST (LattoraModules, PresetWithEachAmpRoundTripsByteForByte)
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    int n = 0;
    for (ModuleId id : { 100, 101, 102 })
    {
        auto* m = source->floorModel->addModule (0, id, source->floorController.get());
        ASSERT_NE (m, nullptr);
        m->setParameter (1, 0.5f * (float) ((n + 1) % 3));
        for (int p = 2; p <= 6; ++p)
            m->setParameter (p, (float) (p * 3 + n) / 32.0f);
        m->setParameter (7, (float) (3 - n) / 3.0f);
        m->setMacroIndex (6, 1 + n);
        ++n;
    }

    auto file = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (source->createPatchXml (true)->writeTo (file));
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("Lattora Amp II"));

    auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    loaded->loadPatchXml (juce::parseXML (file).get(), true);
    ASSERT_EQ (loaded->floorModel->getNumModules(), 3);
    auto again = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (loaded->createPatchXml (true)->writeTo (again));
    EXPECT_EQ (again.loadFileAsString(), written);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto restored = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (toText (*restored->createPatchXml (true)), toText (*source->createPatchXml (true)));

    file.deleteFile();
    again.deleteFile();
}
