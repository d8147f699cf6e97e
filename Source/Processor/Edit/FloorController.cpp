#include "Processor/Edit/FloorController.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Floor/FloorRules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Patch/XmlGuard.h"

#include <array>

namespace
{
    using ActionMessage::isCommand;
    using ActionMessage::readKeys;
    using ActionMessage::toInt;
    using ActionMessage::unescape;

    // The whole numbers a message gives for its keys, in order, read as
    // readKeys reads them (0 for a key it does not hold).
    template <typename... Keys>
    std::array<int, sizeof...(Keys)> readInts (const juce::String& message, Keys... keys)
    {
        const auto values = readKeys (message, { keys... });
        std::array<int, sizeof...(Keys)> numbers {};
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = toInt (values[(int) i]);
        return numbers;
    }

    constexpr ModuleId cabinetId = 200;

    constexpr const char* kFloorId = " floorId:";
    constexpr const char* kColumn = " column:";
    constexpr const char* kModuleId = " moduleId:";
    constexpr const char* kSecondModuleId = " secondmoduleId:";
    constexpr const char* kToFloorId = " tofloorId:";
    constexpr const char* kToColumn = " tocolumn:";
    constexpr const char* kLine0 = " floorIdLine0:";
    constexpr const char* kLine1 = " floorIdLine1:";

    std::unique_ptr<juce::XmlElement> makeEntry (const char* tag, std::initializer_list<std::pair<const char*, int>> attributes)
    {
        auto entry = std::make_unique<juce::XmlElement> (tag);
        for (const auto& a : attributes)
            entry->setAttribute (a.first, a.second);
        return entry;
    }

    // The head of a container preset entry: the container's lines and place,
    // the two preset paths, and the container as it was before the change.
    std::unique_ptr<juce::XmlElement> containerPresetEntry (const char* tag, ModuleContainerModel& container, int floorId,
                                                            int column, const juce::String& oldPath,
                                                            const juce::String& newPath)
    {
        auto entry = std::make_unique<juce::XmlElement> (tag);
        entry->setAttribute ("floorIdLine0", container.getLine (0)->getFloorId());
        entry->setAttribute ("floorIdLine1", container.getLine (1)->getFloorId());
        entry->setAttribute ("curFloorId", floorId);
        entry->setAttribute ("curColumnId", column);
        entry->setAttribute ("oldPresetPath", oldPath);
        entry->setAttribute ("newPresetPath", newPath);
        if (auto before = container.createFilterXml())
            entry->createNewChildElement ("OldContainerPreset")->addChildElement (before.release());
        return entry;
    }

    // A state element of a parameter entry: <Value property=".." type="..">text</Value>.
    juce::XmlElement* addStateElement (juce::XmlElement& parent, const char* tag, const juce::String& property,
                                       const char* type, const juce::String& text)
    {
        auto* e = parent.createNewChildElement (tag);
        e->setAttribute ("property", property);
        if (type != nullptr)
            e->setAttribute ("type", type);
        e->addTextElement (text);
        return e;
    }
} // namespace

//==============================================================================
FloorController::FloorController()
    : lastWavFolder (Platform::userMakerFolder()),
      lastIrFolder (Platform::userMakerFolder())
{
    sharedFolderState = { &lastWavFolder, &lastIrFolder };
    addActionListener (this);
    startTimer (liveSwitchPollMs);
}

FloorController::~FloorController()
{
    stopTimer();
    removeAllActionListeners();
    model = nullptr;
    view = nullptr;
    editor = nullptr;
    autoScrollZoneA = nullptr;
    autoScrollZoneB = nullptr;
    replaceAlert.reset();
    addModuleMenu = nullptr;
}

//==============================================================================
// Wiring

void FloorController::setEditor (FloorControllerEditor* newEditor)
{
    editor = newEditor;
    if (view != nullptr && editor != nullptr)
    {
        view->setPopupParent (editor->getEditorComponent());
        view->setSharedFolderState (sharedFolderState);
        view->setAddModuleMenu (addModuleMenu);
    }
}

void FloorController::setModel (FloorModel* floor) { model = floor; }

void FloorController::setView (FloorViewInterface* newView, const juce::StringArray* macroNames,
                               const juce::StringArray* presetExclusionList)
{
    view = newView;
    if (view == nullptr)
        return;

    view->setMacroNames (macroNames);
    view->setPresetExclusionList (presetExclusionList);
    for (int i = 0; i < view->getNumInsertViews(); ++i)
        if (auto* insertPoint = view->getInsertView (i))
            insertPoint->addActionListener (this);
}

void FloorController::setAutoScrollZoneA (ViewportMoveViewInterface* zone) { autoScrollZoneA = zone; }
void FloorController::setAutoScrollZoneB (ViewportMoveViewInterface* zone) { autoScrollZoneB = zone; }

//==============================================================================
// Whole floor

void FloorController::clearModelModules()
{
    if (model != nullptr)
        model->clearModules (0);
}

void FloorController::clearView()
{
    if (view != nullptr)
        view->clearFloor (0);
}

void FloorController::arrangeChannels()
{
    if (model != nullptr)
        model->arrangeChannels();
}

void FloorController::loadView()
{
    if (model == nullptr || view == nullptr)
        return;

    view->setEditListener (this);
    for (const auto& module : model->getModules())
    {
        view->appendModuleViewByName (module.get(), 0, displayNameOf (module.get()), this);
        appendContainerContents (module.get());
    }
    hideInsertPoints();
}

void FloorController::clearModules()
{
    if (model != nullptr)
        model->clearModules (0);
    if (view != nullptr)
        view->clearFloor (0);
    arrangeChannels();
    hideInsertPoints();
    updateUndoRedoButtons();
}

