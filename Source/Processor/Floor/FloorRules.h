#pragma once

// Rules the floor controller applies when cabinets are added and modules are
// replaced: the amp that feeds a position of the floor, the default cabinet
// of each amp, the families whose members may replace one another with their
// settings carried over, and the graphic equalisers' band names by position.
// All are pure functions of their arguments and the floor's present contents
// (message thread).

#include "Processor/Floor/FloorModel.h"

#include <memory>

namespace FloorRules
{
    // The id of the last amp (catalogue category "Amp") met when the chain is walked in order
    // up to position `column` of line `floorId` (container lines in floor-table
    // order, line 1 after line 0 whatever the arrangement), or -1.
    int findAmpIdInColumn (const FloorModel& mainFloor, int floorId, int column);

    // The cabinet library folder that belongs to an amp (its catalogue row), or nullptr.
    const char* defaultCabinetName (int ampId) noexcept;

    // A "Cabinet Modeler" FILTER with mic slot A on, the amp's cabinet and the
    // microphone "Dynamic 57", slot B off; nullptr for an id without a default cabinet.
    std::unique_ptr<juce::XmlElement> createDefaultCabinetXml (int ampId, int column);

    // Replacement family of a module id (its catalogue row); 0 for none.
    int moduleReplaceFamily (ModuleId id) noexcept;

    // Parameter name of a graphic equaliser (1000..1002) by index, or "".
    const char* graphicEqParameterName (ModuleId id, int index) noexcept;

    // The FILTER a replacing module is created from when the old and new ids
    // share a non-zero family: a copy of the old module's FILTER named after
    // the new id, with the graphic equalisers' macro and state properties
    // renamed by position. nullptr when nothing carries over.
    std::unique_ptr<juce::XmlElement> createReplacementFilterXml (const juce::XmlElement& oldFilter, ModuleId oldId,
                                                                  ModuleId newId);
}
