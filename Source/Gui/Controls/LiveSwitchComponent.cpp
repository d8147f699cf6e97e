/*
 * Builds all the switches, knobs and MIDI controls once, then shows, hides and places them
 * according to the switch mode, the layout flag and the size. resized() computes the shared grid
 * and paint() draws its grooves from the same numbers, so the two must change together. The
 * setters for compact layout and swapped rows only store a flag; the children move at the next
 * resized(). No switch is visible until setSwitchMode() has been given a valid mode.
 */
#include "Gui/Controls/LiveSwitchComponent.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    int near (double x) { return ModuleXml::roundHalfEven (x); }

    // A groove is two pixels wide, dark then light, which exactly fills the 2 px gap left between
    // neighbouring switches.
    void engraveVertical (juce::Graphics& g, int x, int y, int length)
    {
        g.setColour (HalvexPalette::groove());
        g.fillRect (x, y, 1, length);
        g.setColour (HalvexPalette::grooveLight());
        g.fillRect (x + 1, y, 1, length);
    }

    void engraveHorizontal (juce::Graphics& g, int x, int y, int length)
    {
        g.setColour (HalvexPalette::groove());
        g.fillRect (x, y, length, 1);
        g.setColour (HalvexPalette::grooveLight());
        g.fillRect (x, y + 1, length, 1);
    }

    void textButtonLook (Halvex2StateTextButton& button, const juce::String& text, bool withLed)
    {
        auto* label = button.getLabel();
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
        if (withLed)
        {
            button.setImage (HalvexArtwork::get ("led_radio_13x10"), false);
            label->setJustificationType (juce::Justification::centredLeft);
        }
    }
}

LiveSwitchComponent::LiveSwitchComponent (const juce::String& name) : juce::Component (name)
{
    const char* radioTexts[] = { "LIVE", "TOGGLE", "LV / TGL" };
    for (int i = 0; i < 3; ++i)
    {
        textButtonLook (modeRadios[i], radioTexts[i], true);
        // The mode radios and the live switches use different group ids, so choosing a mode does
        // not release the selected live scene.
        modeRadios[i].setRadioGroupId (9302);
        addAndMakeVisible (modeRadios[i]);
    }

    for (char letter = 'a'; letter <= 'h'; ++letter)
    {
        liveSwitches.push_back (std::make_unique<Halvex2StateLiveButton> (juce::String::charToString (letter) + "LiveSwitch_"));
        liveSwitches.back()->setRadioGroupId (8312);
        // Added hidden: setSwitchMode() decides which of the live and toggle switches appear. The
        // toggle switches below are added the same way, but without a radio group, so several can
        // be on together.
        addChildComponent (*liveSwitches.back());
    }

    textButtonLook (editLiveSwitch, "LIVE EDIT", false);
    textButtonLook (swapRow, "SWAP ROW", false);
    addAndMakeVisible (editLiveSwitch);
    addAndMakeVisible (swapRow);

    for (char letter = 'a'; letter <= 'h'; ++letter)
    {
        toggleSwitches.push_back (
            std::make_unique<Halvex2StateMacroParamButton> (juce::String::charToString (letter) + "ToggleSwitch_"));
        addChildComponent (*toggleSwitches.back());
    }

    for (int i = 0; i < 2; ++i)
    {
        expressionKnobs[i].setImage (HalvexArtwork::get ("knob_exp_40"), 101);
        // Turning the mouse wheel over the strip must not move an expression knob.
        expressionKnobs[i].setScrollWheelEnabled (false);
        addAndMakeVisible (expressionKnobs[i]);

        auto& label = expressionLabels[i];
        label.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, HalvexPalette::cream45());
        // A double click opens the name for editing, a single click does not, and losing the focus
        // keeps the typed text.
        label.setEditable (false, true, false);
        label.setMinimumHorizontalScale (0.6f); // a long macro name narrows before it is cut short
        addAndMakeVisible (label);
    }

    textButtonLook (lockMidiSetting, "LOCK MIDI ADDRESS", true);
    lockMidiSetting.setTooltip ("MIDI addresses remain unchanged when changing presets");
    // The tooltip is looked up on the component under the mouse, which can be the label instead of
    // the button, so both carry the text.
    lockMidiSetting.getLabel()->setTooltip ("MIDI addresses remain unchanged when changing presets");
    addAndMakeVisible (lockMidiSetting);

    midiFileLabel.setColour (juce::Label::textColourId, HalvexPalette::cream().withAlpha (0.8f));
    midiFileLabel.setJustificationType (juce::Justification::centred);
    midiFileLabel.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    addAndMakeVisible (midiFileLabel);

    saveButton.setTooltip ("Save MIDI setting...");
    loadButton.setTooltip ("Load MIDI setting...");
    clearButton.setTooltip ("Clear MIDI setting");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &saveButton, &loadButton, &clearButton })
        addAndMakeVisible (c);

    midiEditor = std::make_unique<MidiEditorComponent> (juce::String());
    viewport = std::make_unique<juce::Viewport>();
    // False leaves the ownership with midiEditor; the viewport only shows the grid and must not
    // delete it.
    viewport->setViewedComponent (midiEditor.get(), false);
    // Vertical bar only; the wheel may still scroll vertically when no bar is needed, but never
    // sideways.
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness (6);
    addChildComponent (*viewport);

    // Must stay last: setting the size calls resized(), which uses the viewport and every child
    // made above.
    setSize (870, 542);
}

