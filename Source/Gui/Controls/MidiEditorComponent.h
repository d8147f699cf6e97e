#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// MidiEditorComponent: the grid of MIDI addresses (live switches, toggle
// switches, expression knobs, other functions) and the global MIDI settings.
// It is passive: it builds, lays out and paints its controls and hands them
// out; the editor listens to them and carries out every change.
//
// Message thread only.

#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/HalvexButtons.h"

// The "TOTAL BANK" value: typed as at most three digits and always holding a
// number of banks from 1 to 128, whatever was typed or set, so no reader
// ever sees an empty, huge or zero count.
class TotalBankLabel : public juce::Label
{
public:
    TotalBankLabel();
    static constexpr int minimumBanks = 1, maximumBanks = 128;

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasChanged() override;
};

class MidiEditorComponent : public juce::Component
    , public LiveObjectCount<MidiEditorComponent>
{
public:
    enum Group
    {
        liveSwitches,
        toggleSwitches,
        expressionKnobs,
        others,
        numGroups
    };
    static constexpr int rowsInGroup[numGroups] = { 8, 8, 2, 4 };

    explicit MidiEditorComponent (const juce::String& name);
    ~MidiEditorComponent() override;

    ComboBoxCustom* getInputChannelCombo() noexcept { return &inputChannel; }
    ComboBoxCustom* getPcTypeCombo() noexcept { return &pcType; }
    ComboBoxCustom* getProgramPerBankCombo() noexcept { return &programPerBank; }
    juce::Label* getTotalBankLabel() noexcept { return &totalBank; }
    ComboBoxCustom* getAutoPresetChangeCombo() noexcept { return &autoPresetChange; }

    juce::Label* getLiveSwitchLabel (int i) { return nameOf (liveSwitches, i); }
    ComboBoxCustom* getLiveSwitchTypeCombo (int i) { return typeOf (liveSwitches, i); }
    ComboBoxCustom* getLiveSwitchChannelCombo (int i) { return channelOf (liveSwitches, i); }
    ComboBoxCustom* getLiveSwitchNumberCombo (int i) { return numberOf (liveSwitches, i); }
    juce::Button* getLiveSwitchLearnButton (int i) { return learnOf (liveSwitches, i); }
    juce::Button* getLiveSwitchClearButton (int i) { return clearOf (liveSwitches, i); }
    juce::Label* getToggleSwitchLabel (int i) { return nameOf (toggleSwitches, i); }
    ComboBoxCustom* getToggleSwitchTypeCombo (int i) { return typeOf (toggleSwitches, i); }
    ComboBoxCustom* getToggleSwitchChannelCombo (int i) { return channelOf (toggleSwitches, i); }
    ComboBoxCustom* getToggleSwitchNumberCombo (int i) { return numberOf (toggleSwitches, i); }
    juce::Button* getToggleSwitchLearnButton (int i) { return learnOf (toggleSwitches, i); }
    juce::Button* getToggleSwitchClearButton (int i) { return clearOf (toggleSwitches, i); }
    juce::Label* getExpressionKnobLabel (int i) { return nameOf (expressionKnobs, i); }
    ComboBoxCustom* getExpressionKnobTypeCombo (int i) { return typeOf (expressionKnobs, i); }
    ComboBoxCustom* getExpressionKnobChannelCombo (int i) { return channelOf (expressionKnobs, i); }
    ComboBoxCustom* getExpressionKnobNumberCombo (int i) { return numberOf (expressionKnobs, i); }
    juce::Button* getExpressionKnobLearnButton (int i) { return learnOf (expressionKnobs, i); }
    juce::Button* getExpressionKnobClearButton (int i) { return clearOf (expressionKnobs, i); }
    juce::Label* getOtherLabel (int i) { return nameOf (others, i); }
    ComboBoxCustom* getOtherTypeCombo (int i) { return typeOf (others, i); }
    ComboBoxCustom* getOtherChannelCombo (int i) { return channelOf (others, i); }
    ComboBoxCustom* getOtherNumberCombo (int i) { return numberOf (others, i); }
    juce::Button* getOtherLearnButton (int i) { return learnOf (others, i); }
    juce::Button* getOtherClearButton (int i) { return clearOf (others, i); }

    void setAddressControlsDisabled (bool disabled);

    bool isModuloMode() { return pcType.getSelectedItemIndex() == 1; }
    // The width the rows' columns take at their full size, the clear
    // button's right edge plus the row's margin.
    static constexpr int fullRowWidth = 259;
    // The height the panel needs in its current program-change mode.
    int getRequiredHeight() { return isModuloMode() ? 860 : 782; }
    // Layout results, for the owner and the tests.
    int getHeaderY (int group) const { return headerY[group]; }
    int getRowY (int group, int row) const { return headerY[group] + 26 * (row + 1); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Row
    {
        juce::Label name;
        ComboBoxCustom type, channel, number;
        Halvex2StateKickLearnButton learn { {} };
        Halvex2StateKickDeleteButton clear { {} };
    };

    Row* rowOf (int group, int index);
    juce::Label* nameOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->name : nullptr;
    }
    ComboBoxCustom* typeOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->type : nullptr;
    }
    ComboBoxCustom* channelOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->channel : nullptr;
    }
    ComboBoxCustom* numberOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->number : nullptr;
    }
    juce::Button* learnOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->learn : nullptr;
    }
    juce::Button* clearOf (int g, int i)
    {
        auto* r = rowOf (g, i);
        return r != nullptr ? &r->clear : nullptr;
    }
    void styleCombo (ComboBoxCustom& box);
    void styleLabel (juce::Label& label, juce::Colour colour);

    juce::Label globalLabels[5];
    ComboBoxCustom inputChannel, pcType, programPerBank;
    TotalBankLabel totalBank;
    ComboBoxCustom autoPresetChange;
    juce::Label headers[numGroups][4];
    std::vector<std::unique_ptr<Row>> rows[numGroups];
    int headerY[numGroups] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorComponent)
};
