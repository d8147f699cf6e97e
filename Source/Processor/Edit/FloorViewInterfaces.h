#pragma once

// The floor view as the floor controller drives it.
//
// The rack view shows the floor as a row of module panels with insert points
// between them; a container panel holds one such view per line. The floor
// controller changes the model first and then tells the view what changed,
// through the operations below, so the model never depends on a view: with no
// view set the controller still edits the floor. The rack components implement
// these interfaces; tests implement them with recording fakes.
//
// The interfaces carry an "Interface" suffix: the rack's own components
// (Gui/Floor, Gui/Panels) are FloorView, ModuleViewController,
// ModuleContainerViewController and ViewportMoveView, and implement them.
//
// Message thread only.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>

namespace juce
{
    class Component;
    class PopupMenu;
}

class FloorViewInterface;
class ModuleModel;

// A module's panel.
class ModuleViewControllerInterface
{
public:
    virtual ~ModuleViewControllerInterface() = default;

    // True only for the container panel.
    virtual bool isContainer() const = 0;
    // Sets every control from the module's parameters without notifying.
    virtual void updateAllFromModel() = 0;
    // Refreshes the controls that the macro drives.
    virtual void updateMacroControlledFromModel (int macroIndex, float value) = 0;
    virtual void showLiveSwitchEditor (int scene, bool on) = 0;
    virtual void hideLiveSwitchEditor() = 0;
    virtual void repaintPanel() = 0;
};

// What the container's panel adds: one floor view per line. Kept apart from
// the panel interface so a panel class can take both without a diamond; the
// controller reaches it from a panel by dynamic_cast.
class ModuleContainerViewControllerInterface
{
public:
    virtual ~ModuleContainerViewControllerInterface() = default;
    // The view of line 0 or 1.
    virtual FloorViewInterface* getLineView (int line) = 0;
};

// The menu of modules that the insert points and panels offer. The editor
// owns the one that builds it (Gui/Floor/AddModuleMenuBuilder.h) and gives it
// to the floor controller, which only hands it on to the view: the processor
// names no menu class of the editor's.
class AddModuleMenuInterface
{
public:
    virtual ~AddModuleMenuInterface() = default;

    // The menu for a place on the floor of that id; each item answers its
    // module id plus the caller's band.
    virtual juce::PopupMenu buildAddModuleMenu (int floorId, int band) const = 0;
};

// An auto-scroll drop zone at one end of the floor's viewport.
class ViewportMoveViewInterface
{
public:
    virtual ~ViewportMoveViewInterface() = default;

    // Whether the viewport can still scroll in the zone's direction.
    virtual bool canScroll() const = 0;
    virtual void setZoneVisible (bool shouldBeVisible) = 0;
    virtual void stopScrollTimer() = 0;
};

// The folders that file-loading panels share: 0 audio files, 1 impulse responses.
using SharedFolderState = std::array<const juce::File*, 2>;

// One line of panels (the main floor, or a container's line).
class FloorViewInterface
{
public:
    virtual ~FloorViewInterface() = default;

    // Wiring, handed on to every panel created afterwards.
    virtual void setPopupParent (juce::Component* parent) = 0;
    virtual void setSharedFolderState (const SharedFolderState& folders) = 0;
    virtual void setAddModuleMenu (AddModuleMenuInterface* menu) = 0;
    virtual void setEditListener (juce::ActionListener* listener) = 0;
    virtual void setMacroNames (const juce::StringArray* macroNames) = 0;
    virtual void setPresetExclusionList (const juce::StringArray* exclusions) = 0;

    // Insert points: each broadcasts the "InsertView ..." messages.
    virtual int getNumInsertViews() = 0;
    virtual juce::ActionBroadcaster* getInsertView (int index) = 0;

    // Panels. A floor id other than the view's own is forwarded to the line
    // view of that id. The listener is added to the new panel's broadcaster.
    virtual ModuleViewControllerInterface* appendModuleViewByName (ModuleModel* module, int floorId, const juce::String& moduleName,
                                                                   juce::ActionListener* listener) = 0;
    virtual ModuleViewControllerInterface* insertModuleView (ModuleModel* module, int floorId, int column, ModuleId moduleId,
                                                             juce::ActionListener* listener) = 0;
    virtual ModuleViewControllerInterface* replaceModuleView (ModuleModel* module, int floorId, int column, ModuleId moduleId,
                                                              juce::ActionListener* listener) = 0;
    virtual void removeModuleView (int floorId, int column, bool deletePanel) = 0;
    // Within a line a move to the right lands at the insert-point column minus
    // one; across lines the panel is handed to the other line.
    virtual void moveModuleView (int floorId, int column, int toFloorId, int toColumn) = 0;
    // Removes every panel and every insert point but the leading one.
    virtual void clearFloor (int floorId) = 0;

    virtual ModuleViewControllerInterface* getModuleViewOnFloor (int floorId, int column) = 0;
    virtual ModuleViewControllerInterface* getModuleView (int column) = 0;
    virtual int getNumModuleViews() = 0;

    virtual void showInsertViews() = 0;
    virtual void hideInsertViews() = 0;
    virtual void computeLayout() = 0;
    virtual void animateToLayout() = 0;
    virtual void showLiveEditOverlay() = 0;
    virtual void hideLiveEditOverlay() = 0;
};