LiveSwitchComponent::~LiveSwitchComponent()
{
    // The grid goes before the viewport that shows it.
    viewport->setViewedComponent (nullptr, false);
    midiEditor.reset();
    viewport.reset();
}

// Like the other getters that take an index, this returns null when the index is out of range, so
// callers have to check. For the live and toggle switches, indices 0 to 7 stand for the letters a
// to h.
Halvex2StateTextButton* LiveSwitchComponent::getModeRadioButton (int index)
{
    return index >= 0 && index < 3 ? &modeRadios[index] : nullptr;
}

Halvex2StateLiveButton* LiveSwitchComponent::getLiveSwitchButton (int index)
{
    return index >= 0 && index < 8 ? liveSwitches[(size_t) index].get() : nullptr;
}

Halvex2StateMacroParamButton* LiveSwitchComponent::getToggleSwitchButton (int index)
{
    return index >= 0 && index < 8 ? toggleSwitches[(size_t) index].get() : nullptr;
}

HalvexMacroParameterKnob* LiveSwitchComponent::getExpressionKnob (int index)
{
    return index >= 0 && index < 2 ? &expressionKnobs[index] : nullptr;
}

juce::Label* LiveSwitchComponent::getExpressionLabel (int index)
{
    return index >= 0 && index < 2 ? &expressionLabels[index] : nullptr;
}

// Sets visibility per half of the eight switches. The live and toggle switch of one index share
// the same bounds, so each table row must show exactly one of the two: mode 2, for example, shows
// live A-D and toggle E-H. A mode outside 0 to 2 changes nothing.
void LiveSwitchComponent::setSwitchMode (int mode)
{
    //                 live A-D, live E-H, toggle A-D, toggle E-H, live edit
    const bool table[3][5] = { { true, true, false, false, true },
                               { false, false, true, true, false },
                               { true, false, false, true, true } };
    if (mode < 0 || mode > 2)
        return;
    for (int i = 0; i < 8; ++i)
    {
        liveSwitches[(size_t) i]->setVisible (table[mode][i < 4 ? 0 : 1]);
        toggleSwitches[(size_t) i]->setVisible (table[mode][i < 4 ? 2 : 3]);
    }
    editLiveSwitch.setEnabled (table[mode][4]);
    repaint();
}