template <typename Fn>
void FloorController::forEachPanel (Fn&& fn)
{
    // Every panel of the main line and, inside each container panel, of both
    // of its line views; fn (panel, lineView or nullptr).
    if (view == nullptr)
        return;
    for (int k = 0; k < view->getNumModuleViews(); ++k)
    {
        auto* panel = view->getModuleViewOnFloor (0, k);
        if (panel == nullptr)
            continue;
        fn (*panel);
        if (! panel->isContainer())
            continue;
        if (auto* container = dynamic_cast<ModuleContainerViewControllerInterface*> (panel))
            for (int line = 0; line < 2; ++line)
                if (auto* lineView = container->getLineView (line))
                    for (int j = 0; j < lineView->getNumModuleViews(); ++j)
                        if (auto* inner = lineView->getModuleView (j))
                            fn (*inner);
    }
}

template <typename Fn>
void FloorController::forEachContainerLineView (Fn&& fn)
{
    // Both line views of every container panel on the main line.
    if (view == nullptr)
        return;
    for (int k = 0; k < view->getNumModuleViews(); ++k)
        if (auto* container = dynamic_cast<ModuleContainerViewControllerInterface*> (view->getModuleView (k)))
            for (int line = 0; line < 2; ++line)
                if (auto* lineView = container->getLineView (line))
                    fn (*lineView);
}

bool FloorController::forViewAndLineViews (void (FloorViewInterface::*step)())
{
    if (view == nullptr)
        return false;

    (view->*step)();
    forEachContainerLineView ([step] (FloorViewInterface& lineView) { (lineView.*step)(); });
    return true;
}

void FloorController::showInsertPoints()
{
    if (! forViewAndLineViews (&FloorViewInterface::showInsertViews))
        return;

    for (auto* zone : { autoScrollZoneA, autoScrollZoneB })
        if (zone != nullptr)
            zone->setZoneVisible (zone->canScroll());
}

void FloorController::hideInsertPoints()
{
    if (! forViewAndLineViews (&FloorViewInterface::hideInsertViews))
        return;

    for (auto* zone : { autoScrollZoneA, autoScrollZoneB })
    {
        if (zone != nullptr)
        {
            zone->stopScrollTimer();
            zone->setZoneVisible (false);
        }
    }
}

//==============================================================================
// Helpers

ModuleId FloorController::moduleIdOf (const ModuleModel& module) const
{
    const auto idForName = model != nullptr ? model->getModuleFactory().idForName : &moduleIdForName;
    if (auto* placeholder = dynamic_cast<const ModuleFxNotAvailableModel*> (&module))
        return idForName (placeholder->getOriginalModuleName());
    return idForName (juce::String::fromUTF8 (module.getName()));
}

juce::String FloorController::displayNameOf (const ModuleModel* module) const
{
    if (module == nullptr)
        return {};
    return juce::String::fromUTF8 (module->getName());
}

void FloorController::updateUndoRedoButtons()
{
    if (editor != nullptr)
        editor->updateUndoRedoButtons();
}

void FloorController::finishEdit()
{
    arrangeChannels();
    hideInsertPoints();
    updateUndoRedoButtons();
}

void FloorController::addEntry (std::unique_ptr<juce::XmlElement> entry)
{
    if (editor != nullptr && entry != nullptr)
        editor->addHistory (std::move (entry), true);
}

void FloorController::appendContainerContents (ModuleModel* module)
{
    auto* container = dynamic_cast<ModuleContainerModel*> (module);
    if (view == nullptr || container == nullptr)
        return;

    for (int line = 0; line < 2; ++line)
    {
        FloorModel* floor = container->getLine (line);
        const int lineId = floor->getFloorId();
        for (const auto& inner : floor->getModules())
            view->appendModuleViewByName (inner.get(), lineId, displayNameOf (inner.get()), this);
    }
}

void FloorController::viewInsert (ModuleModel* module, int floorId, int column, ModuleId id, bool fromState)
{
    viewPlace (&FloorViewInterface::insertModuleView, module, floorId, column, id, fromState);
}

void FloorController::viewReplace (ModuleModel* module, int floorId, int column, ModuleId id, bool fromState)
{
    viewPlace (&FloorViewInterface::replaceModuleView, module, floorId, column, id, fromState);
}

void FloorController::viewPlace (PlaceStep step, ModuleModel* module, int floorId, int column, ModuleId id,
                                 bool fromState)
{
    if (view == nullptr || module == nullptr)
        return;
    (view->*step) (module, floorId, column, id, this);
    if (fromState)
        appendContainerContents (module);
}

void FloorController::viewRemove (int floorId, int column)
{
    if (view != nullptr)
        view->removeModuleView (floorId, column, true);
}

void FloorController::refreshPanel (int floorId, int column)
{
    if (view == nullptr)
        return;
    if (auto* panel = view->getModuleViewOnFloor (floorId, column))
    {
        panel->updateAllFromModel();
        panel->repaintPanel();
    }
}

ModuleModel* FloorController::createWithDefaults (bool replace, int floorId, int column, ModuleId moduleId)
{
    if (moduleId == cabinetId)
    {
        const int amp = FloorRules::findAmpIdInColumn (*model, floorId, column);
        if (auto cabinet = FloorRules::createDefaultCabinetXml (amp, column))
            return replace ? model->replaceModuleFromXml (floorId, column, cabinetId, *cabinet, this)
                           : model->insertModuleFromXml (floorId, column, cabinetId, *cabinet, this);
    }
    return replace ? model->replaceModule (floorId, column, moduleId, this)
                   : model->insertModule (floorId, column, moduleId, this);
}

