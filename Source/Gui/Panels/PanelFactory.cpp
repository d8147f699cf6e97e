#include "Gui/Panels/PanelFactory.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Panels/ModuleContainerViewController.h"
#include "Gui/Panels/PlatePanels.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

namespace
{
    using Maker = std::unique_ptr<ModuleViewController> (*) (ModuleModel*, juce::Component*, const juce::String&);

    template <typename Model, typename Panel>
    std::unique_ptr<ModuleViewController> makeTyped (ModuleModel* module, juce::Component* parent,
                                                     const juce::String& name)
    {
        // The cast gives null for a null module as well as for one of another model class. The
        // null result tells createViewController that this row declined.
        if (auto* typed = dynamic_cast<Model*> (module))
            return std::make_unique<Panel> (typed, parent, name);
        return nullptr;
    }

    std::unique_ptr<ModuleViewController> makeBlank (ModuleModel* module, juce::Component* parent,
                                                     const juce::String& name)
    {
        // The spacer reads nothing of its module, so any module may stand behind it.
        return std::make_unique<ModuleFxBlankPanelViewController> (module, parent, name);
    }

    // The panels that are not faces: one row per module kind.
    struct PanelRow
    {
        int moduleId;
        Maker make;
    };

    const PanelRow panelRows[] = {
        { 2103, &makeBlank },
        { ModuleCatalogue::containerId, &makeTyped<ModuleContainerModel, ModuleContainerViewController> },
    };

    // A module that really is the kind the id names (not a placeholder).
    bool playsAs (ModuleModel* module, int moduleId)
    {
        // The null test must stay first, because the last condition reads the module's name. That
        // name has to map back to the same id, so a module of another kind fails here.
        return module != nullptr && dynamic_cast<ModuleFxNotAvailableModel*> (module) == nullptr
               && ModuleCatalogue::isBuilt (moduleId)
               && moduleIdForName (juce::String::fromUTF8 (module->getName())) == moduleId;
    }
}

std::unique_ptr<ModuleViewController> createViewController (ModuleModel* module, juce::Component* popupParent,
                                                            int moduleId, juce::ActionListener* listener)
{
    const juce::String name = module != nullptr ? juce::String::fromUTF8 (module->getName()) : juce::String();

    // A kind with a face gets it, over a module that really is that kind.
    if (const auto* face = Faces::find (moduleId))
        if (playsAs (module, moduleId))
            return std::make_unique<FacePanel> (module, popupParent, name, *face);

    for (const auto& row : panelRows)
    {
        if (row.moduleId != moduleId)
            continue;
        if (auto panel = row.make (module, popupParent, name))
        {
            if (auto* container = dynamic_cast<ModuleContainerViewController*> (panel.get()))
                for (int line = 0; line < 2; ++line)
                    if (listener != nullptr)
                        container->getLineView (line)->getInsertView (0)->addActionListener (listener);
            return panel;
        }
        // Reached when the matching row declined, as for the container id over a module of another
        // class; the checks below then choose.
        break;
    }

    if (playsAs (module, moduleId))
        return std::make_unique<ModuleStandInViewController> (module, popupParent, name, moduleId);
    return std::make_unique<ModuleFxNotAvailableViewController> (module, popupParent, name);
}

std::unique_ptr<ModuleViewController> createViewControllerByName (ModuleModel* module, juce::Component* popupParent,
                                                                  const juce::String& moduleName,
                                                                  juce::ActionListener* listener)
{
    // The id comes from the given name and not from the module, so the two may disagree;
    // createViewController settles that.
    return createViewController (module, popupParent, moduleIdForName (moduleName), listener);
}
