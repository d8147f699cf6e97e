#include "Processor/Floor/FloorRules.h"
#include "Processor/Floor/ModuleContainerModel.h"

namespace
{
constexpr int firstAmpId = 100;
constexpr int lastAmpId = 127;

const char* const cabinetByAmp[lastAmpId - firstAmpId + 1] = {
    "4x12 - Standard British",   // 100 Lattora Amp I
    "4x12 - Modern US",          // 101 Lattora Amp II
    "4x12 - Metal US",           // 102 Lattora Amp III
    "2x12 - Black Tolex",        // 103 Cinnabrix Amp A
    "1 x 8 - Cloth Grill",       // 104 Cinnabrix Amp B
    "1x12 - Red Tolex",          // 105 Cinnabrix Amp C
    "4x12 - Classic British",    // 106 Brandole Amp A
    "4x12 - Reissue British",    // 107 Brandole Amp B
    "4x12 - Lead British",       // 108 Brandole Amp C
    "2x12 - Black Twin",         // 109 Pistrel Amp A
    "4x10 - Tweed Bass",         // 110 Pistrel Amp B
    "1x12 - Hot-Rodded",         // 111 Pistrel Amp C
    "2x12 - Dual Rocker",        // 112 Glaivor Amp A
    "2x12 - Metal Rocker",       // 113 Glaivor Amp B
    "4x12 - Heavy Duty",         // 114 Glaivor Amp C
    "2x12 - AC Tone",            // 115 Tollwick Amp A
    "2x12 - Full Range",         // 116 Tollwick Amp B
    "2x12 - NT Tone",            // 117 Tollwick Amp C
    "2x12 - Hybrid",             // 118 Diodrum Amp A
    "4x12 - Closed Back",        // 119 Diodrum Amp B
    "4x12 - Half Back",          // 120 Diodrum Amp C
    "4x12 - Heavy Fifty",        // 121 Tressa Amp A
    "2x12 - Combo Fifty",        // 122 Tressa Amp B
    "2x12 - Oversized Fifty",    // 123 Tressa Amp C
    "8x10 - Classic USA (Bass)", // 124 Hydrane Bass Amp Valve
    "1x12 - German (Bass)",      // 125 Hydrane Bass Amp Fet
    "4x10 - California (Bass)",  // 126 Hydrane Bass Amp Drive
    "4x12 - Vintage British",    // 127 Veltra Amp
};

struct FamilyRange
{
    int first, last, family;
};

const FamilyRange families[] = {
    { 100, 102, 1 },   { 103, 105, 2 },   { 106, 108, 3 },   { 109, 111, 4 },   { 112, 114, 5 },
    { 115, 117, 6 },   { 118, 120, 7 },   { 121, 123, 8 },   { 124, 126, 9 },   { 127, 127, 10 },
    { 200, 200, 11 },  { 300, 304, 12 },  { 400, 404, 13 },  { 500, 504, 14 },  { 700, 700, 16 },
    { 800, 802, 17 },  { 1000, 1002, 18 }, { 1100, 1103, 19 }, { 1200, 1202, 20 }, { 1300, 1302, 21 },
    { 1400, 1402, 22 }, { 1500, 1502, 23 }, { 1900, 1904, 25 }, { 2000, 2005, 26 },
};

constexpr int graphicEqFamily = 18;
constexpr int numGraphicEqNames = 9;

const char* const graphicEqNames[3][numGraphicEqNames] = {
    { "OnBypass", "FreqLevel100", "FreqLevel200", "FreqLevel400", "FreqLevel800", "FreqLevel1.6k", "FreqLevel3.2k",
      "FreqLevel6.4k", "Level" },
    { "OnBypass", "FreqLevel62", "FreqLevel125", "FreqLevel250", "FreqLevel500", "FreqLevel1k", "FreqLevel2k",
      "FreqLevel4k", "Level" },
    { "OnBypass", "FreqLevel50", "FreqLevel120", "FreqLevel400", "FreqLevel500", "FreqLevel800", "FreqLevel4.5k",
      "FreqLevel10k", "Level" },
};

bool isAmpId (int id) noexcept { return id >= firstAmpId && id <= lastAmpId; }

int idOf (const ModuleModel& module) { return moduleIdForName (juce::String::fromUTF8 (module.getName())); }

void renameProperties (juce::XmlElement* parent, ModuleId newId)
{
    if (parent == nullptr)
        return;
    int position = 0;
    for (auto* child : parent->getChildIterator())
        child->setAttribute ("property", FloorRules::graphicEqParameterName (newId, position++));
}
} // namespace

