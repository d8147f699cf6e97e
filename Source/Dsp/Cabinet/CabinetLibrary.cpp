/*
 * Reads a folder tree into sorted name lists: folder names at the top level, and the base names of
 * matching files one level down. Both listings gather file entries first, order them with the
 * shared sort and only then reduce them to names. Nothing is kept between calls, so each call
 * reads the disk again, and a missing folder gives an empty list.
 */
#include "Dsp/Cabinet/CabinetLibrary.h"

#include "Dsp/Cabinet/CabinetData.h"
#include "Platform/PlatformPaths.h"
#include "Platform/RegularFileInputStream.h"

#include <algorithm>

namespace CabinetLibrary
{
    void sortFilesByName (juce::Array<juce::File>& files)
    {
        if (files.size() < 2)
            return;
        // Stable, so names that differ only by case keep the order the directory gave them.
        // Natural order puts "Mic 2" before "Mic 10".
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });
    }

    juce::StringArray cabinets (const juce::File& library)
    {
        juce::Array<juce::File> folders;
        if (library.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (library, false, "*", juce::File::findDirectories,
                                                                    juce::File::FollowSymlinks::no))
                folders.add (entry.getFile());
        sortFilesByName (folders);
        juce::StringArray names;
        for (const auto& folder : folders)
            names.add (folder.getFileName());
        return names;
    }

    juce::StringArray microphones (const juce::File& library, const juce::String& cabinet)
    {
        juce::StringArray names;
        if (! CabinetData::isPlainName (cabinet))
            return names;
        const auto folder = Platform::fileInsideFolder (cabinet, library);
        if (folder == juce::File() || ! folder.isDirectory())
            return names;

        juce::Array<juce::File> files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + microphoneExtension,
                                                                juce::File::findFiles, juce::File::FollowSymlinks::no))
            if (Platform::isRegularFile (entry.getFile()))
                files.add (entry.getFile());
        sortFilesByName (files);
        // Only the last extension is dropped: "57.edge.dat" is listed as "57.edge".
        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());
        return names;
    }
}
