/*
 * Restores the pitch shifter from a stored FILTER element and defines the builders of both pitch
 * models. The XML is only inspected for its version first; the ordinary family reading then runs,
 * and the link correction comes last.
 */
#include "Modules/ModuleFxPitchModels.h"
#include "Modules/ModuleFxPitchBuilders.h"

bool ModuleFxBendrooPitchShifterModel::needsLinkMigration (const juce::XmlElement& filter,
                                                           const juce::String& moduleName)
{
    if (! filter.hasTagName ("FILTER"))
        return false;
    // The version starts as this model's own and follows the reader's walk:
    // a MODULEDESC of another module ends the reading before any state.
    juce::String version = "1.0.1";
    // Each MODULESTATE sets this afresh, so descriptions and states in the order 1.0.0, state,
    // 1.0.1, state end as false.
    bool migrate = false;
    for (auto* child : filter.getChildIterator())
    {
        if (child->hasTagName ("MODULEDESC"))
        {
            if (ModuleXml::attributeAt (*child, 0) != moduleName)
                break;
            version = child->getStringAttribute ("version", juce::String());
        }
        else if (child->hasTagName ("MODULESTATE"))
            migrate = version == "1.0.0";
    }
    return migrate;
}

void ModuleFxBendrooPitchShifterModel::readFilterXml (const juce::XmlElement& filter, juce::ActionListener* listener)
{
    const bool migrate = needsLinkMigration (filter, juce::String::fromUTF8 (getName()));
    // Must come before the correction, as reading the stored LinkOn would overwrite it.
    EffectModuleModel::readFilterXml (filter, listener);
    if (migrate)
        setParameter (linkOn, 1.0f);
}

FDEK_FX_PITCH_MODULES (FDEK_DEFINE_MODULE_BUILDER)
