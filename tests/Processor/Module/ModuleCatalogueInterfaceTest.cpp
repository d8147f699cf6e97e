/*
 * Checks the module catalogue and the factories that build modules from it, by id and by name.
 * Most tests walk all rows, so a new row is covered without new code, though the fixed totals must
 * then be raised by hand. Rows not yet built yield a placeholder, and so do unknown ids and names;
 * the tests pin what it remembers, writes back and outputs. For built kinds, the module's own
 * description and parameter tables are compared with what the catalogue promises.
 */
#include <gtest/gtest.h>

#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

#include <set>

TEST (ModuleCatalogue, HoldsTheNinetyThreeKindsInIdOrder)
{
    const auto& rows = ModuleCatalogue::entries();
    // An ASSERT, so a wrong total ends the test before the rows are looked at.
    ASSERT_EQ (rows.size(), 93u);

    // A set drops duplicates, so two rows sharing a name would make it smaller than the table.
    std::set<juce::String> names;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Strictly less, so a repeated id fails as well as a misplaced one.
        if (i > 0)
            EXPECT_LT (rows[i - 1].id, rows[i].id);
        names.insert (rows[i].displayName);
    }
    EXPECT_EQ (names.size(), rows.size()) << "display names are distinct";

    // Spot checks of the groups.
    const std::pair<int, const char*> checks[] = {
        { 100, "Lattora Amp I" },
        { 127, "Veltra Amp" },
        { 200, "Cabinet Modeler" },
        { 304, "Pro Overdrive" },
        { 405, "Bass Grindelo Distortion" },
        { 700, "T-Treble Booster" },
        { 1104, "HPLP Filter" },
        { 1903, "Lo-Fi Delay" },
        { 2005, "C-Spring Reverb" },
        { 2104, "Spoolix" },
        { 2105, "IRQuad" },
        { 2201, "Container" },
        { 9999, "Not Available" },
    };
    for (const auto& [id, name] : checks)
        EXPECT_EQ (moduleNameForId (id), name) << id;
}

TEST (ModuleCatalogue, BothWaysForEveryRow)
{
    for (const auto& row : ModuleCatalogue::entries())
    {
        const auto name = moduleNameForId (row.id);
        // The way back from name to id works because display names are distinct; with a shared
        // name, one of the two rows would get the wrong id.
        EXPECT_EQ (moduleIdForName (name), row.id) << name;

        auto module = createModule (row.id);
        ASSERT_NE (module, nullptr);
        if (ModuleCatalogue::isBuilt (row.id))
        {
            EXPECT_EQ (juce::String (module->getName()), name) << row.id;
        }
        else
        {
            // Not part of this build yet: a placeholder that keeps the kind's name.
            auto* placeholder = dynamic_cast<ModuleFxNotAvailableModel*> (module.get());
            ASSERT_NE (placeholder, nullptr) << row.id;
            EXPECT_STREQ (placeholder->getName(), "Not Available");
            // Row 9999 is the placeholder's own kind, and there the id is kept as text, as happens
            // for an id without a row. Other unbuilt rows keep their display name.
            EXPECT_EQ (placeholder->getOriginalModuleName(), row.id == 9999 ? juce::String ("9999") : name);
        }

        auto byName = createModuleByName (name);
        ASSERT_NE (byName, nullptr);
        EXPECT_STREQ (byName->getName(), module->getName());
    }
}

// Failed lookups answer with -1 or an empty string, while the factories still return a module, so
// a patch naming an unknown kind can be held.
TEST (ModuleCatalogue, UnknownIdsAndNames)
{
    EXPECT_EQ (moduleIdForName ("lattora amp i"), -1) << "names are case-sensitive";
    EXPECT_EQ (moduleIdForName ("Lattora Amp I "), -1) << "names are not trimmed";
    EXPECT_EQ (moduleIdForName (""), -1);
    EXPECT_EQ (moduleNameForId (128), "");
    EXPECT_EQ (moduleNameForId (-5), "");

    // Id 128 has no row, so there is no name to keep and the number itself becomes the original
    // name.
    auto byId = createModule (128);
    auto* p = dynamic_cast<ModuleFxNotAvailableModel*> (byId.get());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getOriginalModuleName(), "128");
    EXPECT_EQ (p->createFilterXml(), nullptr) << "a placeholder made by id writes nothing";

    auto byName = createModuleByName ("Mystery Pedal");
    auto* q = dynamic_cast<ModuleFxNotAvailableModel*> (byName.get());
    ASSERT_NE (q, nullptr);
    EXPECT_EQ (q->getOriginalModuleName(), "Mystery Pedal");
    EXPECT_STREQ (q->getName(), "Not Available");
}

