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

#include "Gui/Floor/FloorView.h"
#include "Gui/Floor/ModuleViewController.h"

class ModuleContainerModel;

class ModuleContainerViewController : public ModuleViewController,
                                      public ModuleContainerViewControllerInterface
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
    void setAddModuleMenu (AddModuleMenuBuilder* menu) override;
    void setMacroNames (const juce::StringArray* names) override;
    void showLiveSwitchEditor (int liveIndex, bool on) override;

    ContainerFloorView* getLineView (int index) override;
    int getNumLineViews() const noexcept { return 2; }
    bool sideBarsShown() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    ModuleContainerModel* const container;
    ContainerFloorView lines[2] { ContainerFloorView ({}), ContainerFloorView ({}) };
    bool inResized = false;
};
