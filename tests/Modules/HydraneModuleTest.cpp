// The Hydrane bass amp modules (ids 124, 125, 126): identity, the shared
// MODULESTATE form, reading stored states (each other's, a Veltra state and
// hand-edited values), and a floor and a main preset written, read and
// written again byte for byte.

#include "Modules/ModuleAmpHydraneModels.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Drops the XML header and puts everything on one line, so that a state can be compared as a
    // plain string with a literal such as defaultState, without line breaks or indentation getting
    // in the way.
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    }

    // A parse failure is recorded together with the text, but the test goes on and null is
    // returned. Callers use the result at once, so the text they pass has to be well formed.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto e = juce::parseXML (text);
        EXPECT_NE (e, nullptr) << text;
        return e;
    }

    // Wraps bare Value elements in a MODULESTATE root, because the reader is handed the first
    // Value and not the root. The tree is owned here and is gone after the call.
    void readState (ModuleModel& m, const juce::String& valuesXml, bool notify = false)
    {
        auto state = parse ("<MODULESTATE>" + valuesXml + "</MODULESTATE>");
        m.readModuleStateXml (state->getFirstChildElement(), nullptr, notify);
    }

    struct Identity
    {
        ModuleId id;
        const char* name;
        const char* description;
    };
    // Shared by the identity test and the state exchange test, so an id added here is checked for
    // its names, its defaults and its reading of a common state.
    const Identity identities[] = {
        { 124, "Hydrane Bass Amp Valve", "Tube flavored. Warm, mellow, slightly compressed." },
        { 125, "Hydrane Bass Amp Fet", "Solid-state powered. Thick, punchy, dynamic." },
        { 126, "Hydrane Bass Amp Drive", "Overdriven, from mild drive to gritty fuzz." },
    };

    // The order of the Value elements is the parameter order, from 0 for "OnBypass" to 14 for
    // "Oversampling". The tests below address parameters by these indexes, so moving an element
    // here means changing them too.
    const char* defaultState = "<MODULESTATE>"
                               "<Value property=\"OnBypass\" type=\"boolean\">true</Value>"
                               "<Value property=\"Gain\" type=\"number\">0.50000</Value>"
                               "<Value property=\"CompressorOn\" type=\"boolean\">false</Value>"
                               "<Value property=\"Compressor\" type=\"number\">0.50000</Value>"
                               "<Value property=\"Contour\" type=\"number\">0.50000</Value>"
                               "<Value property=\"LowBoostOn\" type=\"boolean\">false</Value>"
                               "<Value property=\"Low\" type=\"number\">0.50000</Value>"
                               "<Value property=\"MidLowFreq\" type=\"number\">0.50000</Value>"
                               "<Value property=\"MidLow\" type=\"number\">0.50000</Value>"
                               "<Value property=\"MidHighFreq\" type=\"number\">0.50000</Value>"
                               "<Value property=\"MidHigh\" type=\"number\">0.50000</Value>"
                               "<Value property=\"HighBoostOn\" type=\"boolean\">false</Value>"
                               "<Value property=\"High\" type=\"number\">0.50000</Value>"
                               "<Value property=\"OutputVolume\" type=\"number\">0.50000</Value>"
                               "<Value property=\"Oversampling\" type=\"number\">0</Value>"
                               "</MODULESTATE>";
}

TEST (HydraneModule, IdentityAndDefaultState)
{
    for (const auto& k : identities)
    {
        auto m = createModule (k.id);
        // Has to stop the test, since the lines below use the pointer.
        ASSERT_NE (m, nullptr) << k.id;
        EXPECT_STREQ (m->getName(), k.name);
        EXPECT_EQ (moduleNameForId (k.id), juce::String (k.name));
        EXPECT_EQ (m->getDescriptiveName(), juce::String (k.description));
        EXPECT_EQ (m->getFormat(), "Effect");
        EXPECT_EQ (m->getCategory(), "Amp");
        EXPECT_EQ (m->getVersion(), "1.0.0");
        EXPECT_EQ (m->getAvailableInputs(), 2);
        EXPECT_EQ (m->getAvailableOutputs(), 2);
        EXPECT_STREQ (createModuleByName (k.name)->getName(), k.name);
        ASSERT_EQ (m->getNumParameters(), 15);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ (m->getMacroIndex (i), 0);
        EXPECT_EQ (toText (*m->createModuleStateXml()), defaultState) << k.id;
        // The number of outputs follows the number of inputs: one in gives one out, two in give
        // two out.
        for (int count : { 1, 2 })
        {
            m->setNumInputsUsed (count);
            EXPECT_EQ (m->getNumOutputsUsed(), count);
        }
    }
    // The names alone would not show which class the factory built. The temporary module dies with
    // the statement, so its pointer is only compared with null.
    EXPECT_NE (dynamic_cast<ModuleAmpHydraneValveModel*> (createModule (124).get()), nullptr);
    EXPECT_NE (dynamic_cast<ModuleAmpHydraneFetModel*> (createModule (125).get()), nullptr);
    EXPECT_NE (dynamic_cast<ModuleAmpHydraneDriveModel*> (createModule (126).get()), nullptr);
}

