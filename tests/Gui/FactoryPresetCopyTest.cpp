// The factory preset copy on temporary trees: order (the newest version wins
// a namesake), merging into the user's files, flags, missing folders, links
// not followed, and a failed copy that leaves the flag false.

#include "Gui/Editor/FactoryPresetCopy.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    struct Trees
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("fdek-factory-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        juce::File factory = root.getChildFile ("factory"), user = root.getChildFile ("user");

        Trees() { factory.createDirectory(); }
        ~Trees() { root.deleteRecursively(); }

        void put (const juce::String& version, const juce::String& path, const juce::String& text)
        {
            auto file = factory.getChildFile (version).getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }
    };

    TEST (FactoryPresetCopy, NewestVersionWinsAndUserFilesStay)
    {
        Trees t;
        t.put ("Ver.1.0.0", "Main/Clean.hfdkp", "v100");
        t.put ("Ver.1.0.0", "Main/Old/Only.hfdkp", "old");
        t.put ("Ver.1.1.7", "Main/Clean.hfdkp", "v117");
        t.put ("Ver.1.1.7", "Container/Box.hfdkcntr", "box");
        t.user.getChildFile ("Main/Mine.hfdkp").create();
        t.user.getChildFile ("Main/Mine.hfdkp").replaceWithText ("mine");

        std::array<bool, FactoryPresetCopy::numVersions> flags {};
        std::vector<int> reported;
        FactoryPresetCopy::copyAll (t.factory, t.user, flags, [&] (int row) { reported.push_back (row); });

        EXPECT_EQ (t.user.getChildFile ("Main/Clean.hfdkp").loadFileAsString(), "v117");
        EXPECT_EQ (t.user.getChildFile ("Main/Old/Only.hfdkp").loadFileAsString(), "old");
        EXPECT_EQ (t.user.getChildFile ("Container/Box.hfdkcntr").loadFileAsString(), "box");
        EXPECT_EQ (t.user.getChildFile ("Main/Mine.hfdkp").loadFileAsString(), "mine");
        EXPECT_TRUE (flags[0]);
        EXPECT_TRUE (flags[9]);
        for (int row = 1; row < 9; ++row)
            EXPECT_FALSE (flags[(size_t) row]) << row;
        EXPECT_EQ (reported, (std::vector<int> { 0, 9 }));

        // No temporary copies remain.
        for (const auto& entry : juce::RangedDirectoryIterator (t.user, true, "*.copying", juce::File::findFiles))
            ADD_FAILURE() << entry.getFile().getFullPathName();

        // A flagged folder is not copied again: the user's edit stays.
        t.user.getChildFile ("Main/Clean.hfdkp").replaceWithText ("edited");
        FactoryPresetCopy::copyAll (t.factory, t.user, flags);
        EXPECT_EQ (t.user.getChildFile ("Main/Clean.hfdkp").loadFileAsString(), "edited");

        // Cleared flags copy again, replacing the namesake.
        flags = {};
        FactoryPresetCopy::copyAll (t.factory, t.user, flags);
        EXPECT_EQ (t.user.getChildFile ("Main/Clean.hfdkp").loadFileAsString(), "v117");
    }

    TEST (FactoryPresetCopy, LinksAreNotFollowed)
    {
        Trees t;
        t.put ("Ver.1.1.7", "Main/A.hfdkp", "a");
        const auto main = t.factory.getChildFile ("Ver.1.1.7/Main");
        // A loop back to the version folder and a link to a file outside the tree.
        ASSERT_TRUE (t.factory.getChildFile ("Ver.1.1.7").createSymbolicLink (main.getChildFile ("loop"), true));
        auto outside = t.root.getChildFile ("secret.txt");
        outside.replaceWithText ("secret");
        ASSERT_TRUE (outside.createSymbolicLink (main.getChildFile ("Outside.hfdkp"), true));

        std::array<bool, FactoryPresetCopy::numVersions> flags {};
        FactoryPresetCopy::copyAll (t.factory, t.user, flags);
        EXPECT_TRUE (flags[9]);
        EXPECT_EQ (t.user.getChildFile ("Main/A.hfdkp").loadFileAsString(), "a");
        EXPECT_FALSE (t.user.getChildFile ("Main/loop").exists());
        EXPECT_FALSE (t.user.getChildFile ("Main/Outside.hfdkp").exists());
    }

    TEST (FactoryPresetCopy, FailedCopyLeavesTheFlagFalse)
    {
        Trees t;
        t.put ("Ver.1.1.6", "Main/A.hfdkp", "a");
        // A folder where the file should go: the copy cannot replace it.
        t.user.getChildFile ("Main/A.hfdkp").createDirectory();
        std::array<bool, FactoryPresetCopy::numVersions> flags {};
        std::vector<int> reported;
        FactoryPresetCopy::copyAll (t.factory, t.user, flags, [&] (int row) { reported.push_back (row); });
        EXPECT_FALSE (flags[8]);
        EXPECT_TRUE (reported.empty());
        EXPECT_TRUE (t.user.getChildFile ("Main/A.hfdkp").isDirectory());
    }
}
