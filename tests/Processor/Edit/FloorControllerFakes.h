/*
 * Provides panels, a view, an editor and an alert window that work in memory, so controller edits
 * can be tested without a screen. A view call names a floor id, which is resolved to the outer
 * view or to a line inside a container panel; the panel is then placed or taken there, and the
 * insert points are kept at one more than the panels. FloorDescribe writes the model in the text
 * form the view uses and compares module pointers place by place. The editor and the alert hold
 * references to a history and a log, which must outlive them.
 */
#pragma once

// Recording stand-ins for what the floor controller drives: the rack view
// with its panels (a container panel holds one view per line, as the real one
// does), the editor and the alert window. The fake view keeps its panels the
// way the real one lays them out, so tests can check that every edit left the
// view showing exactly the modules of the model, in order, line by line.

#include "Processor/Floor/FloorTestModules.h"
#include "Processor/Edit/FloorController.h"
#include "Processor/Edit/FloorHistoryReplay.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Edit/UndoHistory.h"

#include <map>
#include <memory>
#include <vector>

class FakeFloorView;

// What every fake panel records.
struct FakePanelRecord
{
    // Not owned. It is compared by address with the model's module, so a panel left on the wrong
    // module is found even when both have the same name.
    ModuleModel* module = nullptr;
    // Copied from the module when the panel is placed, so describing the view later does not touch
    // the module.
    juce::String name;
    int updateAllCount = 0;
    int repaintCount = 0;
    // The values of -1 here and below mean that no call has come yet, which keeps a call with
    // index or scene 0 distinct.
    int macroIndex = -1;
    float macroValue = -1.0f;
    int macroRefreshCount = 0;
    int liveEditorScene = -1;
    bool liveEditorOn = false;
    bool liveEditorShown = false;
};

// A panel that records the controller's calls into its FakePanelRecord;
// Faces are the further panel interfaces a kind of panel offers.
template <class... Faces>
class RecordingPanel : public ModuleViewControllerInterface
    , public Faces...
    , public FakePanelRecord
{
public:
    void updateAllFromModel() override { ++updateAllCount; }
    void updateMacroControlledFromModel (int index, float value) override
    {
        macroIndex = index;
        macroValue = value;
        ++macroRefreshCount;
    }
    void showLiveSwitchEditor (int scene, bool on) override
    {
        liveEditorScene = scene;
        liveEditorOn = on;
        liveEditorShown = true;
    }
    // Only the flag changes; the scene and state of the last show stay readable.
    void hideLiveSwitchEditor() override { liveEditorShown = false; }
    void repaintPanel() override { ++repaintCount; }
};

class FakePanel : public RecordingPanel<>
{
public:
    bool isContainer() const override { return false; }
};

class FakeContainerPanel;

class FakeFloorView : public FloorViewInterface
{
public:
    // Even an empty line needs one insert point. put and take then add or drop one with each
    // panel.
    FakeFloorView() { insertPoints.push_back (std::make_unique<juce::ActionBroadcaster>()); }

    // Wiring
    void setPopupParent (juce::Component* parent) override
    {
        popupParent = parent;
        // The count reveals a repeated call, which the stored pointer would hide.
        ++popupParentCalls;
    }
    void setSharedFolderState (const SharedFolderState& folders) override { sharedFolders = folders; }
    void setAddModuleMenu (AddModuleMenuInterface* menu) override { addMenu = menu; }
    void setEditListener (juce::ActionListener* listener) override { editListener = listener; }
    void setMacroNames (const juce::StringArray* names) override { macroNames = names; }
    void setPresetExclusionList (const juce::StringArray* list) override { exclusions = list; }

    int getNumInsertViews() override { return (int) insertPoints.size(); }
    juce::ActionBroadcaster* getInsertView (int index) override
    {
        // An index equal to the number of panels is still valid: it is the point behind the last
        // panel.
        return index >= 0 && index < (int) insertPoints.size() ? insertPoints[(size_t) index].get() : nullptr;
    }

