/*
 * Creates the three floor components and passes their ownership to the caller, along with raw view
 * pointers and hooks that reach into them. Those pointers and hooks must not be used once the
 * components they refer to are destroyed.
 */
#include "Gui/Editor/EditorFloorSeam.h"

#include "Gui/Floor/FloorComponent.h"
#include "Gui/Floor/FxListView.h"
#include "Gui/Floor/IconTrashView.h"
#include "Processor/Edit/FloorController.h"

namespace EditorFloorSeam
{
    FloorParts create (FloorController& controller, juce::Component& editor)
    {
        FloorParts parts;

        auto floor = std::make_unique<FloorComponent> ("floorComponent_");
        // The views are fetched while the concrete type is known, since parts.floor keeps only a
        // plain juce::Component pointer.
        parts.floorView = floor->getFloorView();
        parts.autoScrollZoneA = floor->getAutoScrollZoneA();
        parts.autoScrollZoneB = floor->getAutoScrollZoneB();
        parts.floor = std::move (floor);

        auto browser = std::make_unique<FxListView> (&editor, &controller);
        auto* browserPtr = browser.get();
        parts.setModuleListVertical = [browserPtr] (bool vertical) { browserPtr->setVerticalLayout (vertical); };
        parts.buildModuleLists = [browserPtr] { browserPtr->rebuildLists(); };
        parts.moduleList = std::move (browser);

        auto trash = std::make_unique<IconTrashView> ("iconTrash_");
        trash->addActionListener (&controller);
        parts.trash = std::move (trash);
        return parts;
    }
}
