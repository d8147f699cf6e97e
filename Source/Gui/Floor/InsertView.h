#pragma once

// The floor's insert points: invisible strips where the player adds or moves
// modules.
//
// InsertView stands at a boundary before, between or after the panels of a
// line, over the full height of the floor: a drop target for browser icons
// and dragged panels, and a right-click menu of every module to insert there.
// InsertViewTB lies above ("topinsert") or below ("bottominsert") one panel of
// the main floor: no drop target, only a menu to insert left or right of it.
//
// Neither edits the floor: each edit leaves as an action message for the
// floor controller. The floor view creates, places and numbers them.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AddModuleMenuInterface;

class InsertView : public juce::Component
    , public juce::DragAndDropTarget
    , public juce::ActionBroadcaster
    , public LiveObjectCount<InsertView>
{
public:
    explicit InsertView (const juce::String& name);

    virtual void setFloorId (int id) { floorId = id; }
    virtual int getFloorId() const { return floorId; }
    virtual void setColumnId (int id) { columnId = id; }
    virtual int getColumnId() const { return columnId; }
    virtual void setAddModuleMenu (AddModuleMenuInterface* menu) { addModuleMenu = menu; }
    AddModuleMenuInterface* getAddModuleMenu() const noexcept { return addModuleMenu; }

    // Messages for a menu result and for a drop (empty: none), from this
    // point's floor and column; exposed so both can be checked as tables.
    static juce::String menuResultMessage (int result, int floorId, int columnId);
    juce::String dropMessage (const SourceDetails& details, juce::ModifierKeys mods) const;
    void addModuleMenuResult (int result);
    bool isHighlighted() const noexcept { return highlighted || menuPending; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override { }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override { }
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The frame of a drop zone, shared with the other floor targets.
    static void paintHighlightFrame (juce::Graphics& g, juce::Rectangle<float> bounds);

private:
    bool highlighted = false;
    bool menuPending = false;
    int floorId = 0;
    int columnId = 0;
    AddModuleMenuInterface* addModuleMenu = nullptr;

    JUCE_DECLARE_NON_COPYABLE (InsertView)
};

class InsertViewTB : public juce::Component
    , public juce::ActionBroadcaster
    , public LiveObjectCount<InsertViewTB>
{
public:
    InsertViewTB (const juce::String& name, bool isTop);

    virtual void setFloorId (int id) { floorId = id; }
    virtual int getFloorId() const { return floorId; }
    virtual void setColumnId (int id) { columnId = id; }
    virtual int getColumnId() const { return columnId; }
    virtual void setAddModuleMenu (AddModuleMenuInterface* menu) { addModuleMenu = menu; }
    bool getIsTop() const noexcept { return isTop; }

    static juce::String menuResultMessage (int result, int floorId, int columnId);
    void addModuleMenuResult (int result);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override { }

private:
    const bool isTop;
    bool highlighted = false;
    int floorId = 0;
    int columnId = 0;
    AddModuleMenuInterface* addModuleMenu = nullptr;

    JUCE_DECLARE_NON_COPYABLE (InsertViewTB)
};
