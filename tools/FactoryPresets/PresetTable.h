#pragma once

// The factory preset set as data: every preset a row naming its modules by
// catalogue id, with the knobs that differ from the module's defaults. A row
// is written only when every module it names is built, so the set grows by
// itself as modules join the catalogue; rows for modules still to come are
// kept here ready.
//
// Knob values are the normalised values a panel sets (a choice of N + 1
// steps takes step k at k / N). The presets' levels follow the amps' level
// rule (tests/support/AmpLevels.h): where a cabinet or a second line changes
// the level, the cabinet's "MicVolumeAB" brings it back into the window.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <string>
#include <vector>

namespace FactoryPresets
{
    struct Knob
    {
        const char* name; // the module's parameter key
        float value;      // normalised
    };

    // One module of a chain. A container carries its two lines; a cabinet
    // that stands for an amp's default cabinet names the amp in cabinetOf.
    struct Unit
    {
        ModuleId id = 0;
        std::vector<Knob> knobs;
        std::vector<Unit> line0, line1; // container only
        ModuleId cabinetOf = 0;         // the amp whose default cabinet this is
        // A container in a main preset: the container preset it holds (stored
        // path, e.g. "Layered\\Bass Crossover.hfdkcntr"), which its panel
        // heads with that name; empty, it is headed "Init".
        std::string containerPreset;
    };

    // Main presets go under "Main/<folder>/<name>.hfdkp", container presets
    // under "Container/<folder>/<name>.hfdkcntr" (an empty folder: directly).
    struct PresetRow
    {
        std::string folder;      // "/"-separated, may be empty
        std::string name;        // the file name without its extension
        std::vector<Unit> chain; // main floor in order; a container preset: exactly one container
    };

    constexpr ModuleId cabinetId = 200;

    // An amp's default cabinet, as the floor adds it behind the amp.
    Unit cabinetFor (ModuleId amp, std::vector<Knob> knobs = {});

    // The amps' presets (each built amp at its defaults with its default
    // cabinet, in "Amps/<family>"), then the style chains.
    std::vector<PresetRow> mainPresetRows();

    // One per container arrangement: serial, parallel, crossover.
    std::vector<PresetRow> containerPresetRows();

    // True when every module a unit or chain names is built.
    bool isBuilt (const Unit& unit);
    bool isBuilt (const PresetRow& row);
}