//==============================================================================
// Floor edits
//
// Each edit changes the model, then the view, then records. An edit the model
// refuses (a container into a container's line, a place that holds no module)
// changes nothing and records nothing, so an undo entry always describes a
// change that really happened and its replay cannot hit another module.

void FloorController::moduleAdded (const juce::String& message, bool record, const juce::XmlElement* element)
{
    const auto [floorId, column, moduleId] = readInts (message, kFloorId, kColumn, kModuleId);
    if (model == nullptr)
        return;

    ModuleModel* created = element != nullptr
                               ? model->insertModuleFromXml (floorId, column, moduleId, *element, this)
                               : createWithDefaults (false, floorId, column, moduleId);
    if (created != nullptr)
    {
        const int at = created->getColumnId();
        viewInsert (created, floorId, at, moduleId, element != nullptr);
        if (record)
            addEntry (makeEntry ("ModuleAdded", { { "curFloorId", floorId }, { "curColumnId", at }, { "curModuleId", moduleId } }));
    }
    finishEdit();
}

// The second module of a pair (an amp and its cabinet) at the column after the
// first: from the recorded state when replaying, else from the first module's
// default cabinet state, else (not an amp) from its defaults.
ModuleModel* FloorController::insertSecondOfPair (int floorId, int column, ModuleId firstId, ModuleId secondId,
                                                  const juce::XmlElement* element)
{
    ModuleModel* second = nullptr;
    if (element != nullptr)
        second = model->insertModuleFromXml (floorId, column, secondId, *element, this);
    else if (auto cabinet = FloorRules::createDefaultCabinetXml (firstId, column))
        second = model->insertModuleFromXml (floorId, column, secondId, *cabinet, this);
    else
        second = model->insertModule (floorId, column, secondId, this);
    viewInsert (second, floorId, column, secondId, element != nullptr);
    return second;
}

void FloorController::modulePlusAdded (const juce::String& message, bool record, const juce::XmlElement* element)
{
    const auto [floorId, column, moduleId, secondId] = readInts (message, kFloorId, kColumn, kModuleId, kSecondModuleId);
    if (model == nullptr)
        return;

    ModuleModel* first = element != nullptr ? model->insertModuleFromXml (floorId, column, moduleId, *element, this)
                                            : model->insertModule (floorId, column, moduleId, this);
    if (first == nullptr)
    {
        finishEdit();
        return;
    }
    const int at = first->getColumnId();
    viewInsert (first, floorId, at, moduleId, element != nullptr);

    ModuleModel* second = insertSecondOfPair (floorId, at + 1, moduleId, secondId, element);

    if (record)
    {
        if (second != nullptr)
            addEntry (makeEntry ("ModulePlusAdded", { { "curFloorId", floorId }, { "curColumnId", at }, { "curModuleId", moduleId }, { "curSecondModuleId", secondId } }));
        else
            addEntry (makeEntry ("ModuleAdded", { { "curFloorId", floorId }, { "curColumnId", at }, { "curModuleId", moduleId } }));
    }
    finishEdit();
}

void FloorController::modulePlusRemoved (const juce::String& message, bool record)
{
    const auto [floorId, column] = readInts (message, kFloorId, kColumn);
    if (model == nullptr)
        return;

    ModuleModel* first = model->getModule (floorId, column);
    ModuleModel* second = model->getModule (floorId, column + 1);
    if (first != nullptr && second != nullptr)
    {
        if (record)
        {
            auto entry = makeEntry ("ModulePlusRemoved", { { "oldFloorId", floorId }, { "oldColumnId", column }, { "oldModuleId", moduleIdOf (*first) }, { "oldSecondColumnId", column + 1 }, { "oldSecondModuleId", moduleIdOf (*second) } });
            if (auto filter = first->createFilterXml())
                entry->addChildElement (filter.release());
            if (auto filter = second->createFilterXml())
                entry->addChildElement (filter.release());
            addEntry (std::move (entry));
        }

        model->removeModule (floorId, column + 1, true);
        viewRemove (floorId, column + 1);
        model->removeModule (floorId, column, true);
        viewRemove (floorId, column);
    }
    finishEdit();
}

void FloorController::moduleMoved (const juce::String& message, bool record)
{
    auto [floorId, column, toFloorId, toColumn] = readInts (message, kFloorId, kColumn, kToFloorId, kToColumn);
    if (model == nullptr)
        return;

    ModuleModel* module = model->getModule (floorId, column);
    FloorModel* target = model->getFloor (toFloorId);
    if (module != nullptr && target != nullptr)
    {
        // An insert point lies between 0 and the line's length.
        toColumn = juce::jlimit (0, target->getNumModules(), toColumn);
        model->moveModule (floorId, column, toFloorId, toColumn);

        const bool moved = floorId == toFloorId ? true : module->getFloorId() == toFloorId;
        if (moved)
        {
            if (view != nullptr)
                view->moveModuleView (floorId, column, toFloorId, toColumn);
            if (record)
            {
                // Across lines the module lands where the insert point was.
                const int landed = floorId == toFloorId ? toColumn : module->getColumnId();
                addEntry (makeEntry ("ModuleMoved", { { "curFloorId", toFloorId }, { "curColumnId", landed }, { "oldFloorId", floorId }, { "oldColumnId", column } }));
            }
        }
    }
    finishEdit();
}