    ModuleViewControllerInterface* appendModuleViewByName (ModuleModel* module, int floorId, const juce::String& moduleName,
                                                           juce::ActionListener*) override
    {
        // Logged on the view that receives the call, whatever floor it names and even if that
        // floor is unknown, so the outer log shows the calls for the lines too.
        log.add ("append " + juce::String (floorId) + " " + moduleName);
        // Here the name decides whether a container panel is made; placeAt goes by the module id.
        // Column -1 makes put append.
        if (auto* target = resolve (floorId))
            return target->place (module, moduleName == "Container", -1, false);
        return nullptr;
    }

    ModuleViewControllerInterface* insertModuleView (ModuleModel* module, int floorId, int column, ModuleId id,
                                                     juce::ActionListener*) override
    {
        return placeAt ("insert", module, floorId, column, id, false);
    }

    ModuleViewControllerInterface* replaceModuleView (ModuleModel* module, int floorId, int column, ModuleId id,
                                                      juce::ActionListener*) override
    {
        return placeAt ("replace", module, floorId, column, id, true);
    }

    void removeModuleView (int floorId, int column, bool) override
    {
        log.add ("remove " + juce::String (floorId) + " " + juce::String (column));
        // The panel that take returns is not kept, so it is destroyed here, with its lines if it
        // is a container.
        if (auto* target = resolve (floorId))
            target->take (column);
    }

    void moveModuleView (int floorId, int column, int toFloorId, int toColumn) override
    {
        log.add ("move " + juce::String (floorId) + " " + juce::String (column) + " " + juce::String (toFloorId) + " "
                 + juce::String (toColumn));
        // Both ids are resolved before anything is taken out, because removing a container panel
        // changes the floor ids of the lines behind it.
        auto* from = resolve (floorId);
        auto* to = resolve (toFloorId);
        if (from == nullptr || to == nullptr)
            return;
        if (from == to)
        {
            // toColumn counts places before the panel is taken out, so a move to the right lands
            // one lower. With four panels, 1 to 4 lands at 3, the end; 3 to 0 stays 0.
            const int landing = column >= toColumn ? toColumn : toColumn - 1;
            auto panel = from->take (column);
            if (panel != nullptr)
                from->put (std::move (panel), landing);
        }
        else if (auto panel = from->take (column))
        {
            // Taking a panel from one line does not shift the other, so toColumn needs no
            // correction here.
            to->put (std::move (panel), toColumn);
        }
    }

    void clearFloor (int floorId) override
    {
        log.add ("clear " + juce::String (floorId));
        if (auto* target = resolve (floorId))
        {
            // Clearing floor 0 also destroys its container panels and the lines in them. One
            // insert point stays, as in a new view.
            target->panels.clear();
            target->insertPoints.resize (1);
        }
    }

    ModuleViewControllerInterface* getModuleViewOnFloor (int floorId, int column) override
    {
        auto* target = resolve (floorId);
        return target != nullptr ? target->getModuleView (column) : nullptr;
    }
    ModuleViewControllerInterface* getModuleView (int column) override
    {
        return column >= 0 && column < (int) panels.size() ? panels[(size_t) column].get() : nullptr;
    }
    // Counts this line alone; panels inside containers are not included.
    int getNumModuleViews() override { return (int) panels.size(); }

    void showInsertViews() override
    {
        ++showInsertCount;
        insertPointsInFront = true;
    }
    void hideInsertViews() override
    {
        ++hideInsertCount;
        insertPointsInFront = false;
    }
    void computeLayout() override { log.add ("computeLayout"); }
    void animateToLayout() override { log.add ("animateToLayout"); }
    void showLiveEditOverlay() override { overlayShown = true; }
    void hideLiveEditOverlay() override { overlayShown = false; }

    // The panel records of this line and, inside container panels, of their lines.
    std::vector<FakePanelRecord*> allPanels();

    // "name,name,Container[name|name],..." with the module pointer of every
    // panel checked against the model at the same place; empty when they
    // differ anywhere.
    juce::String describe();

