/*
 * Saves device-table bytes to disk, making the folder first, and returns the file; writeToLibrary
 * picks the library folder and leaves the rest to write.
 */
#include "support/DeviceTableWriter.h"

#include "Platform/PlatformPaths.h"

namespace DeviceTableWriter
{
    juce::File write (const juce::File& file, const Bytes& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File writeToLibrary (const juce::String& fileName, const Bytes& bytes)
    {
        return write (Platform::lookUpTableFolder().getChildFile (fileName), bytes);
    }
}
