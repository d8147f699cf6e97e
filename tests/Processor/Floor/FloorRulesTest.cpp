/*
 * Checks the rules that tie modules on a floor together: which amp feeds a position, which cabinet
 * settings an amp gets by default, and which modules can take over another's settings. The lookup
 * tests build a small floor and query it by floor and column, while the cabinet and replacement
 * tests compare the XML the rules produce. One test goes full circle, from a live module to its
 * XML, through the rules and back into the floor. Each test makes its own floor or XML, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Floor/FloorRules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "support/FileNamespace.h"

namespace FDEK_FILE_NAMESPACE
{
    // The factory is set in the constructor so that tests can add modules by id straight away.
    struct RulesFloor : FloorModel
    {
        RulesFloor() { setModuleFactory (FloorTest::factory()); }
    };

    // The search runs to the left from the given column and leaves out the column itself. With
    // 107, 304 and 112 in columns 0 to 2, column 2 skips 304, which is no amp, and finds 107,
    // while column 3 finds 112. Column 0 has nothing before it and gives -1. A column past the
    // end, such as 9, acts like the end of the floor.
    TEST (FloorRules, FeedingAmpOnTheMainFloor)
    {
        RulesFloor floor;
        EXPECT_EQ (FloorRules::findAmpIdInColumn (floor, 0, 1), -1); // empty floor
        floor.addModule (0, 107, nullptr);
        floor.addModule (0, 304, nullptr);
        floor.addModule (0, 112, nullptr);

        const std::pair<int, int> cases[] = { { 3, 112 }, { 2, 107 }, { 1, 107 }, { 0, -1 }, { 9, 112 } };
        for (auto [column, expected] : cases)
            EXPECT_EQ (FloorRules::findAmpIdInColumn (floor, 0, column), expected) << column;
    }

    TEST (FloorRules, FeedingAmpThroughContainerLines)
    {
        RulesFloor floor;
        floor.addModule (0, 100, nullptr);
        floor.addModule (0, ModuleCatalogue::containerId, nullptr); // lines 1 and 2
        floor.addModule (0, 127, nullptr);
        floor.addModule (1, 121, nullptr);
        floor.addModule (1, 1900, nullptr);

        struct Case
        {
            int floorId, column, expected;
        };
        const Case cases[] = {
            { 0, 2, 121 }, // after the container: its line 0's amp
            { 2, 0, 121 }, // start of line 1: line 0 counts whatever the arrangement
            { 1, 0, 100 }, // start of line 0: the amp before the container
            { 1, 1, 121 },
            { 0, 1, 100 }, // just before the container: amps after the position never count
            { 0, 3, 127 },
            { 5, 0, 127 }, // no such line: the whole floor is walked
        };
        for (const auto& c : cases)
            EXPECT_EQ (FloorRules::findAmpIdInColumn (floor, c.floorId, c.column), c.expected)
                << c.floorId << "," << c.column;
    }

    TEST (FloorRules, DefaultCabinetForEveryAmp)
    {
        // Indexed by amp id minus 100, so the order matters: amp 103 reads entry 3, "2x12 - Black
        // Tolex".
        const char* expected[] = {
            "4x12 - Standard British",
            "4x12 - Modern US",
            "4x12 - Metal US",
            "2x12 - Black Tolex",
            "1 x 8 - Cloth Grill",
            "1x12 - Red Tolex",
            "4x12 - Classic British",
            "4x12 - Reissue British",
            "4x12 - Lead British",
            "2x12 - Black Twin",
            "4x10 - Tweed Bass",
            "1x12 - Hot-Rodded",
            "2x12 - Dual Rocker",
            "2x12 - Metal Rocker",
            "4x12 - Heavy Duty",
            "2x12 - AC Tone",
            "2x12 - Full Range",
            "2x12 - NT Tone",
            "2x12 - Hybrid",
            "4x12 - Closed Back",
            "4x12 - Half Back",
            "4x12 - Heavy Fifty",
            "2x12 - Combo Fifty",
            "2x12 - Oversized Fifty",
            "8x10 - Classic USA (Bass)",
            "1x12 - German (Bass)",
            "4x10 - California (Bass)",
            "4x12 - Vintage British",
        };
        // Ids 100 to 127 make 28 entries. A lost entry would let the loop below read past the end
        // of the table, and a missing comma would silently join two names; both change the count
        // and stop the build.
        static_assert (std::size (expected) == 28);

        for (int amp = 100; amp <= 127; ++amp)
        {
            auto xml = FloorRules::createDefaultCabinetXml (amp, 4);
            // Ends the test on null, because the next line dereferences the pointer.
            ASSERT_NE (xml, nullptr) << amp;
            // Without header and line breaks the whole element can be compared as one string,
            // which also pins the order of children and attributes.
            const juce::String text = xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
            const juce::String want = juce::String ("<FILTER columnId=\"4\"><MODULEDESC name=\"Cabinet Modeler\"/><MODULESTATE>")
                                      + "<Value property=\"CabOnA\" type=\"boolean\">true</Value>"
                                      + "<Text property=\"CabTypeA\" type=\"text\">" + expected[amp - 100] + "</Text>"
                                      + "<Text property=\"MicTypeA\" type=\"text\">Dynamic 57</Text>"
                                      + "<Value property=\"CabOnB\" type=\"boolean\">false</Value>"
                                      + "<Text property=\"CabTypeB\" type=\"text\"/>"
                                      + "<Text property=\"MicTypeB\" type=\"text\"/>"
                                      + "</MODULESTATE></FILTER>";
            EXPECT_EQ (text, want) << amp;
        }
        // Includes the ids directly on either side of the amp range, 99 and 128, to catch an
        // off-by-one at its edges.
        for (int notAmp : { 99, 128, -1, 200, 2201 })
            EXPECT_EQ (FloorRules::createDefaultCabinetXml (notAmp, 4), nullptr) << notAmp;
    }

    TEST (FloorRules, ReplacementFamilies)
    {
        struct Case
        {
            int from, to;
            bool carries;
        };
        // Sharing the same hundred is not enough: 404 goes to 400 but 405 does not, and 102 does
        // not go to 103. Some ids, such as 900 and 2201, cannot even replace themselves.
        const Case cases[] = {
            { 100, 102, true },
            { 102, 103, false },
            { 106, 108, true },
            { 124, 126, true },
            { 127, 127, true },
            { 126, 127, false },
            { 200, 200, true },
            { 304, 300, true },
            { 304, 400, false },
            { 405, 400, false },
            { 404, 400, true },
            { 500, 504, true },
            { 600, 601, false },
            { 700, 700, true },
            { 800, 802, true },
            { 900, 900, false },
            { 1000, 1001, true },
            { 1100, 1103, true },
            { 1104, 1100, false },
            { 1200, 1202, true },
            { 1302, 1300, true },
            { 1400, 1401, true },
            { 1502, 1500, true },
            { 1800, 1801, false },
            { 1900, 1904, true },
            { 2000, 2005, true },
            { 2100, 2101, false },
            { 2201, 2201, false },
            { 9999, 9999, false },
            { 4242, 4242, false },
        };
        const juce::String filter = "<FILTER columnId=\"2\"><MODULEDESC name=\"x\"/><MODULESTATE/></FILTER>";
        for (const auto& c : cases)
        {
            // The check for a family above zero is needed because two modules without a family
            // would otherwise compare as equal and seem replaceable.
            EXPECT_EQ (FloorRules::moduleReplaceFamily (c.from) > 0
                           && FloorRules::moduleReplaceFamily (c.from) == FloorRules::moduleReplaceFamily (c.to),
                       c.carries)
                << c.from << " -> " << c.to;
            // The source filter is named "x" throughout, so the outcome must follow from the two
            // ids and not from the name in the XML.
            auto replacement = FloorRules::createReplacementFilterXml (*juce::parseXML (filter), c.from, c.to);
            EXPECT_EQ (replacement != nullptr, c.carries) << c.from << " -> " << c.to;
            if (replacement != nullptr)
                EXPECT_EQ (replacement->getChildByName ("MODULEDESC")->getStringAttribute ("name"), moduleNameForId (c.to));
        }
    }

    TEST (FloorRules, ReplacingCarriesSharedSettingsOver)
    {
        RulesFloor floor;
        // Puts the module under test in column 1, so a replacement that hit the wrong column would
        // show.
        floor.addModule (0, 1900, nullptr);
        auto* old = floor.addModule (0, 304, nullptr);
        old->setParameter (1, 0.8f);
        old->setParameter (2, 1.0f);
        old->setLiveSwitch (2, true);
        old->setMacroIndex (1, 9);

        // The filter is taken from the old module before the swap, since it is what carries
        // parameters, live switches and macro indices to the new one.
        auto filter = FloorRules::createReplacementFilterXml (*old->createFilterXml(), 304, 300);
        ASSERT_NE (filter, nullptr);
        auto* replaced = floor.replaceModuleFromXml (0, 1, 300, *filter, nullptr);
        EXPECT_STREQ (replaced->getName(), "Blues Overdrive");
        EXPECT_EQ (floor.getModule (1), replaced);
        EXPECT_FLOAT_EQ (replaced->getParameter (1), 0.8f);
        EXPECT_FLOAT_EQ (replaced->getParameter (2), 1.0f);
        EXPECT_TRUE (replaced->getLiveSwitch (2));
        EXPECT_EQ (replaced->getMacroIndex (1), 9);
        // The replaced module is expected in the trash, not just dropped from the floor.
        EXPECT_EQ (floor.getNumTrashedModules(), 1);
    }

    TEST (FloorRules, GraphicEqualiserBandsCarryOverByPosition)
    {
        EXPECT_STREQ (FloorRules::graphicEqParameterName (1000, 5), "FreqLevel1.6k");
        EXPECT_STREQ (FloorRules::graphicEqParameterName (1002, 7), "FreqLevel10k");
        // Index 9 is one past the last setting, as index 8 is "Level". A bad index or id must give
        // an empty string and not null, which EXPECT_STREQ tells apart.
        EXPECT_STREQ (FloorRules::graphicEqParameterName (1001, 9), "");
        EXPECT_STREQ (FloorRules::graphicEqParameterName (1003, 0), "");
        EXPECT_STREQ (FloorRules::graphicEqParameterName (1000, -1), "");

        juce::String state, macros;
        // Every setting gets its own value, so a mix-up in position shows: index 1 holds 0.20000
        // with macro 1, and index 4 holds 0.50000 with macro 4.
        for (int i = 0; i < 9; ++i)
        {
            const juce::String property = FloorRules::graphicEqParameterName (1000, i);
            state += "<Value property=\"" + property + "\" type=\"number\">0." + juce::String (i + 1) + "0000</Value>";
            macros += "<Value property=\"" + property + "\">" + juce::String (i) + "</Value>";
        }
        // The extra attribute after the name lets the test see whether rewriting the name moves it
        // from first place.
        auto old = juce::parseXML ("<FILTER columnId=\"0\"><MODULEDESC name=\"Guitar Graphic Equalizer\" a=\"1\"/>"
                                   "<MODULEMACROPARAMETERINDEX>"
                                   + macros + "</MODULEMACROPARAMETERINDEX>"
                                              "<MODULESTATE>"
                                   + state + "</MODULESTATE></FILTER>");
        auto renamed = FloorRules::createReplacementFilterXml (*old, 1000, 1001);
        ASSERT_NE (renamed, nullptr);
        EXPECT_EQ (renamed->getChildByName ("MODULEDESC")->getStringAttribute ("name"), "Bass Graphic Equalizer");
        EXPECT_EQ (renamed->getChildByName ("MODULEDESC")->getAttributeName (0), "name");
        auto* newState = renamed->getChildByName ("MODULESTATE");
        // Index 1 now has the name that 1001 uses at that position, while its value stays the one
        // written for index 1.
        EXPECT_EQ (newState->getChildElement (1)->getStringAttribute ("property"), "FreqLevel62");
        EXPECT_EQ (newState->getChildElement (1)->getAllSubText(), "0.20000");
        EXPECT_EQ (newState->getChildElement (8)->getStringAttribute ("property"), "Level");
        // Renaming must change the attribute in place, so "property" still comes before "type".
        EXPECT_EQ (newState->getChildElement (1)->getAttributeName (0), "property");
        // Macro assignments are keyed by the same property names, so they have to be renamed along
        // with the state or they would point to settings the new module lacks.
        auto* newMacros = renamed->getChildByName ("MODULEMACROPARAMETERINDEX");
        EXPECT_EQ (newMacros->getChildElement (4)->getStringAttribute ("property"), "FreqLevel500");
        EXPECT_EQ (newMacros->getChildElement (4)->getAllSubText(), "4");

        // Outside the equaliser family nothing is renamed.
        auto drive = juce::parseXML ("<FILTER><MODULEDESC name=\"Pro Overdrive\"/><MODULESTATE><Value property=\"Drive\">0.1</Value></MODULESTATE></FILTER>");
        auto same = FloorRules::createReplacementFilterXml (*drive, 304, 303);
        EXPECT_EQ (same->getChildByName ("MODULESTATE")->getChildElement (0)->getStringAttribute ("property"), "Drive");
    }
} // namespace
