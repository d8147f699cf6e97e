#pragma once

// The module browser's icons: one row per module kind, in the order the
// browser shows them (amps, cabinet, drives, booster, dynamics, equalisers,
// filters, modulation and pitch, delays, reverbs, the others). A row gives
// the browser category, the picture and the one-line description; the name
// always comes from the catalogue.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <juce_core/juce_core.h>

struct ModuleIconRow
{
    ModuleId moduleId;
    int category;            // 1..7: the browser's category buttons after "ALL"
    const char* description; // shown in list mode, character for character
};

namespace ModuleIconTable
{
    constexpr int numCategories = 8; // "ALL" and the seven of the rows

    // All 92 rows in display order.
    const ModuleIconRow* rows();
    int numRows();

    const ModuleIconRow* find (ModuleId id);

    // The category button texts, "ALL" first.
    const char* categoryText (int category);

    // The picture's width: 85, 43 or 21 pixels (all are 52 high).
    int pictureWidth (ModuleId id);
    constexpr int pictureHeight = 52;

    // The picture's name in the artwork table.
    juce::String pictureName (ModuleId id);
}
