#include <gtest/gtest.h>

#include "Platform/PlatformPaths.h"

#include <cstdlib>

TEST (PlatformPaths, RootsFollowTheEnvironment)
{
    // The test main points the three roots at a temporary folder.
    const auto docs = Platform::userDocumentsDirectory();
    EXPECT_EQ (docs.getFullPathName(), juce::String (std::getenv ("FERROCANTO_DOCUMENTS_DIR")));
    EXPECT_EQ (Platform::commonApplicationDataDirectory().getFullPathName(),
               juce::String (std::getenv ("FERROCANTO_COMMON_DATA_DIR")));

    EXPECT_EQ (Platform::mainPresetFolder(), docs.getChildFile ("Halvex/Presets/FerrocantoDeck/Main"));
    EXPECT_EQ (Platform::containerPresetFolder(), docs.getChildFile ("Halvex/Presets/FerrocantoDeck/Container"));
    EXPECT_EQ (Platform::lookUpTableFolder(),
               Platform::commonApplicationDataDirectory().getChildFile ("Halvex/Libraries/LookUpTables"));

    // A relative path in the variable is ignored (never resolved against the working folder).
    const juce::String saved = std::getenv ("FERROCANTO_DOCUMENTS_DIR");
    setenv ("FERROCANTO_DOCUMENTS_DIR", "relative/folder", 1);
    EXPECT_TRUE (juce::File::isAbsolutePath (Platform::userDocumentsDirectory().getFullPathName()));
    setenv ("FERROCANTO_DOCUMENTS_DIR", saved.toRawUTF8(), 1);
}

TEST (PlatformPaths, StoredPathsUseBackslashes)
{
    const auto base = Platform::mainPresetFolder();
    const auto file = base.getChildFile ("Rock/Lead.hfdkp");

    const auto stored = Platform::toStoredPath (file, base);
    EXPECT_EQ (stored, "Rock\\Lead.hfdkp");
    EXPECT_EQ (Platform::fileFromStoredPath (stored, base), file);

    const auto absolute = Platform::toStoredPath (file);
    EXPECT_FALSE (absolute.containsChar ('/'));
    EXPECT_EQ (Platform::fileFromStoredPath (absolute), file);

    EXPECT_EQ (Platform::fileFromStoredPath ("", base), juce::File());
    EXPECT_EQ (Platform::fileFromStoredPath ("x.wav"), juce::File()) << "relative without a base opens nothing";
}
