#pragma once

// FerrocantoOneV2PluginAudioProcessorEditor: the one editor of the processor,
// the content of a host's plug-in window and of the standalone main window.
//
// It builds the top bar, the module browser, the floor, the macro panel, the
// trash target and the live-edit overlays, lays them out from the view
// settings, binds the processor's floor controller to the floor view and
// turns every user action into work on the processor plus an undo entry.
// All action messages that reach it go through one dispatcher
// (actionListenerCallback), which recognises a command by the text it begins
// with and reads its keys in order (ActionMessage.h), so a name or a path
// typed by the user can never pose as a command.
//
// It never runs on the audio or host thread: the 50 ms timer reads the
// processor's atomics and flags, and everything else is a listener callback
// on the message thread.
//
// The standalone program differs only by the processor's wrapper type: there
// the editor checks the screen, may grow up to 10000 x 10000 and broadcasts
// its size requests to the main window; in a host its height follows the
// layout.

#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Controls/HalvexSplashScreen.h"
#include "Gui/Controls/LiveSwitchComponent.h"
#include "Gui/Controls/RefreshTick.h"
#include "Gui/Editor/CustomSizeComponent.h"
#include "Gui/Editor/EditorFloorSeam.h"
#include "Gui/Editor/GlobalComponent.h"
#include "Gui/Editor/HalvexDeck_LookAndFeel.h"
#include "Gui/Floor/AddModuleMenuBuilder.h"
#include "Gui/Floor/FloorViewHost.h"
#include "Gui/Editor/ViewSettings.h"
#include "Processor/Edit/FloorControllerEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class FerrocantoOneV2PluginAudioProcessor;

class FerrocantoOneV2PluginAudioProcessorEditor : public juce::AudioProcessorEditor
    , public juce::Button::Listener
    , public juce::Slider::Listener
    , public juce::Label::Listener
    , public ComboBoxCustom::Listener
    , public juce::ActionListener
    , public HalvexMouseHelper
    , public juce::ActionBroadcaster
    , public FloorControllerEditor
    , public FloorViewHost
{
public:
    explicit FerrocantoOneV2PluginAudioProcessorEditor (FerrocantoOneV2PluginAudioProcessor& processor);
    ~FerrocantoOneV2PluginAudioProcessorEditor() override;

    // Where the view settings live; tests point it elsewhere before building
    // an editor. Empty means the platform's settings folder.
    static juce::File& settingsFileOverride();
    static juce::File settingsFile();

    void paint (juce::Graphics& g) override;
    void resized() override;
    // A knob's value bubble, added to the editor as the panels' popup
    // parent, goes into the popup layer at once.
    void childrenChanged() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxCustomChanged (ComboBoxCustom* box) override;
    void actionListenerCallback (const juce::String& message) override;

    // HalvexMouseHelper: the macro gestures.
    void widgetMouseDown (juce::Component* widget, juce::String& text) override;
    void widgetMouseUp (juce::Component* widget, juce::String& text) override;
    void widgetMouseMove (juce::Component*, juce::String&) override { }

    // FloorControllerEditor.
    juce::Component* getEditorComponent() override { return this; }
    void addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify) override;
    void updateUndoRedoButtons() override;
    void showTrashTarget() override;
    void hideTrashTarget() override;
    void copyLiveSwitchName (int source, int destination) override;
    void swapLiveSwitchNames (int a, int b) override;
    void refreshLiveSwitchName (int scene) override;
    void updateLiveSwitchPanel() override;
    void updateMacroPanel() override;
    void updateOtherMidiPanel() override;
    void handleEditorMessage (const juce::String& message) override { actionListenerCallback (message); }
    void reportLoad (int modulesKeptAside, int entriesSkipped) override;

    // Undo and redo of any entry of the processor's history.
    void undo();
    void redo();

    // The menus' answers.
    juce::PopupMenu createFileMenu() const;
    void handleMenuResult (int id);
    juce::PopupMenu createInputChannelMenu() const;
    void handleInputChannelMenuResult (int id, int oldMode);

    // View scale and size.
    // FloorViewHost: what drag images are drawn with. No host of this
    // platform needs opaque ones.
    float getViewScale() const override { return viewScaleCopy; }
    bool needsOpaqueDragImage() const override { return false; }
    void applyViewScale (float scale);
    void sendSizeAndResizeLimits (float scale, bool wasAtMinimumHeight);
    int getRequiredHeight() const noexcept;
    int getMinimumWidth() const noexcept;
    int getMinimumHeight() const noexcept;
    bool isStandalone() const noexcept { return standalone; }

    // Everything the controls show, read from the processor.
    void refreshAllFromProcessor();

    // A CH. combo of the grid edited: dispatches the grid change when the
    // number differs from currentValue (empty text is -1) and not suppressed.
    bool notifyMacroMidiChange (int currentValue, const juce::String& newText, bool suppress);
    // Lays the compact macro panel out again when the grid's height must change.
    void relayoutMidiEditorIfNeeded();

    // Inspection (tests).
    GlobalComponent& getTopBar() noexcept { return *topBar; }
    LiveSwitchComponent& getMacroPanel() noexcept { return *macroPanel; }
    juce::Component& getFloor() noexcept { return *floorParts.floor; }
    juce::Component& getModuleList() noexcept { return *floorParts.moduleList; }
    juce::Component& getTrashTarget() noexcept { return *floorParts.trash; }
    juce::Component& getOverlay (int index) noexcept { return *overlays[(size_t) index]; }
    ViewSettings& getViewSettings() noexcept { return settings; }
    HalvexAlertComponent* getMessageAlert() noexcept { return messageAlert.get(); }
    HalvexAlertComponent* getQuestionAlert() noexcept { return questionAlert.get(); }
    // Made at the first "Save Preset As...".
    HalvexFileBrowser* getPresetSaveBrowser() noexcept { return presetSaveBrowser.get(); }
    juce::TooltipWindow* getTooltipWindow() noexcept { return tooltipWindow.get(); }
    HalvexFileBrowser* getMidiBrowser() noexcept { return midiBrowser.get(); }
    CustomSizeComponent* getSizeWindow() noexcept { return sizeWindow.get(); }
    juce::Component& getPopupLayer() noexcept { return popupLayer; }
    juce::Component* getAboutBox() noexcept { return aboutDragger.get(); }

    // The history records of every module parameter bound to a macro
    // (" oldFloorId:.. oldColumnId:.. paramName:.. oldValue:.. curValue::").
    juce::String gestureRecords (int macroIndex, bool asBoolean, int& count) const;
    // A "ParamNum" element from the records after " paramNum:".
    static std::unique_ptr<juce::XmlElement> recordParamHistory (const juce::String& text, const juce::String& type);

