/*
 * Creates the labels, combo boxes and buttons once in the constructor, places them in resized and
 * draws the panels behind them in paint. The selected item of pcType decides how many global rows
 * show and where the groups start. It is read when resized runs, and nothing here listens for its
 * change, so the owner has to trigger a new layout after switching it. resized stores each group's
 * header position in headerY, and paint gets its row positions from there through getRowY.
 */
#include "Gui/Controls/MidiEditorComponent.h"

#include "Gui/Controls/HalvexPalette.h"

namespace
{
    juce::Font panelFont() { return juce::Font ("Arial", 11.0f, juce::Font::plain); }
    const juce::Colour rowColour = juce::Colour (35, 35, 35).withAlpha (0.75f);
    const juce::Colour controlColour = juce::Colour (35, 35, 35).withAlpha (0.8f);
}

//==============================================================================
TotalBankLabel::TotalBankLabel() : juce::Label ({}, "1")
{
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
}

juce::TextEditor* TotalBankLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // Limits typing only; text set by code bypasses the editor, so the range check is left to
    // textWasChanged.
    editor->setInputRestrictions (3, "0123456789");
    return editor;
}

void TotalBankLabel::textWasChanged()
{
    const auto digits = getText().retainCharacters ("0123456789");
    // No digits gives 1, and more than three give 128 without parsing, so a very long number
    // cannot overflow getIntValue. Otherwise the value is clamped: "0" becomes 1, "300" becomes
    // 128 and "007" becomes 7.
    const int value = digits.isEmpty()      ? minimumBanks
                      : digits.length() > 3 ? maximumBanks
                                            : juce::jlimit (minimumBanks, maximumBanks, digits.getIntValue());
    // setText calls textWasChanged again; the comparison ends that recursion, since the corrected
    // text already equals its own value.
    if (getText() != juce::String (value))
        setText (juce::String (value), juce::dontSendNotification);
}

//==============================================================================
constexpr int MidiEditorComponent::rowsInGroup[];

MidiEditorComponent::MidiEditorComponent (const juce::String& name) : juce::Component (name)
{
    static const char* const globalTexts[] = { "MIDI INPUT CHANNEL", "MIDI PC TYPE", "PROGRAM PER BANK", "TOTAL BANK",
                                               "AUTO PRESET CHANGE" };
    for (int k = 0; k < 5; ++k)
    {
        globalLabels[k].setText (globalTexts[k], juce::dontSendNotification);
        styleLabel (globalLabels[k], HalvexPalette::cream());
        addAndMakeVisible (globalLabels[k]);
    }

    // The id 17 leaves ids 1 to 16 equal to their channel numbers, although "ALL" comes first in
    // the list.
    inputChannel.addItem ("ALL", 17);
    for (int c = 1; c <= 16; ++c)
        inputChannel.addItem (juce::String (c), c);
    pcType.addItem ("STANDARD (PC)", 1);
    pcType.addItem ("MODULO (Mod PC)", 2);
    // isModuloMode compares this index with 1, so the panel starts in the standard mode.
    pcType.setSelectedItemIndex (0, juce::dontSendNotification);
    for (int c = 1; c <= 16; ++c)
        programPerBank.addItem (juce::String (c), c);
    autoPresetChange.addItem ("NO", 1);
    autoPresetChange.addItem ("YES", 2);
    for (auto* box : { &inputChannel, &pcType, &programPerBank })
    {
        styleCombo (*box);
        addAndMakeVisible (*box);
    }
    styleLabel (totalBank, HalvexPalette::cream());
    addAndMakeVisible (totalBank);
    styleCombo (autoPresetChange);
    addAndMakeVisible (autoPresetChange);

    static const char* const groupTitles[] = { "LIVE SWITCH", "TOGGLE SWITCH", "EXPRESSION KNOB", "OTHER" };
    for (int g = 0; g < numGroups; ++g)
    {
        const char* texts[] = { groupTitles[g], "TYPE", "CH.", "NUM." };
        for (int h = 0; h < 4; ++h)
        {
            headers[g][h].setText (texts[h], juce::dontSendNotification);
            styleLabel (headers[g][h], HalvexPalette::cream().withAlpha (0.75f));
            addAndMakeVisible (headers[g][h]);
        }
    }

    for (int g = 0; g < numGroups; ++g)
    {
        for (int r = 0; r < rowsInGroup[g]; ++r)
        {
            // Each row has its own heap allocation, so pointers handed out by the getters stay
            // valid when the vector grows and moves its elements.
            auto row = std::make_unique<Row>();
            styleLabel (row->name, HalvexPalette::cream());
            // A double click opens the editor, and losing focus keeps the typed name.
            row->name.setEditable (false, true, false);
            addAndMakeVisible (row->name);

            int id = 1;
            for (auto* type : { "CC", "Fxd CC", "PC", "Mod PC" })
                row->type.addItem (type, id++);
            row->channel.setTextWhenNothingSelected ("--");
            for (int c = 1; c <= 16; ++c)
                row->channel.addItem (juce::String (c), c);
            row->number.setTextWhenNothingSelected ("--");
            // JUCE reserves id 0 for "nothing selected", so number n has id n + 1: 0 is id 1 and
            // 127 is id 128.
            for (int n = 0; n <= 127; ++n)
                row->number.addItem (juce::String (n), n + 1);
            for (auto* box : { &row->type, &row->channel, &row->number })
            {
                styleCombo (*box);
                addAndMakeVisible (*box);
            }

            row->learn.setTooltip ("Learn MIDI");
            row->clear.setTooltip ("Clear MIDI");
            addAndMakeVisible (row->learn);
            addAndMakeVisible (row->clear);
            rows[g].push_back (std::move (row));
        }
    }
}

