#pragma once

// What the floor controller needs of the editor window and of the program's
// alert window. The editor implements FloorControllerEditor; the alert window
// implements HalvexAlert and is made by the factory the editor installs.
// Tests implement both with recording fakes.
//
// Message thread only.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
    class Component;
}

class FloorControllerEditor
{
public:
    virtual ~FloorControllerEditor() = default;

    // The editor component: the panels' popup parent and the alert's centre.
    virtual juce::Component* getEditorComponent() = 0;

    // Hands an undo entry to the processor's history, which takes ownership.
    virtual void addHistory (std::unique_ptr<juce::XmlElement> entry, bool notify) = 0;
    virtual void updateUndoRedoButtons() = 0;

    virtual void showTrashTarget() = 0;
    virtual void hideTrashTarget() = 0;

    // Scene names (the processor's texts) and the live-switch and MIDI panels.
    virtual void copyLiveSwitchName (int source, int destination) = 0;
    virtual void swapLiveSwitchNames (int a, int b) = 0;
    virtual void refreshLiveSwitchName (int scene) = 0;
    virtual void updateLiveSwitchPanel() = 0;
    virtual void updateMacroPanel() = 0;
    virtual void updateOtherMidiPanel() = 0;

    // The editor's own message handling, for the messages the controller hands
    // on unchanged (live settings, MIDI learn, macro switches).
    virtual void handleEditorMessage (const juce::String& message) = 0;

    // A container preset the controller loaded kept modules aside as
    // placeholders (past the per-load limit) or left out entries that name no
    // module; the editor tells the user, as for a main preset.
    virtual void reportLoad (int modulesKeptAside, int entriesSkipped) { juce::ignoreUnused (modulesKeptAside, entriesSkipped); }
};

// The confirmation window. It broadcasts "HalvexAlertComponent okButtonClicked"
// or "HalvexAlertComponent cancelButtonClicked" (followed by the tag, when one
// was given) and closes itself.
class HalvexAlert : public juce::ActionBroadcaster
{
public:
    ~HalvexAlert() override = default;

    virtual void setMessage (const juce::String& text) = 0;
    // Button mode 2: OK and CANCEL; 1: OK alone.
    virtual void show (int buttonMode, int kind, const juce::String& tag) = 0;
    virtual void setSuspendParentModal (bool shouldSuspend) = 0;
    virtual void centreAroundComponent (juce::Component* component, int width, int height) = 0;
    virtual void bringToFront() = 0;
};

// Makes an alert window: component name, kind, two stored integers and
// whether it has a check box.
using HalvexAlertFactory =
    std::function<std::unique_ptr<HalvexAlert> (const juce::String& name, int kind, int first, int second, bool hasCheckBox)>;
