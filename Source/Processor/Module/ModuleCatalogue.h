#pragma once

// The catalogue of module kinds: one row per ModuleId with its display name
// and the function that builds it. This is the one place a module joins the
// product: the factory, the floor, presets, menus and the invariant test
// suite all go through it.
//
// A row whose module class is not part of this build creates the
// "Not Available" placeholder keeping the row's display name, so presets that
// name it load and save unchanged.

#include "Processor/Module/ModuleModel.h"

#include <memory>
#include <vector>

using ModuleId = int;

struct CatalogueEntry
{
    ModuleId id;
    const char* displayName;
    const char* className;
    std::unique_ptr<ModuleModel> (*create)(); // nullptr: not built yet
};

namespace ModuleCatalogue
{
    // The 93 rows in ascending id order.
    const std::vector<CatalogueEntry>& entries();

    const CatalogueEntry* findById (ModuleId id);

    // True when the row's module class is part of this build.
    bool isBuilt (ModuleId id);

    constexpr ModuleId notAvailableId = 9999;
    constexpr ModuleId containerId = 2201;
}

std::unique_ptr<ModuleModel> createModule (ModuleId id);
std::unique_ptr<ModuleModel> createModuleByName (const juce::String& name);
ModuleId moduleIdForName (const juce::String& name);
juce::String moduleNameForId (ModuleId id);
