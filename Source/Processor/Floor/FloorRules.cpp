/*
 * Finds the amp that feeds a floor position, and builds the FILTER elements from which a default
 * cabinet or a replacing module is created. An id found by findAmpIdInColumn can be handed to
 * createDefaultCabinetXml, which reads the cabinet from that amp's catalogue row.
 * createReplacementFilterXml compares the catalogue families of the two ids, copies the old
 * element and, for graphic equalisers, renames its properties by position. Nothing is kept between
 * calls, and new trees belong to the caller.
 */
#include "Processor/Floor/FloorRules.h"
#include "Dsp/Effects/Equaliser/GraphicEqualiser.h"
#include "Processor/Floor/ModuleContainerModel.h"

namespace
{
    constexpr int graphicEqFamily = 18;
    constexpr int numGraphicEqNames = GraphicEqualiser::numEqualiserParameters;

    // The three equalisers' parameter rows, by id from 1000 (their names are
    // what a change of model renames the stored values to).
    const GraphicEqualiserModel* const graphicEqModels[3] = { &GraphicEqualiserModels::guitar, &GraphicEqualiserModels::bass,
                                                              &GraphicEqualiserModels::wide };

    int idOf (const ModuleModel& module) { return moduleIdForName (juce::String::fromUTF8 (module.getName())); }

    // The position counts child elements whatever their tag, so the children must stand in
    // parameter order for the names to fit their values.
    void renameProperties (juce::XmlElement* parent, ModuleId newId)
    {
        // A FILTER may lack the child asked for, in which case there is nothing to rename.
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
        // Column 0 lies ahead of the first module and column k + 1 just after module k, so no amp
        // can come before this position.
        if (floorId == 0 && column == 0)
            return -1;

        const auto& chain = mainFloor.getModules();
        if (chain.empty())
            return -1;

        int result = -1;
        // Counts as the floor table does: the first container's lines are 1 and 2, the second's 3
        // and 4.
        int nextLine = 1;

        // Walks one container line; true when the position was reached.
        auto walkLine = [&] (const FloorModel* line, int lineId) {
            // Stops before any module of this line is looked at, so the answer is an amp met
            // earlier, if there was one.
            if (floorId == lineId && column == 0)
                return true;
            if (line == nullptr)
                return false;
            const auto& lineModules = line->getModules();
            for (size_t k = 0; k < lineModules.size(); ++k)
            {
                const int id = idOf (*lineModules[k]);
                if (ModuleCatalogue::isAmp (id))
                    result = id;
                // Tested after the amp check, so the module at the position counts itself: column
                // 1 takes in module 0.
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
                // The second line is not walked once the first holds the position, or its amps
                // would replace the result.
                if (walkLine (container->getLine (0), nextLine) || walkLine (container->getLine (1), nextLine + 1))
                    return result;
                nextLine += 2;
            }
            else
            {
                const int id = idOf (module);
                if (ModuleCatalogue::isAmp (id))
                    result = id;
            }

            // A container's lines have been walked by now, so an amp inside it also feeds the main
            // positions after it.
            if (floorId == 0 && column == (int) i + 1)
                return result;
        }
        // Reached when the position does not exist, such as a column past the end; the last amp of
        // the whole walk is the answer.
        return result;
    }

    const char* defaultCabinetName (int ampId) noexcept
    {
        const auto* row = ModuleCatalogue::findById (ampId);
        return row != nullptr ? row->defaultCabinet : nullptr;
    }

    std::unique_ptr<juce::XmlElement> createDefaultCabinetXml (int ampId, int column)
    {
        const char* cabinet = defaultCabinetName (ampId);
        // Covers both an id without a catalogue row and a row without a cabinet.
        if (cabinet == nullptr)
            return nullptr;

        auto filter = std::make_unique<juce::XmlElement> ("FILTER");
        filter->setAttribute ("columnId", column);
        filter->createNewChildElement ("MODULEDESC")->setAttribute ("name", moduleNameForId (ModuleCatalogue::cabinetId));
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
        const auto* row = ModuleCatalogue::findById (id);
        return row != nullptr ? row->replaceFamily : 0;
    }

    const char* graphicEqParameterName (ModuleId id, int index) noexcept
    {
        // Both bounds protect the table lookup below, where id 1000 becomes entry 0 and 1002 entry
        // 2.
        if (id < 1000 || id > 1002 || index < 0 || index >= numGraphicEqNames)
            return "";
        return graphicEqModels[id - 1000]->parameters[index].name;
    }

    std::unique_ptr<juce::XmlElement> createReplacementFilterXml (const juce::XmlElement& oldFilter, ModuleId oldId,
                                                                  ModuleId newId)
    {
        const int family = moduleReplaceFamily (newId);
        // Two modules without a family would both give 0 and compare equal, hence the separate
        // test for 0.
        if (family == 0 || family != moduleReplaceFamily (oldId))
            return nullptr;

        // A deep copy, so the old module's element stays as it was.
        auto filter = std::make_unique<juce::XmlElement> (oldFilter);
        if (auto* desc = filter->getChildByName ("MODULEDESC"))
            desc->setAttribute ("name", moduleNameForId (newId));

        // The models name their parameters separately, so values carry over by place: going to
        // 1002, the third child takes the name of that model's parameter 2.
        if (family == graphicEqFamily)
        {
            renameProperties (filter->getChildByName ("MODULEMACROPARAMETERINDEX"), newId);
            renameProperties (filter->getChildByName ("MODULESTATE"), newId);
        }
        return filter;
    }
} // namespace FloorRules
