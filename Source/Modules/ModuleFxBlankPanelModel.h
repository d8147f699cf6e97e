#pragma once

// The Blank Panel (id 2103): a spacer on the floor. No engine, no parameters,
// no macro table; it stores an empty MODULESTATE, reads nothing, and the audio
// passes unchanged (ModuleModel's process: a mono input is copied to the
// right channel).

#include "Processor/Module/ModuleCatalogue.h"

class ModuleFxBlankPanelModel : public ModuleModel
{
public:
    ModuleFxBlankPanelModel() { setIdentity (ModuleCatalogue::rowOf (2103)); }

    void setParameter (int, float) override { }
    void parameterChanged (int) override { }
    float getDefaultValue (int) override { return 0.0f; }
    const char* getParameterName (int) override { return ""; }
    void setBlockSize (int, bool) override { }
    void allocateBuffers (int, bool) override { }
    void prepare() override { }

    void setNumInputsUsed (int count) override
    {
        ModuleModel::setNumInputsUsed (count);
        setNumOutputsUsed (count);
    }

    void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override { }
};
