#pragma once

// FloorController: applies the editor's edit commands to the floor of modules,
// records them for undo and runs live switching and macros.
//
// This is the part the processor needs today: the model it works on, the
// clearing and re-arranging around a state restore, and the application of
// live scenes and macros to every module. Views, edits and history join it
// with the floor view.

#include "FloorModel.h"

#include <juce_events/juce_events.h>

#include <atomic>

class FloorController : public juce::ActionBroadcaster,
                        public juce::ActionListener
{
public:
    FloorController();
    ~FloorController() override;

    virtual void setModel (FloorModel* floor);
    virtual void clearModelModules();
    virtual void loadView();
    virtual void clearView();
    virtual void arrangeChannels();
    virtual void clearModules();
    virtual void hideInsertPoints();

    // Called by the processor from whichever thread delivers the change; they
    // only write module parameters and the macro fields below.
    virtual void applyLiveSwitch (int scene);
    virtual void applyMacro (int macroIndex, float value);

    void actionListenerCallback (const juce::String& message) override;

    FloorModel* getModel() const noexcept { return model; }

    // The last macro applied, and whether the panels still have to follow it.
    std::atomic<int> lastMacroIndex { 0 };
    std::atomic<float> lastMacroValue { 0.0f };
    std::atomic<bool> macroViewsDirty { false };

private:
    FloorModel* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FloorController)
};
