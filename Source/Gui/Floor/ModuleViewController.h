#pragma once

// ModuleViewController: the frame every module panel shares.
//
// A panel knows its module, floor and column; a left press drags it (to move
// it, into a container line, or onto the trash); a browser icon dropped on it
// replaces its module; a right press opens its context menu (add left or
// right, replace, duplicate, remove); in live-edit mode it shows an overlay
// with the on switch of the scene being edited; it darkens while an icon
// hovers over it or its menu is open.
//
// A panel never edits the floor: every edit leaves it as an action message
// through its own broadcaster, for the floor controller, which changes the
// model first and then the view. Panels of each kind derive from this class
// and implement actionListenerCallback for their controls' history messages.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/LiveObjectCount.h"
#include "Gui/Floor/DragGestureMessages.h"
#include "Processor/Edit/FloorViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModuleModel;

// The live-edit overlay: a dark veil with the scene's on switch.
class LiveSwitchEditor : public juce::Component
{
public:
    LiveSwitchEditor();

    Halvex2StateButton* getOnSwitchButton() noexcept { return &onSwitch; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    Halvex2StateButton onSwitch { "onSwitch_" };
};

class ModuleViewController : public juce::Component
    , public juce::DragAndDropContainer
    , public juce::DragAndDropTarget
    , public juce::ActionBroadcaster
    , public juce::ActionListener
    , public ModuleViewControllerInterface
    , public LiveObjectCount<ModuleViewController>
{
public:
    static constexpr int defaultWidth = 100;
    static constexpr int defaultHeight = 244;

    ModuleViewController (ModuleModel* module, juce::Component* popupParent, const juce::String& name);
    ~ModuleViewController() override;

    // Own operations.
    bool isContainer() const override { return false; }
    virtual bool usesSharedFolderState() const { return false; }
    virtual void setSharedFolderState (const SharedFolderState*) { }
    virtual void setAddModuleMenu (AddModuleMenuInterface* menu) { addModuleMenu = menu; }
    virtual void setFloorId (int id) { floorId = id; }
    int getFloorId() const noexcept { return floorId; }
    virtual void setColumnId (int id) { columnId = id; }
    int getColumnId() const noexcept { return columnId; }
    void updateAllFromModel() override { }
    void showLiveSwitchEditor (int liveIndex, bool moduleOnInThatScene) override;
    void hideLiveSwitchEditor() override;
    void updateMacroControlledFromModel (int, float) override { }
    virtual void setMacroNames (const juce::StringArray*) { }
    void repaintPanel() override { repaint(); }

    ModuleModel* getModule() const noexcept { return module; }
    juce::Component* getPopupParent() const noexcept { return popupParent; }
    int getModuleId() const noexcept { return moduleId; }
    const juce::String& getDragTypeWord() const noexcept { return dragTypeWord; }
    juce::String getDragDescription() const;
    LiveSwitchEditor& getLiveSwitchEditor() noexcept { return liveSwitchEditor; }
    int getLiveIndex() const noexcept { return liveIndex; }
    bool isHighlighted() const noexcept { return highlighted || menuOpen; }

    // The message for a context-menu result; empty when it sends none.
    static juce::String contextMenuMessage (int result, int floorId, int columnId);
    // The message for an icon dropped on a panel at (floor, column); empty
    // for a description the panel refuses.
    static juce::String dropMessage (const juce::String& description, juce::ModifierKeys mods, int floorId,
                                     int columnId);

    // The context menu as it is shown (exposed for tests).
    juce::PopupMenu buildContextMenu() const;
    void contextMenuResult (int result);

    // juce::Component
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override { }
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The drag image: translucent at the panel's size, or an opaque small
    // thumbnail for hosts that cannot show translucent ones.
    juce::ScaledImage makeDragImage();

protected:
    // Every panel's on switch of the live overlay lands here: the module
    // follows the scene's state at once.
    void liveSwitchClicked();
    // A subclass that has a power switch sets it from parameter 0 here.
    virtual void showPowerState (bool) { }
    // Forwards a control's finished change as a history message.
    void sendParamHistory (const juce::String& controlMessage);
    // Applies a macro-menu message to the module and records it.
    void handleMacroIndexMessage (const juce::String& menuMessage);

    ModuleModel* const module;
    juce::Component* const popupParent;
    juce::String dragTypeWord { "ModuleFxViewController" };
    int moduleId = -1;
    bool highlighted = false;
    bool menuOpen = false;
    DragGestureMessages dragMessages { "ModuleViewController" };
    juce::Colour panelColour;
    int floorId = 0;
    int columnId = 0;
    AddModuleMenuInterface* addModuleMenu = nullptr;
    int liveIndex = -1;
    LiveSwitchEditor liveSwitchEditor;

private:
    struct OnSwitchListener : juce::Button::Listener
    {
        explicit OnSwitchListener (ModuleViewController& p) : panel (p) { }
        void buttonClicked (juce::Button*) override { panel.liveSwitchClicked(); }
        ModuleViewController& panel;
    };
    OnSwitchListener onSwitchListener { *this };

    JUCE_DECLARE_NON_COPYABLE (ModuleViewController)
};
