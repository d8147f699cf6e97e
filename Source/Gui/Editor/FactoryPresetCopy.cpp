/*
 * Walks each factory version folder and merges its files into the user's tree, deciding file by
 * file whether to copy, skip or stop. The walk over versions hands every folder copy a list of the
 * older version folders, and the recursion narrows that list to matching sub-folders. A file in
 * the user's tree can thus be compared with what an older version shipped at the same place.
 * Failure travels up as false and leaves that version's flag unset, while files already copied
 * stay.
 */
#include "Gui/Editor/FactoryPresetCopy.h"

namespace FactoryPresetCopy
{
    // Deeper than any preset tree we ship; stops a pathological tree.
    static constexpr int maximumDepth = 16;

    const std::array<const char*, numVersions>& versionFolders()
    {
        static const std::array<const char*, numVersions> names { "Ver.1.0.0", "Ver.1.0.2", "Ver.1.0.3", "Ver.1.0.5",
                                                                  "Ver.1.1.0", "Ver.1.1.1", "Ver.1.1.4", "Ver.1.1.5",
                                                                  "Ver.1.1.6", "Ver.1.1.7", "Ver.1.1.8" };
        return names;
    }

    // A link to a folder also answers true to isDirectory, so links are ruled out separately.
    static bool isFolder (const juce::File& f) { return f.isDirectory() && ! f.isSymbolicLink(); }

    static bool copyOneFile (const juce::File& source, const juce::File& target)
    {
        // A sibling in the target folder, so the rename stays on one volume.
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".copying");
        // Removes what an interrupted run may have left under this name; for "Lead.hfdkp" that is
        // ".Lead.hfdkp.copying".
        temporary.deleteFile();
        if (! source.copyFileTo (temporary))
        {
            temporary.deleteFile();
            return false;
        }
        // A folder under the target's name counts as a failure. Both failure paths delete the
        // temporary, so that no stray file is left among the presets.
        if (target.isDirectory() || ! temporary.moveFileTo (target))
        {
            temporary.deleteFile();
            return false;
        }
        return true;
    }

    // Whether the file standing where a factory file goes may be replaced:
    // none there, or one an earlier version installed and nobody changed.
    static bool mayReplace (const juce::File& target, const std::vector<juce::File>& earlierFolders)
    {
        // With nothing at the target the answer is yes; a folder, or a link to something that
        // exists, gives no.
        if (! target.existsAsFile() || target.isSymbolicLink())
            return ! target.exists();
        for (const auto& folder : earlierFolders)
        {
            const auto earlier = folder.getChildFile (target.getFileName());
            // Sizes are compared first because that is cheap; contents are read only when they
            // agree.
            if (earlier.existsAsFile() && ! earlier.isSymbolicLink() && earlier.getSize() == target.getSize()
                && earlier.hasIdenticalContentTo (target))
                return true;
        }
        return false;
    }

    bool copyFolder (const juce::File& source, const juce::File& destination,
                     const std::vector<juce::File>& earlierFolders, int depth)
    {
        // The top call has depth 0, so folders down to depth 16 are copied. A deeper one fails the
        // whole copy.
        if (depth > maximumDepth)
            return false;
        // Succeeds as well when the folder already exists, which is the normal case in a merge.
        if (! destination.createDirectory())
            return false;

        for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFiles))
        {
            const auto& file = entry.getFile();
            if (file.isSymbolicLink())
                continue;
            const auto target = destination.getChildFile (file.getFileName());
            // A folder where the file goes cannot be replaced: a failure, as
            // a file that cannot be written is.
            if (target.isDirectory())
                return false;
            // Makes a repeated run cheap after a failure: files that arrived the first time are
            // recognised and not written again.
            if (target.existsAsFile() && target.getSize() == file.getSize() && target.hasIdenticalContentTo (file))
                continue; // already this version's
            if (! mayReplace (target, earlierFolders))
                continue; // the user's own
            if (! copyOneFile (file, target))
                return false;
        }

        for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findDirectories))
        {
            const auto& folder = entry.getFile();
            if (folder.isSymbolicLink())
                continue;
            // Keeps the comparison at the same place in the tree: for "Bass", only the "Bass"
            // folders of older versions are passed down, and versions without one drop out.
            std::vector<juce::File> earlierSubFolders;
            for (const auto& earlier : earlierFolders)
                if (const auto sub = earlier.getChildFile (folder.getFileName()); isFolder (sub))
                    earlierSubFolders.push_back (sub);
            if (! copyFolder (folder, destination.getChildFile (folder.getFileName()), earlierSubFolders, depth + 1))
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
            // The flag stays false for a folder that is absent, so a later call still copies it
            // once it is there.
            if (! isFolder (source))
                continue;
            std::vector<juce::File> earlier;
            // Flags play no part here: a version copied long ago still counts as earlier. For row
            // 2 the candidates are rows 0 and 1.
            for (int before = 0; before < row; ++before)
                if (const auto folder = factoryRoot.getChildFile (versionFolders()[(size_t) before]); isFolder (folder))
                    earlier.push_back (folder);
            // A failed row keeps its false flag for another try, and the loop goes on with the
            // next row.
            flags[(size_t) row] = copyFolder (source, userRoot, earlier);
            if (flags[(size_t) row] && rowCopied)
                rowCopied (row);
        }
    }
}