TEST (NotAvailableModule, KeepsTheElementItWasReadFromAndOutputsSilence)
{
    // The element mixes known parts with an unknown attribute, nested custom content and an
    // escaped ampersand, so anything dropped or rewritten on the way shows up. The input and
    // output counts differ on purpose, to tell which one wins.
    const char* stored =
        "<FILTER columnId=\"4\" extra=\"kept\"><MODULEDESC name=\"Mystery Pedal\" descriptiveName=\"x\"/>"
        "<MODULEINOUT numInputsUsed=\"1\" numOutputsUsed=\"2\"/>"
        "<MODULELIVESWITCH liveSwitch1=\"true\"/><MODULEMACROPARAMETERINDEX><Value property=\"Drive\">3</Value>"
        "</MODULEMACROPARAMETERINDEX><MODULESTATE><Value property=\"Drive\" type=\"number\">0.75000</Value>"
        "<Text property=\"Path\" type=\"text\">a &amp; b</Text><Custom><Deep k=\"1\"/></Custom></MODULESTATE></FILTER>";
    auto element = juce::parseXML (stored);
    ASSERT_NE (element, nullptr);

    auto module = createModuleByName ("Mystery Pedal");
    module->readFilterXml (*element, nullptr);

    auto written = module->createFilterXml();
    ASSERT_NE (written, nullptr);
    // Passing false makes the order of attributes count too.
    EXPECT_TRUE (written->isEquivalentTo (element.get(), false));
    EXPECT_EQ (written->toString(), element->toString());

    // Inputs and outputs both end at the second count; live flags are not read.
    EXPECT_EQ (module->getNumInputsUsed(), 2);
    EXPECT_EQ (module->getNumOutputsUsed(), 2);
    EXPECT_FALSE (module->getLiveSwitch (0));

    // The samples start out nonzero, so silence has to be written; leaving the buffers alone would
    // fail.
    float l[3] = { 1, 2, 3 }, r[3] = { 4, 5, 6 };
    module->process (l, r, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (l[i] + r[i], 0.0f);

    // The two counts are tied together: setting the inputs to 1 moves the outputs from 2 to 1.
    module->setNumInputsUsed (1);
    EXPECT_EQ (module->getNumOutputsUsed(), 1);
}

// The row is the kind's one identity: a built module describes itself by it,
// and exactly the amps carry a default cabinet.
TEST (ModuleCatalogue, TheRowCarriesTheKindsIdentity)
{
    int amps = 0;
    for (const auto& row : ModuleCatalogue::entries())
    {
        SCOPED_TRACE (row.id);
        const bool amp = juce::String (row.category) == "Amp";
        EXPECT_EQ (ModuleCatalogue::isAmp (row.id), amp);
        // Checked in both directions: an amp without a cabinet fails, and so does another kind
        // that has one.
        EXPECT_EQ (row.defaultCabinet != nullptr, amp) << "an amp, and only an amp, brings its cabinet";
        if (amp)
        {
            ++amps;
            EXPECT_GT (row.replaceFamily, 0);
        }
        // Compares addresses, so rowOf must return a reference into the table and not a copy of
        // the row.
        EXPECT_EQ (&ModuleCatalogue::rowOf (row.id), &row);

        // An unbuilt row would give a placeholder, which does not describe itself by this row.
        if (! ModuleCatalogue::isBuilt (row.id))
            continue;
        auto module = createModule (row.id);
        auto desc = module->createModuleDescXml();
        ASSERT_NE (desc, nullptr);
        EXPECT_EQ (desc->getStringAttribute ("name"), row.displayName);
        // The description is decoded as UTF-8 because it may hold characters outside ASCII, which
        // a juce::String made directly from a char pointer does not expect.
        EXPECT_EQ (desc->getStringAttribute ("descriptiveName"), juce::String::fromUTF8 (row.description));
        EXPECT_EQ (desc->getStringAttribute ("category"), row.category);
        EXPECT_EQ (desc->getStringAttribute ("version"), row.version);
    }
    EXPECT_EQ (amps, 28);
}

// A panel shows a choice by its texts: where a table gives them, there is one
// per step.
TEST (ModuleCatalogue, ChoiceTextsNumberTheSteps)
{
    for (const auto& row : ModuleCatalogue::entries())
    {
        if (! ModuleCatalogue::isBuilt (row.id))
            continue;
        auto module = createModule (row.id);
        for (int p = 0; p < module->getNumParameters(); ++p)
        {
            const auto* spec = module->getParameterSpec (p);
            // A parameter may have no spec, and a spec may have no texts; both are allowed and
            // passed over.
            if (spec == nullptr || spec->choices == nullptr)
                continue;
            SCOPED_TRACE (juce::String (row.id) + " " + spec->name);
            EXPECT_EQ (spec->kind, ParameterKind::choice);
            // Positions are counted from 0 to steps, so there is one more text than steps: "a,b,c"
            // gives three texts and needs steps to be 2.
            EXPECT_EQ (juce::StringArray::fromTokens (spec->choices, ",", "").size(), spec->steps + 1);
        }
    }
}
