/*
 * Passes clearing, channel arrangement, live scenes and macros on to the floor model it is pointed
 * at, and does nothing to modules while that pointer is null. The view hooks have empty bodies
 * here.
 */
#include "FloorController.h"
#include "ModuleModel.h"

FloorController::FloorController()
{
    addActionListener (this);
}

FloorController::~FloorController()
{
    removeAllActionListeners();
    model = nullptr;
}

void FloorController::setModel (FloorModel* floor) { model = floor; }

void FloorController::clearModelModules()
{
    if (model != nullptr)
        model->clearModules (0);
}

void FloorController::loadView() { hideInsertPoints(); }

void FloorController::clearView() {}

void FloorController::arrangeChannels()
{
    if (model != nullptr)
        model->arrangeChannels();
}

void FloorController::clearModules()
{
    clearView();
    clearModelModules();
}

void FloorController::hideInsertPoints() {}

void FloorController::applyLiveSwitch (int scene)
{
    if (model == nullptr)
        return;

    model->forEachModuleOnAllLines ([scene] (ModuleModel& module)
    {
        // Each module looks up its own switch for the scene, so one scene can turn some modules on
        // and others off.
        module.setParameter (0, module.getLiveSwitch (scene) ? 1.0f : 0.0f);
        module.parameterChanged (0);
    });
}

void FloorController::applyMacro (int macroIndex, float value)
{
    lastMacroIndex.store (macroIndex);
    lastMacroValue.store (value);
    if (model != nullptr)
        model->forEachModuleOnAllLines ([macroIndex, value] (ModuleModel& module) { module.applyMacro (macroIndex, value); });
    // Raised last, so a reader that sees the flag finds this macro or a newer one.
    macroViewsDirty.store (true);
}

void FloorController::actionListenerCallback (const juce::String&) {}
