/*
 * Turns a recorded floor edit back into a controller call, in either direction. Undo and redo
 * share one dispatcher, which picks a branch by the entry's tag name, rebuilds the message text
 * from numbered attributes and sends it with recording off. Stored module state travels beside the
 * message as a pointer into the entry, so the entry must stay alive for the whole call. The result
 * says whether the tag was recognised, not whether the controller's operation succeeded.
 */
#include "Processor/Edit/FloorHistoryReplay.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Edit/FloorController.h"

namespace
{
    // These must stay in step with the branches of replay: a tag listed here alone would be
    // claimed by isFloorEntry and then refused by undo and redo.
    const char* const floorTags[] = {
        "ModuleMoved",
        "ModuleAdded",
        "ModuleDuplicated",
        "ModulePlusAdded",
        "ModulePlusRemoved",
        "ModuleRemoved",
        "ModuleReplaced",
        "ModulePlusReplaced",
        "ParamChanged",
        "MacroParamIndexChanged",
        "ContainerPresetChanged",
        "ContainerPresetCleared",
    };

    // Attribute number n (counted from 1), as text and as an integer.
    juce::String attr (const juce::XmlElement& entry, int n) { return ModuleXml::attributeAt (entry, n - 1); }
    // Numbers are parsed and later printed again, so a message holds a plain integer and not the
    // attribute's raw text.
    int attrInt (const juce::XmlElement& entry, int n) { return ActionMessage::toInt (attr (entry, n)); }

    juce::String place (const juce::XmlElement& entry)
    {
        return "floorId:" + juce::String (attrInt (entry, 1)) + " column:" + juce::String (attrInt (entry, 2));
    }

    // Old and new states sit one level down, inside a wrapper element that names the side. A
    // missing wrapper and an empty one both give nullptr.
    const juce::XmlElement* firstChildOfChild (const juce::XmlElement& entry, const char* tag)
    {
        const auto* side = entry.getChildByName (tag);
        return side != nullptr ? side->getFirstChildElement() : nullptr;
    }
} // namespace

bool FloorHistoryReplay::isFloorEntry (const juce::String& tag)
{
    for (const char* t : floorTags)
        if (tag == t)
            return true;
    return false;
}

bool FloorHistoryReplay::undo (const juce::XmlElement& entry) { return replay (entry, true); }
bool FloorHistoryReplay::redo (const juce::XmlElement& entry) { return replay (entry, false); }

void FloorHistoryReplay::replayParamChanged (const juce::XmlElement& entry, bool undo)
{
    // The state pointer may be null here when the entry lacks the wanted side; it is passed on
    // unchecked, unlike in the container preset branch.
    controller.paramSet ("ParamSet " + place (entry), false,
                         firstChildOfChild (entry, undo ? "OldMODULESTATE" : "NewMODULESTATE"));
    // Attribute 3 is compared as exact text, so "1" or "True" does not count. The message goes out
    // after the state has been applied, so the arranging works on the replayed values.
    if (attr (entry, 3) == "true")
        controller.actionListenerCallback ("ModuleContainerViewController arrangeModuleView");
}

