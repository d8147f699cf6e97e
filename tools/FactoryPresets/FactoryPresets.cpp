/*
 * Makes the preset documents by driving a real plug-in processor instead of composing XML by hand.
 * Each table row is first narrowed to one set by inSet; its units are then placed on the floor of
 * a fresh processor, its patch controls set, and the result saved either as a whole patch or as a
 * single container. writeAll clears the version folder, then writes main presets followed by
 * container presets. It stops at the first failure with the reason in error, which leaves the
 * files written so far on disk.
 */
#include "FactoryPresets/FactoryPresets.h"

#include "Platform/PlatformPaths.h"
#include "Processor/Floor/FloorRules.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Plugin/PluginProcessor.h"

namespace FactoryPresets
{
    namespace
    {
        using Processor = FerrocantoOneV2PluginAudioProcessor;

        std::unique_ptr<Processor> makeProcessor()
        {
            // createPluginFilter hands over a new object through a base pointer, which the
            // unique_ptr then owns. The static_cast is unchecked, so this tool must be linked with
            // the plug-in whose factory creates this very class.
            return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
        }

        // Needs an exact match, including case, and returns the first one; place turns the -1 into
        // an error.
        int findParameter (ModuleModel& module, const char* name)
        {
            for (int i = 0; i < module.getNumParameters(); ++i)
                if (juce::String (module.getParameterName (i)) == name)
                    return i;
            return -1;
        }

        // Appends one unit to a line of the floor as the editor would place it,
        // then turns its knobs as a panel does.
        bool place (Processor& p, int floorId, const Unit& unit, juce::String& error)
        {
            auto* listener = p.floorController.get();
            ModuleModel* module = nullptr;
            // A nonzero cabinetOf takes precedence over unit.id: the module then comes from that
            // device's default cabinet XML.
            if (unit.cabinetOf != 0)
            {
                if (auto filter = FloorRules::createDefaultCabinetXml (unit.cabinetOf, 0))
                    module = p.floorModel->addModuleFromXml (floorId, *filter, listener);
                else
                {
                    error = moduleNameForId (unit.cabinetOf) + " has no default cabinet";
                    return false;
                }
            }
            else
            {
                module = p.floorModel->addModule (floorId, unit.id, listener);
            }
            if (module == nullptr)
            {
                error = moduleNameForId (unit.id) + " cannot be placed on floor " + juce::String (floorId);
                return false;
            }

            for (const auto& knob : unit.knobs)
            {
                const int index = findParameter (*module, knob.name);
                if (index < 0)
                {
                    error = moduleNameForId (unit.id) + " has no knob \"" + knob.name + "\"";
                    return false;
                }
                // Out-of-range values are clamped without an error, so 1.2 is set as 1.0. The
                // notification follows the set, so whatever reacts to it finds the new value in
                // place.
                module->setParameter (index, juce::jlimit (0.0f, 1.0f, knob.value));
                module->parameterChanged (index);
            }

            if (auto* container = dynamic_cast<ModuleContainerModel*> (module))
            {
                if (! unit.containerPreset.empty())
                    container->setText (0, juce::String (unit.containerPreset));
                const std::vector<Unit>* lines[] = { &unit.line0, &unit.line1 };
                for (int line = 0; line < 2; ++line)
                {
                    // Each of a container's two lines has its own floor id, so nested units go
                    // through this same function, to any depth. A failure inside ends the whole
                    // placement; what was placed stays on the floor, and build discards the
                    // processor.
                    const int lineFloorId = container->getLine (line)->getFloorId();
                    for (const auto& u : *lines[line])
                        if (! place (p, lineFloorId, u, error))
                            return false;
                }
            }
            else if (! unit.line0.empty() || ! unit.line1.empty())
            {
                // Units listed for the lines of something that is not a container are reported,
                // since they would otherwise vanish from the preset unnoticed.
                error = moduleNameForId (unit.id) + " is not a container";
                return false;
            }
            return true;
        }

