#pragma once

// The factory preset set as data: every preset a row naming its modules by
// catalogue id, with the knobs that differ from the module's defaults. A row
// is written only when every module it names is built, so the set grows by
// itself as modules join the catalogue; rows for modules still to come are
// kept here ready.
//
// Knob values are the normalised values a panel sets (a choice of N + 1
// steps takes step k at k / N).
//
// The table holds every set the program has shipped. A player's copy of a
// set stays as it was copied, and a later set replaces only the files a
// player left unchanged, recognised by their bytes (Gui/Editor/
// FactoryPresetCopy.h): so a set once shipped is written the same forever.
// A later set is the earlier one with changes, each knob and unit marked
// with the set it starts in.

#include "Processor/Module/ModuleCatalogueInterface.h"

#include <string>
#include <vector>

namespace FactoryPresets
{
    // The sets, oldest first; each goes into a version folder of its own.
    enum Set : int
    {
        firstSet,    // "Ver.1.1.7"
        levelledSet, // "Ver.1.1.8": every preset at one loudness, about the dry guitar's
        numSets
    };
    constexpr int newestSet = numSets - 1;

    struct Knob
    {
        const char* name;     // the module's parameter key
        float value;          // normalised
        int since = firstSet; // the first set that turns it; it overrides the knob's earlier value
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
        int since = firstSet; // the first set that has the unit
    };

    // Main presets go under "Main/<folder>/<name>.hfdkp", container presets
    // under "Container/<folder>/<name>.hfdkcntr" (an empty folder: directly).
    struct PresetRow
    {
        std::string folder;      // "/"-separated, may be empty
        std::string name;        // the file name without its extension
        std::vector<Unit> chain; // main floor in order; a container preset: exactly one container
        std::vector<Knob> patch; // a main preset's top-bar controls, by host parameter name ("OutputVolume")
    };

    constexpr ModuleId cabinetId = 200;

    // An amp's default cabinet, as the floor adds it behind the amp.
    Unit cabinetFor (ModuleId amp, std::vector<Knob> knobs = {});

    // The amps' presets (each built amp at its defaults with its default
    // cabinet, in "Amps/<family>"), then the style chains.
    std::vector<PresetRow> mainPresetRows();

    // One per container arrangement: serial, parallel, crossover.
    std::vector<PresetRow> containerPresetRows();

    // The row as a set has it: the units and knobs of that set and before.
    PresetRow inSet (const PresetRow& row, int set);

    // True when every module a unit or chain names is built.
    bool isBuilt (const Unit& unit);
    bool isBuilt (const PresetRow& row);
}
