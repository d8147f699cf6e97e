#include "FactoryPresets/PresetTable.h"

namespace FactoryPresets
{
    namespace
    {
        // Catalogue ids the style chains use.
        enum : ModuleId
        {
            lattoraI = 100,
            lattoraII = 101,
            lattoraIII = 102,
            cinnabrixA = 103,
            cinnabrixB = 104,
            cinnabrixC = 105,
            diodrumA = 118,
            tressaA = 121,
            tressaB = 122,
            tressaC = 123,
            hydraneValve = 124,
            hydraneFet = 125,
            hydraneDrive = 126,
            veltra = 127,
            proOverdrive = 304,
            optoCompressor = 802,
            noiseGate = 900,
            ensembleChorus = 1200,
            digitalDelay = 1900,
            analogDelay = 1901,
            roomReverb = 2000,
            springReverb = 2003,
            container = ModuleCatalogue::containerId
        };

        // Container "Type" steps (three: serial, parallel, crossover).
        constexpr float parallel = 0.5f, crossover = 1.0f;

        // The cabinet's overall volume ("MicVolumeAB", a plain factor: 0.5 is
        // the default, 0.25 takes 6 dB off): how the presets' levels are set.
        std::vector<Knob> volume (float v) { return { { "MicVolumeAB", v } }; }

        // An amp's own preset keeps the amp at its defaults; only an amp far
        // below the others gets its cabinet's volume up: Hydrane Valve, and
        // Diodrum A, whose clean channel (its default) leaves the power amp
        // short of its limits where the louder amps' are at them (6 dB under
        // the presets' median).
        std::vector<Knob> cabinetTrim (ModuleId amp)
        {
            return amp == hydraneValve || amp == diodrumA ? volume (1.0f) : std::vector<Knob> {};
        }

        // The Tressa amps start on their clean channel, whose master taper
        // passes about 1 % at mid position (10-20 dB under the others, more
        // than the cabinet's volume can make up): their own presets turn
        // Master up as a player would.
        std::vector<Knob> ampTrim (ModuleId amp)
        {
            switch (amp)
            {
                case tressaA: return { { "Master", 0.68f } };
                case tressaB: return { { "Master", 0.8f } };
                case tressaC: return { { "Master", 0.8f } };
                default: return {};
            }
        }

        Unit unit (ModuleId id, std::vector<Knob> knobs = {}) { return { id, std::move (knobs), {}, {}, 0, {} }; }

        std::vector<Unit> unitsInSet (const std::vector<Unit>& units, int set)
        {
            std::vector<Unit> kept;
            for (const auto& u : units)
            {
                if (u.since > set)
                    continue;
                Unit copy = u;
                copy.knobs.clear();
                for (const auto& knob : u.knobs)
                    if (knob.since <= set)
                        copy.knobs.push_back (knob);
                copy.line0 = unitsInSet (u.line0, set);
                copy.line1 = unitsInSet (u.line1, set);
                kept.push_back (std::move (copy));
            }
            return kept;
        }

        Unit containerOf (float type, std::vector<Knob> knobs, std::vector<Unit> line0, std::vector<Unit> line1)
        {
            knobs.insert (knobs.begin(), { "Type", type });
            return { container, std::move (knobs), std::move (line0), std::move (line1), 0, {} };
        }

        // The layered main presets' containers are container presets too, so
        // the container is headed with its name and loads again from it.
        const char* const layeredFolder = "Layered";

        Unit cleanAndCrunch()
        {
            return containerOf (parallel, {}, { unit (cinnabrixC), cabinetFor (cinnabrixC) },
                                { unit (lattoraI, { { "Channel", 0.5f }, { "Gain", 0.45f } }), cabinetFor (lattoraI) });
        }

        Unit bassCrossover()
        {
            return containerOf (crossover, { { "CrossoverFrequency", 0.3f } },
                                { unit (hydraneDrive, { { "Gain", 0.6f } }), cabinetFor (hydraneDrive) },
                                { unit (hydraneValve), cabinetFor (hydraneValve) });
        }

        Unit holding (Unit containerUnit, const char* presetName)
        {
            containerUnit.containerPreset = std::string (layeredFolder) + "\\" + presetName + ".hfdkcntr";
            return containerUnit;
        }

        // The folder an amp's own preset goes to: its family, the first word of
        // its name ("Lattora Amp II" -> "Lattora").
        std::string familyOf (const CatalogueEntry& row)
        {
            const std::string name = row.displayName;
            return name.substr (0, name.find (' '));
        }
    }

    Unit cabinetFor (ModuleId amp, std::vector<Knob> knobs)
    {
        return { cabinetId, std::move (knobs), {}, {}, amp, {} };
    }

