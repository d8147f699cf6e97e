/*
 * Checks how root folders, stored paths and library names become files. The roots come from
 * environment variables, which belong to the whole process, so a test that changes one puts it
 * back. Stored paths are written with backslashes and are read with either separator. Text that
 * names no acceptable file gives an empty juce::File, which is what the refusal cases compare
 * with. The library test builds real folders and links on disk, because staying inside a folder
 * depends on where a link leads.
 */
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
    // The last argument 1 makes setenv overwrite the value already there; with 0 the call would
    // leave it and the next check would test nothing.
    setenv ("FERROCANTO_DOCUMENTS_DIR", "relative/folder", 1);
    EXPECT_TRUE (juce::File::isAbsolutePath (Platform::userDocumentsDirectory().getFullPathName()));
    setenv ("FERROCANTO_DOCUMENTS_DIR", saved.toRawUTF8(), 1);
}

TEST (PlatformPaths, StoredPathsUseBackslashes)
{
    const auto base = Platform::mainPresetFolder();
    const auto file = base.getChildFile ("Rock/Lead.hfdkp");

    // With a base the stored text is relative to it, and reading it back needs the same base.
    const auto stored = Platform::toStoredPath (file, base);
    EXPECT_EQ (stored, "Rock\\Lead.hfdkp");
    EXPECT_EQ (Platform::fileFromStoredPath (stored, base), file);

    // Without a base the whole path is stored, still with no forward slash.
    const auto absolute = Platform::toStoredPath (file);
    EXPECT_FALSE (absolute.containsChar ('/'));
    EXPECT_EQ (Platform::fileFromStoredPath (absolute), file);

    // Empty text names nothing, not the base folder itself.
    EXPECT_EQ (Platform::fileFromStoredPath ("", base), juce::File());
    EXPECT_EQ (Platform::fileFromStoredPath ("x.wav"), juce::File()) << "relative without a base opens nothing";
}

// A stored path without a base names a file only when it is truly absolute:
// nothing is "~" expanded or resolved against the working folder.
TEST (PlatformPaths, OnlyTrulyAbsoluteStoredPathsNameAFile)
{
    struct Case
    {
        const char* stored;
        const char* expected; // "" names nothing
    };
    // A ".." inside an absolute path is folded, so "/data/../ir.wav" gives "/ir.wav", while a
    // drive letter does not count as absolute here.
    for (const auto& c : { Case { "/data/ir.wav", "/data/ir.wav" }, Case { "\\data\\ir.wav", "/data/ir.wav" },
                           Case { "/data/../ir.wav", "/ir.wav" }, Case { "~", "" }, Case { "~/ir.wav", "" },
                           Case { "~root/ir.wav", "" }, Case { "~nosuchuser/../x", "" }, Case { "~nosuchuser", "" },
                           Case { "C:\\ir.wav", "" }, Case { "c:ir.wav", "" }, Case { "ir.wav", "" },
                           Case { "./ir.wav", "" }, Case { "../ir.wav", "" } })
        EXPECT_EQ (Platform::fileFromStoredPath (c.stored).getFullPathName(), juce::String (c.expected)) << c.stored;
}

// A library name stays inside its folder: the path the reader would open is
// checked, not only whether something was read.
TEST (PlatformPaths, LibraryNamesStayInsideTheirFolder)
{
    // This only picks an unused name; createDirectory below makes the folder together with its
    // children.
    const auto top = juce::File::createTempFile ("library-names");
    const auto root = top.getChildFile ("Library");
    const auto outside = top.getChildFile ("Outside");
    ASSERT_TRUE (root.getChildFile ("Sub").createDirectory().wasOk());
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("secret.dat").replaceWithText ("x"));
    // The file called on is the link's target and the argument is the link to create, so "Away"
    // and "link.dat" sit in the library but lead out of it, while "Here" leads to "Sub" inside it.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Away"), true));
    ASSERT_TRUE (outside.getChildFile ("secret.dat").createSymbolicLink (root.getChildFile ("link.dat"), true));
    ASSERT_TRUE (root.getChildFile ("Sub").createSymbolicLink (root.getChildFile ("Here"), true));

    EXPECT_TRUE (Platform::isPlainName ("4x12 Vintage (B) #2"));
    EXPECT_TRUE (Platform::isPlainName ("Mic~2.dat")) << "only a leading ~ is expanded";
    // "a..b" is refused although it has no separator, and so is the control character.
    for (const char* name : { "", ".", "..", "~", "~root", "a/b", "a\\b", "C:", "a..b", "\x01" })
        EXPECT_FALSE (Platform::isPlainName (name)) << name;

    struct Case
    {
        const char* stored;
        const char* expected; // relative to root; "" names nothing
    };
    // No "a.dat" exists, so a name is judged by where it would lie. An accepted path keeps its
    // link: "Here\\a.dat" stays "Here/a.dat" and is not rewritten to "Sub/a.dat".
    for (const auto& c : { Case { "a.dat", "a.dat" }, Case { "Sub\\a.dat", "Sub/a.dat" }, Case { "Sub/a.dat", "Sub/a.dat" },
                           Case { "Here\\a.dat", "Here/a.dat" }, Case { "~", "" }, Case { "~/secret.dat", "" },
                           Case { "~nosuchuser/../x", "" }, Case { "..\\Outside\\secret.dat", "" },
                           Case { "Sub\\..\\..\\Outside\\secret.dat", "" }, Case { "Away\\secret.dat", "" },
                           Case { "link.dat", "" }, Case { "C:\\x.dat", "" }, Case { ".", "" }, Case { "", "" },
                           Case { "Sub\\", "" }, Case { "Sub\\\\a.dat", "" } })
    {
        const auto file = Platform::fileInsideFolder (c.stored, root);
        // An empty expectation must not go through getChildFile, which would give a path in the
        // library and not the empty file of a refusal.
        const auto expected = *c.expected == 0 ? juce::File() : root.getChildFile (c.expected);
        EXPECT_EQ (file, expected) << c.stored << " -> " << file.getFullPathName();
    }

    // An absolute path names a library file only when it lies inside.
    EXPECT_EQ (Platform::fileInsideFolder (root.getChildFile ("Sub/a.dat").getFullPathName(), root),
               root.getChildFile ("Sub/a.dat"));
    EXPECT_EQ (Platform::fileInsideFolder (outside.getChildFile ("secret.dat").getFullPathName(), root), juce::File());
    EXPECT_EQ (Platform::fileInsideFolder (root.getFullPathName(), root), juce::File()) << "the folder itself";
    top.deleteRecursively();
}
