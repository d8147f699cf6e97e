#pragma once

// AddModuleMenuBuilder: the catalogue as a pop-up menu, for every place that
// adds or replaces a module (a panel's context menu, the insert points).
//
// Each item's result is the module id plus a band the caller chooses, so one
// pop-up can hold several copies of the catalogue (add left, add right,
// replace) and the result alone tells which copy and which module was picked.
// An amp followed by a cabinet answers band + ampPlusCabinetOffset + amp id:
// module ids stay below that offset, so the two never mix.
//
// The editor's AddModuleMenuInterface (Processor/Edit/FloorViewInterfaces.h): the floor
// controller hands it to the views without knowing the class.
//
// Stateless; message thread only.

#include "Processor/Edit/FloorViewInterfaces.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AddModuleMenuBuilder : public AddModuleMenuInterface
{
public:
    static constexpr int ampPlusCabinetOffset = 5000;
    static constexpr ModuleId cabinetId = ModuleCatalogue::cabinetId;

    // The bands of the callers.
    static constexpr int bandInsertPoint = 0;
    static constexpr int bandAddRight = 10000;
    static constexpr int bandAddLeft = 20000;
    static constexpr int bandReplace = 30000;

    AddModuleMenuBuilder() = default;
    ~AddModuleMenuBuilder() override = default;

    // The menu for a place on the floor of that id: "Container" is enabled
    // only on the main floor (containers do not nest).
    juce::PopupMenu buildAddModuleMenu (int floorId, int band) const override;

    // What a result k = result - band means.
    struct Choice
    {
        ModuleId moduleId = 0;
        bool withCabinet = false;
    };
    static Choice decode (int offsetResult) noexcept
    {
        if (offsetResult > ampPlusCabinetOffset)
            return { offsetResult - ampPlusCabinetOffset, true };
        return { offsetResult, false };
    }

    JUCE_DECLARE_NON_COPYABLE (AddModuleMenuBuilder)
};