    std::vector<PresetRow> mainPresetRows()
    {
        std::vector<PresetRow> rows;

        // Every amp at its defaults with its default cabinet (the quiet ones
        // with the cabinet's volume up, so they sit among the others).
        for (const auto& entry : ModuleCatalogue::entries())
            if (ModuleCatalogue::isAmp (entry.id))
                rows.push_back ({ "Amps/" + familyOf (entry), entry.displayName, { unit (entry.id, ampTrim (entry.id)), cabinetFor (entry.id, cabinetTrim (entry.id)) } });

        // Style chains, named as a player looks for a sound.
        const std::vector<PresetRow> styles {
            // Clean.
            { "Styles/Clean", "Glassy Clean", { unit (lattoraI, { { "Gain", 0.35f }, { "High", 0.6f } }), cabinetFor (lattoraI) } },
            { "Styles/Clean", "Sparkling Combo", { unit (cinnabrixC, { { "Gain", 0.4f }, { "Presence", 0.6f } }), cabinetFor (cinnabrixC) } },
            { "Styles/Clean", "Chorus and Spring", { unit (cinnabrixC, { { "Gain", 0.4f } }), cabinetFor (cinnabrixC), unit (ensembleChorus, { { "Depth", 0.45f }, { "Mix", 0.5f } }), unit (springReverb, { { "Reverb", 0.4f }, { "WetLevel", 0.35f } }) } },
            { "Styles/Clean", "Room Clean", { unit (veltra, { { "Gain", 0.35f } }), cabinetFor (veltra), unit (roomReverb, { { "Reverb", 0.35f }, { "WetLevel", 0.3f } }) } },

            // Crunch.
            { "Styles/Crunch", "British Crunch", { unit (lattoraI, { { "Channel", 0.5f }, { "Gain", 0.4f } }), cabinetFor (lattoraI, volume (0.25f)) } },
            { "Styles/Crunch", "Warm Tube Crunch", { unit (cinnabrixA, { { "Channel", 1.0f }, { "Gain", 0.45f } }), cabinetFor (cinnabrixA, volume (0.12f)) } },
            { "Styles/Crunch", "Solid State Grit", { unit (cinnabrixB, { { "Channel", 1.0f }, { "Gain", 0.5f } }), cabinetFor (cinnabrixB, volume (0.17f)) } },
            { "Styles/Crunch", "Pushed Crunch and Delay", { unit (proOverdrive, { { "Overdrive", 0.3f }, { "Level", 0.6f } }), unit (lattoraII, { { "Channel", 0.5f }, { "Gain", 0.4f } }), cabinetFor (lattoraII, volume (0.25f)), unit (analogDelay, { { "Delay", 0.35f }, { "Feedback", 0.3f }, { "WetLevel", 0.3f } }) } },

            // High gain.
            { "Styles/High Gain", "Modern Lead", { unit (lattoraIII, { { "Channel", 1.0f }, { "Gain", 0.6f } }), cabinetFor (lattoraIII, volume (0.11f)) } },
            { "Styles/High Gain", "Veltra Lead", { unit (veltra, { { "Channel", 1.0f }, { "Gain", 0.55f } }), cabinetFor (veltra, volume (0.12f)) } },
            { "Styles/High Gain", "Tight Gated Rhythm", { unit (noiseGate, { { "Threshold", 0.3f } }), unit (proOverdrive, { { "Overdrive", 0.2f }, { "Tone", 0.6f }, { "Level", 0.7f } }), unit (lattoraIII, { { "Channel", 1.0f }, { "Gain", 0.55f } }), cabinetFor (lattoraIII, volume (0.11f)) } },
            { "Styles/High Gain", "Lead with Echo", { unit (veltra, { { "Channel", 1.0f }, { "Gain", 0.6f } }), cabinetFor (veltra, volume (0.12f)), unit (digitalDelay, { { "Delay", 0.4f }, { "Feedback", 0.35f }, { "WetLevel", 0.25f } }) } },

            // Bass.
            { "Styles/Bass", "Valve Bass", { unit (hydraneValve, { { "Gain", 0.6f }, { "Low", 0.6f } }), cabinetFor (hydraneValve, volume (1.0f)) } },
            { "Styles/Bass", "Growling Bass", { unit (hydraneDrive, { { "Gain", 0.55f } }), cabinetFor (hydraneDrive) } },
            { "Styles/Bass", "Compressed Bass", { unit (optoCompressor, { { "Compressor", 0.5f } }), unit (hydraneFet), cabinetFor (hydraneFet) } },

            // Two amps in one container.
            { "Styles/Layered", "Clean and Crunch in Parallel", { holding (cleanAndCrunch(), "Clean and Crunch in Parallel") } },
            { "Styles/Layered", "Bass Crossover", { holding (bassCrossover(), "Bass Crossover") } },
        };
        rows.insert (rows.end(), styles.begin(), styles.end());
        return rows;
    }

    std::vector<PresetRow> containerPresetRows()
    {
        return {
            { "", "Serial Solid State into Tube", { containerOf (0.0f, {}, { unit (cinnabrixB, { { "Channel", 1.0f }, { "Gain", 0.35f } }) }, { unit (lattoraI), cabinetFor (lattoraI, volume (0.11f)) }) } },
            { "", "Parallel Clean and Lead", { containerOf (parallel, { { "OutputVolume", 0.25f } }, { unit (cinnabrixC), cabinetFor (cinnabrixC) }, { unit (veltra, { { "Channel", 1.0f } }), cabinetFor (veltra) }) } },
            { "", "Crossover Bass Split", { containerOf (crossover, { { "CrossoverFrequency", 0.3f } }, { unit (hydraneDrive), cabinetFor (hydraneDrive) }, { unit (hydraneValve), cabinetFor (hydraneValve) }) } },
            { layeredFolder, "Clean and Crunch in Parallel", { cleanAndCrunch() } },
            { layeredFolder, "Bass Crossover", { bassCrossover() } },
        };
    }

    PresetRow inSet (const PresetRow& row, int set)
    {
        return { row.folder, row.name, unitsInSet (row.chain, set) };
    }

    bool isBuilt (const Unit& unit)
    {
        if (! ModuleCatalogue::isBuilt (unit.id) || (unit.cabinetOf != 0 && ! ModuleCatalogue::isBuilt (unit.cabinetOf)))
            return false;
        for (const auto* line : { &unit.line0, &unit.line1 })
            for (const auto& u : *line)
                if (! isBuilt (u))
                    return false;
        return true;
    }

    bool isBuilt (const PresetRow& row)
    {
        for (const auto& u : row.chain)
            if (! isBuilt (u))
                return false;
        return true;
    }
}
