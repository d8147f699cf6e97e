// The parameter rows of every module the catalogue builds: each parameter is
// described by its row (name, label, the choices of a choice), and the order
// the module writes its parameters in is the order its stored states hold
// them in, so presets written by earlier builds read the same.
//
// The stored order is taken from the module's stored preset
// (tests/fixtures/state/presets/<id>-<name>.hfdkp, see ModuleStoredStateTest):
// the FILTER of the module's kind at the top of its floor.

#include "Processor/Patch/XmlGuard.h"
#include "support/CatalogueModules.h"
#include "support/TestSources.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CatalogueModules;

    class ModuleParameterRows : public ::testing::TestWithParam<ModuleId>
    {
    };

    std::vector<std::string> valueNames (const juce::XmlElement* list)
    {
        std::vector<std::string> names;
        if (list != nullptr)
            for (auto* v : list->getChildWithTagNameIterator ("Value"))
                names.push_back (v->getStringAttribute ("property").toStdString());
        return names;
    }

    // The first FILTER (depth first) whose MODULEDESC names the kind.
    const juce::XmlElement* findFilter (const juce::XmlElement& root, const juce::String& kind)
    {
        if (root.hasTagName ("FILTER"))
            if (auto* desc = root.getChildByName ("MODULEDESC"); desc != nullptr && desc->getStringAttribute ("name") == kind)
                return &root;
        for (auto* child : root.getChildIterator())
            if (auto* found = findFilter (*child, kind))
                return found;
        return nullptr;
    }

    std::vector<std::string> tokens (const char* list)
    {
        std::vector<std::string> out;
        auto items = juce::StringArray::fromTokens (list, ",", "");
        items.trim();
        for (const auto& s : items)
            out.push_back (s.toStdString());
        return out;
    }

    TEST_P (ModuleParameterRows, EveryParameterHasALabelAndEveryChoiceItsChoices)
    {
        auto m = createModule (GetParam());
        ASSERT_NE (m, nullptr);

        std::set<std::string> names;
        for (int i = 0; i < m->getNumParameters(); ++i)
        {
            const auto* spec = m->getParameterSpec (i);
            ASSERT_NE (spec, nullptr) << "parameter " << i << " has no row";
            SCOPED_TRACE (spec->name);
            EXPECT_STREQ (m->getParameterName (i), spec->name);
            EXPECT_TRUE (names.insert (spec->name).second) << "two parameters of one name";
            EXPECT_FALSE (spec->label == nullptr || *spec->label == 0) << "no label";
            EXPECT_FALSE (spec->unit != nullptr && *spec->unit == 0) << "an empty unit (leave it out instead)";
            if (spec->kind == ParameterKind::choice)
            {
                ASSERT_GT (spec->steps, 0) << "a choice of one step";
                ASSERT_NE (spec->choices, nullptr) << "a choice without its choices";
                const auto items = tokens (spec->choices);
                EXPECT_EQ ((int) items.size(), spec->steps + 1) << spec->choices;
                for (const auto& item : items)
                    EXPECT_FALSE (item.empty()) << "an empty choice in " << spec->choices;
            }
            else
            {
                EXPECT_EQ (spec->choices, nullptr) << "choices on a parameter that is not a choice";
            }
            EXPECT_GE (spec->defaultValue, 0.0f);
            EXPECT_LE (spec->defaultValue, 1.0f);
        }
    }

    TEST_P (ModuleParameterRows, WrittenOrderIsTheStoredOrder)
    {
        const ModuleId id = GetParam();
        auto m = createModule (id);
        ASSERT_NE (m, nullptr);

        const auto file = TestSources::fixtures().getChildFile ("state/presets/" + std::to_string (id) + "-" + slug (id) + ".hfdkp");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        auto root = XmlGuard::parseFile (file, XmlGuard::patchLimits);
        ASSERT_NE (root, nullptr);
        const auto* stored = findFilter (*root, juce::String::fromUTF8 (m->getName()));
        ASSERT_NE (stored, nullptr) << "no FILTER of " << m->getName() << " in " << file.getFileName();

        // Every parameter is written exactly once, in the stored order.
        const auto state = m->createModuleStateXml();
        const auto written = valueNames (state.get());
        EXPECT_EQ (written, valueNames (stored->getChildByName ("MODULESTATE")));
        std::set<std::string> all;
        for (int i = 0; i < m->getNumParameters(); ++i)
            all.insert (m->getParameterName (i));
        EXPECT_EQ (std::set<std::string> (written.begin(), written.end()), all);
        EXPECT_EQ (written.size(), all.size());

        // The macro list is in index order.
        const auto macros = m->createMacroParameterIndexXml();
        std::vector<std::string> byIndex;
        for (int i = 0; i < m->getNumParameters(); ++i)
            byIndex.push_back (m->getParameterName (i));
        EXPECT_EQ (valueNames (macros.get()), byIndex);
        EXPECT_EQ (valueNames (stored->getChildByName ("MODULEMACROPARAMETERINDEX")), byIndex);
    }

    INSTANTIATE_TEST_SUITE_P (Catalogue, ModuleParameterRows, ::testing::ValuesIn (built()),
                              [] (const ::testing::TestParamInfo<ModuleId>& info) { return testName (info.param); });
}