    // The calls in order. A call made directly on a container's line view is logged in that line's
    // own list, not here.
    juce::StringArray log;
    juce::Component* popupParent = nullptr;
    int popupParentCalls = 0;
    SharedFolderState sharedFolders {};
    AddModuleMenuInterface* addMenu = nullptr;
    juce::ActionListener* editListener = nullptr;
    const juce::StringArray* macroNames = nullptr;
    const juce::StringArray* exclusions = nullptr;
    int showInsertCount = 0, hideInsertCount = 0;
    bool insertPointsInFront = false;
    bool overlayShown = false;
    // Owned by the view; the index is the column.
    std::vector<std::unique_ptr<ModuleViewControllerInterface>> panels;
    // These hold no link to a panel. Only their number matters, so put and take work at the end of
    // the list whatever the column.
    std::vector<std::unique_ptr<juce::ActionBroadcaster>> insertPoints;

private:
    // Floor ids as the model numbers them: 0 this view, then each container
    // panel's two lines in order.
    FakeFloorView* resolve (int floorId);
    ModuleViewControllerInterface* place (ModuleModel* module, bool container, int column, bool replace);
    // A logged insert or replace ("insert floor column id") placed on the
    // view its floor id names; nullptr for an unknown floor.
    ModuleViewControllerInterface* placeAt (const char* verb, ModuleModel* module, int floorId, int column, ModuleId id,
                                            bool replace)
    {
        log.add (juce::String (verb) + " " + juce::String (floorId) + " " + juce::String (column) + " " + juce::String (id));
        if (auto* target = resolve (floorId))
            return target->place (module, id == ModuleCatalogue::containerId, column, replace);
        return nullptr;
    }
    std::unique_ptr<ModuleViewControllerInterface> take (int column);
    void put (std::unique_ptr<ModuleViewControllerInterface> panel, int column);
};

class FakeContainerPanel : public RecordingPanel<ModuleContainerViewControllerInterface>
{
public:
    bool isContainer() const override { return true; }
    FloorViewInterface* getLineView (int line) override { return line == 0 || line == 1 ? &lines[line] : nullptr; }

    // Held by value, so the lines live exactly as long as the panel. Moving the panel's pointer to
    // another column carries them along at the same address.
    FakeFloorView lines[2];
};

// The panel interface does not lead to the record, so it is reached through the two concrete
// classes. A null panel or one of another kind gives nullptr.
inline FakePanelRecord* recordOf (ModuleViewControllerInterface* panel)
{
    if (auto* p = dynamic_cast<FakePanel*> (panel))
        return p;
    return dynamic_cast<FakeContainerPanel*> (panel);
}

inline FakeFloorView* FakeFloorView::resolve (int floorId)
{
    if (floorId == 0)
        return this;
    // Counted afresh on every call, because adding, moving or removing a container changes the
    // ids. With containers at columns 1 and 3, ids 1 and 2 are the lines of the first, 3 and 4
    // those of the second, and 5 gives nullptr. Only panels directly on this view are searched.
    int next = 1;
    for (auto& panel : panels)
    {
        if (auto* container = dynamic_cast<FakeContainerPanel*> (panel.get()))
        {
            if (floorId == next)
                return &container->lines[0];
            if (floorId == next + 1)
                return &container->lines[1];
            next += 2;
        }
    }
    return nullptr;
}

inline ModuleViewControllerInterface* FakeFloorView::place (ModuleModel* module, bool container, int column, bool replace)
{
    std::unique_ptr<ModuleViewControllerInterface> panel;
    if (container)
        panel = std::make_unique<FakeContainerPanel>();
    else
        panel = std::make_unique<FakePanel>();
    auto* record = recordOf (panel.get());
    record->module = module;
    record->name = module != nullptr ? juce::String::fromUTF8 (module->getName()) : juce::String();
    // The pointer is noted before the panel is moved into the list, which leaves the local one
    // empty; the panel itself keeps its address.
    auto* raw = panel.get();
    if (replace)
    {
        // The assignment destroys the old panel. The number of panels stays the same, so no insert
        // point is added, unlike in put.
        if (column >= 0 && column < (int) panels.size())
            panels[(size_t) column] = std::move (panel);
    }
    else
    {
        put (std::move (panel), column);
    }
    return raw;
}

