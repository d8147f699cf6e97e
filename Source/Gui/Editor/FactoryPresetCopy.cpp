#include "Gui/Editor/FactoryPresetCopy.h"

namespace FactoryPresetCopy
{
    // Deeper than any preset tree we ship; stops a pathological tree.
    static constexpr int maximumDepth = 16;

    const std::array<const char*, numVersions>& versionFolders()
    {
        static const std::array<const char*, numVersions> names { "Ver.1.0.0", "Ver.1.0.2", "Ver.1.0.3", "Ver.1.0.5",
                                                                  "Ver.1.1.0", "Ver.1.1.1", "Ver.1.1.4", "Ver.1.1.5",
                                                                  "Ver.1.1.6", "Ver.1.1.7" };
        return names;
    }

    static bool copyOneFile (const juce::File& source, const juce::File& target)
    {
        // A sibling in the target folder, so the rename stays on one volume.
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".copying");
        temporary.deleteFile();
        if (! source.copyFileTo (temporary))
        {
            temporary.deleteFile();
            return false;
        }
        if (target.isDirectory() || ! temporary.moveFileTo (target))
        {
            temporary.deleteFile();
            return false;
        }
        return true;
    }

    bool copyFolder (const juce::File& source, const juce::File& destination, int depth)
    {
        if (depth > maximumDepth)
            return false;
        if (! destination.createDirectory())
            return false;

        for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFiles))
        {
            const auto& file = entry.getFile();
            if (file.isSymbolicLink())
                continue;
            if (! copyOneFile (file, destination.getChildFile (file.getFileName())))
                return false;
        }

        for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findDirectories))
        {
            const auto& folder = entry.getFile();
            if (folder.isSymbolicLink())
                continue;
            if (! copyFolder (folder, destination.getChildFile (folder.getFileName()), depth + 1))
                return false;
        }
        return true;
    }

    void copyAll (const juce::File& factoryRoot, const juce::File& userRoot, std::array<bool, numVersions>& flags,
                  const std::function<void (int)>& rowCopied)
    {
        for (int row = 0; row < numVersions; ++row)
        {
            if (flags[(size_t) row])
                continue;
            const auto source = factoryRoot.getChildFile (versionFolders()[(size_t) row]);
            if (! source.isDirectory() || source.isSymbolicLink())
                continue;
            flags[(size_t) row] = copyFolder (source, userRoot);
            if (flags[(size_t) row] && rowCopied)
                rowCopied (row);
        }
    }
}