void FloorController::moduleRemoved (const juce::String& message, bool record)
{
    const auto [floorId, column] = readInts (message, kFloorId, kColumn);
    if (model == nullptr)
        return;

    if (ModuleModel* module = model->getModule (floorId, column))
    {
        if (record)
        {
            auto entry = makeEntry ("ModuleRemoved", { { "oldFloorId", floorId }, { "oldColumnId", column }, { "oldModuleId", moduleIdOf (*module) } });
            if (auto filter = module->createFilterXml())
                entry->addChildElement (filter.release());
            addEntry (std::move (entry));
        }
        model->removeModule (floorId, column, true);
        viewRemove (floorId, column);
    }
    finishEdit();
}

void FloorController::moduleDuplicated (const juce::String& message, bool record)
{
    const auto [floorId, column] = readInts (message, kFloorId, kColumn);
    if (model == nullptr)
        return;

    if (ModuleModel* source = model->getModule (floorId, column))
    {
        const ModuleId id = moduleIdOf (*source);
        auto filter = source->createFilterXml();
        ModuleModel* copy = filter != nullptr ? model->insertModuleFromXml (floorId, column + 1, id, *filter, this)
                                              : model->insertModule (floorId, column + 1, id, this);
        if (copy != nullptr)
        {
            viewInsert (copy, floorId, column + 1, id, true);
            if (record)
            {
                auto entry = makeEntry ("ModuleDuplicated", { { "curFloorId", floorId }, { "toColumnId", column + 1 }, { "curModuleId", id } });
                if (filter != nullptr)
                    entry->addChildElement (filter.release());
                addEntry (std::move (entry));
            }
        }
    }
    finishEdit();
}

void FloorController::moduleReplaced (const juce::String& message, bool record, const juce::XmlElement* element)
{
    const auto [floorId, column, moduleId] = readInts (message, kFloorId, kColumn, kModuleId);
    if (model == nullptr)
        return;
    replaceAt (floorId, column, moduleId, std::nullopt, record, element);
}

void FloorController::modulePlusReplaced (const juce::String& message, bool record, const juce::XmlElement* element)
{
    const auto [floorId, column, moduleId, secondId] = readInts (message, kFloorId, kColumn, kModuleId, kSecondModuleId);
    if (model == nullptr)
        return;
    replaceAt (floorId, column, moduleId, secondId, record, element);
}

void FloorController::replaceAt (int floorId, int column, ModuleId moduleId, std::optional<ModuleId> secondId, bool record,
                                 const juce::XmlElement* element)
{
    ModuleModel* old = model->getModule (floorId, column);
    if (old == nullptr)
    {
        finishEdit();
        return;
    }
    const ModuleId oldId = moduleIdOf (*old);
    auto oldFilter = old->createFilterXml();

    ModuleModel* created = nullptr;
    if (element != nullptr)
    {
        created = model->replaceModuleFromXml (floorId, column, moduleId, *element, this);
    }
    else if (secondId.has_value())
    {
        created = model->replaceModule (floorId, column, moduleId, this);
    }
    else if (moduleId == cabinetId)
    {
        created = createWithDefaults (true, floorId, column, moduleId);
    }
    else
    {
        // Within a family the old module's settings carry over by name.
        auto carried = oldFilter != nullptr ? FloorRules::createReplacementFilterXml (*oldFilter, oldId, moduleId) : nullptr;
        created = carried != nullptr ? model->replaceModuleFromXml (floorId, column, moduleId, *carried, this)
                                     : model->replaceModule (floorId, column, moduleId, this);
    }

    if (created != nullptr)
    {
        viewReplace (created, floorId, column, moduleId, element != nullptr);
        ModuleModel* second = secondId.has_value()
                                  ? insertSecondOfPair (floorId, column + 1, moduleId, *secondId, element)
                                  : nullptr;
        if (record)
        {
            // A pair whose second module could not be placed is recorded as a
            // replacement of the first alone.
            auto entry = second != nullptr
                             ? makeEntry ("ModulePlusReplaced", { { "curFloorId", floorId }, { "curColumnId", column }, { "curModuleId", moduleId }, { "oldModuleId", oldId }, { "curSecondModuleId", *secondId } })
                             : makeEntry ("ModuleReplaced", { { "curFloorId", floorId }, { "curColumnId", column }, { "curModuleId", moduleId }, { "oldModuleId", oldId } });
            if (oldFilter != nullptr)
                entry->addChildElement (oldFilter.release());
            addEntry (std::move (entry));
        }
    }
    finishEdit();
}

void FloorController::revertReplacePlus (const juce::String& message, bool, const juce::XmlElement* element)
{
    const auto v = readKeys (message, { kFloorId, kColumn, kModuleId, kSecondModuleId });
    const int floorId = toInt (v[0]), column = toInt (v[1]), moduleId = toInt (v[2]);
    if (model == nullptr)
        return;

    if (model->getModule (floorId, column + 1) != nullptr)
    {
        model->removeModule (floorId, column + 1, true);
        viewRemove (floorId, column + 1);
    }

    if (model->getModule (floorId, column) != nullptr)
    {
        ModuleModel* restored = element != nullptr
                                    ? model->replaceModuleFromXml (floorId, column, moduleId, *element, this)
                                    : model->replaceModule (floorId, column, moduleId, this);
        viewReplace (restored, floorId, column, moduleId, element != nullptr);
    }
    finishEdit();
}

//==============================================================================
// Replace confirmation