// Switches write "true" only above 0.5; "Oversampling" writes its step.
TEST (HydraneModule, WrittenSwitchesAndSteps)
{
    ModuleAmpHydraneFetModel m;
    struct Case
    {
        int parameter;
        float value;
        const char* text;
    };
    // Switches are tried at exactly 0.5, which still counts as off. "Oversampling" has steps 0 to
    // 3, so 0.5 * 3 = 1.5 is written as 2 and 1/3 as 1. Other values are rounded to five decimals,
    // as 0.123456 to 0.12346.
    for (const auto& c : { Case { 2, 0.5f, "false" }, Case { 2, 0.51f, "true" }, Case { 5, 0.5f, "false" },
                           Case { 5, 1.0f, "true" }, Case { 11, 0.5f, "false" }, Case { 11, 0.9f, "true" },
                           Case { 0, 0.5f, "false" }, Case { 14, 0.5f, "2" }, Case { 14, 1.0f / 3.0f, "1" },
                           Case { 13, 0.123456f, "0.12346" }, Case { 7, 1.0f, "1.00000" } })
    {
        m.setParameter (c.parameter, c.value);
        // Finds the element by position, which works because the parameter index is also the child
        // index.
        EXPECT_EQ (m.createModuleStateXml()->getChildElement (c.parameter)->getAllSubText(), juce::String (c.text))
            << c.parameter << " " << c.value;
    }
}

// The three read each other's states in full; values outside their range
// are limited; a Veltra state gives "OnBypass", "Gain", "Low", "High" and
// "Oversampling" and its other keys are passed over.
TEST (HydraneModule, ReadsEachOthersStatesAndLimitsValues)
{
    ModuleAmpHydraneDriveModel source;
    // Cycles through 0.125, 0.375, 0.625 and 0.875, which five decimals hold exactly. Of the
    // switches, 2 and 11 come out on and 0 and 5 off, so both states are carried over. Parameter
    // 14 gets its top step, 3.
    for (int p = 0; p < 15; ++p)
        source.setParameter (p, p == 14 ? 1.0f : (float) (p % 4) / 4.0f + 0.125f);
    const auto written = toText (*source.createModuleStateXml());
    for (const auto& k : identities)
    {
        auto m = createModule (k.id);
        auto state = parse (written);
        m->readModuleStateXml (state->getFirstChildElement(), nullptr, false);
        EXPECT_EQ (toText (*m->createModuleStateXml()), written) << k.id;
    }

    ModuleAmpHydraneValveModel m;
    // Step 9 is limited to 3, stored as 3/3 = 1.0; 4 becomes 1 and -1 becomes 0. "True" with a
    // capital letter does not turn the switch on.
    readState (m, "<Value property=\"Oversampling\" type=\"number\">9</Value>"
                  "<Value property=\"Low\" type=\"number\">4</Value>"
                  "<Value property=\"High\" type=\"number\">-1</Value>"
                  "<Value property=\"CompressorOn\" type=\"boolean\">True</Value>");
    EXPECT_EQ (m.getParameter (14), 1.0f);
    EXPECT_EQ (m.getOversamplingExponent(), 3);
    EXPECT_EQ (m.getParameter (6), 1.0f);
    EXPECT_EQ (m.getParameter (12), 0.0f);
    EXPECT_EQ (m.getParameter (2), 0.0f);

    ModuleAmpHydraneFetModel f;
    // The keys without a counterpart hold 2 or 0.9, values that would stand out if they landed in
    // a parameter. "OnBypass" is false because its default is true, which shows that it was really
    // read.
    readState (f, "<Value property=\"OnBypass\" type=\"boolean\">false</Value>"
                  "<Value property=\"Channel\" type=\"number\">2</Value>"
                  "<Value property=\"Gain\" type=\"number\">0.10000</Value>"
                  "<Value property=\"Low\" type=\"number\">0.20000</Value>"
                  "<Value property=\"Mid\" type=\"number\">0.90000</Value>"
                  "<Value property=\"High\" type=\"number\">0.30000</Value>"
                  "<Value property=\"Presence\" type=\"number\">0.90000</Value>"
                  "<Value property=\"Master\" type=\"number\">0.90000</Value>"
                  "<Value property=\"Oversampling\" type=\"number\">2</Value>");
    // In parameter order: 0.5 and the 0.0 of the switches 2, 5 and 11 are untouched defaults, the
    // rest comes from the state. Step 2 of "Oversampling" reads back as 2/3.
    const float expected[] = { 0.0f, 0.1f, 0.0f, 0.5f, 0.5f, 0.0f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.3f, 0.5f, 2.0f / 3.0f };
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (f.getParameter (i), expected[i]) << i;
}