// The live switches stay enabled and lose only their MIDI items, while LIVE EDIT and SWAP ROW are
// not touched at all. LIVE EDIT therefore keeps the state that setSwitchMode() gave it.
void LiveSwitchComponent::setControlsDisabled (bool disabled)
{
    const bool enabled = ! disabled;
    for (auto& radio : modeRadios)
        radio.setEnabled (enabled);
    for (auto& knob : expressionKnobs)
        knob.setEnabled (enabled);
    for (auto& label : expressionLabels)
        label.setEnabled (enabled);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &lockMidiSetting, &midiFileLabel, &saveButton,
                                                                        &loadButton, &clearButton })
        c->setEnabled (enabled);
    for (auto& toggle : toggleSwitches)
        toggle->setEnabled (enabled);
    for (auto& live : liveSwitches)
        live->setMidiItemsEnabled (enabled);
}

// Puts the live and toggle switch of each index on the same spot, four to a row.
void LiveSwitchComponent::placeSwitches (const Grid& g, int columnStep, int lowerRowY)
{
    for (int i = 0; i < 8; ++i)
    {
        const bool firstHalf = i < 4;
        // A-D are on top unless the rows are swapped. With the swap on, index 5 gives false !=
        // true, so it goes to the upper row, column 1.
        const bool upper = firstHalf != rowsSwapped;
        const juce::Rectangle<int> bounds (g.x0 + (i % 4) * columnStep, upper ? g.y0 : lowerRowY, g.bw, g.sh);
        toggleSwitches[(size_t) i]->setBounds (bounds);
        liveSwitches[(size_t) i]->setBounds (bounds);
    }
}

