/*
 * Keeps a container's presets within one folder, on disk and in the stored paths that name them. A
 * save checks that the target resolves inside the folder, builds the XML from the container, then
 * creates the parent folder and writes. Reading goes the other way: a stored path becomes a file
 * inside the folder, or the Init file. The message builders only compose text for the floor
 * controller. Nothing is kept between calls, and the folder is asked for anew each time.
 */
#include "Gui/Panels/ContainerPresets.h"

#include "Platform/PlatformFiles.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"
#include "Dsp/Base/ModuleModel.h"

namespace ContainerPresets
{
    juce::File folder() { return Platform::containerPresetFolder(); }

    bool ensureFolder()
    {
        const auto f = folder();
        return f.isDirectory() || f.createDirectory().wasOk();
    }

    // The file with every link on its path resolved, walking from the top,
    // so a link anywhere (not only the last part) is seen.
    juce::File resolveLinks (const juce::File& file)
    {
        // Collected from the leaf upwards and inserted at the front, so /a/b/c gives a, b, c. The
        // loop ends at the root, which is its own parent.
        juce::StringArray parts;
        auto top = file;
        while (top.getParentDirectory() != top)
        {
            parts.insert (0, top.getFileName());
            top = top.getParentDirectory();
        }
        auto out = top;
        for (const auto& part : parts)
        {
            // The path so far is already resolved, so ".." after a link leaves the link's target,
            // not the folder that holds the link.
            if (part == "..")
                out = out.getParentDirectory();
            else if (part != "." && part.isNotEmpty())
                out = out.getChildFile (part);
            // A link may lead to another link. The limit of 40 ends the loop when links point at
            // each other.
            for (int hops = 0; hops < 40 && out.isSymbolicLink(); ++hops)
                out = out.getLinkedTarget();
        }
        return out;
    }

    bool isInsideFolder (const juce::File& file)
    {
        // Both sides are resolved because the preset folder may itself lie behind a link. The
        // folder is not its own child, so it gives false.
        return resolveLinks (file).isAChildOf (resolveLinks (folder()));
    }

    juce::File resolveStoredPath (const juce::String& storedPath)
    {
        const auto base = folder();
        // Converting first means a leading "\" counts as absolute too and ends at the Init file
        // below.
        const auto native = storedPath.replaceCharacter ('\\', '/');
        if (! native.startsWithChar ('/'))
        {
            // An empty file is the answer for a path that was refused.
            const auto file = Platform::fileInsideFolder (native, base);
            if (file != juce::File())
                return file;
        }
        return base.getChildFile (initPreset);
    }

    juce::String storedPathOf (const juce::File& file) { return Platform::toStoredPath (file, folder()); }

    void clearLiveSwitchSettings (juce::XmlElement& state)
    {
        // Overwriting a value under an existing name leaves the attribute count unchanged, so the
        // index stays valid.
        if (auto* live = state.getChildByName ("MODULELIVESWITCH"))
            for (int i = 0; i < live->getNumAttributes(); ++i)
                live->setAttribute (live->getAttributeName (i), "false");
    }

    void clearMacroIndexSettings (juce::XmlElement& state)
    {
        // The old text has to go first, since adding text appends: "5" would otherwise become
        // "50".
        if (auto* macros = state.getChildByName ("MODULEMACROPARAMETERINDEX"))
            for (auto* value : macros->getChildIterator())
                value->deleteAllTextElements(), value->addTextElement ("0");
    }

    std::unique_ptr<juce::XmlElement> makeDocument (ModuleModel& container, bool excludeMacroSettings)
    {
        auto document = container.createFilterXml();
        if (document == nullptr)
            return nullptr;
        document->removeAttribute ("columnId");
        if (excludeMacroSettings)
        {
            clearLiveSwitchSettings (*document);
            clearMacroIndexSettings (*document);
            // Modules sit under MODULESTATE, then FLOOR, one element each; the container's own
            // settings were cleared above.
            if (auto* state = document->getChildByName ("MODULESTATE"))
                for (auto* line : state->getChildWithTagNameIterator ("FLOOR"))
                    for (auto* module : line->getChildIterator())
                    {
                        clearLiveSwitchSettings (*module);
                        clearMacroIndexSettings (*module);
                    }
        }
        return document;
    }

    bool save (ModuleModel& container, const juce::File& target, bool excludeMacroSettings)
    {
        // Checked before anything is created, so a refused target leaves no new folders behind.
        if (! isInsideFolder (target))
            return false;
        auto document = makeDocument (container, excludeMacroSettings);
        if (document == nullptr || ! target.getParentDirectory().createDirectory().wasOk())
            return false;
        return Platform::writeXmlFile (*document, target);
    }

    juce::String loadMessage (int line0, int line1, int floorId, int column, const juce::String& oldPath,
                              const juce::String& newPath, const juce::File& file)
    {
        return "ModuleContainerViewController loadContainerPreset clear floorIdLine0:" + juce::String (line0)
               + " clear floorIdLine1:" + juce::String (line1) + " load floorId:" + juce::String (floorId)
               + " column:" + juce::String (column) + " oldPresetPath:" + ActionMessage::escape (oldPath)
               + " newPresetPath:" + ActionMessage::escape (newPath)
               + " fullPath:" + ActionMessage::escape (file.getFullPathName());
    }

    juce::String clearMessage (int line0, int line1, int floorId, int column, const juce::String& oldPath)
    {
        // The new path is a fixed name, so it needs no escape, and no full path is sent.
        return "ModuleContainerViewController clearContainerPreset clear floorIdLine0:" + juce::String (line0)
               + " clear floorIdLine1:" + juce::String (line1) + " load floorId:" + juce::String (floorId)
               + " column:" + juce::String (column) + " oldPresetPath:" + ActionMessage::escape (oldPath)
               + " newPresetPath:" + initPreset;
    }
}