bool FloorHistoryReplay::replay (const juce::XmlElement& entry, bool undo)
{
    const auto tag = entry.getTagName();
    const auto n = [&entry] (int i) { return juce::String (attrInt (entry, i)); };
    // The edits a replay repeats at the entry's place, as the views send them.
    const auto insertAt = [&] (int idAttribute, const juce::XmlElement* state) {
        // idAttribute is a position in the entry, not a module id: 3 means that the id is read
        // from the third attribute.
        controller.moduleAdded ("InsertView insert " + place (entry) + " moduleId:" + n (idAttribute), false, state);
    };
    const auto removeAt = [&] { controller.moduleRemoved ("IconTrashView remove " + place (entry), false); };
    const auto removePairAt = [&] { controller.modulePlusRemoved ("InsertView removePlus " + place (entry), false); };

    if (tag == "ModuleMoved")
    {
        // Recorded: current place (floor, insert point), old place (floor, column).
        if (undo)
        {
            // Example on one line: a module dragged from column 1 to insert point 3 landed at
            // column 2, so undo moves from 2 to insert point 1. Dragged from 3 to insert point 1
            // it landed at 1, so undo moves from 1 to insert point 4 and it lands at 3 again.
            // Between different lines the recorded numbers are used as they are.
            int from = attrInt (entry, 2), to = attrInt (entry, 4);
            if (attrInt (entry, 1) == attrInt (entry, 3))
            {
                // Within one line a move to the right landed one before its
                // insert point, and the way back to the right must pass it.
                if (attrInt (entry, 4) < attrInt (entry, 2))
                    from = attrInt (entry, 2) - 1;
                if (attrInt (entry, 2) < attrInt (entry, 4))
                    to = attrInt (entry, 4) + 1;
            }
            controller.moduleMoved ("InsertView move floorId:" + n (1) + " column:" + juce::String (from)
                                        + " tofloorId:" + n (3) + " tocolumn:" + juce::String (to),
                                    false);
        }
        else
        {
            // No correction is needed forwards: attribute 2 already is an insert point, and the
            // module is back at the old place in attributes 3 and 4.
            controller.moduleMoved ("InsertView move floorId:" + n (3) + " column:" + n (4) + " tofloorId:" + n (1)
                                        + " tocolumn:" + n (2),
                                    false);
        }
    }
    else if (tag == "ModuleAdded" || tag == "ModuleDuplicated")
    {
        if (undo)
            removeAt();
        else
            insertAt (3, tag == "ModuleDuplicated" ? entry.getFirstChildElement() : nullptr);
    }
    else if (tag == "ModulePlusAdded")
    {
        if (undo)
            removePairAt();
        else
            controller.modulePlusAdded ("InsertView insertPlus " + place (entry) + " moduleId:" + n (3)
                                            + " secondmoduleId:" + n (4),
                                        false, nullptr);
    }
    else if (tag == "ModulePlusRemoved")
    {
        // Recorded: floor, column, id, second column, second id; the two
        // modules' states as children, in that order.
        if (undo)
        {
            // The first module goes in before the second, so the second's recorded column is
            // applied to a line that already holds the first. Swapping the two calls could put
            // them at other columns.
            const auto* first = entry.getChildElement (0);
            const auto* second = entry.getChildElement (1);
            insertAt (3, first);
            controller.moduleAdded ("InsertView insert floorId:" + n (1) + " column:" + n (4) + " moduleId:" + n (5),
                                    false, second);
        }
        else
        {
            removePairAt();
        }
    }
    else if (tag == "ModuleRemoved")
    {
        if (undo)
            insertAt (3, entry.getFirstChildElement());
        else
            removeAt();
    }
    else if (tag == "ModuleReplaced")
    {
        // Recorded: the new id at 3, the old one at 4 with its state as the child.
        controller.moduleReplaced ("ModuleViewController replace " + place (entry) + " moduleId:" + n (undo ? 4 : 3),
                                   false, undo ? entry.getFirstChildElement() : nullptr);
    }
    else if (tag == "ModulePlusReplaced")
    {
        // Attribute 5 supplies the second id in both directions; only the first id differs, 4 for
        // undo and 3 for redo.
        if (undo)
            controller.revertReplacePlus ("ModuleViewController revertReplacePlus " + place (entry) + " moduleId:" + n (4)
                                              + " secondmoduleId:" + n (5),
                                          false, entry.getFirstChildElement());
        else
            controller.modulePlusReplaced ("ModuleViewController replacePlus " + place (entry) + " moduleId:" + n (3)
                                               + " secondmoduleId:" + n (5),
                                           false, nullptr);
    }
    else if (tag == "ParamChanged")
    {
        replayParamChanged (entry, undo);
    }
    else if (tag == "MacroParamIndexChanged")
    {
        controller.macroParamIndexSet ("MacroParamIndexSet " + place (entry), false,
                                       firstChildOfChild (entry, undo ? "OldMODULEMACROPARAMETERINDEX"
                                                                      : "NewMODULEMACROPARAMETERINDEX"));
    }
    else if (tag == "ContainerPresetChanged" || tag == "ContainerPresetCleared")
    {
        // An entry without the recorded state replays nothing.
        if (const auto* state = firstChildOfChild (entry, undo ? "OldContainerPreset" : "NewContainerPreset"))
            controller.loadContainerPreset ("ModuleContainerViewController loadContainerPreset clear floorIdLine0:" + n (1)
                                                + " clear floorIdLine1:" + n (2) + " load floorId:" + n (3)
                                                + " column:" + n (4) + " presetPath:" + attr (entry, undo ? 5 : 6),
                                            false, state);
    }
    else
    {
        return false;
    }
    // Also reached when a container preset entry had no state to load, so the caller takes it as
    // handled and does not try to replay it itself.
    return true;
}