namespace FloorRules
{
int findAmpIdInColumn (const FloorModel& mainFloor, int floorId, int column)
{
    if (floorId == 0 && column == 0)
        return -1;

    const auto& chain = mainFloor.getModules();
    if (chain.empty())
        return -1;

    int result = -1;
    int nextLine = 1;

    // Walks one container line; true when the position was reached.
    auto walkLine = [&] (const FloorModel* line, int lineId) {
        if (floorId == lineId && column == 0)
            return true;
        if (line == nullptr)
            return false;
        const auto& lineModules = line->getModules();
        for (size_t k = 0; k < lineModules.size(); ++k)
        {
            const int id = idOf (*lineModules[k]);
            if (isAmpId (id))
                result = id;
            if (floorId == lineId && column == (int) k + 1)
                return true;
        }
        return false;
    };

    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ModuleModel& module = *chain[i];
        if (auto* container = dynamic_cast<const ModuleContainerModel*> (&module))
        {
            if (walkLine (container->getLine (0), nextLine) || walkLine (container->getLine (1), nextLine + 1))
                return result;
            nextLine += 2;
        }
        else
        {
            const int id = idOf (module);
            if (isAmpId (id))
                result = id;
        }

        if (floorId == 0 && column == (int) i + 1)
            return result;
    }
    return result;
}

const char* defaultCabinetName (int ampId) noexcept
{
    return isAmpId (ampId) ? cabinetByAmp[ampId - firstAmpId] : nullptr;
}

std::unique_ptr<juce::XmlElement> createDefaultCabinetXml (int ampId, int column)
{
    const char* cabinet = defaultCabinetName (ampId);
    if (cabinet == nullptr)
        return nullptr;

    auto filter = std::make_unique<juce::XmlElement> ("FILTER");
    filter->setAttribute ("columnId", column);
    filter->createNewChildElement ("MODULEDESC")->setAttribute ("name", "Cabinet Modeler");
    auto* state = filter->createNewChildElement ("MODULESTATE");

    auto add = [state] (const char* tag, const char* property, const char* type, const char* text) {
        auto* e = state->createNewChildElement (tag);
        e->setAttribute ("property", property);
        e->setAttribute ("type", type);
        if (*text != 0)
            e->addTextElement (juce::String::fromUTF8 (text));
    };
    add ("Value", "CabOnA", "boolean", "true");
    add ("Text", "CabTypeA", "text", cabinet);
    add ("Text", "MicTypeA", "text", "Dynamic 57");
    add ("Value", "CabOnB", "boolean", "false");
    add ("Text", "CabTypeB", "text", "");
    add ("Text", "MicTypeB", "text", "");
    return filter;
}

int moduleReplaceFamily (ModuleId id) noexcept
{
    for (const auto& range : families)
        if (id >= range.first && id <= range.last)
            return range.family;
    return 0;
}

const char* graphicEqParameterName (ModuleId id, int index) noexcept
{
    if (id < 1000 || id > 1002 || index < 0 || index >= numGraphicEqNames)
        return "";
    return graphicEqNames[id - 1000][index];
}

std::unique_ptr<juce::XmlElement> createReplacementFilterXml (const juce::XmlElement& oldFilter, ModuleId oldId,
                                                              ModuleId newId)
{
    const int family = moduleReplaceFamily (newId);
    if (family == 0 || family != moduleReplaceFamily (oldId))
        return nullptr;

    auto filter = std::make_unique<juce::XmlElement> (oldFilter);
    if (auto* desc = filter->getChildByName ("MODULEDESC"))
        desc->setAttribute ("name", moduleNameForId (newId));

    if (family == graphicEqFamily)
    {
        renameProperties (filter->getChildByName ("MODULEMACROPARAMETERINDEX"), newId);
        renameProperties (filter->getChildByName ("MODULESTATE"), newId);
    }
    return filter;
}
} // namespace FloorRules