// A floor holding the three bass amps with every parameter, macro and live
// switch away from its default: written, read into a new floor and written
// again, the same bytes; the second floor sounds as the first.
TEST (HydraneModule, FloorRoundTripsByteForByte)
{
    FloorModel a;
    a.setSampleRate (48000.0f);
    a.setBlockSize (128, true);
    for (int n = 0; n < 3; ++n)
    {
        auto* m = a.addModule (0, 124 + n, nullptr);
        ASSERT_NE (m, nullptr);
        for (int p = 1; p <= 13; ++p)
            m->setParameter (p, (float) ((p + 3 * n) % 16) / 16.0f); // exact in five decimals
        // Replaces the loop's value, so it must come after it: "CompressorOn" is on in the middle
        // module only.
        m->setParameter (2, n == 1 ? 1.0f : 0.0f);
        // Gives the three modules the steps 0, 1 and 2.
        m->setParameter (14, (float) n / 3.0f);
        m->setMacroIndex (6, 9 + n);
        m->setLiveSwitch (n + 2, true);
    }
    a.setNumInputs (2);
    a.arrangeChannels();
    const auto first = toText (*a.createFloorXml (0));
    EXPECT_TRUE (first.contains ("MidHighFreq"));

    FloorModel b;
    b.setSampleRate (48000.0f);
    b.setBlockSize (128, true);
    // The parsed tree lives only until the end of this statement, so the comparison below rests on
    // what the floor took over from it.
    b.readFloorXml (*parse (first), nullptr);
    ASSERT_EQ (b.getNumModules(), 3);
    EXPECT_EQ (toText (*b.createFloorXml (0)), first);

    a.prepare();
    // Done only after the text was compared, so the match does not depend on these calls. Both
    // floors set inputs, arrange channels and prepare before they process.
    b.setNumInputs (2);
    b.arrangeChannels();
    b.prepare();
    // 512 samples are four times the block size of 128.
    std::vector<float> la (512), ra (512);
    for (size_t i = 0; i < la.size(); ++i)
        la[i] = ra[i] = 0.2f * (float) std::sin (0.02 * (double) i);
    // Copied before processing, since process works in place and both floors need the same input.
    std::vector<float> lb (la), rb (ra);
    a.process (la.data(), ra.data(), 512);
    b.process (lb.data(), rb.data(), 512);
    // Compared without tolerance: a parameter restored even slightly differently could show up
    // here.
    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
}

// A main preset with a bass amp written to a file, loaded into a new
// processor and written again: the same bytes; the host's state blob carries
// the same patch.
TEST (HydraneModule, PresetRoundTripsByteForByte)
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    auto source = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    auto* m = source->floorModel->addModule (0, 126, source->floorController.get());
    ASSERT_NE (m, nullptr);
    // Multiples of 1/32 fit in five decimals, so nothing is lost in the text. For p = 11, 33 % 32
    // = 1 gives 0.03125.
    for (int p = 1; p <= 13; ++p)
        m->setParameter (p, (float) (p * 3 % 32) / 32.0f);
    // The loop left 15/32 here, which counts as off; this turns "LowBoostOn" on, while switches 2
    // and 11 stay off.
    m->setParameter (5, 1.0f);
    m->setParameter (14, 2.0f / 3.0f);
    m->setMacroIndex (4, 3);

    auto file = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (source->createPatchXml (true)->writeTo (file));
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.contains ("Hydrane Bass Amp Drive"));

    auto loaded = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    loaded->loadPatchXml (juce::parseXML (file).get(), true);
    // Checked before the texts are compared, so that a patch loaded without its module stops the
    // test here.
    ASSERT_EQ (loaded->floorModel->getNumModules(), 1);
    auto again = juce::File::createTempFile ("hfdkp");
    ASSERT_TRUE (loaded->createPatchXml (true)->writeTo (again));
    EXPECT_EQ (again.loadFileAsString(), written);

    // The second route goes through the binary block in memory instead of a file, into a third
    // processor that has loaded nothing else.
    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto restored = std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (toText (*restored->createPatchXml (true)), toText (*source->createPatchXml (true)));

    file.deleteFile();
    again.deleteFile();
}