void FloorController::replaceRequest (const juce::String& message)
{
    const bool plus = isCommand (message, "ModuleViewController replacePlus");
    const auto v = plus ? readKeys (message, { kFloorId, kColumn, kModuleId, kSecondModuleId })
                        : readKeys (message, { kFloorId, kColumn, kModuleId });
    const int floorId = toInt (v[0]), column = toInt (v[1]), moduleId = toInt (v[2]);

    pendingReplaceMessage = message;

    // The command words stand before the first key.
    const auto head = message.upToFirstOccurrenceOf (kFloorId, false, true);
    if (head.containsWholeWord ("noWarning"))
    {
        if (plus)
            modulePlusReplaced (message, true, nullptr);
        else
            moduleReplaced (message, true, nullptr);
        return;
    }

    replaceAlert.reset();
    if (alertFactory)
        replaceAlert = alertFactory (alertWindowName, 1, 1, 3, false);

    if (replaceAlert != nullptr)
    {
        replaceAlert->setSuspendParentModal (false);
        replaceAlert->addActionListener (this);
        if (editor != nullptr)
            replaceAlert->centreAroundComponent (editor->getEditorComponent(), alertWidth, alertHeight);

        const ModuleModel* current = model != nullptr ? model->getModule (floorId, column) : nullptr;
        juce::String newName = moduleNameForId (moduleId);
        if (plus && ModuleCatalogue::isAmp (moduleId))
            newName << " + Cabinet Modeler";

        replaceAlert->setMessage ("Are you sure you want to replace module\n\n\"" + displayNameOf (current) + "\" with \""
                                  + newName + "\"?");
        replaceAlert->show (2, 1, {});
        replaceAlert->bringToFront();
    }
    hideInsertPoints();
}

//==============================================================================
// Parameter history

void FloorController::addParamHistory (const juce::String& message)
{
    static constexpr const char* kParamChanged = " ParamChanged:";
    static constexpr const char* kMacroChanged = " MacroParamIndexChanged:";

    // The control's own message follows the first of the two wrapper keys.
    const int columnAt = message.indexOfIgnoreCase (" oldColumnId:");
    const int paramAt = message.indexOf (juce::jmax (0, columnAt), kParamChanged);
    const int macroAt = message.indexOf (juce::jmax (0, columnAt), kMacroChanged);
    const char* wrapper = (macroAt >= 0 && (paramAt < 0 || macroAt < paramAt)) ? kMacroChanged : kParamChanged;

    const auto head = readKeys (message, { " oldFloorId:", " oldColumnId:", wrapper });
    const int floorId = toInt (head[0]), column = toInt (head[1]);
    const juce::String body = head[2];
    const juce::String sender = body.upToFirstOccurrenceOf (" ", false, false);
    const juce::String values = body.substring (sender.length());

    auto paramEntry = [floorId, column] (bool arrange) {
        auto entry = std::make_unique<juce::XmlElement> ("ParamChanged");
        entry->setAttribute ("oldFloorId", floorId);
        entry->setAttribute ("oldColumnId", column);
        entry->setAttribute ("needArrangeView", arrange ? "true" : "false");
        return entry;
    };

    if (sender == "MacroParameterIndexMenu")
    {
        const auto v = readKeys (values, { " paramName:", " oldIndex:", " curIndex:" });
        auto entry = makeEntry ("MacroParamIndexChanged", { { "oldFloorId", floorId }, { "oldColumnId", column } });
        addStateElement (*entry->createNewChildElement ("OldMODULEMACROPARAMETERINDEX"), "Value", v[0], nullptr, v[1]);
        addStateElement (*entry->createNewChildElement ("NewMODULEMACROPARAMETERINDEX"), "Value", v[0], nullptr, v[2]);
        addEntry (std::move (entry));
    }
    else if (sender == "XYPadComponent")
    {
        const auto v = readKeys (values, { " paramName1:", " oldValueX:", " curValueX:", " paramName2:", " oldValueY:",
                                           " curValueY:" });
        auto entry = paramEntry (false);
        auto* oldState = entry->createNewChildElement ("OldMODULESTATE");
        addStateElement (*oldState, "Value", v[0], "number", v[1]);
        addStateElement (*oldState, "Value", v[3], "number", v[4]);
        auto* newState = entry->createNewChildElement ("NewMODULESTATE");
        addStateElement (*newState, "Value", v[0], "number", v[2]);
        addStateElement (*newState, "Value", v[3], "number", v[5]);
        addEntry (std::move (entry));
    }
    else if (sender == "HalvexKnob" || sender == "HalvexHorizontalSlider" || sender == "HalvexVerticalSlider"
             || sender == "Halvex2StateButton" || sender == "Halvex2StateIntButton" || sender == "PopupMenuBool"
             || sender == "PopupMenuNumber" || sender == "RadioButtons" || sender == "HalvexTrueFalseArrangeView"
             || sender == "LabelNumber")
    {
        const bool arrange = sender == "HalvexTrueFalseArrangeView";
        const bool boolean = arrange || sender == "Halvex2StateButton" || sender == "PopupMenuBool";
        const char* type = boolean ? "boolean" : "number";
        const auto v = readKeys (values, { " paramName:", " oldValue:", " curValue:" });
        auto entry = paramEntry (arrange);
        addStateElement (*entry->createNewChildElement ("OldMODULESTATE"), "Value", v[0], type, v[1]);
        addStateElement (*entry->createNewChildElement ("NewMODULESTATE"), "Value", v[0], type, v[2]);
        addEntry (std::move (entry));

        if (arrange && view != nullptr)
        {
            view->computeLayout();
            view->animateToLayout();
            view->hideInsertViews();
        }
    }
    else if (sender == "ComboBoxCustom" || sender == "ComboBoxLCCustom" || sender == "LoadWavFile"
             || sender == "LoadIRFile")
    {
        const bool file = sender == "LoadWavFile" || sender == "LoadIRFile";
        const auto v = file ? readKeys (values, { " paramName:", " oldText:", " curText:", " setLastFolder path:" })
                            : readKeys (values, { " paramName:", " oldText:", " curText:" });
        // Texts and paths arrive escaped (ActionMessage::escape).
        auto entry = paramEntry (false);
        addStateElement (*entry->createNewChildElement ("OldMODULESTATE"), "Text", v[0], "text", unescape (v[1]));
        addStateElement (*entry->createNewChildElement ("NewMODULESTATE"), "Text", v[0], "text", unescape (v[2]));
        addEntry (std::move (entry));

        if (file)
            (sender == "LoadWavFile" ? lastWavFolder : lastIrFolder) = Platform::fileFromStoredPath (unescape (v[3]));
    }

    updateUndoRedoButtons();
}

