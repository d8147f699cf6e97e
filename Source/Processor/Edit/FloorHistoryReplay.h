#pragma once

// FloorHistoryReplay: undo and redo of the floor controller's own entries.
//
// The editor takes an entry out of the processor's history and hands it here:
// undo replays the old side, redo the new side. Each entry is turned back into
// the edit message it stands for and passed to the controller's operation
// with recording off, together with the module state the entry holds, so a
// replay never adds an entry. Attributes are read by position, in the order
// the controller writes them.
//
//   entry                  undo                                   redo
//   ModuleMoved            move back (insert-point arithmetic)     move again
//   ModuleAdded            remove                                  insert (defaults)
//   ModuleDuplicated       remove                                  insert from its FILTER
//   ModulePlusAdded        remove the pair                         insert the pair
//   ModulePlusRemoved      insert both from their FILTERs          remove the pair
//   ModuleRemoved          insert from its FILTER                  remove
//   ModuleReplaced         replace by the old module's FILTER      replace (defaults / family carry-over)
//   ModulePlusReplaced     drop the cabinet, restore the old one   replace with amp and cabinet
//   ParamChanged           module state reader, old values         the same, new values
//   MacroParamIndexChanged macro index reader, old indexes         the same, new indexes
//   ContainerPreset*       reload the old container state          reload the new one
//
// Message thread only.

#include <juce_core/juce_core.h>

class FloorController;

class FloorHistoryReplay
{
public:
    explicit FloorHistoryReplay (FloorController& controllerToUse) : controller (controllerToUse) { }

    // True when the entry is one of the controller's (and was replayed);
    // false for any other entry, which the caller replays itself.
    bool undo (const juce::XmlElement& entry);
    bool redo (const juce::XmlElement& entry);

    static bool isFloorEntry (const juce::String& tag);

    // A "ParamChanged" element (a controller entry, or one record of the
    // editor's macro entries): applies its old (undo) or new (redo) state.
    void replayParamChanged (const juce::XmlElement& entry, bool undo);

private:
    bool replay (const juce::XmlElement& entry, bool undo);

    FloorController& controller;

    JUCE_DECLARE_NON_COPYABLE (FloorHistoryReplay)
};