// Lays out one of two designs: the wide one scales with the component, the compact one uses fixed
// pixel sizes around a centred block. Both fill grid before placing the switches, as paint() reads
// it later.
void LiveSwitchComponent::resized()
{
    const int width = getWidth(), height = getHeight();
    auto& radioText = *modeRadios[2].getLabel();

    if (! compactLayout)
    {
        grid.bw = juce::jmin (proportionOfWidth (0.11857708f), 250);
        grid.sh = proportionOfHeight (0.31578946f);
        grid.rw = juce::jlimit (60, 100, near (grid.bw * 0.8));
        const int rh = near (grid.sh * 0.5), rq = near (grid.sh * 0.25);
        // Centres the four columns and their three 2 px gaps: at width 870, bw is 103, so x0 is
        // 435 - 206 - 3 = 226 and the block spans 418 px. At width 506 centring would give x0 =
        // 130 and put the radios at 130 - 131 = -1; the proportional branch gives 145 and puts
        // them at 14.
        grid.x0 = width > 506 ? near (width * 0.5) - 2 * grid.bw - 3 : proportionOfWidth (0.28656125f);
        grid.y0 = proportionOfHeight (0.17105263f);
        grid.ry = proportionOfHeight (0.34210527f);

        // The radios start a quarter switch above the two buttons beside them, so three rows and
        // two rows share one centre line. At height 76, rh is 12 and rq is 6: the radios cover y
        // 20 to 56 and the buttons 26 to 50, both centred on 38.
        for (int i = 0; i < 3; ++i)
            modeRadios[i].setBounds (grid.x0 - 2 * grid.rw - 11, grid.ry - rq + i * rh, grid.rw, rh);
        editLiveSwitch.setBounds (grid.x0 - grid.rw - 8, grid.ry, grid.rw, rh);
        swapRow.setBounds (grid.x0 - grid.rw - 8, grid.ry + rh, grid.rw, rh);
        placeSwitches (grid, grid.bw + 2, grid.y0 + grid.sh + 2);

        const int knobSize = proportionOfHeight (0.5263158f);
        const int gap = near (grid.bw * 7.0 / 60.0);
        // The knob and its label are centred as one block: at height 76 they take 40 + 14 = 54 px,
        // so the knob starts at 11.
        const int knobY = (int) ((height - proportionOfHeight (0.7105263f)) * 0.5);
        const int knobAx = grid.x0 + 3 * (grid.bw + 2) + grid.bw + gap + 10;
        expressionKnobs[0].setBounds (knobAx, knobY, knobSize, knobSize);
        expressionKnobs[1].setBounds (expressionKnobs[0].getRight() + gap, knobY, knobSize, knobSize);
        for (int i = 0; i < 2; ++i)
            expressionLabels[i].setBounds (expressionKnobs[i].getX(), expressionKnobs[i].getBottom(), knobSize,
                                           proportionOfHeight (0.18421052f));

        // The long caption needs a button at least 80 px wide, which is reached from a switch
        // width of 100.
        const juce::String lvText = grid.rw >= 80 ? "LIVE / TOGGLE" : "LV / TGL";
        if (radioText.getText() != lvText)
            radioText.setText (lvText, juce::dontSendNotification);

        for (juce::Component* c : std::initializer_list<juce::Component*> { &lockMidiSetting, viewport.get() })
            c->setVisible (false);

        // The MIDI-settings file, with its save, load and clear buttons, to
        // the right of the expression knobs where the strip leaves room: the
        // strip across the editor is the default place of the macro panel,
        // and these are the player's only way to the MIDI-settings files.
        const int fileX = expressionKnobs[1].getRight() + 16;
        // Depends on the height too, since the knobs grow with it. At 1000 by 76 the second knob
        // ends at 859, leaving 117 px, so the row shows. At 870 by 542 the knobs are 285 px each
        // and end at 1248, so the width is negative and the row is hidden.
        const int fileWidth = width - fileX - 8;
        const bool fileRow = fileWidth >= wideFileRowMinimumWidth;
        if (fileRow)
        {
            midiFileLabel.setBounds (fileX, grid.y0, fileWidth, 20);
            const int buttonY = midiFileLabel.getBottom() + 6;
            // The sum is the three button widths with two 6 px gaps, 50 px in all; it must follow
            // any change to the buttons placed below.
            const int buttonsX = fileX + (fileWidth - (13 + 6 + 13 + 6 + 12)) / 2;
            saveButton.setBounds (buttonsX, buttonY, 13, 13);
            loadButton.setBounds (saveButton.getRight() + 6, buttonY, 13, 13);
            // One pixel lower because it is one pixel shorter, so all three buttons end on the
            // same line.
            clearButton.setBounds (loadButton.getRight() + 6, buttonY + 1, 12, 12);
        }
        for (juce::Component* c : std::initializer_list<juce::Component*> { &midiFileLabel, &saveButton, &loadButton,
                                                                            &clearButton })
            c->setVisible (fileRow);
        return;
    }

    // Centres a 252 px block: four 60 px switches with three 2 px gaps make 246, plus 3 px at each
    // side. At width 252, x0 is 3.
    const int a = near ((width - 252) * 0.5);
    grid = { a + 3, 13, 60, 24, 60, 0 };
    // The lower row starts at 39 = 13 + 24 + 2, the same 2 px gap that paint() fills with the
    // horizontal grooves.
    placeSwitches (grid, 62, 39);
    for (int i = 0; i < 3; ++i)
        modeRadios[i].setBounds (grid.x0, 89 + 12 * i, 60, 12);
    editLiveSwitch.setBounds (grid.x0 + 62, 95, 60, 12);
    swapRow.setBounds (grid.x0 + 62, 107, 60, 12);
    expressionKnobs[0].setBounds (grid.x0 + 134, 87, 40, 40);
    expressionKnobs[1].setBounds (grid.x0 + 196, 87, 40, 40);
    for (int i = 0; i < 2; ++i)
        expressionLabels[i].setBounds (expressionKnobs[i].getX(), 127, 40, 14);
    if (radioText.getText() != "LV / TGL")
        radioText.setText ("LV / TGL", juce::dontSendNotification);

    lockMidiSetting.setBounds (grid.x0, 154, 120, 12);
    midiFileLabel.setBounds (4, lockMidiSetting.getBottom() + 5, width - 65, 24);
    saveButton.setBounds (midiFileLabel.getRight() + 3, midiFileLabel.getY() + 6, 13, 13);
    loadButton.setBounds (saveButton.getRight() + 6, midiFileLabel.getY() + 6, 13, 13);
    clearButton.setBounds (loadButton.getRight() + 6, midiFileLabel.getY() + 7, 12, 12);
    // The label ends at 141, so the viewport starts at 202. The 210 below is this 202 plus a
    // bottom margin of 8, and paint() repeats the same distances for the scroll bar track; change
    // them together.
    const int viewportY = expressionLabels[0].getBottom() + 61;
    viewport->setBounds (4, viewportY, width - 8, height - 210);
    // The width is the viewport's less its 6 px scroll bar, so nothing is hidden sideways. The
    // height is whatever the grid requires, and the viewport scrolls the excess.
    midiEditor->setBounds (0, 0, width - 14, midiEditor->getRequiredHeight());

    // Below a height of 550 these children are placed but stay hidden.
    const bool tall = showsFileRow();
    for (juce::Component* c : std::initializer_list<juce::Component*> { &lockMidiSetting, viewport.get(), &midiFileLabel,
                                                                        &saveButton, &loadButton, &clearButton })
        c->setVisible (tall);
}