void FloorController::paramSet (const juce::String& message, bool, const juce::XmlElement* firstStateElement)
{
    readIntoModule (message, firstStateElement, [this] (ModuleModel& module, const juce::XmlElement& element) {
        module.readModuleStateXml (&element, this, true);
    });
}

void FloorController::macroParamIndexSet (const juce::String& message, bool, const juce::XmlElement* firstIndexElement)
{
    readIntoModule (message, firstIndexElement, [] (ModuleModel& module, const juce::XmlElement& element) {
        module.readMacroParameterIndexXml (&element);
    });
}

void FloorController::readIntoModule (const juce::String& message, const juce::XmlElement* element,
                                      const std::function<void (ModuleModel&, const juce::XmlElement&)>& read)
{
    const auto [floorId, column] = readInts (message, kFloorId, kColumn);
    if (model == nullptr)
        return;

    if (ModuleModel* module = model->getModule (floorId, column))
        if (element != nullptr)
            read (*module, *element);
    refreshPanel (floorId, column);
    updateUndoRedoButtons();
}

//==============================================================================
// Container presets

void FloorController::clearContainerLines (ModuleContainerModel& container)
{
    for (int line = 0; line < 2; ++line)
    {
        const int lineId = container.getLine (line)->getFloorId();
        model->clearModules (lineId);
        if (view != nullptr)
            view->clearFloor (lineId);
    }
}

void FloorController::loadIntoContainer (ModuleContainerModel& container, const juce::XmlElement& filter,
                                         const juce::String& path)
{
    FloorModel::takeModulesKeptAside();
    FloorModel::takeEntriesSkipped();

    // The container outputs silence while its lines are rebuilt.
    container.setLoading (true);
    container.readFilterXml (filter, this);
    container.applyAllParameters();
    container.setLoading (false);
    container.setText (0, path);

    const int kept = FloorModel::takeModulesKeptAside();
    const int skipped = FloorModel::takeEntriesSkipped();
    if (editor != nullptr && (kept > 0 || skipped > 0))
        editor->reportLoad (kept, skipped);
}

void FloorController::clearContainerPreset (const juce::String& message, bool record, const juce::XmlElement* element)
{
    auto v = readKeys (message, { kLine0, kLine1, kFloorId, kColumn, " oldPresetPath:", " newPresetPath:" });
    v.set (4, unescape (v[4]));
    v.set (5, unescape (v[5]));
    const int floorId = toInt (v[2]), column = toInt (v[3]);

    auto* container = model != nullptr ? dynamic_cast<ModuleContainerModel*> (model->getModule (floorId, column)) : nullptr;
    if (container != nullptr && record && element == nullptr)
    {
        // The lines cleared are the container's own, whatever the message says.
        auto entry = containerPresetEntry ("ContainerPresetCleared", *container, floorId, column, v[4], v[5]);

        clearContainerLines (*container);
        container->resetToDefaults();
        refreshPanel (floorId, column);
        arrangeChannels();
        hideInsertPoints();

        recordContainerPreset (std::move (entry), *container);
    }
    updateUndoRedoButtons();
}

void FloorController::loadContainerPreset (const juce::String& message, bool record, const juce::XmlElement* element)
{
    const auto head = readKeys (message, { kLine0, kLine1, kFloorId, kColumn });
    const int floorId = toInt (head[2]), column = toInt (head[3]);

    auto* container = model != nullptr ? dynamic_cast<ModuleContainerModel*> (model->getModule (floorId, column)) : nullptr;
    if (container == nullptr)
    {
        updateUndoRedoButtons();
        return;
    }

    if (! record || element != nullptr)
    {
        // Replay of a recorded state.
        if (element != nullptr)
        {
            auto v = readKeys (message, { kLine0, kLine1, kFloorId, kColumn, " presetPath:" });
            v.set (4, unescape (v[4]));
            clearContainerLines (*container);
            loadIntoContainer (*container, *element, v[4]);
            appendContainerContents (container);
            refreshPanel (floorId, column);
            arrangeChannels();
            hideInsertPoints();
        }
        updateUndoRedoButtons();
        return;
    }

    // The user's load from a file. A file that cannot be read as a module state
    // leaves the container as it is and records nothing.
    auto v = readKeys (message, { kLine0, kLine1, kFloorId, kColumn, " oldPresetPath:", " newPresetPath:",
                                  " fullPath:" });
    for (int i = 4; i < 7; ++i)
        v.set (i, unescape (v[i]));
    // Container presets are read from their library folder only.
    const auto file = Platform::fileInsideFolder (v[6], Platform::containerPresetFolder());
    // A container preset may be hand-edited or foreign: read it through the
    // same guard as patches.
    auto document = XmlGuard::parseFile (file, XmlGuard::patchLimits);
    if (document == nullptr || ! document->hasTagName ("FILTER"))
    {
        updateUndoRedoButtons();
        return;
    }

    auto entry = containerPresetEntry ("ContainerPresetChanged", *container, floorId, column, v[4], v[5]);

    clearContainerLines (*container);
    loadIntoContainer (*container, *document, v[5]);
    appendContainerContents (container);
    refreshPanel (floorId, column);
    if (view != nullptr && container->getLine (0)->getNumModules() == 0 && container->getLine (1)->getNumModules() == 0)
    {
        view->computeLayout();
        view->animateToLayout();
    }
    arrangeChannels();
    hideInsertPoints();

    recordContainerPreset (std::move (entry), *container);
    updateUndoRedoButtons();
}

