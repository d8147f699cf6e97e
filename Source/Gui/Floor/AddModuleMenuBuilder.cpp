/*
 * Builds the nested pop-up from a fixed table of id ranges, asking for each id's name as it goes.
 * A module item carries band plus id, which a caller takes apart by subtracting its band and
 * passing the rest to decode. Nothing is kept between calls.
 */
#include "Gui/Floor/AddModuleMenuBuilder.h"

namespace
{
    // One sub-menu: its title and the id range it lists. A null title is a
    // separator between groups.
    struct Group
    {
        const char* title;
        ModuleId first, last;
        bool ampPlusCabinet;
    };

    // Both ends of a range count, and the order here is the order in the menu. The smallest listed
    // id is 100, so even in band 0 no listed module gives the 0 that JUCE returns for a dismissed
    // menu.
    constexpr Group groups[] = {
        { "Amp", 100, 127, false },
        { "Cabinet", 200, 200, false },
        { "Amp + Cabinet", 100, 127, true },
        { nullptr, 0, 0, false },
        { "Overdrive", 300, 304, false },
        { "Distortion", 400, 405, false },
        { "Fuzz", 500, 504, false },
        { "Preamp", 600, 601, false },
        { nullptr, 0, 0, false },
        { "Booster", 700, 700, false },
        { nullptr, 0, 0, false },
        { "Compressor", 800, 802, false },
        { "Gate", 900, 900, false },
        { nullptr, 0, 0, false },
        { "Equalizer", 1000, 1002, false },
        { "Filter", 1100, 1104, false },
        { nullptr, 0, 0, false },
        { "Chorus", 1200, 1202, false },
        { "Flanger", 1300, 1302, false },
        { "Phaser", 1400, 1402, false },
        { "Tremolo", 1500, 1502, false },
        { "Pitch", 1800, 1801, false },
        { nullptr, 0, 0, false },
        { "Delay", 1900, 1904, false },
        { "Reverb", 2000, 2005, false },
        { nullptr, 0, 0, false },
        { "Other", 2100, 2105, false },
    };
}

juce::PopupMenu AddModuleMenuBuilder::buildAddModuleMenu (int floorId, int band) const
{
    const bool containerAllowed = floorId == 0;
    const auto containerName = moduleNameForId (ModuleCatalogue::containerId);

    juce::PopupMenu menu;
    menu.addItem (band + ModuleCatalogue::containerId, containerName, containerAllowed);
    menu.addSeparator();

    for (const auto& group : groups)
    {
        if (group.title == nullptr)
        {
            menu.addSeparator();
            continue;
        }

        juce::PopupMenu sub;
        for (ModuleId id = group.first; id <= group.last; ++id)
        {
            const auto name = moduleNameForId (id);
            // An id without a name is left out, so a range may have gaps. Amp 105 in band 10000
            // gives 10105, and 15105 with a cabinet.
            if (name.isNotEmpty())
                sub.addItem (band + (group.ampPlusCabinet ? ampPlusCabinetOffset : 0) + id, name);
        }
        // The title itself picks the sub-menu that repeats the container item, so this text and
        // the one in the table must stay equal.
        if (juce::String (group.title) == "Other")
        {
            sub.addSeparator();
            sub.addItem (band + ModuleCatalogue::containerId, containerName, containerAllowed);
        }
        menu.addSubMenu (group.title, sub);
    }
    return menu;
}
