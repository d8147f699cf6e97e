#include "Platform/PlatformPaths.h"

#include <cstdlib>

#ifndef FDEK_COMMON_DATA_DEFAULT
 #define FDEK_COMMON_DATA_DEFAULT "/usr/local/share"
#endif

namespace Platform
{
namespace
{
juce::File fromEnvironment (const char* variable, juce::File fallback)
{
    if (const char* value = std::getenv (variable))
        if (*value != 0 && juce::File::isAbsolutePath (value))
            return juce::File (value);
    return fallback;
}
} // namespace

juce::File userDocumentsDirectory()
{
    return fromEnvironment ("FERROCANTO_DOCUMENTS_DIR",
                            juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

juce::File userApplicationDataDirectory()
{
    return fromEnvironment ("FERROCANTO_USER_DATA_DIR",
                            juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File commonApplicationDataDirectory()
{
    return fromEnvironment ("FERROCANTO_COMMON_DATA_DIR", juce::File (FDEK_COMMON_DATA_DEFAULT));
}

juce::File userMakerFolder() { return userDocumentsDirectory().getChildFile ("Halvex"); }
juce::File commonMakerFolder() { return commonApplicationDataDirectory().getChildFile ("Halvex"); }
juce::File presetRootFolder() { return userMakerFolder().getChildFile ("Presets").getChildFile ("FerrocantoDeck"); }
juce::File mainPresetFolder() { return presetRootFolder().getChildFile ("Main"); }
juce::File containerPresetFolder() { return presetRootFolder().getChildFile ("Container"); }
juce::File settingsFolder() { return userMakerFolder().getChildFile ("Settings"); }
juce::File libraryFolder() { return commonMakerFolder().getChildFile ("Libraries"); }
juce::File lookUpTableFolder() { return libraryFolder().getChildFile ("LookUpTables"); }
juce::File cabinetFolder() { return libraryFolder().getChildFile ("Cabinets"); }
juce::File defaultPresetFolder() { return commonMakerFolder().getChildFile ("Default Presets"); }

juce::File fileFromStoredPath (const juce::String& storedPath, const juce::File& base)
{
    const auto native = storedPath.replaceCharacter ('\\', '/');
    if (native.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (native))
        return juce::File (native);
    if (base == juce::File())
        return {};
    return base.getChildFile (native);
}

juce::String toStoredPath (const juce::File& file, const juce::File& base)
{
    juce::String path = file.getFullPathName();
    if (base != juce::File() && file.isAChildOf (base))
        path = file.getRelativePathFrom (base);
    return path.replaceCharacter ('/', '\\');
}
} // namespace Platform
