// The view-settings file: the first-run document, reading foreign roots and
// broken values (each clamped so a layout can use it), the copy flags' text
// forms, and a round trip that keeps the other deliverable's section.

#include "Gui/Editor/ViewSettings.h"
#include "Processor/Patch/XmlGuard.h"
#include "support/FileNamespace.h"
#include "support/NestedXml.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    // Exercises ViewSettings through files in throw-away folders, and in one test through XML held
    // in memory. tempFile gives a path in a fresh random folder; readText writes a text there,
    // reads it into a ViewSettings, deletes the folder and returns the result, so the table tests
    // deal in text and values alone. Tests that need the file or folder itself call tempFile
    // directly and have to delete the folder themselves. The running program's section lands in
    // own, the other program's in other, and the chosen size percentage becomes viewScale.
    juce::File tempFile (const juce::String& name)
    {
        // The random 64-bit suffix keeps test programs that run side by side, and leftovers of an
        // aborted run, out of each other's folders.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("fdek-view-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        // Creates the random folder alone. A name with a subfolder in it, such as the first-run
        // test's "Settings/...", still points into a folder that does not exist.
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    // The flag decides which section is read into own: PluginProperties by default,
    // StandaloneProperties when it is true.
    ViewSettings readText (const juce::String& xml, bool standalone = false)
    {
        auto file = tempFile ("FerrocantoDeck.setting");
        file.replaceWithText (xml);
        ViewSettings s;
        s.read (file, standalone);
        // Deletes the whole random folder rather than the file, so anything the read may have put
        // beside it goes too.
        file.getParentDirectory().deleteRecursively();
        XmlGuard::takeSetAsideNotice(); // a broken file's notice is no other test's
        return s;
    }

    TEST (ViewSettingsFile, FirstRunWritesTheDefaultDocument)
    {
        auto file = tempFile ("Settings/FerrocantoDeck.setting"); // the folder does not exist yet
        ViewSettings s;
        // Nothing exists at the path here, so this read has to leave the defaults standing; they
        // are what gets written next.
        s.read (file, false);
        EXPECT_DOUBLE_EQ (s.viewScale, 1.0);
        ASSERT_TRUE (s.write (file, false));

        // The whole text is pinned, attribute order, line breaks and alignment included, so a
        // change in formatting fails this test as surely as a changed default.
        const juce::String expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "\n"
            "<halvexFDekProperty>\n"
            "  <PluginProperties width=\"1080\" height=\"748\" minWidth=\"1080\" minHeight=\"748\" moduleListViewType=\"1\"\n"
            "                    macroParameterViewType=\"4\" macroParameterRowType=\"1\" viewSizeType=\"1\"/>\n"
            "  <StandaloneProperties width=\"1080\" height=\"748\" minWidth=\"1080\" minHeight=\"748\" moduleListViewType=\"1\"\n"
            "                        macroParameterViewType=\"4\" macroParameterRowType=\"1\" viewSizeType=\"1\"/>\n"
            "  <SharedProperties viewSize1=\"90\" viewSize2=\"100\" viewSize3=\"110\" viewSize4=\"120\"/>\n"
            "  <PresetProperties v100Copied=\"false\" v102Copied=\"false\" v103Copied=\"false\" v105Copied=\"false\"\n"
            "                    v110Copied=\"false\" v111Copied=\"false\" v114Copied=\"false\" v115Copied=\"false\"\n"
            "                    v116Copied=\"false\" v117Copied=\"false\"/>\n"
            "</halvexFDekProperty>\n";
        // Line ends are normalised first, so the comparison holds whether the writer ends its
        // lines with CR LF or with LF alone.
        EXPECT_EQ (file.loadFileAsString().replace ("\r\n", "\n"), expected);
        // No temporary sibling is left behind.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // Two levels up, because the name brought its own "Settings" folder: one level would leave
        // the random folder behind.
        file.getParentDirectory().getParentDirectory().deleteRecursively();
    }

    TEST (ViewSettingsFile, ValuesReadAreClamped)
    {
        struct Case
        {
            // The next two strings are attribute text pasted into the program's own section and
            // into SharedProperties; the remaining members are the values expected after reading.
            const char* what;
            juce::String section, shared;
            int width, height, list, macro, sizeType;
            double scale;
            std::array<int, 4> sizes;
        };
        // viewSizeType counts from 0 into the four sizes, so type 2 takes viewSize3: 150 gives
        // scale 1.5, and the stored defaults rise to the scaled minimum, 1080 x 1.5 = 1620 by 748
        // x 1.5 = 1122. Sizes are limited to 50 to 400 percent. A type outside the four, such as
        // 9, is kept as read but leaves the scale at 1.
        const Case cases[] = {
            { "defaults", "", "", 1080, 748, 1, 4, 1, 1.0, { 90, 100, 110, 120 } },
            { "size type 9 keeps scale 1", "viewSizeType=\"9\"", "viewSize1=\"300\"", 1080, 748, 1, 4, 9, 1.0, { 300, 100, 110, 120 } },
            { "large at 150", "viewSizeType=\"2\"", "viewSize3=\"150\"", 1620, 1122, 1, 4, 2, 1.5, { 90, 100, 150, 120 } },
            { "sizes 0, -5, 100000", "viewSizeType=\"0\"", "viewSize1=\"0\" viewSize2=\"-5\" viewSize3=\"100000\"", 1080, 748, 1, 4, 0, 0.5, { 50, 50, 400, 120 } },
            { "positions out of range hide", "moduleListViewType=\"7\" macroParameterViewType=\"-1\"", "", 1080, 748, 0, 0, 1, 1.0, { 90, 100, 110, 120 } },
            { "huge and tiny window", "width=\"99999999\" height=\"3\"", "", 10000, 748, 1, 4, 1, 1.0, { 90, 100, 110, 120 } },
            { "text as number", "width=\"1300px\" height=\"abc\"", "", 1300, 748, 1, 4, 1, 1.0, { 90, 100, 110, 120 } },
            { "hidden parts lower the minimum", "height=\"600\" moduleListViewType=\"0\" macroParameterViewType=\"0\"", "", 1080, 600, 0, 0, 1, 1.0, { 90, 100, 110, 120 } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto s = readText ("<?xml version=\"1.0\"?><anotherRoot><PluginProperties " + c.section
                                     + "/><SharedProperties " + c.shared + "/></anotherRoot>");
            EXPECT_EQ (s.own.width, c.width);
            EXPECT_EQ (s.own.height, c.height);
            EXPECT_EQ (s.own.moduleListViewType, c.list);
            EXPECT_EQ (s.own.macroParameterViewType, c.macro);
            EXPECT_EQ (s.own.viewSizeType, c.sizeType);
            EXPECT_DOUBLE_EQ (s.viewScale, c.scale);
            EXPECT_EQ (s.viewSizes, c.sizes);
            EXPECT_GT (s.viewScale, 0.0);
        }
    }

    TEST (ViewSettingsFile, BrokenFilesGiveDefaults)
    {
        // 100,000 levels deep overflowed JUCE's reader (it recurses per level).
        const auto deep = NestedXml::elements (100000);
        for (const juce::String text : { juce::String(), juce::String ("not xml at all"), juce::String ("<?xml version=\"1.0\"?>"),
                                         juce::String ("<halvexFDekProperty>"), deep })
        {
            const auto s = readText (text);
            // The message shows 40 characters at most, as the deeply nested text would flood the
            // log.
            EXPECT_TRUE (s.own == ViewSectionSettings()) << text.substring (0, 40);
            EXPECT_DOUBLE_EQ (s.viewScale, 1.0);
        }
    }

    TEST (ViewSettingsFile, CopyFlagsText)
    {
        struct Case
        {
            const char* text;
            bool expected;
        };
        // Leading blanks are skipped and the letter case of the first character does not matter: "
        // t" and "Y" count as true, while "-1" does not, although it contains a 1.
        const Case cases[] = { { "true", true }, { "True", true }, { "yes", true }, { "Y", true }, { "1", true }, { "  t", true }, { "no", false }, { "0", false }, { "false", false }, { "", false }, { "x", false }, { "-1", false } };
        for (const auto& c : cases)
        {
            EXPECT_EQ (ViewSettings::parseFlag (c.text), c.expected) << c.text;
            const auto s = readText (juce::String ("<r><PresetProperties v117Copied=\"") + c.text + "\"/></r>");
            // Index 9 is v117Copied, the last of the ten flags in the order they are written.
            // Index 0, v100Copied, is absent from the text and must stay false, so a flag stored
            // in the wrong slot shows.
            EXPECT_EQ (s.presetCopied[9], c.expected) << c.text;
            EXPECT_FALSE (s.presetCopied[0]);
        }
    }

    TEST (ViewSettingsFile, OtherSectionPassesThroughAndOwnComesFirst)
    {
        // Read as the standalone program, so the second section becomes own although it stands
        // after the plug-in's in the text.
        const auto s = readText ("<halvexFDekProperty>"
                                 "<PluginProperties width=\"1300\" macroParameterRowType=\"2\" viewSizeType=\"3\"/>"
                                 "<StandaloneProperties width=\"1500\" height=\"900\" macroParameterRowType=\"2\"/>"
                                 "</halvexFDekProperty>",
                                 true);
        EXPECT_EQ (s.own.width, 1500);
        EXPECT_EQ (s.own.macroParameterRowType, 2);
        EXPECT_EQ (s.other.width, 1300);
        EXPECT_EQ (s.other.viewSizeType, 3);

        auto xml = s.createXml (true);
        // Fatal on a mismatch, because the lines below dereference the children by position.
        ASSERT_EQ (xml->getNumChildElements(), 4);
        EXPECT_EQ (xml->getChildElement (0)->getTagName(), "StandaloneProperties");
        EXPECT_EQ (xml->getChildElement (1)->getTagName(), "PluginProperties");
        EXPECT_EQ (xml->getChildElement (1)->getIntAttribute ("macroParameterRowType"), 2);
        EXPECT_EQ (xml->getChildElement (1)->getIntAttribute ("width"), 1300);
        EXPECT_EQ (xml->getChildElement (2)->getTagName(), "SharedProperties");
        EXPECT_EQ (xml->getChildElement (3)->getTagName(), "PresetProperties");

        // Read back as the plug-in: the same values, the roles swapped; its
        // stored default height is raised to the minimum of X-Large (748 x 1.2).
        ViewSettings back;
        back.readXml (*xml, false);
        EXPECT_TRUE (back.other == s.own);
        EXPECT_EQ (back.own.width, 1300);
        EXPECT_EQ (back.own.macroParameterRowType, 2);
        // 748 x 1.2 = 897.6, rounded to 898. The width stays at 1300 because its own minimum, 1080
        // x 1.2 = 1296, is already met.
        EXPECT_EQ (back.own.height, 898);
        EXPECT_DOUBLE_EQ (back.viewScale, 1.2);
    }

    TEST (ViewSettingsFile, WriteIntoReadOnlyFolderFails)
    {
        auto file = tempFile ("FerrocantoDeck.setting");
        const auto folder = file.getParentDirectory();
        folder.setReadOnly (true);
        ViewSettings s;
        // As root the folder stays writable; the failure path is then untestable.
        if (! folder.hasWriteAccess())
            EXPECT_FALSE (s.write (file, false));
        // Write access has to come back before the delete, or the folder could not be emptied.
        folder.setReadOnly (false);
        folder.deleteRecursively();
    }
}
