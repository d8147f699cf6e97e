#include "FactoryPresets/PresetTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
            volumePedal = 2100,
            container = ModuleCatalogue::containerId
        };

        // Container "Type" steps (three: serial, parallel, crossover).
        constexpr float parallel = 0.5f, crossover = 1.0f;

        // The cabinet's overall volume ("MicVolumeAB", a plain factor: 0.5 is
        // the default, 0.25 takes 6 dB off): how the first set's levels were
        // set, around the amps with their cabinets at their defaults.
        constexpr const char* cabinetVolume = "MicVolumeAB";
        constexpr float cabinetDefaultVolume = 0.5f;
        std::vector<Knob> volume (float v) { return { { cabinetVolume, v } }; }

        // An amp's own preset keeps the amp at its defaults; in the first set
        // only an amp far below the others got its cabinet's volume up:
        // Hydrane Valve, and Diodrum A, whose clean channel (its default)
        // leaves the power amp short of its limits where the louder amps' are
        // at them (6 dB under the presets' median).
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

        // The value a unit's knob ends on, or the module's default.
        float knobValue (const Unit& u, const char* name, float fallback)
        {
            float value = fallback;
            for (const auto& knob : u.knobs)
                if (std::strcmp (knob.name, name) == 0)
                    value = knob.value;
            return value;
        }

        //==========================================================================
        // The levelled set: every preset about as loud as the dry guitar and
        // within a few dB of every other (on played guitar, tests/Tools/
        // FactoryPresetsTest.cpp). Each preset is lifted by a gain in dB over
        // the first set, made after everything that shapes its sound, so its
        // gain structure and character stay as they were: the amps' drive,
        // the pedals and the effects keep their settings.

        // A main preset's lift: first its cabinet's VOLUME, up to the top of
        // the fader (1.0, 6 dB over its default), then a Volume pedal closing
        // the chain (linear taper, at the least of its maximum outputs that
        // reaches it, up to +12 dB), and what is left by the patch's OUTPUT
        // (up to +6 dB).
        PresetRow levelled (PresetRow row, float dB)
        {
            double rest = std::pow (10.0, dB / 20.0);
            for (auto& u : row.chain)
                if (u.id == cabinetId)
                {
                    const float before = knobValue (u, cabinetVolume, cabinetDefaultVolume);
                    const float after = (float) std::min (1.0, before * rest);
                    u.knobs.push_back ({ cabinetVolume, after, levelledSet });
                    rest *= before / after;
                    break;
                }
            if (rest > 1.0001)
            {
                const int maximum = rest <= 2.0 ? 1 : 2; // "Max Output" +6 dB or +12 dB
                const double level = std::min (1.0, rest / (1 << maximum));
                Unit pedal = unit (volumePedal, { { "MaxOutputType", 0.5f * maximum }, { "Level", (float) level } });
                pedal.since = levelledSet;
                row.chain.push_back (std::move (pedal));
                rest /= level * (1 << maximum);
            }
            // The top bar's OUTPUT is the player's own level: only more than a
            // dB left moves it.
            if (rest > 1.122)
                row.patch.push_back ({ "OutputVolume", (float) std::min (1.0, 0.5 * rest), levelledSet });
            return row;
        }

        // A container's lift: the cabinets of both lines by one factor, so the
        // lines keep their balance, up to the top of the fuller one's fader;
        // the rest by the container's OUTPUT (up to 6 dB over its default).
        Unit levelled (Unit box, float dB)
        {
            double rest = std::pow (10.0, dB / 20.0);
            float fullest = 0.0f;
            for (const auto* line : { &box.line0, &box.line1 })
                for (const auto& u : *line)
                    if (u.id == cabinetId)
                        fullest = std::max (fullest, knobValue (u, cabinetVolume, cabinetDefaultVolume));
            const double factor = fullest > 0.0f ? std::min (rest, 1.0 / fullest) : 1.0;
            for (auto* line : { &box.line0, &box.line1 })
                for (auto& u : *line)
                    if (u.id == cabinetId)
                        u.knobs.push_back ({ cabinetVolume, (float) (knobValue (u, cabinetVolume, cabinetDefaultVolume) * factor), levelledSet });
            rest /= factor;
            box.knobs.push_back ({ "OutputVolume", (float) std::min (1.0, knobValue (box, "OutputVolume", 0.5f) * rest), levelledSet });
            return box;
        }

        // Each amp's own preset's lift, by the amp's name.
        float ampLift (const CatalogueEntry& amp)
        {
            struct Lift
            {
                const char* amp;
                float dB;
            };
            static constexpr Lift lifts[] = {
                { "Lattora Amp I", 12.1f },
                { "Lattora Amp II", 12.4f },
                { "Lattora Amp III", 12.2f },
                { "Cinnabrix Amp A", 9.8f },
                { "Cinnabrix Amp B", 7.5f },
                { "Cinnabrix Amp C", 10.5f },
                { "Brandole Amp A", 10.4f },
                { "Brandole Amp B", 9.5f },
                { "Brandole Amp C", 15.4f },
                { "Pistrel Amp A", 18.2f },
                { "Pistrel Amp B", 18.8f },
                { "Pistrel Amp C", 16.8f },
                { "Glaivor Amp A", 15.2f },
                { "Glaivor Amp B", 11.6f },
                { "Glaivor Amp C", 14.0f },
                { "Tollwick Amp A", 9.3f },
                { "Tollwick Amp B", 13.1f },
                { "Tollwick Amp C", 12.7f },
                { "Diodrum Amp A", 15.1f },
                { "Diodrum Amp B", 14.5f },
                { "Diodrum Amp C", 13.4f },
                { "Tressa Amp A", 10.9f },
                { "Tressa Amp B", 7.8f },
                { "Tressa Amp C", 12.7f },
                { "Hydrane Bass Amp Valve", 7.8f },
                { "Hydrane Bass Amp Fet", 17.9f },
                { "Hydrane Bass Amp Drive", 7.9f },
                { "Veltra Amp", 15.8f },
            };
            for (const auto& l : lifts)
                if (std::strcmp (l.amp, amp.displayName) == 0)
                    return l.dB;
            return 0.0f;
        }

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
            return levelled (containerOf (parallel, {}, { unit (cinnabrixC), cabinetFor (cinnabrixC) },
                                          { unit (lattoraI, { { "Channel", 0.5f }, { "Gain", 0.45f } }), cabinetFor (lattoraI) }),
                             9.9f);
        }

        Unit bassCrossover()
        {
            return levelled (containerOf (crossover, { { "CrossoverFrequency", 0.3f } },
                                          { unit (hydraneDrive, { { "Gain", 0.6f } }), cabinetFor (hydraneDrive) },
                                          { unit (hydraneValve), cabinetFor (hydraneValve) }),
                             8.1f);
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

        // Every amp at its defaults with its default cabinet, lifted to the
        // set's level.
        for (const auto& entry : ModuleCatalogue::entries())
            if (ModuleCatalogue::isAmp (entry.id))
                rows.push_back (levelled ({ "Amps/" + familyOf (entry), entry.displayName, { unit (entry.id, ampTrim (entry.id)), cabinetFor (entry.id, cabinetTrim (entry.id)) } },
                                          ampLift (entry)));

        // Style chains, named as a player looks for a sound.
        const std::vector<PresetRow> styles {
            // Clean.
            levelled ({ "Styles/Clean", "Glassy Clean", { unit (lattoraI, { { "Gain", 0.35f }, { "High", 0.6f } }), cabinetFor (lattoraI) } }, 13.7f),
            levelled ({ "Styles/Clean", "Sparkling Combo", { unit (cinnabrixC, { { "Gain", 0.4f }, { "Presence", 0.6f } }), cabinetFor (cinnabrixC) } }, 11.0f),
            levelled ({ "Styles/Clean", "Chorus and Spring", { unit (cinnabrixC, { { "Gain", 0.4f } }), cabinetFor (cinnabrixC), unit (ensembleChorus, { { "Depth", 0.45f }, { "Mix", 0.5f } }), unit (springReverb, { { "Reverb", 0.4f }, { "WetLevel", 0.35f } }) } }, 13.6f),
            levelled ({ "Styles/Clean", "Room Clean", { unit (veltra, { { "Gain", 0.35f } }), cabinetFor (veltra), unit (roomReverb, { { "Reverb", 0.35f }, { "WetLevel", 0.3f } }) } }, 16.2f),

            // Crunch.
            levelled ({ "Styles/Crunch", "British Crunch", { unit (lattoraI, { { "Channel", 0.5f }, { "Gain", 0.4f } }), cabinetFor (lattoraI, volume (0.25f)) } }, 13.5f),
            levelled ({ "Styles/Crunch", "Warm Tube Crunch", { unit (cinnabrixA, { { "Channel", 1.0f }, { "Gain", 0.45f } }), cabinetFor (cinnabrixA, volume (0.12f)) } }, 16.1f),
            levelled ({ "Styles/Crunch", "Solid State Grit", { unit (cinnabrixB, { { "Channel", 1.0f }, { "Gain", 0.5f } }), cabinetFor (cinnabrixB, volume (0.17f)) } }, 10.6f),
            levelled ({ "Styles/Crunch", "Pushed Crunch and Delay", { unit (proOverdrive, { { "Overdrive", 0.3f }, { "Level", 0.6f } }), unit (lattoraII, { { "Channel", 0.5f }, { "Gain", 0.4f } }), cabinetFor (lattoraII, volume (0.25f)), unit (analogDelay, { { "Delay", 0.35f }, { "Feedback", 0.3f }, { "WetLevel", 0.3f } }) } }, 11.5f),

            // High gain.
            levelled ({ "Styles/High Gain", "Modern Lead", { unit (lattoraIII, { { "Channel", 1.0f }, { "Gain", 0.6f } }), cabinetFor (lattoraIII, volume (0.11f)) } }, 20.2f),
            levelled ({ "Styles/High Gain", "Veltra Lead", { unit (veltra, { { "Channel", 1.0f }, { "Gain", 0.55f } }), cabinetFor (veltra, volume (0.12f)) } }, 20.2f),
            levelled ({ "Styles/High Gain", "Tight Gated Rhythm", { unit (noiseGate, { { "Threshold", 0.3f } }), unit (proOverdrive, { { "Overdrive", 0.2f }, { "Tone", 0.6f }, { "Level", 0.7f } }), unit (lattoraIII, { { "Channel", 1.0f }, { "Gain", 0.55f } }), cabinetFor (lattoraIII, volume (0.11f)) } }, 20.2f),
            levelled ({ "Styles/High Gain", "Lead with Echo", { unit (veltra, { { "Channel", 1.0f }, { "Gain", 0.6f } }), cabinetFor (veltra, volume (0.12f)), unit (digitalDelay, { { "Delay", 0.4f }, { "Feedback", 0.35f }, { "WetLevel", 0.25f } }) } }, 18.9f),

            // Bass.
            levelled ({ "Styles/Bass", "Valve Bass", { unit (hydraneValve, { { "Gain", 0.6f }, { "Low", 0.6f } }), cabinetFor (hydraneValve, volume (1.0f)) } }, 6.3f),
            levelled ({ "Styles/Bass", "Growling Bass", { unit (hydraneDrive, { { "Gain", 0.55f } }), cabinetFor (hydraneDrive) } }, 7.7f),
            levelled ({ "Styles/Bass", "Compressed Bass", { unit (optoCompressor, { { "Compressor", 0.5f } }), unit (hydraneFet), cabinetFor (hydraneFet) } }, 11.3f),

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
            { "", "Serial Solid State into Tube", { levelled (containerOf (0.0f, {}, { unit (cinnabrixB, { { "Channel", 1.0f }, { "Gain", 0.35f } }) }, { unit (lattoraI), cabinetFor (lattoraI, volume (0.11f)) }), 15.3f) } },
            { "", "Parallel Clean and Lead", { levelled (containerOf (parallel, { { "OutputVolume", 0.25f } }, { unit (cinnabrixC), cabinetFor (cinnabrixC) }, { unit (veltra, { { "Channel", 1.0f } }), cabinetFor (veltra) }), 18.0f) } },
            { "", "Crossover Bass Split", { levelled (containerOf (crossover, { { "CrossoverFrequency", 0.3f } }, { unit (hydraneDrive), cabinetFor (hydraneDrive) }, { unit (hydraneValve), cabinetFor (hydraneValve) }), 8.5f) } },
            { layeredFolder, "Clean and Crunch in Parallel", { cleanAndCrunch() } },
            { layeredFolder, "Bass Crossover", { bassCrossover() } },
        };
    }

    PresetRow inSet (const PresetRow& row, int set)
    {
        PresetRow r { row.folder, row.name, unitsInSet (row.chain, set), {} };
        for (const auto& knob : row.patch)
            if (knob.since <= set)
                r.patch.push_back (knob);
        return r;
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
