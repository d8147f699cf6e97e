#pragma once

// The Cabinet Modeler module (id 200): the cabinet modeller's engine
// (CabinetEngine) with its identity from its catalogue row. Its stored state
// is the 20 values in index order, each slot's names (cabinet, microphone)
// right after its on switch, read back with one build for all.

#include "Dsp/Cabinet/CabinetEngine.h"

#include <memory>

class ModuleCabinetStandardModel : public CabinetEngine
{
public:
    ModuleCabinetStandardModel();

    // ModuleModel
    std::unique_ptr<juce::XmlElement> createModuleStateXml() override;
    void readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener* listener, bool notify) override;
};
