#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// LiveSwitchComponent: the performance strip. Eight live-scene switches,
// eight macro toggle switches, two expression knobs with their names, the
// switch-mode radios, "LIVE EDIT" and "SWAP ROW", and in the tall compact
// layout the MIDI-address lock, the MIDI-settings file with its save, load
// and clear buttons and the MIDI settings grid in a scrolling view.
//
// Passive: it builds, lays out and paints its children, shows what the
// switch mode asks for and disables them during live editing; the editor
// listens to every child and carries out all changes.
//
// The wide (proportional) layout has no room for the MIDI-settings file row,
// so the file label and its three buttons are hidden there, as in the short
// compact layout; the file row lives in the tall compact layout only.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/MidiEditorComponent.h"

class LiveSwitchComponent : public juce::Component
    , public LiveObjectCount<LiveSwitchComponent>
{
public:
    explicit LiveSwitchComponent (const juce::String& name);
    ~LiveSwitchComponent() override;

    void setCompactLayout (bool compact) noexcept { compactLayout = compact; }
    bool isCompactLayout() const noexcept { return compactLayout; }
    void setRowsSwapped (bool swapped) noexcept { rowsSwapped = swapped; }
    bool areRowsSwapped() const noexcept { return rowsSwapped; }

    Halvex2StateTextButton* getModeRadioButton (int index);
    Halvex2StateLiveButton* getLiveSwitchButton (int index);
    Halvex2StateTextButton* getEditLiveSwitchButton() noexcept { return &editLiveSwitch; }
    Halvex2StateTextButton* getSwapRowButton() noexcept { return &swapRow; }
    Halvex2StateMacroParamButton* getToggleSwitchButton (int index);
    HalvexMacroParameterKnob* getExpressionKnob (int index);
    juce::Label* getExpressionLabel (int index);
    Halvex2StateTextButton* getLockMidiAddressButton() noexcept { return &lockMidiSetting; }
    juce::Label* getLockMidiAddressLabel() noexcept { return &midiFileLabel; }
    juce::Button* getSaveMidiSettingButton() noexcept { return &saveButton; }
    juce::Button* getLoadMidiSettingButton() noexcept { return &loadButton; }
    juce::Button* getClearMidiSettingButton() noexcept { return &clearButton; }
    MidiEditorComponent* getMidiEditor() noexcept { return midiEditor.get(); }
    juce::Viewport* getViewport() noexcept { return viewport.get(); }

    void setSwitchMode (int mode);
    void setControlsDisabled (bool disabled);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    struct Grid
    {
        int x0 = 0, y0 = 0, bw = 0, sh = 0, rw = 0, ry = 0;
    };
    void placeSwitches (const Grid& grid, int columnStep, int lowerRowY);
    bool showsFileRow() const { return compactLayout && getHeight() >= 550; }
    // The narrowest room beside the expression knobs that takes the file row.
    static constexpr int wideFileRowMinimumWidth = 60;

    bool compactLayout = false;
    bool rowsSwapped = false;
    Grid grid;

    Halvex2StateTextButton modeRadios[3] { Halvex2StateTextButton ("liveSwitchRadio_"),
                                           Halvex2StateTextButton ("toggleSwitchRadio_"),
                                           Halvex2StateTextButton ("liveToggleSwitchRadio_") };
    std::vector<std::unique_ptr<Halvex2StateLiveButton>> liveSwitches;
    Halvex2StateTextButton editLiveSwitch { "editLiveSwitch_" }, swapRow { "swapRowSwitch_" };
    std::vector<std::unique_ptr<Halvex2StateMacroParamButton>> toggleSwitches;
    HalvexMacroParameterKnob expressionKnobs[2] { HalvexMacroParameterKnob ("aExpKnob_"), HalvexMacroParameterKnob ("bExpKnob_") };
    juce::Label expressionLabels[2] { juce::Label ("aExpLabel_"), juce::Label ("bExpLabel_") };
    Halvex2StateTextButton lockMidiSetting { "lockMidiSettingButton_" };
    juce::Label midiFileLabel;
    Halvex2StateKickSaveButton saveButton { {} };
    Halvex2StateKickLoadButton loadButton { {} };
    Halvex2StateKickDeleteButton clearButton { {} };
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<MidiEditorComponent> midiEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveSwitchComponent)
};