private:
    int menusLastSeen = 0, dragsLastSeen = 0; // desktop windows and drags the timer saw last
    class DummyDisabler;

    // The 50 ms duties (alerts, meters, tempo, flags from the processor).
    void timerCallback();
    void wireMacroPanel();
    void readSettings();
    void writeSettings();
    void copyDefaultPresets();
    void ensureMainPresetFolder();
    void showMessageAlert (const juce::String& text);
    int currentScene() const;
    int macroSwitchType() const;
    bool isLiveEditOn();
    void setHostParameter (int index, float value);

    // Dispatcher steps.
    void applyCustomSize (const juce::String& message);
    void closeCustomSize (const juce::String& message);
    void savePresetAs (const juce::String& path);
    void overwritePreset();
    void writePresetTo (const juce::File& file, const juce::String& presetPath, bool changePath);
    void recordMainParam (const juce::String& message);
    void recordSwitchOrName (const juce::String& message);
    void recordMacroChange (const juce::String& message);
    void liveEditMode (bool open);
    void midiLearnOrClear (const juce::String& message);
    void gridChanged();
    void midiLearnFinished();
    void lockMidiAddress();

    // Replays.
    void replay (const juce::XmlElement& entry, bool undoSide);
    void replayMainPreset (const juce::XmlElement& entry, bool undoSide);
    void applyFilterChildren (const juce::XmlElement* first);

    void showFileMenu();
    void showViewType (int moduleList, int macroPanel);
    void showAboutBox();
    void showCustomSizeWindow();
    void liveSwitchPressed();
    // The live-switch, macro and other MIDI panels, after a change that may
    // touch any MIDI setting.
    void updateMidiPanels();

    FerrocantoOneV2PluginAudioProcessor& processor;
    const bool standalone;
    // The tooltip window (no parent, 700 ms), while the pointer moves over
    // the editor and a while after.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    struct PointerWatch : juce::MouseListener
    {
        std::function<void()> moved;
        void mouseMove (const juce::MouseEvent&) override { moved(); }
        void mouseEnter (const juce::MouseEvent&) override { moved(); }
        void mouseDrag (const juce::MouseEvent&) override { moved(); }
    } pointerWatch;
    juce::uint32 lastPointerMoveMs = 0;
    // Runs timerCallback every 50 ms: on the window's refresh while on
    // screen, so the idle editor wakes the program no more than its window
    // does already.
    RefreshTick updateTick;
    HalvexDeck_LookAndFeel lookAndFeel;
    float viewScaleCopy = 1.0f;

    std::unique_ptr<GlobalComponent> topBar;
    // Outlives the floor's panels, which keep a pointer to it.
    AddModuleMenuBuilder addModuleMenu;
    EditorFloorSeam::FloorParts floorParts;
    std::unique_ptr<HalvexFileBrowser> presetSaveBrowser;
    std::unique_ptr<HalvexAlertComponent> questionAlert;
    std::unique_ptr<HalvexFileBrowser> midiBrowser;
    std::unique_ptr<HalvexAlertComponent> messageAlert;
    std::unique_ptr<CustomSizeComponent> sizeWindow;
    std::unique_ptr<HalvexSplashScreen> aboutBox;
    std::unique_ptr<HalvexSplashScreenComponentDragger> aboutDragger;
    std::unique_ptr<LiveSwitchComponent> macroPanel;
    juce::StringArray macroNames;
    std::array<std::unique_ptr<juce::Component>, 3> overlays;
    // The knobs' value bubbles: JUCE puts them into the popup parent (this
    // editor), which draws unscaled; this layer over the whole editor
    // carries the view scale, so a bubble is drawn whole at its knob's size.
    juce::Component popupLayer;

    ViewSettings settings;
    float lastHostTempo = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrocantoOneV2PluginAudioProcessorEditor)
};
