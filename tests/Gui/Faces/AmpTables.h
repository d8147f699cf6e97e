#pragma once

// The tube-table amps' device tables in a GUI test's sandbox: the GUI test
// program starts without them (its sandbox holds only the drive pedals'),
// so those amps' faces lie under the missing-data warning; a test that wants
// them playing installs the tables this build generated for as long as it
// runs. Only files told FDEK_BUILD_LOOKUP_TABLES (tests/CMakeLists.txt) can.

#include "Platform/PlatformPaths.h"
#include "support/LibraryTables.h"

namespace AmpTables
{
    // The amp tables in the sandbox now.
    inline juce::Array<juce::File> inSandbox()
    {
        juce::Array<juce::File> out;
        for (const auto& f : Platform::lookUpTableFolder().findChildFiles (juce::File::findFiles, false))
            for (const auto& family : LibraryTables::builtFamilies)
                if (f.getFileName().startsWith (family))
                {
                    out.add (f);
                    break;
                }
        return out;
    }

#ifdef FDEK_BUILD_LOOKUP_TABLES
    // The generated amp tables in the sandbox for as long as the object lives.
    struct Installed
    {
        Installed() : installed (LibraryTables::install (juce::File (FDEK_BUILD_LOOKUP_TABLES))) { }
        ~Installed()
        {
            for (const auto& f : inSandbox())
                f.deleteFile();
        }
        const bool installed;
    };
#endif
}
