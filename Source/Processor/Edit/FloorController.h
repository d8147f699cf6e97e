#pragma once

// FloorController: the one object through which the user's edits of the floor
// reach the data.
//
// Edits arrive as action messages (sender class and verb, then " key:value"
// pairs; see ActionMessage.h) from the insert points, the panels, the trash
// target and the editor. Each edit changes the floor model first and then, when
// a view is attached, the floor view in the same way; the model never depends
// on a view. An edit started by a message is recorded as an undo entry (an XML
// element named after the change whose attributes, written in a fixed order,
// locate it, and whose children hold the state needed to reverse it) and handed
// to the editor's history. Undo and redo call the same operations back with
// recording off (FloorHistoryReplay).
//
// The controller also records the panels' parameter changes, loads and clears
// container presets, rebuilds the panels after a main preset, and runs live
// switching (eight scene flags per module) and macros.
//
// Threads. Everything runs on the message thread except applyLiveSwitch and
// applyMacro, which the processor calls from whichever thread delivers the
// change (the audio thread for mapped MIDI, the host's thread for automation).
// They walk the floor's published module lists (forEachModuleOnAllLines), so
// they never race with an edit, and they neither allocate nor lock: the panel
// refresh after a scene change is requested through an atomic flag that the
// controller's message-thread timer turns into the "igniteLiveSwitchAsyncUI"
// broadcast (while an editor polls it in its own update instead, the timer
// rests); the macro refresh waits for the editor's timer (macroViewsDirty).
//
// Safeguards:
//  - a command is recognised by the text its message begins with and its keys
//    are read in order, so free text in a value (a file name, a preset path)
//    can never trigger another command or stand in for a key;
//  - an edit the model refuses (a container into a container's line, a place
//    that holds no module) changes nothing and records nothing, and an entry
//    holds the place the module really took, so a replay never hits another
//    module;
//  - "okButtonClicked" performs a replace only while its confirmation is open;
//  - clearing a container clears its own lines, whatever lines the message
//    names; a container preset file that holds no module state changes nothing;
//  - the pair removal ("ModulePlusRemoved") keeps both modules' states and is
//    undone like any other edit.

#include "Processor/Edit/FloorControllerEditor.h"
#include "Processor/Floor/FloorModel.h"
#include "Processor/Edit/FloorView.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ModuleContainerModel;

