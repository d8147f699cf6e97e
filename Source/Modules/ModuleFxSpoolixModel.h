#pragma once

// The Spoolix module (id 2104): the file player and recorder on the effect
// module family (identity from its catalogue row; always two outputs). Its
// stored state holds the two paths first ("AudioFilePath", then
// "RecordedAudioFilePath"), then "OnBypass" and "OutputLevel" as numbers;
// restoring "AudioFilePath" loads the file.

#include "Dsp/Player/SpoolixPlayer.h"
#include "Modules/EffectModuleModel.h"

class ModuleFxSpoolixModel : public EffectModuleModel<SpoolixPlayer, EffectChannels::alwaysTwo>
{
public:
    std::unique_ptr<juce::XmlElement> createModuleStateXml() override
    {
        auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
        appendTextsXml (*state);
        auto values = EffectModuleState::write (*this, {});
        while (auto* v = values->getFirstChildElement())
        {
            values->removeChildElement (v, false);
            state->addChildElement (v);
        }
        return state;
    }

    void readModuleStateXml (const juce::XmlElement* first, juce::ActionListener*, bool notify) override
    {
        juce::XmlElement values ("MODULESTATE");
        for (auto* e = first; e != nullptr; e = e->getNextElement())
        {
            if (e->hasTagName ("Text"))
                readCommonModuleStateElement (*e, notify);
            else if (e->hasTagName ("Value"))
                values.addChildElement (new juce::XmlElement (*e));
        }
        EffectModuleState::read (*this, values.getFirstChildElement(), notify, {});
    }
};
