#pragma once

// The editor's seam to the floor view: the floor with its rack of panels,
// the module browser and the trash target are made here and wired to the
// floor controller, so the editor's layout, menus and history see them
// only as components plus the few hooks below.

#include "Processor/Edit/FloorViewInterfaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FloorController;

namespace EditorFloorSeam
{
    struct FloorParts
    {
        std::unique_ptr<juce::Component> floor;      // "floorComponent_"
        std::unique_ptr<juce::Component> moduleList; // the module browser
        std::unique_ptr<juce::Component> trash;      // "iconTrash_"
        FloorViewInterface* floorView = nullptr;     // the main floor view
        ViewportMoveViewInterface* autoScrollZoneA = nullptr;
        ViewportMoveViewInterface* autoScrollZoneB = nullptr;
        // The browser's icons as rows (beside the floor) or side by side.
        std::function<void (bool vertical)> setModuleListVertical;
        // Builds the browser's lists (after the factory presets are copied).
        std::function<void()> buildModuleLists;
    };

    // editor: the popup parent of the browser's icons (the editor window).
    FloorParts create (FloorController& controller, juce::Component& editor);
}
