#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

ModuleFxNotAvailableModel::ModuleFxNotAvailableModel (const juce::String& keptModuleName)
    : keptName (keptModuleName)
{
    setIdentity (ModuleCatalogue::rowOf (ModuleCatalogue::notAvailableId));
    format = "Not Available";
    availableInputs = 2;
    availableOutputs = 2;
}

void ModuleFxNotAvailableModel::processStereo (float* left, float* right, int numSamples)
{
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);
}

void ModuleFxNotAvailableModel::processMono (float* samples, int numSamples)
{
    juce::FloatVectorOperations::clear (samples, numSamples);
}

std::unique_ptr<juce::XmlElement> ModuleFxNotAvailableModel::createFilterXml()
{
    if (storedFilter == nullptr)
    {
        // Made from an id. An id without a catalogue row writes nothing. A
        // listed kind whose class this build lacks still names its kind, so
        // saving the floor or recording it for undo and reading it back gives
        // the same placeholder in its place instead of dropping it.
        if (moduleIdForName (keptName) < 0)
            return nullptr;
        auto filter = std::make_unique<juce::XmlElement> ("FILTER");
        filter->setAttribute ("columnId", getColumnId());
        filter->createNewChildElement ("MODULEDESC")->setAttribute ("name", keptName);
        filter->addChildElement (createModuleInOutXml().release());
        return filter;
    }
    return std::make_unique<juce::XmlElement> (*storedFilter);
}

void ModuleFxNotAvailableModel::readFilterXml (const juce::XmlElement& filter, juce::ActionListener*)
{
    storedFilter = std::make_unique<juce::XmlElement> (filter);

    if (! filter.hasTagName ("FILTER"))
        return;

    for (auto* child : filter.getChildIterator())
    {
        if (child->hasTagName ("MODULEDESC"))
        {
            if (ModuleXml::attributeAt (*child, 0) != keptName)
                return;
        }
        else if (child->hasTagName ("MODULEINOUT"))
        {
            setNumInputsUsed (juce::jlimit (0, 2, ModuleXml::parseLeadingInt (ModuleXml::attributeAt (*child, 0))));
            setNumInputsUsed (juce::jlimit (0, 2, ModuleXml::parseLeadingInt (ModuleXml::attributeAt (*child, 1))));
        }
    }
}