MidiEditorComponent::~MidiEditorComponent() = default;

void MidiEditorComponent::styleCombo (ComboBoxCustom& box)
{
    box.setColour (juce::ComboBox::textColourId, HalvexPalette::cream());
    // Transparent, so that the boxes filled in paint show through.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setJustificationType (juce::Justification::centred);
    box.setFont (panelFont());
    box.setEditableText (false);
}

void MidiEditorComponent::styleLabel (juce::Label& label, juce::Colour colour)
{
    label.setFont (panelFont());
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
}

MidiEditorComponent::Row* MidiEditorComponent::rowOf (int group, int index)
{
    // The public getters pass their index on unchecked, so a bad one ends here as nullptr instead
    // of reading past the vector.
    if (group < 0 || group >= numGroups || index < 0 || index >= (int) rows[group].size())
        return nullptr;
    return rows[group][(size_t) index].get();
}

// Reads pcType and autoPresetChange at the time of the call, so it has to be called again after
// either changes. The name labels are left as they are.
void MidiEditorComponent::setAddressControlsDisabled (bool disabled)
{
    const bool enabled = ! disabled;
    inputChannel.setEnabled (enabled);
    // Index 1 is "YES". With that chosen in Modulo mode, the first two rows of the last group stay
    // disabled even when the others are enabled.
    const bool presetStepsByProgram = isModuloMode() && autoPresetChange.getSelectedItemIndex() == 1;
    for (int g = 0; g < numGroups; ++g)
    {
        for (int r = 0; r < rowsInGroup[g]; ++r)
        {
            auto* row = rowOf (g, r);
            const bool rowEnabled = enabled && ! (g == others && r < 2 && presetStepsByProgram);
            for (juce::Component* c : std::initializer_list<juce::Component*> { &row->type, &row->channel, &row->number,
                                                                                &row->learn, &row->clear })
                c->setEnabled (g == others && r < 2 ? rowEnabled : enabled);
        }
    }
}

void MidiEditorComponent::resized()
{
    const int width = getWidth();
    const int half = (int) ((width - 4) * 0.5);
    const bool modulo = isModuloMode();

    // Same order as globalTexts in the constructor, because globalLabels[k] is placed beside
    // controls[k]. paint uses this order too.
    juce::Component* controls[] = { &inputChannel, &pcType, &programPerBank, &totalBank, &autoPresetChange };
    for (int k = 0; k < 5; ++k)
    {
        const bool shown = k < 2 || modulo;
        globalLabels[k].setVisible (shown);
        controls[k]->setVisible (shown);
        if (shown)
        {
            globalLabels[k].setBounds (2, 2 + 26 * k, half, 24);
            controls[k]->setBounds (2 + half, 2 + 26 * k, half, 24);
        }
    }

    // A grid narrower than its columns need (the compact strip gives it its
    // width less 14) narrows the name column, so the learn and clear buttons
    // stay inside it.
    const int nameWidth = 110 - juce::jmax (0, fullRowWidth - width);
    // Zero or negative, and shifts the columns right of the name: at width 245 the name is 96
    // wide, dx is -14 and the clear button ends at 243.
    const int dx = nameWidth - 110;
    // Starts 15 pixels below the last global row: two rows end at 52, five at 130.
    int y = modulo ? 145 : 67;
    for (int g = 0; g < numGroups; ++g)
    {
        // Has to be set before the row loop, since getRowY reads it.
        headerY[g] = y;
        headers[g][0].setBounds (2, y, nameWidth, 24);
        headers[g][1].setBounds (112 + dx, y, 44, 24);
        headers[g][2].setBounds (156 + dx, y, 30, 24);
        headers[g][3].setBounds (183 + dx, y, 36, 24);
        for (int r = 0; r < rowsInGroup[g]; ++r)
        {
            auto* row = rowOf (g, r);
            const int rowY = getRowY (g, r);
            row->name.setBounds (2, rowY, nameWidth, 24);
            row->type.setBounds (112 + dx, rowY, 44, 24);
            row->channel.setBounds (156 + dx, rowY, 30, 24);
            row->number.setBounds (186 + dx, rowY, 30, 24);
            row->learn.setBounds (223 + dx, (int) (rowY + 3.6), 16, 16);
            row->clear.setBounds (245 + dx, rowY + 6, 12, 12);
        }
        // The 39 is a 24 pixel row plus a 15 pixel gap. From 67, the eighth row of the first group
        // is at 275 and the next header at 314. The last row ends at 780, or at 858 in Modulo
        // mode, 2 pixels short of getRequiredHeight.
        y = getRowY (g, rowsInGroup[g] - 1) + 39;
    }
}

void MidiEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (HalvexPalette::ink());
    const int width = getWidth();

    juce::Component* controls[] = { &inputChannel, &pcType, &programPerBank, &totalBank, &autoPresetChange };
    for (int k = 0; k < 5; ++k)
    {
        // A hidden control keeps the bounds of an earlier layout, so drawing it would leave a
        // stray box among the groups.
        if (! controls[k]->isVisible())
            continue;
        g.setColour (rowColour);
        g.fillRect (2, 2 + 26 * k, width - 4, 24);
        g.setColour (controlColour);
        g.fillRect (controls[k]->getBounds());
    }

    for (int group = 0; group < numGroups; ++group)
    {
        for (int r = 0; r < rowsInGroup[group]; ++r)
        {
            auto* row = rowOf (group, r);
            g.setColour (rowColour);
            g.fillRect (2, getRowY (group, r), width - 4, 24);
            g.setColour (controlColour);
            // Only type and number get a second layer; the channel between them shows the plain
            // row band, which sets the columns apart.
            g.fillRect (row->type.getBounds());
            g.fillRect (row->number.getBounds());
        }
    }
}
