#pragma once

// IconView: the draggable picture of one module kind in the module browser.
// Dragging it onto an insert point adds the module, onto a panel replaces
// that panel's module. The icon tells the floor controller when a drag
// starts ("IconView mouseDrag", once per drag) and ends ("IconView mouseUp")
// so the floor brings its insert points forward meanwhile.
//
// One class serves every kind: a row of the icon table (ModuleIconTable)
// gives picture and description, the catalogue the name.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"
#include "Gui/Floor/DragGestureMessages.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IconView : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::DragAndDropTarget
    , public juce::ActionBroadcaster
    , public juce::SettableTooltipClient
    , public LiveObjectCount<IconView>
{
public:
    // A bare icon (no module): 30 x 40, drawn as the "FX" placeholder.
    explicit IconView (const juce::String& name);
    // The icon of a module kind from the icon table.
    IconView (const juce::String& name, ModuleId moduleId);

    virtual int getIconHeight() const { return iconImage.isValid() ? iconImage.getHeight() : 40; }
    virtual int getIconWidth() const { return iconImage.isValid() ? iconImage.getWidth() : 30; }
    void setListMode (bool shouldShowAsListRow) { listMode = shouldShowAsListRow; }
    bool isListMode() const noexcept { return listMode; }
    // The editor (a FloorViewHost) for the view scale and drag-image style.
    void setEditor (juce::Component* editorComponent) { editor = editorComponent; }

    ModuleId getModuleId() const noexcept { return moduleId; }
    const juce::String& getModuleName() const noexcept { return moduleName; }
    const juce::String& getDescription() const noexcept { return description; }
    juce::String getDragDescription() const;
    // The drag image, or an invalid one without a picture.
    juce::ScaledImage makeDragImage() const;

    // The rectangles text is fitted into (exposed for tests).
    juce::Rectangle<int> nameArea() const;
    juce::Rectangle<int> descriptionArea() const;
    int pictureX() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // An icon is never a drop target.
    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDragEnter (const SourceDetails&) override { }
    void itemDragMove (const SourceDetails&) override { }
    void itemDragExit (const SourceDetails&) override { }
    void itemDropped (const SourceDetails&) override { }

private:
    juce::Component* editor = nullptr;
    juce::Image iconImage;
    bool listMode = false;
    ModuleId moduleId = -1;
    juce::String dragDescriptionPrefix { "IconFxView" };
    juce::String moduleName { "iconView" };
    juce::String stripName; // the name as the strip tile shows it
    juce::String description;
    DragGestureMessages dragMessages { "IconView" };
};
