// The factory presets as a player first meets them: the set the build
// writes, put where the editor copies it from, copied by the editor when it
// opens, and chosen from the preset menu.

#include "Gui/GuiTestSupport.h"

#include "FactoryPresets/FactoryPresets.h"
#include "Gui/Editor/PluginEditor.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;
    using Processor = FerrocantoOneV2PluginAudioProcessor;
    using Editor = FerrocantoOneV2PluginAudioProcessorEditor;

    void collectContainers (juce::Component& within, std::vector<ModuleContainerViewController*>& out)
    {
        for (auto* child : within.getChildren())
        {
            if (auto* panel = dynamic_cast<ModuleContainerViewController*> (child))
                out.push_back (panel);
            collectContainers (*child, out);
        }
    }

    // Each main preset holding a container shows its container's panel headed
    // by the container preset the container holds (as the preset menu of the
    // panel names it), not "Init".
    TEST (FactoryPresetPanels, ContainersAreHeadedByTheirContainerPresets)
    {
        const auto version = FactoryPresets::defaultVersionFolder();
        FactoryPresets::Report report;
        juce::String error;
        ASSERT_TRUE (FactoryPresets::writeAll (version, FactoryPresets::newestSet, report, error)) << error;
        Editor::settingsFile().deleteFile();
        Platform::presetRootFolder().deleteRecursively();

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        std::unique_ptr<Processor> p (static_cast<Processor*> (createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        {
            Editor editor (*p); // copies the set into the player's presets
            int checked = 0;
            for (const auto& row : FactoryPresets::mainPresetRows())
                for (const auto& unit : row.chain)
                {
                    if (unit.id != ModuleCatalogue::containerId)
                        continue;
                    const juce::String folder = juce::String (row.folder).replaceCharacter ('/', '\\');
                    const auto path = (folder.isEmpty() ? juce::String() : folder + "\\") + row.name + ".hfdkp";
                    SCOPED_TRACE (path);
                    ASSERT_TRUE (Platform::mainPresetFolder().getChildFile (path.replaceCharacter ('\\', '/')).existsAsFile());
                    p->selectPreset (path);
                    editor.labelTextChanged (&editor.getTopBar().presetMenu);
                    pump (50);
                    EXPECT_EQ (editor.getTopBar().presetMenu.getText(), juce::String (row.name));

                    std::vector<ModuleContainerViewController*> panels;
                    collectContainers (editor, panels);
                    ASSERT_EQ (panels.size(), 1u);
                    const juce::String stored (unit.containerPreset);
                    const auto shown = panels[0]->getPresetMenu().getText();
                    EXPECT_NE (shown, "Init");
                    EXPECT_EQ (shown, stored.fromLastOccurrenceOf ("\\", false, false).upToLastOccurrenceOf (".", false, false));
                    EXPECT_EQ (panels[0]->getPresetPath(), stored);
                    EXPECT_GT (panels[0]->getLineView (0)->getNumModuleViews(), 0);
                    ++checked;
                }
            EXPECT_GE (checked, 2);
        }
        Editor::settingsFile().deleteFile();
        Platform::presetRootFolder().deleteRecursively();
        version.getParentDirectory().deleteRecursively();
    }
}
