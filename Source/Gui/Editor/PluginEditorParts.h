#pragma once

// What several parts of the editor (PluginEditor*.cpp) use: walking the
// floor's modules, history-entry properties, the tempo's text and the
// MIDI grid's row families. Included by those sources only.

#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/MidiEditorComponent.h"
#include "Processor/Floor/FloorModel.h"

#include <cmath>

namespace PluginEditorParts
{
    // Every module in floor order: floor 0 first, then the container lines
    // in the floor table's order.
    template <typename Fn>
    void forEachModuleInFloorOrder (FloorModel* model, Fn&& fn)
    {
        if (model == nullptr)
            return;
        for (int f = 0; f < model->getNumFloors(); ++f)
            if (auto* floor = model->getFloor (f))
                for (int c = 0; c < floor->getNumModules(); ++c)
                    if (auto* module = model->getModule (f, c))
                        fn (f, c, *module);
    }

    inline juce::XmlElement* addProperty (juce::XmlElement& parent, const char* tag, const juce::String& name,
                                          const juce::String& type, const juce::String& text)
    {
        auto* e = parent.createNewChildElement (tag);
        e->setAttribute ("property", name);
        e->setAttribute ("type", type);
        e->addTextElement (text);
        return e;
    }

    inline juce::String tempoText (float tempo)
    {
        const float whole = std::round (tempo);
        if (std::abs (tempo - whole) >= 0.005f)
            return juce::String (tempo, 2);
        return juce::String ((int) whole);
    }

    // The grid's row families: their first MIDI slot, row count and controls.
    using ComboGetter = ComboBoxCustom* (MidiEditorComponent::*) (int);
    using ButtonGetter = juce::Button* (MidiEditorComponent::*) (int);
    struct RowFamily
    {
        int firstSlot, rows;
        ComboGetter type, channel, number;
        ButtonGetter learn, clear;
        juce::Label* (MidiEditorComponent::*label) (int);
    };

    using G = MidiEditorComponent;
    inline const RowFamily gridRowFamilies[] = {
        { 0, 8, &G::getLiveSwitchTypeCombo, &G::getLiveSwitchChannelCombo, &G::getLiveSwitchNumberCombo,
          &G::getLiveSwitchLearnButton, &G::getLiveSwitchClearButton, &G::getLiveSwitchLabel },
        { 8, 8, &G::getToggleSwitchTypeCombo, &G::getToggleSwitchChannelCombo, &G::getToggleSwitchNumberCombo,
          &G::getToggleSwitchLearnButton, &G::getToggleSwitchClearButton, &G::getToggleSwitchLabel },
        { 16, 2, &G::getExpressionKnobTypeCombo, &G::getExpressionKnobChannelCombo, &G::getExpressionKnobNumberCombo,
          &G::getExpressionKnobLearnButton, &G::getExpressionKnobClearButton, &G::getExpressionKnobLabel },
        { 28, 4, &G::getOtherTypeCombo, &G::getOtherChannelCombo, &G::getOtherNumberCombo, &G::getOtherLearnButton,
          &G::getOtherClearButton, &G::getOtherLabel },
    };

    // A slot's number in a NUM. combo: the item of that number, or nothing
    // selected for "none" (above 127).
    inline void showMappingNumber (ComboBoxCustom& box, int number)
    {
        if (number >= 0 && number <= 127)
            box.setSelectedItemIndex (number, juce::dontSendNotification);
        else
            box.setSelectedId (0, juce::dontSendNotification);
    }
}