// Hands the panel over to the caller, or returns nullptr for a column outside the line and then
// changes nothing.
inline std::unique_ptr<ModuleViewControllerInterface> FakeFloorView::take (int column)
{
    if (column < 0 || column >= (int) panels.size())
        return nullptr;
    auto panel = std::move (panels[(size_t) column]);
    // The slot is already empty after the move, so erasing it closes the gap without destroying
    // the panel.
    panels.erase (panels.begin() + column);
    insertPoints.pop_back();
    return panel;
}

inline void FakeFloorView::put (std::unique_ptr<ModuleViewControllerInterface> panel, int column)
{
    // Both -1 and a column past the end mean behind the last panel. A column equal to the size is
    // already that place and passes unchanged.
    if (column < 0 || column > (int) panels.size())
        column = (int) panels.size();
    panels.insert (panels.begin() + column, std::move (panel));
    insertPoints.push_back (std::make_unique<juce::ActionBroadcaster>());
}

inline std::vector<FakePanelRecord*> FakeFloorView::allPanels()
{
    std::vector<FakePanelRecord*> all;
    for (auto& panel : panels)
    {
        // A container's own record comes first, followed by those of its first line and then its
        // second.
        all.push_back (recordOf (panel.get()));
        if (auto* container = dynamic_cast<FakeContainerPanel*> (panel.get()))
            for (auto& line : container->lines)
                for (auto* inner : line.allPanels())
                    all.push_back (inner);
    }
    return all;
}

// Built from the names stored in the records alone; the module pointers are compared in
// panelsMatchModules.
inline juce::String FakeFloorView::describe()
{
    juce::StringArray parts;
    for (auto& panel : panels)
    {
        auto* record = recordOf (panel.get());
        juce::String text = record->name;
        if (auto* container = dynamic_cast<FakeContainerPanel*> (panel.get()))
            text << "[" << container->lines[0].describe() << "|" << container->lines[1].describe() << "]";
        parts.add (text);
    }
    return parts.joinIntoString (",");
}

// The same description made from the model, and a check that every panel
// shows the module at its place.
namespace FloorDescribe
{
    // Gives the same form as FakeFloorView::describe, so both texts can be compared directly, but
    // reads each name from the module as it is now.
    inline juce::String ofModel (const FloorModel& floor)
    {
        juce::StringArray parts;
        for (const auto& module : floor.getModules())
        {
            juce::String text = juce::String::fromUTF8 (module->getName());
            if (auto* container = dynamic_cast<ModuleContainerModel*> (module.get()))
                text << "[" << ofModel (*container->getLine (0)) << "|" << ofModel (*container->getLine (1)) << "]";
            parts.add (text);
        }
        return parts.joinIntoString (",");
    }

    inline bool panelsMatchModules (FakeFloorView& view, const FloorModel& floor)
    {
        const auto& modules = floor.getModules();
        // Comparing the counts first also keeps the index into the view's panels within range
        // below.
        if ((int) modules.size() != view.getNumModuleViews())
            return false;
        for (size_t i = 0; i < modules.size(); ++i)
        {
            auto* panel = view.panels[i].get();
            if (recordOf (panel)->module != modules[i].get())
                return false;
            auto* containerModel = dynamic_cast<ModuleContainerModel*> (modules[i].get());
            auto* containerPanel = dynamic_cast<FakeContainerPanel*> (panel);
            // Model and panel must agree on being a container before the lines are compared, since
            // containerPanel is used there without another check.
            if ((containerModel == nullptr) != (containerPanel == nullptr))
                return false;
            if (containerModel != nullptr)
                for (int line = 0; line < 2; ++line)
                    if (! panelsMatchModules (containerPanel->lines[line], *containerModel->getLine (line)))
                        return false;
        }
        // Three panels need four insert points, and an empty line needs one. The recursion applies
        // this to the lines of containers as well.
        return (int) view.insertPoints.size() == view.getNumModuleViews() + 1;
    }
}

