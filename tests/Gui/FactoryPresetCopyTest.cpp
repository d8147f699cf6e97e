// The factory preset copy on temporary trees: order (the newest version wins
// a namesake), merging into the user's files, flags, missing folders, links
// not followed, a failed copy that leaves the flag false; a player with an
// earlier set gets the new one, and a player's own presets under factory
// names are kept.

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
        EXPECT_FALSE (flags[10]);
        EXPECT_EQ (reported, (std::vector<int> { 0, 9 }));

        // No temporary copies remain.
        for (const auto& entry : juce::RangedDirectoryIterator (t.user, true, "*.copying", juce::File::findFiles))
            ADD_FAILURE() << entry.getFile().getFullPathName();

        // A flagged folder is not copied again: the user's edit stays.
        t.user.getChildFile ("Main/Clean.hfdkp").replaceWithText ("edited");
        FactoryPresetCopy::copyAll (t.factory, t.user, flags);
        EXPECT_EQ (t.user.getChildFile ("Main/Clean.hfdkp").loadFileAsString(), "edited");

        // Cleared flags copy again: a factory preset the player deleted
        // comes back, the one they changed stays theirs.
        t.user.getChildFile ("Main/Old/Only.hfdkp").deleteFile();
        flags = {};
        FactoryPresetCopy::copyAll (t.factory, t.user, flags);
        EXPECT_EQ (t.user.getChildFile ("Main/Old/Only.hfdkp").loadFileAsString(), "old");
        EXPECT_EQ (t.user.getChildFile ("Main/Clean.hfdkp").loadFileAsString(), "edited");
        EXPECT_TRUE (flags[0] && flags[9]);
    }

    // A player who has the set of 1.1.7 (its flag set, its files as copied)
    // meets the set of 1.1.8: every preset they left as it came becomes the
    // new one, the new presets arrive, and the new row is flagged.
    TEST (FactoryPresetCopy, APlayerWithTheEarlierSetGetsTheNewOne)
    {
        Trees t;
        const juce::String presets[] = { "Main/Amps/Amp A.hfdkp", "Main/Styles/Lead.hfdkp", "Container/Split.hfdkcntr" };
        for (const auto& path : presets)
        {
            t.put ("Ver.1.1.7", path, "first " + path);
            t.put ("Ver.1.1.8", path, "levelled " + path);
        }
        t.put ("Ver.1.1.8", "Main/Styles/New.hfdkp", "new");
        // What the program of 1.1.7 did: copied its set and flagged it.
        std::array<bool, FactoryPresetCopy::numVersions> flags {};
        flags[9] = true;
        ASSERT_TRUE (FactoryPresetCopy::copyFolder (t.factory.getChildFile ("Ver.1.1.7"), t.user));
        ASSERT_EQ (t.user.getChildFile (presets[0]).loadFileAsString(), "first " + presets[0]);

        std::vector<int> reported;
        FactoryPresetCopy::copyAll (t.factory, t.user, flags, [&] (int row) { reported.push_back (row); });
        for (const auto& path : presets)
            EXPECT_EQ (t.user.getChildFile (path).loadFileAsString(), "levelled " + path);
        EXPECT_EQ (t.user.getChildFile ("Main/Styles/New.hfdkp").loadFileAsString(), "new");
        EXPECT_EQ (reported, (std::vector<int> { 10 }));
        EXPECT_TRUE (flags[9] && flags[10]);
    }

    // What stands in the player's tree under a factory preset's name when a
    // set is copied, and what the player finds afterwards: only a file still
    // as an earlier installed set wrote it is the factory's to replace.
    TEST (FactoryPresetCopy, APlayersOwnPresetIsKept)
    {
        struct Case
        {
            const char* what;
            const char* before; // the player's file; nullptr: none
            const char* after;
        };
        // The factory sets hold "first" (1.1.6), "second" (1.1.7) and "new" (1.1.8).
        const Case cases[] = {
            { "no file: the new preset arrives", nullptr, "new" },
            { "as 1.1.7 copied it: replaced", "second", "new" },
            { "as an older set copied it: replaced", "first", "new" },
            { "already the new one", "new", "new" },
            { "changed by the player: kept", "second, darker", "second, darker" },
            { "the player's own under a factory name: kept", "mine", "mine" },
            { "emptied by the player: kept", "", "" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Trees t;
            t.put ("Ver.1.1.6", "Main/Styles/Lead.hfdkp", "first");
            t.put ("Ver.1.1.7", "Main/Styles/Lead.hfdkp", "second");
            t.put ("Ver.1.1.8", "Main/Styles/Lead.hfdkp", "new");
            const auto target = t.user.getChildFile ("Main/Styles/Lead.hfdkp");
            if (c.before != nullptr)
            {
                target.getParentDirectory().createDirectory();
                target.replaceWithText (c.before);
            }
            std::array<bool, FactoryPresetCopy::numVersions> flags {};
            flags[8] = flags[9] = true;
            FactoryPresetCopy::copyAll (t.factory, t.user, flags);
            EXPECT_EQ (target.loadFileAsString(), c.after);
            // A kept preset is no failure: the set counts as copied.
            EXPECT_TRUE (flags[10]);
        }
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