void FloorController::recordContainerPreset (std::unique_ptr<juce::XmlElement> entry, ModuleContainerModel& container)
{
    if (auto after = container.createFilterXml())
        entry->createNewChildElement ("NewContainerPreset")->addChildElement (after.release());
    addEntry (std::move (entry));
}

void FloorController::loadMasterPreset()
{
    loadView();
    arrangeChannels();
    hideInsertPoints();
    updateUndoRedoButtons();
}

void FloorController::clearMasterPreset()
{
    clearModules();
    arrangeChannels();
    hideInsertPoints();
    updateUndoRedoButtons();
}

//==============================================================================
// Live switching and macros

void FloorController::copyLiveSettingMessage (const juce::String& message)
{
    const auto v = readKeys (message, { " sourceIndex:", " destinationIndex:" });
    copyLiveSetting (toInt (v[0]), toInt (v[1]));
}

void FloorController::swapLiveSettingMessage (const juce::String& message)
{
    const auto v = readKeys (message, { " sourceIndex:", " destinationIndex:" });
    swapLiveSetting (toInt (v[0]), toInt (v[1]));
}

void FloorController::saveCurrentLiveSettingMessage (const juce::String& message)
{
    const auto v = readKeys (message, { " currentIndex:" });
    saveCurrentLiveSetting (toInt (v[0]));
}

void FloorController::copyLiveSetting (int source, int destination)
{
    if (model == nullptr)
        return;
    model->forEachModuleOnAllLines ([source, destination] (ModuleModel& module) {
        module.setLiveSwitch (destination, module.getLiveSwitch (source));
    });
    if (editor != nullptr)
        editor->copyLiveSwitchName (source, destination);
}

void FloorController::swapLiveSetting (int a, int b)
{
    if (model == nullptr)
        return;
    model->forEachModuleOnAllLines ([a, b] (ModuleModel& module) {
        const bool flagA = module.getLiveSwitch (a);
        const bool flagB = module.getLiveSwitch (b);
        module.setLiveSwitch (a, flagB);
        module.setLiveSwitch (b, flagA);
    });
    if (editor != nullptr)
        editor->swapLiveSwitchNames (a, b);
}

void FloorController::saveCurrentLiveSetting (int scene)
{
    if (model == nullptr)
        return;
    model->forEachModuleOnAllLines ([scene] (ModuleModel& module) {
        module.setLiveSwitch (scene, module.getParameter (0) > 0.5f);
    });
    if (editor != nullptr)
        editor->refreshLiveSwitchName (scene);
}

void FloorController::applyLiveSwitchToModel (int scene)
{
    if (model == nullptr)
        return;
    model->forEachModuleOnAllLines ([scene] (ModuleModel& module) {
        module.writeParameter (0, module.getLiveSwitch (scene) ? 1.0f : 0.0f);
    });
}

void FloorController::applyLiveSwitch (int scene)
{
    applyLiveSwitchToModel (scene);
    // The broadcast allocates and locks, so it leaves from the message thread.
    liveSwitchUiPending.store (true);
}

void FloorController::applyLiveSwitchNow (int scene)
{
    applyLiveSwitchToModel (scene);
    refreshAllPanels();
}

void FloorController::timerCallback() { pollLiveSwitchUi(); }

void FloorController::pollLiveSwitchUi()
{
    if (liveSwitchUiPending.exchange (false))
        sendActionMessage (liveSwitchUiMessage);
}

void FloorController::setLiveSwitchPolledElsewhere (bool elsewhere)
{
    if (elsewhere)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (liveSwitchPollMs);
}

void FloorController::refreshAllPanels()
{
    forEachPanel ([] (ModuleViewControllerInterface& panel) { panel.updateAllFromModel(); });
}

void FloorController::showLiveSwitchEditors (int scene)
{
    if (model == nullptr || view == nullptr)
        return;

    view->showLiveEditOverlay();
    const auto& modules = model->getModules();
    for (size_t k = 0; k < modules.size(); ++k)
    {
        auto* panel = view->getModuleViewOnFloor (0, (int) k);
        if (panel == nullptr)
            continue;
        panel->showLiveSwitchEditor (scene, modules[k]->getLiveSwitch (scene));

        auto* container = dynamic_cast<ModuleContainerModel*> (modules[k].get());
        auto* containerPanel = dynamic_cast<ModuleContainerViewControllerInterface*> (panel);
        if (container == nullptr || containerPanel == nullptr)
            continue;
        for (int line = 0; line < 2; ++line)
        {
            FloorViewInterface* lineView = containerPanel->getLineView (line);
            if (lineView == nullptr)
                continue;
            const auto& inner = container->getLine (line)->getModules();
            for (size_t j = 0; j < inner.size(); ++j)
                if (auto* innerPanel = lineView->getModuleView ((int) j))
                    innerPanel->showLiveSwitchEditor (scene, inner[j]->getLiveSwitch (scene));
            lineView->showLiveEditOverlay();
        }
    }
}

void FloorController::hideLiveSwitchEditors()
{
    if (model == nullptr || view == nullptr)
        return;

    view->hideLiveEditOverlay();
    forEachPanel ([] (ModuleViewControllerInterface& panel) { panel.hideLiveSwitchEditor(); });
    forEachContainerLineView ([] (FloorViewInterface& lineView) { lineView.hideLiveEditOverlay(); });
}

