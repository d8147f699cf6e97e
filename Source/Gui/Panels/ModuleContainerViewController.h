#pragma once

// ModuleContainerViewController: the panel of the container module. It frames
// the container's two inner lines, each a ContainerFloorView holding the
// panels of one line, as high as the main floor; its width follows the wider
// line (plus the side bars when they are shown).
//
// It is a module panel in every other respect: dragged by its frame (the
// lines hand their presses to it), replaced by a dropped icon over its frame,
// edited through the context menu and switched in live-edit mode, where the
// panels of its lines show their own overlays above its veil.
//
// Message thread only.

#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Floor/FloorView.h"
#include "Gui/Floor/ModuleViewController.h"
#include "Gui/Panels/OptionMenuTree.h"
#include "Gui/Panels/PanelSliders.h"
#include "Gui/Controls/HalvexKnobVariants.h"

class ModuleContainerModel;

class ModuleContainerViewController : public ModuleViewController
    , public ModuleContainerViewControllerInterface
    , public juce::Label::Listener
    , public juce::Button::Listener
    , public juce::Slider::Listener
{
public:
    static constexpr int lineTop[2] = { 27, 271 };
    static constexpr int sideBarWidth = 50;

    ModuleContainerViewController (ModuleContainerModel* module, juce::Component* popupParent,
                                   const juce::String& name);
    ~ModuleContainerViewController() override;

    bool isContainer() const override { return true; }
    bool usesSharedFolderState() const override { return true; }
    void setSharedFolderState (const SharedFolderState* folders) override;
    void setAddModuleMenu (AddModuleMenuInterface* menu) override;
    void setMacroNames (const juce::StringArray* names) override;
    void showLiveSwitchEditor (int liveIndex, bool on) override;

    ContainerFloorView* getLineView (int index) override;
    int getNumLineViews() const noexcept { return 2; }
    bool sideBarsShown() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void actionListenerCallback (const juce::String& message) override;
    void updateAllFromModel() override;
    void updateMacroControlledFromModel (int macroIndex, float value) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // The type menu as shown, and its result (exposed for tests).
    juce::PopupMenu buildTypeMenu() const;
    void typeMenuResult (int result, int typeWhenOpened);
    int currentType() const;
    // The pictures the side bars show for the current type (null images
    // while the side bars are hidden).
    std::pair<juce::Image, juce::Image> getSidePictures() const;

    Halvex2StateButtonMI& getPowerSwitch() noexcept { return powerSwitch; }
    HalvexKnob2dBMI& getInputKnob() noexcept { return inputKnob; }
    HalvexKnob2dBMI& getOutputKnob() noexcept { return outputKnob; }
    ContainerVerticalSliderMI& getBalanceSlider() noexcept { return balanceSlider; }
    ContainerFreqVerticalSliderMI& getCrossoverSlider() noexcept { return crossoverSlider; }
    Halvex2StateKickButton& getFlipButton() noexcept { return flipButton; }

    // Container presets (see ContainerPresets.h).
    FdV2PresetMenuAndSave& getPresetMenu() noexcept { return presetMenu; }
    HalvexFileBrowser* getSaveBrowser() noexcept { return saveBrowser.get(); }
    HalvexAlertComponent* getOverwriteAlert() noexcept { return overwriteAlert.get(); }
    // The stored "FilePath", or Init when it leads outside the preset folder.
    juce::String getPresetPath() const;
    // Writes the current state to a file inside the preset folder; on
    // success "FilePath" follows when asked, on failure the alert says so
    // and "FilePath" stays.
    bool saveTo (const juce::File& file, bool excludeMacroSettings, bool adoptPath);
    // Previous (1) or next (2) preset, loaded when its file exists.
    void stepContainerPreset (int direction);
    HalvexAlertComponent* getSaveFailedAlert() noexcept { return saveFailedAlert.get(); }

protected:
    void showPowerState (bool on) override;

private:
    void choosePreset (const juce::String& storedPath);
    void setPresetPath (const juce::String& storedPath);
    void setTypeButtonImage (int type);
    void showSideBarControls();
    void refreshParameter (int parameter, bool withMacroIndex);

    // The side bars' routing pictures, by type: serial, parallel, crossover.
    struct SidePictures
    {
        juce::Image left, right;
    };
    const SidePictures& sidePictures (int type) const { return sides[juce::jlimit (0, 2, type)]; }

    SidePictures sides[3];
    ModuleContainerModel* const container;
    ContainerFloorView lines[2] { ContainerFloorView ({}), ContainerFloorView ({}) };
    Halvex2StateButtonMI powerSwitch;
    FdV2PresetMenuAndSave presetMenu { "presetMenu_" };
    Halvex2StateKickButton previousArrow { {} }, nextArrow { {} };
    Halvex3StateButton typeButton { {} };
    HalvexKnob2dBMI inputKnob, outputKnob;
    ContainerVerticalSliderMI balanceSlider;
    Halvex2StateKickButton flipButton { {} };
    ContainerFreqVerticalSliderMI crossoverSlider;
    std::unique_ptr<HalvexAlertComponent> overwriteAlert, saveFailedAlert;
    std::unique_ptr<HalvexFileBrowser> saveBrowser;
    // The player's last choice of the tick box, for the next save.
    bool excludeMacroSettings = false;
    static constexpr const char* excludeMacroSettingsText = "Exclude Macro Parameter Settings";
    bool inResized = false;
};
