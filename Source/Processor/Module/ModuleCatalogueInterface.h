#pragma once

// The catalogue of module kinds: one row per ModuleId carrying the kind's
// identity (display name, class, description, category, version), the
// function that builds it and the facts the floor's rules need (the
// replacement family; for an amp, its default cabinet). This is the one place
// a module joins the product: the factory, the module's own MODULEDESC, the
// floor, presets, menus and the invariant test suite all go through it.
//
// A row whose module class is not part of this build creates the
// "Not Available" placeholder keeping the row's display name, so presets that
// name it load and save unchanged.

#include "Dsp/Base/ModuleModel.h"

#include <memory>
#include <vector>

using ModuleId = int;

struct CatalogueEntry
{
    ModuleId id;
    const char* displayName; // the name in presets, MODULEDESC and menus
    const char* className;
    std::unique_ptr<ModuleModel> (*create)(); // nullptr: not built yet
    const char* category;                     // "Amp", "Cabinet", "Overdrive", ..
    const char* description;                  // MODULEDESC's descriptiveName
    const char* version;
    int replaceFamily;          // kinds of one non-zero family replace one another, settings kept
    const char* defaultCabinet; // amps: the cabinet library folder added with the amp; else nullptr
};

namespace ModuleCatalogue
{
    // The 93 rows in ascending id order.
    const std::vector<CatalogueEntry>& entries();

    const CatalogueEntry* findById (ModuleId id);

    // True when the row's module class is part of this build.
    bool isBuilt (ModuleId id);

    // True for the kinds of the category "Amp".
    bool isAmp (ModuleId id);

    // The row of a kind, which must exist (the container and the placeholder,
    // which the floor also makes itself, take their identity from it).
    const CatalogueEntry& rowOf (ModuleId id);

    // The kinds the floor's own rules name: the placeholder, the container,
    // and the cabinet an amp brings along.
    constexpr ModuleId notAvailableId = 9999;
    constexpr ModuleId containerId = 2201;
    constexpr ModuleId cabinetId = 200;
}

std::unique_ptr<ModuleModel> createModule (ModuleId id);
std::unique_ptr<ModuleModel> createModuleByName (const juce::String& name);
ModuleId moduleIdForName (const juce::String& name);
juce::String moduleNameForId (ModuleId id);