void LiveSwitchComponent::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    g.fillAll (HalvexPalette::panel());
    g.setColour (HalvexPalette::edgeLight());
    g.fillRect (0, 0, width, 3);
    g.setColour (HalvexPalette::edgeDark());
    g.fillRect (0, height - 3, width, 3);

    const int x0 = grid.x0, y0 = grid.y0, bw = grid.bw, sh = grid.sh;
    // These are the gaps to the right of the first three columns. Each groove stops 2 px short of
    // the switch ends, and the lower one starts at sh + 4 because the lower row begins at sh + 2.
    for (int x : { x0 + bw, x0 + 2 * bw + 2, x0 + 3 * bw + 4 })
    {
        engraveVertical (g, x, y0 + 2, sh - 4);
        engraveVertical (g, x, y0 + sh + 4, sh - 4);
    }
    for (int x : { x0 + 2, x0 + bw + 4, x0 + 2 * bw + 6, x0 + 3 * bw + 8 })
        engraveHorizontal (g, x, y0 + sh, bw - 4);

    if (! compactLayout)
    {
        // Separates the radios from the two buttons, those buttons from the switches, and the
        // switches from the knobs.
        for (int x : { x0 - grid.rw - 10, x0 - 8, x0 + 4 * bw + 12 })
            engraveVertical (g, x, grid.ry + 2, sh - 4);
        if (midiFileLabel.isVisible())
        {
            g.setColour (HalvexPalette::ink());
            g.fillRect (midiFileLabel.getBounds());
        }
    }
    else if (showsFileRow())
    {
        g.setColour (HalvexPalette::ink());
        // One dark field behind both the file name and its buttons, so it is wider than the label.
        g.fillRect (4, lockMidiSetting.getBottom() + 5, width - 8, 24);
        const int labelBottom = expressionLabels[0].getBottom();
        g.setColour (HalvexPalette::plateDark());
        // The track under the scroll bar: the viewport ends at width - 4 and its bar is 6 px wide.
        g.fillRect (width - 10, labelBottom + 61, 6, height - labelBottom - 69);
    }
}

// Drawn after the children, so the grid's rows slide under a 2 px border at the top and bottom of
// the viewport. The last 6 px are left out to keep the scroll bar uncovered.
void LiveSwitchComponent::paintOverChildren (juce::Graphics& g)
{
    if (! viewport->isVisible())
        return;
    const auto area = viewport->getBounds().withTrimmedRight (6);
    g.setColour (HalvexPalette::ink());
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 2);
    g.fillRect (area.getX(), area.getBottom() - 2, area.getWidth(), 2);
}