class FloorController : public juce::ActionBroadcaster
    , public juce::ActionListener
    , private juce::Timer
{
public:
    static constexpr const char* liveSwitchUiMessage = "igniteLiveSwitchAsyncUI";
    static constexpr const char* alertWindowName = "Halvex Alert Window";
    static constexpr int alertWidth = 486;
    static constexpr int alertHeight = 200;
    // How often the timer looks for a scene change to show.
    static constexpr int liveSwitchPollMs = 40;

    FloorController();
    ~FloorController() override;

    // Wiring.
    virtual void setEditor (FloorControllerEditor* newEditor);
    virtual void setModel (FloorModel* floor);
    virtual void setView (FloorViewInterface* newView, const juce::StringArray* macroNames,
                          const juce::StringArray* presetExclusionList);
    virtual void setAutoScrollZoneA (ViewportMoveViewInterface* zone);
    virtual void setAutoScrollZoneB (ViewportMoveViewInterface* zone);
    // The add-module menu the editor owns (the controller only hands it to the
    // views when the editor is set); nullptr detaches it.
    void setAddModuleMenu (AddModuleMenuInterface* menu) noexcept { addModuleMenu = menu; }

    // Whole floor.
    virtual void clearModelModules();
    virtual void loadView();
    virtual void clearView();
    virtual void arrangeChannels();
    virtual void clearModules();
    virtual void showInsertPoints();
    virtual void hideInsertPoints();

    // Floor edits. `record` writes an undo entry; `element` is a module's
    // saved FILTER state to rebuild it from (not owned).
    virtual void moduleAdded (const juce::String& message, bool record, const juce::XmlElement* element = nullptr);
    virtual void modulePlusAdded (const juce::String& message, bool record, const juce::XmlElement* element = nullptr);
    virtual void modulePlusRemoved (const juce::String& message, bool record);
    virtual void moduleMoved (const juce::String& message, bool record);
    virtual void moduleRemoved (const juce::String& message, bool record);
    virtual void moduleDuplicated (const juce::String& message, bool record);
    virtual void moduleReplaced (const juce::String& message, bool record, const juce::XmlElement* element = nullptr);
    virtual void modulePlusReplaced (const juce::String& message, bool record,
                                     const juce::XmlElement* element = nullptr);
    virtual void revertReplacePlus (const juce::String& message, bool ignored, const juce::XmlElement* element = nullptr);

    // Parameter history and presets.
    virtual void addParamHistory (const juce::String& message);
    virtual void paramSet (const juce::String& message, bool ignored, const juce::XmlElement* firstStateElement);
    virtual void macroParamIndexSet (const juce::String& message, bool ignored, const juce::XmlElement* firstIndexElement);
    virtual void clearContainerPreset (const juce::String& message, bool record, const juce::XmlElement* element = nullptr);
    virtual void loadContainerPreset (const juce::String& message, bool record, const juce::XmlElement* element = nullptr);
    virtual void loadMasterPreset();
    virtual void clearMasterPreset();

    // Live switching and macros.
    virtual void copyLiveSettingMessage (const juce::String& message);
    virtual void swapLiveSettingMessage (const juce::String& message);
    virtual void saveCurrentLiveSettingMessage (const juce::String& message);
    virtual void copyLiveSetting (int source, int destination);
    virtual void swapLiveSetting (int a, int b);
    virtual void saveCurrentLiveSetting (int scene);
    virtual void applyLiveSwitchNow (int scene);
    // Any thread; no allocation, no lock.
    virtual void applyLiveSwitch (int scene);
    virtual void showLiveSwitchEditors (int scene);
    virtual void hideLiveSwitchEditors();
    virtual void updateMidiPanels();
    // Any thread; no allocation, no lock.
    virtual void applyMacro (int macroIndex, float value);

    void refreshMacroViews();
    AddModuleMenuInterface* getAddModuleMenu() const noexcept { return addModuleMenu; }

    void actionListenerCallback (const juce::String& message) override;

    // The alert window maker the editor installs for replace confirmations.
    // Without one a replace that asks for confirmation is not carried out.
    void setAlertFactory (HalvexAlertFactory factory) { alertFactory = std::move (factory); }

    FloorModel* getModel() const noexcept { return model; }
    FloorViewInterface* getView() const noexcept { return view; }
    FloorControllerEditor* getEditor() const noexcept { return editor; }
    const juce::File& getLastWavFolder() const noexcept { return lastWavFolder; }
    const juce::File& getLastIrFolder() const noexcept { return lastIrFolder; }
    const juce::String& getPendingReplaceMessage() const noexcept { return pendingReplaceMessage; }
    bool isReplaceConfirmationPending() const noexcept { return replaceAlert != nullptr; }

    // The catalogue id of a module as the floor's factory names it (a
    // placeholder answers for the module it stands in for); -1 when unknown.
    ModuleId moduleIdOf (const ModuleModel& module) const;

    // The last macro applied, and whether the panels still have to follow it.
    std::atomic<int> lastMacroIndex { 0 };
    std::atomic<float> lastMacroValue { 0.0f };
    std::atomic<bool> macroViewsDirty { false };

    // Sends "igniteLiveSwitchAsyncUI" when a scene change waits to be shown.
    void pollLiveSwitchUi();
    // Whether an editor calls pollLiveSwitchUi in its own periodic update:
    // the controller's timer then rests, so the idle program wakes once less
    // for it 25 times a second.
    void setLiveSwitchPolledElsewhere (bool elsewhere);

private:
    void timerCallback() override;
    ModuleModel* insertSecondOfPair (int floorId, int column, ModuleId firstId, ModuleId secondId,
                                     const juce::XmlElement* element);
    // Replaces the module at the place and records the old one's state for
    // the undo. With a second id (an amp and its cabinet) the first is
    // replaced plainly and the second placed after it; a single module takes
    // a cabinet's defaults or carries its family's settings over.
    void replaceAt (int floorId, int column, ModuleId moduleId, std::optional<ModuleId> secondId, bool record,
                    const juce::XmlElement* element);

    void replaceRequest (const juce::String& message);
    void applyLiveSwitchToModel (int scene);
    void refreshAllPanels();
    void finishEdit();
    void addEntry (std::unique_ptr<juce::XmlElement> entry);
    void updateUndoRedoButtons();

    // View steps (each does nothing without a view).
    void viewInsert (ModuleModel* module, int floorId, int column, ModuleId id, bool fromState);
    void viewReplace (ModuleModel* module, int floorId, int column, ModuleId id, bool fromState);
    void viewRemove (int floorId, int column);
    // Puts a panel for the module on the view by the view's insert or replace
    // step; a module from a recorded state brings its container's contents.
    using PlaceStep = ModuleViewControllerInterface* (FloorViewInterface::*) (ModuleModel*, int, int, ModuleId,
                                                                              juce::ActionListener*);
    void viewPlace (PlaceStep step, ModuleModel* module, int floorId, int column, ModuleId id, bool fromState);
    // Runs an insert-point step on the view and every container line's view;
    // false without a view.
    bool forViewAndLineViews (void (FloorViewInterface::*step)());
    void appendContainerContents (ModuleModel* module);
    void refreshPanel (int floorId, int column);
    // A recorded state read into the module a message names (nothing when
    // there is no element or no module), then the panel refreshed.
    void readIntoModule (const juce::String& message, const juce::XmlElement* element,
                         const std::function<void (ModuleModel&, const juce::XmlElement&)>& read);
    void clearContainerLines (ModuleContainerModel& container);
    // Completes a container preset entry with the container as it is now and
    // records it.
    void recordContainerPreset (std::unique_ptr<juce::XmlElement> entry, ModuleContainerModel& container);
    void loadIntoContainer (ModuleContainerModel& container, const juce::XmlElement& filter, const juce::String& path);

    // Creates the module for `moduleId` at (floorId, column): the cabinet gets
    // the default cabinet of the amp that feeds the place.
    ModuleModel* createWithDefaults (bool replace, int floorId, int column, ModuleId moduleId);
    juce::String displayNameOf (const ModuleModel* module) const;

    template <typename Fn>
    void forEachPanel (Fn&& fn);
    template <typename Fn>
    void forEachContainerLineView (Fn&& fn);

    FloorModel* model = nullptr;
    FloorViewInterface* view = nullptr;
    FloorControllerEditor* editor = nullptr;
    juce::File lastWavFolder, lastIrFolder;
    SharedFolderState sharedFolderState {};
    ViewportMoveViewInterface* autoScrollZoneA = nullptr;
    ViewportMoveViewInterface* autoScrollZoneB = nullptr;
    std::unique_ptr<HalvexAlert> replaceAlert;
    juce::String pendingReplaceMessage;
    AddModuleMenuInterface* addModuleMenu = nullptr;
    HalvexAlertFactory alertFactory;
    std::atomic<bool> liveSwitchUiPending { false };

    JUCE_DECLARE_NON_COPYABLE (FloorController)
};
