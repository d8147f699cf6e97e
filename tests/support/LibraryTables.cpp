/*
 * Fills a test program's sandboxed table folder from a source folder, then lets scoped objects
 * swap files there and undo the swap when they are destroyed. The install step remembers its
 * source in one shared variable, from which the drive-table swap takes the files outside the built
 * families, so install has to run first. Each swap moves the sandbox file to a sibling name, then
 * writes a replacement or leaves a gap; the source folder is only read.
 */
#include "support/LibraryTables.h"

#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Platform/PlatformPaths.h"

#include <cstring>

namespace LibraryTables
{
    namespace
    {
        juce::File& lastSource()
        {
            // Until install assigns it, this is an empty File, which is no directory, so a
            // GeneratedDriveTables made earlier places nothing.
            static juce::File source;
            return source;
        }
    }

    bool install (const juce::File& source, const juce::StringArray& families)
    {
        lastSource() = source;
        const auto target = Platform::lookUpTableFolder();
        target.createDirectory();
        int copied = 0;
        for (const auto& f : source.findChildFiles (juce::File::findFiles, false))
            for (const auto& family : families)
                if (f.getFileName().startsWith (family))
                {
                    // Dated an hour back, as an installed library is: tables
                    // are shared between users only once their files have
                    // settled (SharedTables.h).
                    const auto copy = target.getChildFile (f.getFileName());
                    if (f.copyFileTo (copy)
                        && copy.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)))
                        ++copied;
                    // A name that matches two families is still copied and counted once.
                    break;
                }
        return copied > 0;
    }

    juce::File sandboxed (const juce::String& fileName) { return Platform::lookUpTableFolder().getChildFile (fileName); }

    GeneratedDriveTables::GeneratedDriveTables()
    {
        if (! lastSource().isDirectory())
            return;
        for (const auto& f : lastSource().findChildFiles (juce::File::findFiles, false))
        {
            bool amp = false;
            for (const auto& family : builtFamilies)
                amp = amp || f.getFileName().startsWith (family);
            // The skip goes by builtFamilies, whatever list install was given.
            if (amp)
                continue;
            const auto target = sandboxed (f.getFileName());
            juce::File aside;
            if (target.existsAsFile())
            {
                aside = target.getSiblingFile (f.getFileName() + ".synthetic");
                target.moveFileTo (aside);
            }
            if (f.copyFileTo (target))
            {
                // Both lists grow together, so the destructor can pair them by index; a failed
                // copy adds to neither and the moved file goes back at once.
                placed.push_back (target);
                asides.push_back (aside);
            }
            else if (aside != juce::File())
                aside.moveFileTo (target);
        }
    }

    GeneratedDriveTables::~GeneratedDriveTables()
    {
        for (size_t i = 0; i < placed.size(); ++i)
        {
            placed[i].deleteFile();
            if (asides[i] != juce::File())
                asides[i].moveFileTo (placed[i]);
        }
    }

    // Removed, Damaged and Scaled use the same aside name, so only one of them may hold a given
    // file at a time.
    Removed::Removed (const juce::String& fileName)
        : file (sandboxed (fileName)), aside (file.getSiblingFile (fileName + ".aside"))
    {
        file.moveFileTo (aside);
    }

    Removed::~Removed() { aside.moveFileTo (file); }

    Damaged::Damaged (const juce::String& fileName, std::int64_t offset, float value)
        : file (sandboxed (fileName)), aside (file.getSiblingFile (fileName + ".aside"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.moveFileTo (aside);
        // An offset outside the file leaves the copy identical: with 16 bytes, 12 is the last
        // offset accepted and 13 changes nothing.
        if (offset >= 0 && offset + 4 <= (std::int64_t) bytes.getSize())
            bytes.copyFrom (&value, (size_t) offset, 4); // little-endian hosts only, as the library
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    Damaged::~Damaged()
    {
        file.deleteFile();
        aside.moveFileTo (file);
    }

    Scaled::Scaled (const juce::String& fileName, float factor)
        : file (sandboxed (fileName)), aside (file.getSiblingFile (fileName + ".aside"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.moveFileTo (aside);
        auto* data = static_cast<char*> (bytes.getData());
        // The header is kept as it is, and so is a tail shorter than a float: of 10 bytes after
        // the header, two floats are scaled and two bytes stay.
        for (size_t at = DeviceTables::headerSize; at + 4 <= bytes.getSize(); at += 4)
        {
            float v;
            std::memcpy (&v, data + at, 4); // little-endian hosts only, as the library
            v *= factor;
            std::memcpy (data + at, &v, 4);
        }
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    Scaled::~Scaled()
    {
        file.deleteFile();
        aside.moveFileTo (file);
    }
}
