// Saving a document: the writer moves a file of its own over the target, so a
// target that is a device, a pipe or a folder must be refused before that
// move (as root it would take /dev/null away from every program).

#include <gtest/gtest.h>

#include "Platform/PlatformFiles.h"

#include <sys/stat.h>

namespace
{
    int kindOf (const juce::File& f)
    {
        struct stat info
        { };
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
    }
}

TEST (PlatformFiles, DocumentsReplaceOnlyRegularFilesOrFreeNames)
{
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());

    const auto fifo = folder.getChildFile ("pipe.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifoLink = folder.getChildFile ("link-to-pipe.xml");
    ASSERT_TRUE (fifo.createSymbolicLink (fifoLink, false));
    const auto subFolder = folder.getChildFile ("folder.xml");
    ASSERT_TRUE (subFolder.createDirectory());
    const auto old = folder.getChildFile ("old.xml");
    ASSERT_TRUE (old.replaceWithText ("<OLD/>"));

    const juce::XmlElement document ("NEW");
    const struct
    {
        juce::File target;
        bool written;
    } cases[] = {
        { fifo, false },
        { fifoLink, false },
        { subFolder, false },
        { juce::File ("/dev/null"), false },
        { old, true },
        { folder.getChildFile ("fresh.xml"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.getFullPathName());
        const int before = kindOf (c.target);
        EXPECT_EQ (Platform::writeXmlFile (document, c.target), c.written);
        if (c.written)
            EXPECT_EQ (c.target.loadFileAsString().trim(), document.toString().trim());
        else
            EXPECT_EQ (kindOf (c.target), before);
    }
    EXPECT_EQ (kindOf (juce::File ("/dev/null")), (int) S_IFCHR);
    folder.deleteRecursively();
}
