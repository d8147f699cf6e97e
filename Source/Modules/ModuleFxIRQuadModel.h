#pragma once

// The IRQuad module (id 2105): the IRQuad engine on the effect module family
// (identity from its catalogue row; two outputs for a mono input while
// "StereoOn" is on). Its stored state is the family's 24 values followed by
// the four paths ("IR1Path" .. "IR4Path"), read back with one build for all.

#include "Dsp/IrLoader/IRQuadEngine.h"
#include "Modules/EffectModuleModel.h"

class ModuleFxIRQuadModel : public EffectModuleModel<IRQuadEngine, EffectChannels::widen>
{
public:
    std::unique_ptr<juce::XmlElement> createModuleStateXml() override
    {
        auto state = EffectModuleState::write (*this, {});
        appendTextsXml (*state);
        return state;
    }

    void readModuleStateXml (const juce::XmlElement* first, juce::ActionListener*, bool notify) override
    {
        readState (first, notify, [this] (const juce::XmlElement* e, bool n) {
            // Only "Value" children carry values: another element naming a
            // parameter in its first attribute is skipped, not read.
            juce::XmlElement values ("MODULESTATE");
            for (; e != nullptr; e = e->getNextElement())
                if (e->hasTagName ("Value"))
                    values.addChildElement (new juce::XmlElement (*e));
            EffectModuleState::read (*this, values.getFirstChildElement(), n, {});
        });
    }
};
