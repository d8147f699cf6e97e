/*
 * Checks how a module model turns its settings into XML and reads them back, along with the base
 * behaviour that does not depend on XML: macros, channel routing, resetting and limiting of
 * values. Most tests drive a TestTableModule, whose calls list logs hooks by name, so both the
 * order of calls and the resulting values can be compared. The XML tests go from exact output,
 * through a write-read-write trip, to damaged input. The value formatter and the integer parser
 * that this text form rests on also have table tests of their own.
 */
#include <gtest/gtest.h>

#include "Dsp/Base/ModuleModel.h"
#include "Processor/Module/ParameterlessModuleModel.h"
#include "support/TestModules.h"
#include "support/FileNamespace.h"

#include <cmath>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    // Leaves out the XML declaration but keeps the line breaks, which is enough for comparing two
    // outputs of the same writer.
    juce::String toText (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader());
    }

    // EXPECT_NE records a failure without ending the test, so a null pointer can still be
    // returned. Callers dereference the result at once, so the text passed in must be well-formed
    // XML, however odd its content.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        auto e = juce::parseXML (juce::String (text));
        EXPECT_NE (e, nullptr) << text;
        return e;
    }

    TEST (ModuleStateXml, WritesTheDocumentedLayout)
    {
        TestTableModule m;
        m.setColumnId (3);
        m.setNumInputsUsed (2);
        m.setNumOutputsUsed (2);
        // Switch indices count from 0 while the attributes count from 1: index 0 appears as
        // liveSwitch1 and index 7 as liveSwitch8.
        m.setLiveSwitch (0, true);
        m.setLiveSwitch (7, true);
        // Only Mode gets a macro; the other three entries are still written, with 0.
        m.setMacroIndex (1, 5);
        m.setParameter (0, 1.0f);
        m.setParameter (1, 0.5f);
        // The toggle is stored as a float and written as a word: 0.6 lies above one half, so
        // Bright becomes "true".
        m.setParameter (2, 0.6f);
        m.setParameter (3, 0.25f);
        // Text 0 is left alone, so the expected FilePath shows the module's initial text beside
        // the changed CabType.
        m.setText (1, "Green 4x12");

        // The single-line format adds no line breaks or indentation, so the result can be compared
        // with the joined literals below. Order of children and attributes counts too.
        const auto xml = m.createFilterXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
        const juce::String expected =
            "<FILTER columnId=\"3\">"
            "<MODULEDESC name=\"Test Module\" descriptiveName=\"A module for tests\" format=\"Effect\" category=\"Test\""
            " version=\"1.0.0\" availableInputs=\"2\" availableOutputs=\"2\"/>"
            "<MODULEINOUT numInputsUsed=\"2\" numOutputsUsed=\"2\"/>"
            "<MODULELIVESWITCH liveSwitch1=\"true\" liveSwitch2=\"false\" liveSwitch3=\"false\" liveSwitch4=\"false\""
            " liveSwitch5=\"false\" liveSwitch6=\"false\" liveSwitch7=\"false\" liveSwitch8=\"true\"/>"
            "<MODULEMACROPARAMETERINDEX>"
            "<Value property=\"Gain\">0</Value>"
            "<Value property=\"Mode\">5</Value>"
            "<Value property=\"Bright\">0</Value>"
            "<Value property=\"Channel\">0</Value>"
            "</MODULEMACROPARAMETERINDEX>"
            "<MODULESTATE>"
            "<Value property=\"Gain\" type=\"number\">1.00000</Value>"
            "<Value property=\"Mode\" type=\"number\">1</Value>"
            "<Value property=\"Bright\" type=\"boolean\">true</Value>"
            "<Value property=\"Channel\" type=\"number\">1</Value>"
            "<Text property=\"FilePath\" type=\"text\">Init.file</Text>"
            "<Text property=\"CabType\" type=\"text\">Green 4x12</Text>"
            "</MODULESTATE>"
            "</FILTER>";
        EXPECT_EQ (xml, expected);
    }

    // Compares text with text, not floats with floats, because writing rounds. A gain of 0.123456
    // is written with five decimals as 0.12346; reading that and writing it again must give the
    // same five decimals.
    TEST (ModuleStateXml, RoundTripsByteForByte)
    {
        TestTableModule a;
        a.setColumnId (7);
        a.setNumInputsUsed (2);
        a.setNumOutputsUsed (1);
        for (int s : { 1, 2, 6 })
            a.setLiveSwitch (s, true);
        a.setMacroIndex (0, 9);
        a.setMacroIndex (3, 20);
        a.setParameter (0, 0.123456f);
        a.setParameter (1, 1.0f);
        a.setParameter (3, 2.0f / 3.0f);
        // Backslashes, an ampersand and angle brackets make the text pass through XML escaping and
        // back.
        a.setText (0, "C:\\Presets\\x & <y>.hfdkcntr");

        const auto first = toText (*a.createFilterXml());

        // The log of this second module fills while it reads. The loop at the end calls rfind with
        // position 0, which can match only at the start of an entry, so it finds entries such as
        // "changed1" whatever their index.
        TestTableModule b;
        b.setColumnId (7); // the floor places the module; the column is not read back
        b.readFilterXml (*juce::parseXML (first), nullptr);
        const auto second = toText (*b.createFilterXml());
        EXPECT_EQ (first, second);

        // Reading applies values without notification (the floor prepares afterwards).
        for (const auto& c : b.calls)
            EXPECT_EQ (c.rfind ("changed", 0), std::string::npos) << c;
    }

    // A choice is written as its step number, the value times the step count, rounded. A toggle is
    // true only above 0.5, and a continuous value gets five decimals.
    TEST (ModuleStateXml, ValueFormatting)
    {
        const ParameterSpec continuous { "c", ParameterKind::continuous, 0, 0.3f };
        const ParameterSpec threeSteps { "s", ParameterKind::choice, 2, 0.0f };
        const ParameterSpec toggle { "t", ParameterKind::toggle, 0, 0.0f };
        const ParameterSpec fourSteps { "f", ParameterKind::choice, 3, 0.0f };

        struct Case
        {
            // A reference, so the four specs above must outlive the table.
            const ParameterSpec& spec;
            float value;
            const char* text;
        };
        // For the 1/6 row, precision decides the result: the float nearest 1/6 is slightly too
        // large, and tripled in double precision it would land just above 0.5 and round to 1
        // instead of 0.
        const Case cases[] = {
            { continuous, 1.0f, "1.00000" },
            { continuous, 0.25f, "0.25000" },
            { continuous, 0.5f, "0.50000" },
            { threeSteps, 0.5f, "1" },
            { threeSteps, 0.25f, "0" },      // 0.5 steps: half to even
            { threeSteps, 0.75f, "2" },      // 1.5 steps: half to even
            { fourSteps, 1.0f / 6.0f, "0" }, // the single-precision product is exactly 0.5, as the engines take it
            { fourSteps, 0.5f, "2" },        // 1.5 steps
            { toggle, 0.5f, "false" },
            { toggle, 0.51f, "true" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ModuleModel::formatParameterValue (c.spec, c.value), c.text) << c.value;

        // The way back divides by the step count: step 1 of 2 gives 0.5.
        EXPECT_FLOAT_EQ (ModuleModel::parseParameterValue (threeSteps, "1"), 0.5f);
    }

    // Hand-edited or damaged state: whatever can be read is read, every value ends
    // within its legal range, nothing crashes.
    TEST (ModuleStateXml, MalformedStateLoadsSafely)
    {
        struct Case
        {
            const char* description;
            const char* xml;
            // Expected values after reading. A module that took nothing from the XML shows 0.5,
            // 0.5, 0 and 0 here, with one input and one output, so those numbers mean "untouched"
            // in the rows below.
            float gain, mode, bright, channel;
            int inputs, outputs;
            bool scene0;
            int macro0;
        };

        // Limits differ by field: 99 inputs become 2 and -4 outputs become 0, but a macro index of
        // 77 ends as 0, not at an upper bound. Children are handled in document order, which is
        // why a gain of 0.9 placed before a foreign descriptor survives while the input counts
        // after it are not read.
        const Case cases[] = {
            { "not a FILTER", "<FLOOR><MODULEINOUT numInputsUsed=\"2\" numOutputsUsed=\"2\"/></FLOOR>",
              0.5f, 0.5f, 0.0f, 0.0f, 1, 1, false, 0 },
            { "another module's descriptor stops reading",
              "<FILTER columnId=\"0\"><MODULEDESC name=\"Other\"/><MODULEINOUT numInputsUsed=\"2\" numOutputsUsed=\"2\"/></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 1, 1, false, 0 },
            { "state before a foreign descriptor is applied, then reading stops",
              "<FILTER><MODULESTATE><Value property=\"Gain\">0.9</Value></MODULESTATE><MODULEDESC name=\"Other\"/>"
              "<MODULEINOUT numInputsUsed=\"2\" numOutputsUsed=\"2\"/></FILTER>",
              0.9f, 0.5f, 0.0f, 0.0f, 1, 1, false, 0 },
            { "missing attributes read as 0 and false",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULEINOUT/><MODULELIVESWITCH/></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 0, 0, false, 0 },
            { "attributes by position: renamed still counts",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULEINOUT a=\"2\" b=\"1\"/><MODULELIVESWITCH x=\"true\"/></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 2, 1, true, 0 },
            { "live switch is case-sensitive",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULELIVESWITCH liveSwitch1=\"True\"/></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 1, 1, false, 0 },
            { "out-of-range values are clamped",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULEINOUT numInputsUsed=\"99\" numOutputsUsed=\"-4\"/>"
              "<MODULEMACROPARAMETERINDEX><Value property=\"Gain\">77</Value></MODULEMACROPARAMETERINDEX>"
              "<MODULESTATE><Value property=\"Gain\">7.5</Value><Value property=\"Mode\">12</Value>"
              "<Value property=\"Channel\">-3</Value><Value property=\"Bright\">yes</Value></MODULESTATE></FILTER>",
              1.0f, 1.0f, 0.0f, 0.0f, 2, 0, false, 0 },
            { "NaN and infinity become the default",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULESTATE><Value property=\"Gain\">nan</Value>"
              "<Value property=\"Mode\">inf</Value></MODULESTATE></FILTER>",
              0.5f, 0.0f, 0.0f, 0.0f, 1, 1, false, 0 },
            { "huge integers saturate, then clamp",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULEINOUT numInputsUsed=\"99999999999999999999\" numOutputsUsed=\"2\"/>"
              "<MODULESTATE><Value property=\"Channel\">99999999999999999999999</Value></MODULESTATE></FILTER>",
              0.5f, 0.5f, 0.0f, 1.0f, 2, 2, false, 0 },
            { "unknown properties and children are skipped; later macro entries override",
              "<FILTER><MODULEDESC name=\"Test Module\"/><JUNK/><MODULEMACROPARAMETERINDEX><Value property=\"Nope\">3</Value>"
              "<Other property=\"Gain\">4</Other><Value property=\"Gain\">6</Value></MODULEMACROPARAMETERINDEX>"
              "<MODULESTATE><Value property=\"Nope\">0.1</Value><Value>0.2</Value></MODULESTATE></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 1, 1, false, 6 },
            { "text that does not begin with a number reads as 0",
              "<FILTER><MODULEDESC name=\"Test Module\"/><MODULEINOUT numInputsUsed=\"two\" numOutputsUsed=\" 2x\"/></FILTER>",
              0.5f, 0.5f, 0.0f, 0.0f, 0, 2, false, 0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.description);
            // A fresh module for each case, so that values read in one row cannot pass for results
            // of the next.
            TestTableModule m;
            // The parsed element is a temporary that lives until the end of this statement, long
            // enough for the read.
            m.readFilterXml (*parse (c.xml), nullptr);
            EXPECT_FLOAT_EQ (m.getParameter (0), c.gain);
            EXPECT_FLOAT_EQ (m.getParameter (1), c.mode);
            EXPECT_FLOAT_EQ (m.getParameter (2), c.bright);
            EXPECT_FLOAT_EQ (m.getParameter (3), c.channel);
            EXPECT_EQ (m.getNumInputsUsed(), c.inputs);
            EXPECT_EQ (m.getNumOutputsUsed(), c.outputs);
            EXPECT_EQ (m.getLiveSwitch (0), c.scene0);
            EXPECT_EQ (m.getMacroIndex (0), c.macro0);
        }
    }

    TEST (ModuleModelBase, MacroAppliesToAssignedParametersInOrder)
    {
        TestTableModule m;
        m.setMacroIndex (1, 5);
        m.setMacroIndex (3, 5);
        // Parameter 0 listens to a different macro, to show that macro 5 leaves it alone.
        m.setMacroIndex (0, 6);
        // Drops anything logged during construction and setup, so the comparison sees only what
        // applyMacro does.
        m.calls.clear();

        m.applyMacro (5, 0.7f);

        // Each parameter is set and then announced before the next one is touched, in table order.
        EXPECT_EQ (m.calls, (std::vector<std::string> { "set1", "changed1", "set3", "changed3" }));
        // The raw 0.7 is kept although Mode is a choice; rounding to a step happens when the value
        // is written as text.
        EXPECT_FLOAT_EQ (m.getParameter (1), 0.7f);
        EXPECT_FLOAT_EQ (m.getParameter (3), 0.7f);
        EXPECT_FLOAT_EQ (m.getParameter (0), 0.5f);
    }

    TEST (ModuleModelBase, ModuleWithoutParameters)
    {
        ParameterlessModuleModel m;
        // With no table, index 0 is out of range and gives -1, distinct from the 0 of an existing
        // parameter without a macro.
        EXPECT_EQ (m.getMacroIndex (0), -1);
        auto macros = m.createMacroParameterIndexXml();
        EXPECT_EQ (macros->getNumChildElements(), 0);
        EXPECT_STREQ (m.getName(), "ModuleModel");
    }

    TEST (ModuleModelBase, MonoProcessingCopiesLeftToRight)
    {
        TestTableModule m;
        // The right channel starts at 9 so that a missing copy would show.
        float l[4] = { 1, 2, 3, 4 }, r[4] = { 9, 9, 9, 9 };

        m.setNumInputsUsed (1);
        m.process (l, r, 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ (l[i], 2.0f * (float) (i + 1));
            EXPECT_FLOAT_EQ (r[i], l[i]);
        }

        // The buffers carry on from the mono pass, so both channels start at 2 in the first
        // sample. Left doubles to 4 while right becomes 6, which shows that right is now processed
        // on its own and not overwritten by left.
        m.setNumInputsUsed (2);
        m.process (l, r, 4);
        EXPECT_FLOAT_EQ (l[0], 4.0f);
        EXPECT_FLOAT_EQ (r[0], 6.0f);

        m.setNumInputsUsed (0); // any other count leaves the buffers alone
        m.process (l, r, 4);
        EXPECT_FLOAT_EQ (l[0], 4.0f);
        EXPECT_FLOAT_EQ (r[0], 6.0f);
    }

    // The order matters: initialising first would let the clearing wipe what it had just set up. A
    // plain clear must not initialise at all.
    TEST (ModuleModelBase, ResetClearsBeforeInitialising)
    {
        TestTableModule m;
        m.calls.clear();
        m.reset();
        EXPECT_EQ (m.calls, (std::vector<std::string> { "clearState", "initialise" }));
        m.calls.clear();
        m.clear();
        EXPECT_EQ (m.calls, (std::vector<std::string> { "clearState" }));
    }

    TEST (ModuleModelBase, SetParameterRejectsNonFiniteValues)
    {
        TestTableModule m;
        m.setParameter (0, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ (m.getParameter (0), 0.5f);
        m.setParameter (0, std::numeric_limits<float>::infinity());
        EXPECT_FLOAT_EQ (m.getParameter (0), 0.5f);
        // A finite value is limited to the range instead of giving the default, so -3 ends at 0
        // and not at 0.5.
        m.setParameter (0, -3.0f);
        EXPECT_FLOAT_EQ (m.getParameter (0), 0.0f);
    }

    TEST (ModuleXmlHelpers, ParseLeadingInt)
    {
        struct Case
        {
            const char* text;
            int value;
        };
        // Leading spaces and one sign are accepted, then digits up to the first other character:
        // "12abc" gives 12. Without any digit the result is 0, and a number too large for int
        // stops at the nearest limit instead of wrapping round.
        const Case cases[] = {
            { "42", 42 },
            { "-7", -7 },
            { "+3", 3 },
            { "12abc", 12 },
            { "abc", 0 },
            { "", 0 },
            { "  5", 5 },
            { "99999999999999999999", std::numeric_limits<int>::max() },
            { "-99999999999999999999", std::numeric_limits<int>::min() },
            { "-", 0 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (ModuleXml::parseLeadingInt (c.text), c.value) << c.text;
    }
} // namespace
