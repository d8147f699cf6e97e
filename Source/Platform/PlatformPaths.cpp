/*
 * Works out the program's folders and converts between stored path texts and files. The folders
 * derive from three roots, each replaceable through an environment variable and looked up again on
 * every call. Stored texts use backslashes: toStoredPath writes them, fileFromStoredPath reads
 * them back, and fileInsideFolder reads them while keeping the result below a given root. The
 * functions that read stored texts answer an unusable one with an empty juce::File, which callers
 * must check for.
 */
#include "Platform/PlatformPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef FDEK_COMMON_DATA_DEFAULT
// Used only when the build does not define its own folder.
#define FDEK_COMMON_DATA_DEFAULT "/usr/local/share"
#endif

namespace Platform
{
    namespace
    {
        // An unset, empty or relative value gives the fallback.
        juce::File fromEnvironment (const char* variable, juce::File fallback)
        {
            if (const char* value = std::getenv (variable))
                if (*value != 0 && juce::File::isAbsolutePath (value))
                    return juce::File (value);
            return fallback;
        }
    } // namespace

    juce::File userDocumentsDirectory()
    {
        return fromEnvironment ("FERROCANTO_DOCUMENTS_DIR",
                                juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    }

    juce::File userApplicationDataDirectory()
    {
        return fromEnvironment ("FERROCANTO_USER_DATA_DIR",
                                juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    }

    juce::File commonApplicationDataDirectory()
    {
        return fromEnvironment ("FERROCANTO_COMMON_DATA_DIR", juce::File (FDEK_COMMON_DATA_DEFAULT));
    }

    juce::File userMakerFolder() { return userDocumentsDirectory().getChildFile ("Halvex"); }
    juce::File commonMakerFolder() { return commonApplicationDataDirectory().getChildFile ("Halvex"); }
    juce::File presetRootFolder() { return userMakerFolder().getChildFile ("Presets").getChildFile ("FerrocantoDeck"); }
    juce::File mainPresetFolder() { return presetRootFolder().getChildFile ("Main"); }
    juce::File containerPresetFolder() { return presetRootFolder().getChildFile ("Container"); }
    juce::File settingsFolder() { return userMakerFolder().getChildFile ("Settings"); }
    juce::File libraryFolder() { return commonMakerFolder().getChildFile ("Libraries"); }
    juce::File lookUpTableFolder() { return libraryFolder().getChildFile ("LookUpTables"); }
    juce::File cabinetFolder() { return libraryFolder().getChildFile ("Cabinets"); }
    juce::File defaultPresetFolder() { return commonMakerFolder().getChildFile ("Default Presets"); }

    juce::File fileFromStoredPath (const juce::String& storedPath, const juce::File& base)
    {
        const auto native = storedPath.replaceCharacter ('\\', '/');
        // A leading ~ is refused because JUCE expands it to a home folder on POSIX systems, and a
        // colon in second place marks a drive path such as C:\Cabs, which has no counterpart here.
        if (native.isEmpty() || native.startsWithChar ('~') || (native.length() > 1 && native[1] == ':'))
            return {};
        if (native.startsWithChar ('/'))
            return juce::File (native);
        // Without a base a relative text has nothing to start from. With base /lib, "Cabs\a.wav"
        // becomes /lib/Cabs/a.wav.
        if (base == juce::File())
            return {};
        return base.getChildFile (native);
    }

    bool isPlainName (const juce::String& name)
    {
        // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
        if (name.isEmpty() || name.startsWithChar ('~') || name.contains (".."))
            return false;
        if (name == ".")
            return false;
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
                return false;
        }
        return true;
    }

    juce::File realPath (const juce::File& file)
    {
        if (file == juce::File())
            return {};
        std::error_code ec;
        const std::filesystem::path path (file.getFullPathName().toStdString());
        // Resolves links in the part of the path that exists and only normalises the rest, so a
        // file not yet created still gets an answer. The error_code overload reports failures,
        // such as a loop of links, without throwing.
        const auto real = std::filesystem::weakly_canonical (path, ec);
        if (ec || real.empty())
            return {};
        return juce::File (juce::String::fromUTF8 (real.string().c_str()));
    }

    juce::File fileInsideFolder (const juce::String& storedPath, const juce::File& root)
    {
        const auto native = storedPath.replaceCharacter ('\\', '/');
        if (root == juce::File() || native.isEmpty())
            return {};

        juce::File file;
        if (native.startsWithChar ('/'))
            file = juce::File (native);
        else
        {
            // Empty parts are kept by the split and then refused by isPlainName, so "a//b" and
            // "a/" both give an empty File.
            const auto parts = juce::StringArray::fromTokens (native, "/", "");
            file = root;
            for (const auto& part : parts)
            {
                if (! isPlainName (part))
                    return {};
                file = file.getChildFile (part);
            }
        }

        // Both sides are resolved, since a root reached through a link would otherwise not match
        // its own files. A link below the root that leads elsewhere fails here, as does an
        // absolute path outside it. The root itself is refused too, because isAChildOf needs a
        // real descendant.
        const auto realRoot = realPath (root);
        const auto realFile = realPath (file);
        if (realRoot == juce::File() || realFile == juce::File() || ! realFile.isAChildOf (realRoot))
            return {};
        // The path is returned as it was built, with its links unresolved.
        return file;
    }

    juce::String toStoredPath (const juce::File& file, const juce::File& base)
    {
        juce::String path = file.getFullPathName();
        // A file outside the base keeps its full path: /home/b.wav is stored as \home\b.wav, which
        // fileFromStoredPath turns back into the absolute path.
        if (base != juce::File() && file.isAChildOf (base))
            path = file.getRelativePathFrom (base);
        return path.replaceCharacter ('/', '\\');
    }

    std::filesystem::path filesystemPath (const juce::File& file)
    {
#if JUCE_WINDOWS
        // Wide characters keep the whole name on Windows, where a narrow string would be read in
        // the system's code page.
        return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
        return std::filesystem::path (file.getFullPathName().toStdString());
#endif
    }
} // namespace Platform
