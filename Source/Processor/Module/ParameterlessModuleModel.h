#pragma once

// A module with no engine and no parameters (the floor's spacer, the
// placeholder of a kind this build lacks): its parameter and buffer calls do
// nothing, it reads no MODULESTATE, and its outputs follow its inputs.

#include "Dsp/Base/ModuleModel.h"

class ParameterlessModuleModel : public ModuleModel
{
public:
    void setParameter (int, float) override { }
    void parameterChanged (int) override { }
    float getDefaultValue (int) override { return 0.0f; }
    const char* getParameterName (int) override { return ""; }
    void setBlockSize (int, bool) override { }
    void allocateBuffers (int, bool) override { }
    void prepare() override { }
    void readModuleStateXml (const juce::XmlElement*, juce::ActionListener*, bool) override { }

    void setNumInputsUsed (int count) override
    {
        ModuleModel::setNumInputsUsed (count);
        setNumOutputsUsed (count);
    }
};