void FloorController::updateMidiPanels()
{
    if (model == nullptr || view == nullptr || editor == nullptr)
        return;
    editor->updateLiveSwitchPanel();
    editor->updateMacroPanel();
    editor->updateOtherMidiPanel();
}

void FloorController::applyMacro (int macroIndex, float value)
{
    lastMacroIndex.store (macroIndex);
    lastMacroValue.store (value);
    if (model != nullptr)
        model->forEachModuleOnAllLines ([macroIndex, value] (ModuleModel& module) { module.applyMacro (macroIndex, value); });
    macroViewsDirty.store (true);
}

void FloorController::refreshMacroViews()
{
    const int index = lastMacroIndex.load();
    const float value = lastMacroValue.load();
    forEachPanel ([index, value] (ModuleViewControllerInterface& panel) { panel.updateMacroControlledFromModel (index, value); });
}

//==============================================================================
// Dispatch

void FloorController::actionListenerCallback (const juce::String& message)
{
    // Commands are recognised by the text a message begins with, in this
    // order; the first that matches is carried out.
    if (isCommand (message, "InsertView insert "))
        moduleAdded (message, true, nullptr);
    else if (isCommand (message, "InsertView insertPlus "))
        modulePlusAdded (message, true, nullptr);
    else if (isCommand (message, "InsertView removePlus "))
        modulePlusRemoved (message, true);
    else if (isCommand (message, "InsertView move "))
        moduleMoved (message, true);
    else if (isCommand (message, "IconView mouseDrag"))
        showInsertPoints();
    else if (isCommand (message, "IconView mouseUp"))
        hideInsertPoints();
    else if (isCommand (message, "IconTrashView remove") || isCommand (message, "ModuleViewController remove"))
        moduleRemoved (message, true);
    else if (isCommand (message, "ModuleViewController mouseDrag"))
    {
        showInsertPoints();
        if (editor != nullptr)
            editor->showTrashTarget();
    }
    else if (isCommand (message, "ModuleViewController mouseUp"))
    {
        hideInsertPoints();
        if (editor != nullptr)
            editor->hideTrashTarget();
    }
    else if (isCommand (message, "ModuleViewController duplicate"))
        moduleDuplicated (message, true);
    else if (isCommand (message, "ModuleViewController replace"))
        replaceRequest (message);
    else if (isCommand (message, "ModuleViewController addHistory"))
        addParamHistory (message);
    else if (isCommand (message, "ModuleViewController setLastWavFolder"))
        lastWavFolder = Platform::fileFromStoredPath (unescape (readKeys (message, { " path:" })[0]));
    else if (isCommand (message, "HalvexAlertComponent okButtonClicked"))
    {
        // Only the answer to a confirmation still open carries out the replace.
        if (replaceAlert != nullptr)
        {
            const auto request = pendingReplaceMessage;
            if (isCommand (request, "ModuleViewController replacePlus"))
                modulePlusReplaced (request, true, nullptr);
            else
                moduleReplaced (request, true, nullptr);
            replaceAlert.reset();
        }
    }
    else if (isCommand (message, "HalvexAlertComponent cancelButtonClicked"))
        replaceAlert.reset();
    else if (isCommand (message, "ModuleContainerViewController clearContainerPreset"))
        clearContainerPreset (message, true, nullptr);
    else if (isCommand (message, "ModuleContainerViewController loadContainerPreset"))
        loadContainerPreset (message, true, nullptr);
    else if (isCommand (message, "FerrocantoOneV2PluginAudioProcessorEditor loadMasterPreset"))
        loadMasterPreset();
    else if (isCommand (message, "FerrocantoOneV2PluginAudioProcessorEditor clearMasterPreset"))
        clearMasterPreset();
    else if (isCommand (message, "FerrocantoOneV2PluginAudioProcessorEditor loadView"))
        loadView();
    else if (isCommand (message, "FerrocantoOneV2PluginAudioProcessorEditor clearModules"))
        clearModules();
    else if (isCommand (message, "ModuleViewController arrangeModelInputsOutputs"))
    {
        arrangeChannels();
        hideInsertPoints();
    }
    else if (isCommand (message, "ModuleContainerViewController arrangeModuleView"))
    {
        if (view != nullptr)
        {
            view->computeLayout();
            view->animateToLayout();
            view->hideInsertViews();
        }
    }
    else if (isCommand (message, "Halvex2StateLiveButton copyLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton swapLiveSetting")
             || isCommand (message, "Halvex2StateLiveButton saveCurrentLiveSetting"))
    {
        if (editor != nullptr)
            editor->handleEditorMessage (message);
    }
    else if (isCommand (message, liveSwitchUiMessage))
        refreshAllPanels();
    else
    {
        static const char* const handedOn[] = {
            "PluginProcessor midiLearnt ",
            "HalvexMacroSwitchRadio paramChanged ",
            "Halvex2StateLiveButton midiLearn ",
            "Halvex2StateLiveButton midiClear ",
            "Halvex2StateLiveButton allMidiClear ",
            "Halvex2StateLiveButtonRadio paramChanged ",
            "HalvexMacroParameterKnob midiLearn ",
            "HalvexMacroParameterKnob midiClear ",
            "HalvexMacroParameterKnob allMidiClear ",
            "Halvex2StateMacroToggleButton midiLearn ",
            "Halvex2StateMacroToggleButton midiClear ",
            "Halvex2StateMacroToggleButton allMidiClear ",
        };
        for (const char* command : handedOn)
        {
            if (isCommand (message, command))
            {
                if (editor != nullptr)
                    editor->handleEditorMessage (message);
                break;
            }
        }
    }
}
