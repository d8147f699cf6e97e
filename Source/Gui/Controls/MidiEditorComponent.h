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

    juce::Label* getLiveSwitchLabel (int i) { return partOf (liveSwitches, i, &Row::name); }
    ComboBoxCustom* getLiveSwitchTypeCombo (int i) { return partOf (liveSwitches, i, &Row::type); }
    ComboBoxCustom* getLiveSwitchChannelCombo (int i) { return partOf (liveSwitches, i, &Row::channel); }
    ComboBoxCustom* getLiveSwitchNumberCombo (int i) { return partOf (liveSwitches, i, &Row::number); }
    juce::Button* getLiveSwitchLearnButton (int i) { return partOf (liveSwitches, i, &Row::learn); }
    juce::Button* getLiveSwitchClearButton (int i) { return partOf (liveSwitches, i, &Row::clear); }
    juce::Label* getToggleSwitchLabel (int i) { return partOf (toggleSwitches, i, &Row::name); }
    ComboBoxCustom* getToggleSwitchTypeCombo (int i) { return partOf (toggleSwitches, i, &Row::type); }
    ComboBoxCustom* getToggleSwitchChannelCombo (int i) { return partOf (toggleSwitches, i, &Row::channel); }
    ComboBoxCustom* getToggleSwitchNumberCombo (int i) { return partOf (toggleSwitches, i, &Row::number); }
    juce::Button* getToggleSwitchLearnButton (int i) { return partOf (toggleSwitches, i, &Row::learn); }
    juce::Button* getToggleSwitchClearButton (int i) { return partOf (toggleSwitches, i, &Row::clear); }
    juce::Label* getExpressionKnobLabel (int i) { return partOf (expressionKnobs, i, &Row::name); }
    ComboBoxCustom* getExpressionKnobTypeCombo (int i) { return partOf (expressionKnobs, i, &Row::type); }
    ComboBoxCustom* getExpressionKnobChannelCombo (int i) { return partOf (expressionKnobs, i, &Row::channel); }
    ComboBoxCustom* getExpressionKnobNumberCombo (int i) { return partOf (expressionKnobs, i, &Row::number); }
    juce::Button* getExpressionKnobLearnButton (int i) { return partOf (expressionKnobs, i, &Row::learn); }
    juce::Button* getExpressionKnobClearButton (int i) { return partOf (expressionKnobs, i, &Row::clear); }
    juce::Label* getOtherLabel (int i) { return partOf (others, i, &Row::name); }
    ComboBoxCustom* getOtherTypeCombo (int i) { return partOf (others, i, &Row::type); }
    ComboBoxCustom* getOtherChannelCombo (int i) { return partOf (others, i, &Row::channel); }
    ComboBoxCustom* getOtherNumberCombo (int i) { return partOf (others, i, &Row::number); }
    juce::Button* getOtherLearnButton (int i) { return partOf (others, i, &Row::learn); }
    juce::Button* getOtherClearButton (int i) { return partOf (others, i, &Row::clear); }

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
    // A part of a row (its name, a combo box, a button); nullptr for a
    // group or row that does not exist.
    template <typename Part>
    Part* partOf (int group, int index, Part Row::*part)
    {
        auto* r = rowOf (group, index);
        return r != nullptr ? &(r->*part) : nullptr;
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