// The editor: hands entries to a history, as the real one hands them to the
// processor, and records everything else.
class FakeEditor : public FloorControllerEditor
{
public:
    explicit FakeEditor (UndoHistory& historyToUse) : history (historyToUse)
    {
        // Gives "Scene A" to "Scene H", all different, so a copied or swapped name can be
        // recognised.
        for (int i = 0; i < 8; ++i)
            sceneNames.add ("Scene " + juce::String::charToString ((juce::juce_wchar) ('A' + i)));
    }

    juce::Component* getEditorComponent() override { return nullptr; }
    void addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify) override
    {
        // Only entries that ask for it are counted, but the history receives every entry.
        notifications += notify ? 1 : 0;
        history.addHistory (std::move (entry), notify);
    }
    void updateUndoRedoButtons() override { ++buttonUpdates; }
    void showTrashTarget() override { trashShown = true; }
    void hideTrashTarget() override { trashShown = false; }
    void copyLiveSwitchName (int s, int d) override
    {
        // Overwrites the name at d with the one at s. The log line carries no scene numbers, so
        // sceneNames has to show which were involved.
        sceneNames.set (d, sceneNames[s]);
        calls.add ("copyName");
    }
    void swapLiveSwitchNames (int a, int b) override
    {
        // Copied first, because the next line overwrites it.
        const auto name = sceneNames[a];
        sceneNames.set (a, sceneNames[b]);
        sceneNames.set (b, name);
        calls.add ("swapNames");
    }
    void refreshLiveSwitchName (int scene) override { calls.add ("refreshName " + juce::String (scene)); }
    void updateLiveSwitchPanel() override { calls.add ("updateLiveSwitchPanel"); }
    void updateMacroPanel() override { calls.add ("updateMacroPanel"); }
    void updateOtherMidiPanel() override { calls.add ("updateOtherMidiPanel"); }
    void handleEditorMessage (const juce::String& message) override { handedOn.add (message); }
    void reportLoad (int kept, int skipped) override
    {
        // Adds up over several loads and is not reset between them.
        modulesKeptAside += kept;
        entriesSkipped += skipped;
    }

    UndoHistory& history;
    juce::StringArray sceneNames, calls, handedOn;
    int buttonUpdates = 0;
    int notifications = 0;
    int modulesKeptAside = 0, entriesSkipped = 0;
    bool trashShown = false;
};

// The alert window: records what it was told; tests answer for it.
struct AlertLog
{
    // Kept apart from the alert because the window is destroyed when its question closes, while
    // tests read the values afterwards. The difference between the two counts is the number of
    // alerts still open.
    int created = 0, destroyed = 0;
    juce::String name, text;
    int kind = -1, first = -1, second = -1, buttonMode = -1, shownKind = -1;
    // The first two start as true so that a false found later must have been passed in.
    bool hasCheckBox = true, suspendParentModal = true, shown = false, atFront = false;
    // An empty tag is a value tests expect, so this text shows that show has not been called.
    juce::String tag { "unset" };
};

class FakeAlert : public HalvexAlert
{
public:
    explicit FakeAlert (AlertLog& logToUse) : log (logToUse) { ++log.created; }
    ~FakeAlert() override { ++log.destroyed; }

    void setMessage (const juce::String& text) override { log.text = text; }
    void show (int buttonMode, int kind, const juce::String& tag) override
    {
        log.buttonMode = buttonMode;
        log.shownKind = kind;
        log.tag = tag;
        log.shown = true;
    }
    void setSuspendParentModal (bool flag) override { log.suspendParentModal = flag; }
    void centreAroundComponent (juce::Component*, int, int) override { }
    void bringToFront() override { log.atFront = true; }

    AlertLog& log;
};

inline HalvexAlertFactory makeAlertFactory (AlertLog& log)
{
    // The log is captured by reference, so it must outlive both the factory and the alerts made by
    // it.
    return [&log] (const juce::String& name, int kind, int first, int second, bool hasCheckBox) {
        // Each new alert overwrites what the one before left here; only the created and destroyed
        // counts add up.
        log.name = name;
        log.kind = kind;
        log.first = first;
        log.second = second;
        log.hasCheckBox = hasCheckBox;
        return std::make_unique<FakeAlert> (log);
    };
}
