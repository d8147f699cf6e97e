// The Veltra amp module (id 127): identity, the MODULESTATE form, reading
// stored states (hand-edited ones and other models' included), and the
// module's FILTER element and a main preset written, read and written again
// byte for byte.

#include "Modules/ModuleAmpVeltraModel.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Leaves out the XML header and line breaks, so a state can be compared with a literal string.
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    // Uses EXPECT because ASSERT needs a void function. Malformed text therefore still returns
    // null, and callers use the result at once, so they must pass well-formed XML.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto e = juce::parseXML (text);
        EXPECT_NE (e, nullptr) << text;
        return e;
    }

    void readState (ModuleModel& m, const juce::String& valuesXml, bool notify = false)
    {
        auto state = parse ("<MODULESTATE>" + valuesXml + "</MODULESTATE>");
        // The module gets the first value element, not the root, and reaches the others as its
        // siblings. `state` owns them all and must outlive the call.
        m.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
    }
}

TEST (VeltraModule, IdentityAndDefaultState)
{
    auto m = createModule (127);
    ASSERT_NE (m, nullptr);
    EXPECT_NE (dynamic_cast<ModuleAmpVeltraModel*> (m.get()), nullptr);
    EXPECT_STREQ (m->getName(), "Veltra Amp");
    EXPECT_EQ (moduleNameForId (127), juce::String ("Veltra Amp"));
    EXPECT_EQ (m->getDescriptiveName(), juce::String ("Halvex's first generation amp."));
    EXPECT_EQ (m->getFormat(), "Effect");
    EXPECT_EQ (m->getCategory(), "Amp");
    EXPECT_EQ (m->getVersion(), "1.0.0");
    EXPECT_EQ (m->getAvailableInputs(), 2);
    EXPECT_EQ (m->getAvailableOutputs(), 2);
    EXPECT_STREQ (createModuleByName ("Veltra Amp")->getName(), "Veltra Amp");
    // Fatal on a mismatch, because the loop below reads nine macro indices.
    ASSERT_EQ (m->getNumParameters(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (m->getMacroIndex (i), 0);

    // Three forms appear: a boolean word for OnBypass, a whole step for Channel and Oversampling,
    // and five decimals for the rest. The order is that of the parameter indices, which other
    // tests here use to find a value.
    EXPECT_EQ (toText (*m->createModuleStateXml()),
               "<MODULESTATE>"
               "<Value property=\"OnBypass\" type=\"boolean\">true</Value>"
               "<Value property=\"Channel\" type=\"number\">0</Value>"
               "<Value property=\"Gain\" type=\"number\">0.50000</Value>"
               "<Value property=\"Low\" type=\"number\">0.50000</Value>"
               "<Value property=\"Mid\" type=\"number\">0.50000</Value>"
               "<Value property=\"High\" type=\"number\">0.50000</Value>"
               "<Value property=\"Presence\" type=\"number\">0.50000</Value>"
               "<Value property=\"Master\" type=\"number\">0.50000</Value>"
               "<Value property=\"Oversampling\" type=\"number\">0</Value>"
               "</MODULESTATE>");

    // The outputs follow the inputs in use: mono in gives one, stereo gives two.
    for (int count : { 1, 2 })
    {
        m->setNumInputsUsed (count);
        EXPECT_EQ (m->getNumOutputsUsed(), count);
    }
}

// Steps are written as the step that sounds (round half to even of v x N).
TEST (VeltraModule, WrittenStepsAreTheStepsThatSound)
{
    ModuleAmpVeltraModel m;
    struct Case
    {
        int parameter;
        float value;
        const char* text;
    };
    // Channel has N = 2: 0.25 gives 0.5, which rounds to the even 0, while 0.75 gives 1.5 and
    // rounds to 2. Oversampling has N = 3: 0.5 gives 1.5 and so 2. Cases exactly on a half are
    // where another rounding rule would differ.
    for (const auto& c : { Case { 0, 0.5f, "false" }, Case { 0, 0.51f, "true" }, Case { 1, 0.25f, "0" },
                           Case { 1, 0.5f, "1" }, Case { 1, 0.75f, "2" }, Case { 8, 0.5f, "2" },
                           Case { 8, 1.0f / 3.0f, "1" }, Case { 6, 0.123456f, "0.12346" }, Case { 7, 1.0f, "1.00000" },
                           Case { 2, 0.0f, "0.00000" } })
    {
        m.setParameter (c.parameter, c.value);
        // Elements are written in parameter order, so the parameter index is also the child index.
        EXPECT_EQ (m.createModuleStateXml()->getChildElement (c.parameter)->getAllSubText(), juce::String (c.text))
            << c.parameter << " " << c.value;
    }
}

// Reading: steps divided by N; values outside their range limited, so no
// channel or oversampling factor outside the tables is ever selected; keys
// of other models passed over.
TEST (VeltraModule, ReadsAndLimitsStoredValues)
{
    struct Case
    {
        const char* xml;
        int parameter;
        float expected;
        int channel, exponent;
    };
    // Channel 5 would be 5 / 2 = 2.5, is limited to 1.0 and selects channel 2; oversampling 9 is 9
    // / 3 = 3, limited to 1.0, exponent 3. The last two rows name no parameter this module knows,
    // so the defaults 0.5 and 1.0 stay.
    const Case cases[] = {
        { "<Value property=\"Channel\" type=\"number\">2</Value>", 1, 1.0f, 2, 0 },
        { "<Value property=\"Channel\" type=\"number\">1</Value>", 1, 0.5f, 1, 0 },
        { "<Value property=\"Channel\" type=\"number\">5</Value>", 1, 1.0f, 2, 0 },
        { "<Value property=\"Channel\" type=\"number\">-1</Value>", 1, 0.0f, 0, 0 },
        { "<Value property=\"Oversampling\" type=\"number\">3</Value>", 8, 1.0f, 0, 3 },
        { "<Value property=\"Oversampling\" type=\"number\">1</Value>", 8, 1.0f / 3.0f, 0, 1 },
        { "<Value property=\"Oversampling\" type=\"number\">9</Value>", 8, 1.0f, 0, 3 },
        { "<Value property=\"Presence\" type=\"number\">0.25000</Value>", 6, 0.25f, 0, 0 },
        { "<Value property=\"Presence\" type=\"number\">4</Value>", 6, 1.0f, 0, 0 },
        { "<Value property=\"Master\" type=\"number\">-0.5</Value>", 7, 0.0f, 0, 0 },
        { "<Value type=\"number\" property=\"Presence\">0.9</Value>", 6, 0.5f, 0, 0 }, // keyed by "type"
        { "<Value property=\"CompressorOn\" type=\"boolean\">true</Value>", 0, 1.0f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // A new model for each row, so whatever the row does not name is at its default; that is
        // why channel and exponent are 0 in most rows.
        ModuleAmpVeltraModel m;
        readState (m, c.xml);
        EXPECT_EQ (m.getParameter (c.parameter), c.expected) << c.xml;
        EXPECT_EQ (m.getChannelRequested(), c.channel) << c.xml;
        EXPECT_EQ (m.getOversamplingExponent(), c.exponent) << c.xml;
    }

    // A bass amp's state: "OnBypass", "Gain", "Low", "High" and "Oversampling"
    // are read, its other ten keys passed over.
    ModuleAmpVeltraModel m;
    readState (m, "<Value property=\"OnBypass\" type=\"boolean\">false</Value>"
                  "<Value property=\"Gain\" type=\"number\">0.10000</Value>"
                  "<Value property=\"CompressorOn\" type=\"boolean\">true</Value>"
                  "<Value property=\"Compressor\" type=\"number\">0.90000</Value>"
                  "<Value property=\"Contour\" type=\"number\">0.90000</Value>"
                  "<Value property=\"LowBoostOn\" type=\"boolean\">true</Value>"
                  "<Value property=\"Low\" type=\"number\">0.20000</Value>"
                  "<Value property=\"MidLowFreq\" type=\"number\">0.90000</Value>"
                  "<Value property=\"MidLow\" type=\"number\">0.90000</Value>"
                  "<Value property=\"MidHighFreq\" type=\"number\">0.90000</Value>"
                  "<Value property=\"MidHigh\" type=\"number\">0.90000</Value>"
                  "<Value property=\"HighBoostOn\" type=\"boolean\">true</Value>"
                  "<Value property=\"High\" type=\"number\">0.30000</Value>"
                  "<Value property=\"OutputVolume\" type=\"number\">0.90000</Value>"
                  "<Value property=\"Oversampling\" type=\"number\">2</Value>");
    // In parameter order. Channel, Mid, Presence and Master are missing from the state and keep
    // their defaults, and step 2 of oversampling becomes 2 / 3. The foreign numeric keys hold 0.9,
    // so taking MidLow for Mid, say, would show up.
    const float expected[] = { 0.0f, 0.0f, 0.1f, 0.2f, 0.5f, 0.3f, 0.5f, 0.5f, 2.0f / 3.0f };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (m.getParameter (i), expected[i]) << i;
}

// A floor holding two Veltra amps with every parameter, macro and live switch
// away from its default: written, read into a new floor and written again,
// the same bytes; the second floor sounds as the first.
TEST (VeltraModule, FloorRoundTripsByteForByte)
{
    FloorModel a;
    a.setSampleRate (48000.0f);
    a.setBlockSize (128, true);
    for (int n = 0; n < 2; ++n)
    {
        auto* m = a.addModule (0, 127, nullptr);
        ASSERT_NE (m, nullptr);
        // The two amps get different values throughout, so swapping them or reading one twice
        // changes the text.
        m->setParameter (0, n == 0 ? 1.0f : 0.0f);
        m->setParameter (1, 0.5f * (float) (n + 1));
        // Sixteenths need at most four decimals, so five store them without loss: p = 3 in the
        // first amp is 3 / 16 = 0.18750. A value that was rounded could make the second floor
        // sound slightly different.
        for (int p = 2; p <= 7; ++p)
            m->setParameter (p, (float) (p + 3 * n) / 16.0f); // exact in five decimals
        // Stored as steps 1 and 2 and read back as the same quotients, 1 / 3 and 2 / 3.
        m->setParameter (8, (float) (n + 1) / 3.0f);
        m->setMacroIndex (6, 9 + n);
        m->setLiveSwitch (n + 2, true);
    }
    a.setNumInputs (2);
    a.arrangeChannels();
    const auto first = toText (*a.createFloorXml (0));
    // Two floors that both left out the amps would also write equal text, so the content is
    // checked once.
    EXPECT_TRUE (first.contains ("Presence"));

    FloorModel b;
    b.setSampleRate (48000.0f);
    b.setBlockSize (128, true);
    b.readFloorXml (*parse (first), nullptr);
    // Checked before the text, so a lost module is reported as such.
    ASSERT_EQ (b.getNumModules(), 2);
    EXPECT_EQ (toText (*b.createFloorXml (0)), first);

    a.prepare();
    b.setNumInputs (2);
    b.arrangeChannels();
    b.prepare();
    std::vector<float> la (512), ra (512);
    for (size_t i = 0; i < la.size(); ++i)
        la[i] = ra[i] = 0.2f * (float) std::sin (0.05 * (double) i);
    // Copied before processing, because process overwrites its buffers and both floors must start
    // from the same input.
    std::vector<float> lb (la), rb (ra);
    a.process (la.data(), ra.data(), 512);
    b.process (lb.data(), rb.data(), 512);
    // Compared without a tolerance: equal settings and equal input through the same code must give
    // the same samples.
    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
}

// A main preset with a Veltra amp written to a file, loaded into a new
// processor and written again: the same bytes; the host's state blob carries
// the same patch.
TEST (VeltraModule, PresetRoundTripsByteForByte)
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    // createPluginFilter hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    auto* m = source->floorModel->addModule (0, 127, source->floorController.get());
    ASSERT_NE (m, nullptr);
    m->setParameter (1, 1.0f);
    // Thirty-seconds fit in five decimals exactly: p = 7 gives 21 / 32 = 0.65625.
    for (int p = 2; p <= 7; ++p)
        m->setParameter (p, (float) (p * 3) / 32.0f);
    m->setParameter (8, 2.0f / 3.0f);
    m->setMacroIndex (2, 3);

    auto file = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (source->createPatchXml (true)->writeTo (file));
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("Veltra Amp"));

    auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    // The parsed tree is a temporary that lives until the end of this statement, long enough for
    // the load call.
    loaded->loadPatchXml (juce::parseXML (file).get(), true);
    ASSERT_EQ (loaded->floorModel->getNumModules(), 1);
    auto again = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (loaded->createPatchXml (true)->writeTo (again));
    // Compares the files as text, so a change in order, number format or spacing fails as much as
    // a changed value.
    EXPECT_EQ (again.loadFileAsString(), written);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto restored = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // The blob is judged by the patch it restores in a third processor, not by its own bytes.
    EXPECT_EQ (toText (*restored->createPatchXml (true)), toText (*source->createPatchXml (true)));

    file.deleteFile();
    again.deleteFile();
}
