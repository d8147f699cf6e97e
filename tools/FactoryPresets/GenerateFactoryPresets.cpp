// Writes the factory preset sets into a common data folder.
//
// Usage: fdek_factory_presets <common data folder> [--list]
// Writes each set's version folder under
// <folder>/Halvex/Default Presets/FerrocantoDeck afresh; --list prints every
// preset written and every row still waiting for a module.

#include "FactoryPresets/FactoryPresets.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: fdek_factory_presets <common data folder> [--list]\n");
        return 2;
    }
    const bool list = argc > 2 && std::strcmp (argv[2], "--list") == 0;

    // The platform layer's common data root is the folder given.
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    setenv ("FERROCANTO_COMMON_DATA_DIR", root.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    for (int set = 0; set < FactoryPresets::numSets; ++set)
    {
        const auto folder = FactoryPresets::defaultVersionFolder (set);
        FactoryPresets::Report report;
        juce::String error;
        if (! FactoryPresets::writeAll (folder, set, report, error))
        {
            std::fprintf (stderr, "fdek_factory_presets: %s\n", error.toRawUTF8());
            return 1;
        }
        std::printf ("fdek_factory_presets: %d presets into %s (%d waiting for modules)\n", (int) report.written.size(),
                     folder.getFullPathName().toRawUTF8(), report.skipped.size());
        if (list)
        {
            for (const auto& w : report.written)
                std::printf ("  %s\n", w.file.getRelativePathFrom (folder).toRawUTF8());
            for (const auto& s : report.skipped)
                std::printf ("  waiting: %s\n", s.toRawUTF8());
        }
    }
    return 0;
}
