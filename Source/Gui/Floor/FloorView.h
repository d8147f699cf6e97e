#pragma once

// FloorView: one line of the signal chain as a row of module panels, left to
// right in chain order, with insert points between and around them.
//
// The main floor (floor id 0) lives in the floor component's viewport; each
// container panel holds two ContainerFloorView lines. The floor controller
// drives the main view only: a call for another floor id is passed on to the
// line of that id, whose container panel is then told to lay itself out.
// The main floor's layout hands out the line ids (1 and 2 for the first
// container, 3 and 4 for the second, ...), exactly as the floor model numbers
// its lines, so an id means the same line in both.
//
// After every change the floor lays itself out again and slides the panels
// to their places in 100 ms.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"
#include "Gui/Floor/InsertView.h"
#include "Gui/Floor/ModuleViewController.h"
#include "Processor/Edit/FloorViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The dimmed floor behind the panels in live-edit mode.
class LiveSwitchEditorDummy : public juce::Component
{
public:
    LiveSwitchEditorDummy() : juce::Component ("liveSwitchEditorDummy_") { }
    void paint (juce::Graphics& g) override;
};

class FloorView : public juce::Component
    , public FloorViewInterface
    , public LiveObjectCount<FloorView>
{
public:
    static constexpr int floorHeight = 542;
    static constexpr int panelY = 149;
    static constexpr int panelHeight = 244;
    static constexpr int minimumMainWidth = 850;

    explicit FloorView (const juce::String& name);
    ~FloorView() override;

    // Wiring
    void setPopupParent (juce::Component* parent) override { popupParent = parent; }
    void setSharedFolderState (const SharedFolderState& folders) override;
    void setAddModuleMenu (AddModuleMenuInterface* menu) override;
    void setEditListener (juce::ActionListener* newListener) override { listener = newListener; }
    void setMacroNames (const juce::StringArray* names) override { macroNames = names; }
    void setPresetExclusionList (const juce::StringArray* list) override { presetExclusions = list; }
    const juce::StringArray* getPresetExclusionList() const noexcept { return presetExclusions; }

    // Insert points
    int getNumInsertViews() override { return (int) insertViews.size(); }
    InsertView* getInsertView (int index) override;
    const std::vector<std::unique_ptr<InsertView>>& getInsertViews() const noexcept { return insertViews; }
    int getNumTopInsertViews() const noexcept { return (int) topInsertViews.size(); }
    InsertViewTB* getTopInsertView (int index) const;
    InsertViewTB* getBottomInsertView (int index) const;

    // Panels
    ModuleViewController* appendModuleView (ModuleModel* module, int floorId, ModuleId moduleId,
                                            juce::ActionListener* listener);
    ModuleViewController* appendModuleViewByName (ModuleModel* module, int floorId, const juce::String& moduleName,
                                                  juce::ActionListener* listener) override;
    ModuleViewController* insertModuleView (ModuleModel* module, int floorId, int column, ModuleId moduleId,
                                            juce::ActionListener* listener) override;
    ModuleViewController* replaceModuleView (ModuleModel* module, int floorId, int column, ModuleId moduleId,
                                             juce::ActionListener* listener) override;
    void removeModuleView (int floorId, int column, bool deletePanel) override;
    void moveModuleView (int fromFloorId, int fromColumn, int toFloorId, int toColumn) override;
    void clearFloor (int floorId) override;
    // Takes over a panel and its insert point from another line (a move
    // between floors).
    virtual void insertExistingModuleView (int column, std::unique_ptr<ModuleViewController> panel,
                                           std::unique_ptr<InsertView> insertPoint);

    ModuleViewController* getModuleViewOnFloor (int floorId, int column) override;
    ModuleViewController* getModuleView (int column) override;
    int getNumModuleViews() override { return (int) moduleViews.size(); }
    const std::vector<std::unique_ptr<ModuleViewController>>& getModuleViews() const noexcept { return moduleViews; }

    void showInsertViews() override;
    void hideInsertViews() override;
    void computeLayout() override;
    void animateToLayout() override;
    void applyLayout();
    void showLiveEditOverlay() override;
    void hideLiveEditOverlay() override;
    bool isLiveEditOverlayShown() const { return liveEditOverlay.isVisible(); }

    virtual void setFloorId (int id);
    int getFloorId() const noexcept { return floorId; }
    FloorView* getSubFloorView (int id) const;
    int getNumSubFloorViews() const noexcept { return (int) subFloorViews.size(); }
    void computeTotalWidth();
    int getTotalWidth() const noexcept { return totalWidth; }
    virtual int getPreferredWidth() const;
    juce::Rectangle<int> getTargetRectangle (int index) const;
    const std::vector<juce::Rectangle<int>>& getSeparators() const noexcept { return separators; }

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    // The panel and insert point pair creation shared by append, insert and
    // replace; column -1 appends.
    ModuleViewController* createPanel (ModuleModel* module, int column, ModuleId moduleId,
                                       juce::ActionListener* panelListener, bool slideIn);
    void takeInsertPoint (InsertView& point);
    // The view that carries a floor id, null when none does.
    FloorView* routeTo (int id);
    void tellContainerOf (FloorView& line);
    // A panel's floor, column and macro names, as the layout places it.
    void tellPanelItsPlace (ModuleViewController& panel, int column);
    // A change to floor `id`: `here` makes it when that is this view; for a
    // line of a container on it, `there` makes it on that line's view, whose
    // container and this floor then lay themselves out again. Nothing (null)
    // when no view carries the id.
    template <typename Here, typename There>
    auto routed (int id, Here here, There there);
    void setOwnWidth (int width);
    void layOutInsertPoints (int reach, int height);

    juce::ActionListener* listener = nullptr;
    juce::Component* popupParent = nullptr;
    SharedFolderState sharedFolders {};
    bool hasSharedFolders = false;
    AddModuleMenuInterface* addModuleMenu = nullptr;
    std::vector<std::unique_ptr<InsertView>> insertViews;
    std::vector<std::unique_ptr<ModuleViewController>> moduleViews;
    std::vector<std::unique_ptr<InsertViewTB>> topInsertViews, bottomInsertViews;
    std::vector<juce::Rectangle<int>> targetRectangles;
    std::vector<juce::Rectangle<int>> separators;
    std::vector<FloorView*> subFloorViews;
    int floorId = 0;
    int totalWidth = 100;
    LiveSwitchEditorDummy liveEditOverlay;
    const juce::StringArray* macroNames = nullptr;
    const juce::StringArray* presetExclusions = nullptr;
    bool settingOwnSize = false;

    JUCE_DECLARE_NON_COPYABLE (FloorView)
};

// One line of a container panel. It forwards mouse presses, drags and
// releases to its container panel, so the container is dragged and opens its
// menu from anywhere on its lines.
class ContainerFloorView : public FloorView
{
public:
    static constexpr int minimumLineWidth = 100;

    explicit ContainerFloorView (const juce::String& name) : FloorView (name) { }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void computeLayout() override;
    int getPreferredWidth() const override;
};
