#pragma once

// The editor's seam to the floor view: the floor with its rack of panels,
// the module browser and the trash target are made here, so the editor's
// layout, menus and history work the same whatever fills those rows. Until
// the floor view is part of the program these are plain labelled areas;
// the floor controller then runs without a view (it edits the model only).

#include "Processor/Edit/FloorView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FloorController;
class FloorControllerEditor;

namespace EditorFloorSeam
{
    struct FloorParts
    {
        std::unique_ptr<juce::Component> floor;      // "floorComponent_"
        std::unique_ptr<juce::Component> moduleList; // "fxListView_"
        std::unique_ptr<juce::Component> trash;      // "iconTrash_"
        FloorView* floorView = nullptr;              // the main floor view, when there is one
        ViewportMoveView* autoScrollZoneA = nullptr;
        ViewportMoveView* autoScrollZoneB = nullptr;
    };

    FloorParts create (FloorController& controller, FloorControllerEditor& editor);
}