        std::unique_ptr<Processor> build (const PresetRow& tableRow, int set, juce::String& error)
        {
            const auto row = inSet (tableRow, set);
            auto p = makeProcessor();
            // Resetting before the first unit is placed makes each preset start from the init
            // patch, so a control the row does not name keeps its init value.
            p->resetToInitPatch();
            for (const auto& unit : row.chain)
                if (! place (*p, 0, unit, error))
                {
                    // place knows only the unit, so the preset's name is put in front here to show
                    // which row failed.
                    error = juce::String (row.name) + ": " + error;
                    return nullptr;
                }
            // The patch's own controls, as the top bar sets them.
            for (const auto& knob : row.patch)
            {
                int index = 0;
                // The scan stops at numHostParameters when no name matches, and the check below
                // reads that as a missing control.
                while (index < Processor::numHostParameters && Processor::getHostParameterName (index) != knob.name)
                    ++index;
                if (index == Processor::numHostParameters)
                {
                    error = juce::String (row.name) + ": the patch has no \"" + knob.name + "\"";
                    return nullptr;
                }
                p->setParameterValue (index, juce::jlimit (0.0f, 1.0f, knob.value));
            }
            return p;
        }

        juce::String storedPathOf (const PresetRow& row, const char* extension)
        {
            // Folder "Bass/Clean" and name "Warm" with ".hfdkp" give "Bass\Clean\Warm.hfdkp"; an
            // empty folder gives the bare file name with no leading backslash.
            const juce::String folder = juce::String (row.folder).replaceCharacter ('/', '\\');
            return (folder.isEmpty() ? juce::String() : folder + "\\") + juce::String (row.name) + extension;
        }

        bool write (const juce::XmlElement& document, const juce::File& file, juce::String& error)
        {
            // JUCE's default text format: the XML declaration, indented
            // elements, CR LF line ends, as the editor and the container panel save.
            if (file.getParentDirectory().createDirectory().wasOk() && document.writeTo (file))
                return true;
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }

    // set indexes versionFolderNames without a check, so it must be a valid set number.
    juce::File defaultVersionFolder (int set)
    {
        return Platform::defaultPresetFolder().getChildFile ("FerrocantoDeck").getChildFile (versionFolderNames[set]);
    }

    std::unique_ptr<juce::XmlElement> createMainPreset (const PresetRow& row, int set, juce::String& error)
    {
        // A null result means that build has already put the reason in error.
        auto p = build (row, set, error);
        return p != nullptr ? p->createPatchXml (true) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> createContainerPreset (const PresetRow& row, int set,
                                                             const juce::String& storedPath, juce::String& error)
    {
        auto p = build (row, set, error);
        if (p == nullptr)
            return nullptr;
        // Both conditions matter: several modules, or a single one that is not a container, end up
        // as null. The pointer belongs to p's floor model, so it is used only while p is alive.
        auto* container = p->floorModel->getNumModules() == 1
                              ? dynamic_cast<ModuleContainerModel*> (p->floorModel->getModule (0))
                              : nullptr;
        if (container == nullptr)
        {
            error = juce::String (row.name) + ": a container preset is one container";
            return nullptr;
        }
        // As the container panel saves: the preset names itself, and does not
        // depend on where the container stood.
        container->setText (0, storedPath);
        auto filter = container->createFilterXml();
        filter->removeAttribute ("columnId");
        return filter;
    }

    bool writeAll (const juce::File& versionFolder, int set, Report& report, juce::String& error)
    {
        // Removes everything in the folder, including files this tool did not write, so presets
        // dropped from the tables do not linger. write creates the folders again as needed.
        if (versionFolder.exists() && ! versionFolder.deleteRecursively())
        {
            error = "cannot empty " + versionFolder.getFullPathName();
            return false;
        }

        struct Kind
        {
            std::vector<PresetRow> rows;
            const char* folder;
            const char* extension;
            bool container;
        };
        const Kind kinds[] = { { mainPresetRows(), mainFolderName, ".hfdkp", false },
                               { containerPresetRows(), containerFolderName, ".hfdkcntr", true } };

        for (const auto& kind : kinds)
        {
            for (const auto& row : kind.rows)
            {
                const auto storedPath = storedPathOf (row, kind.extension);
                // A row that is not built for this set is listed as skipped and does not count as
                // a failure.
                if (! isBuilt (inSet (row, set)))
                {
                    report.skipped.add (juce::String (kind.folder) + "\\" + storedPath);
                    continue;
                }
                auto document = kind.container ? createContainerPreset (row, set, storedPath, error)
                                               : createMainPreset (row, set, error);
                // The stored path keeps its backslashes inside the preset, but outside Windows a
                // backslash is an ordinary file name character, so the path on disk needs forward
                // slashes.
                const auto file = versionFolder.getChildFile (kind.folder).getChildFile (storedPath.replaceCharacter ('\\', '/'));
                if (document == nullptr || ! write (*document, file, error))
                    return false;
                // Reached only after a successful write, so the report lists no file that failed.
                report.written.push_back ({ file, storedPath, kind.container });
            }
        }
        return true;
    }
}
