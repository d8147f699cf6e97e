#include "Gui/Panels/ModuleContainerViewController.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/DragDescription.h"
#include "Gui/Panels/ContainerPresets.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Floor/ModuleContainerModel.h"

ModuleContainerViewController::ModuleContainerViewController (ModuleContainerModel* model, juce::Component* parent,
                                                              const juce::String& name)
    : ModuleViewController (model, parent, name), container (model)
{
    for (auto& line : lines)
    {
        addAndMakeVisible (line);
        line.setPopupParent (parent);
        line.setSize (ContainerFloorView::minimumLineWidth, FloorView::panelHeight);
    }
    ContainerPresets::ensureFolder();
    addAndMakeVisible (presetMenu);
    presetMenu.setRootFolder (ContainerPresets::folder());
    presetMenu.setWildcard (ContainerPresets::wildcard);
    presetMenu.setFont (juce::Font (HalvexArtwork::getTypeface (false)).withHeight (12.0f));
    presetMenu.setColour (juce::Label::textColourId, juce::Colour (253, 237, 162).withAlpha (0.45f));
    presetMenu.setJustificationType (juce::Justification::centredLeft);
    presetMenu.addListener (this);
    for (auto* arrow : { &previousArrow, &nextArrow })
    {
        addAndMakeVisible (*arrow);
        arrow->setImage (HalvexArtwork::get (arrow == &previousArrow ? "tuner_up_6x8" : "tuner_down_6x8"), false);
        arrow->addListener (this);
    }

    dragTypeWord = DragDescription::containerPanelWord;
    moduleId = 2201;
    setSize (100, FloorView::floorHeight);
    updateAllFromModel();
}

ModuleContainerViewController::~ModuleContainerViewController()
{
    // The lower line's panels go before the upper line's.
    lines[1].clearFloor (lines[1].getFloorId());
    lines[0].clearFloor (lines[0].getFloorId());
}

ContainerFloorView* ModuleContainerViewController::getLineView (int index)
{
    return index == 0 || index == 1 ? &lines[index] : nullptr;
}

void ModuleContainerViewController::setSharedFolderState (const SharedFolderState* folders)
{
    if (folders != nullptr)
        for (auto& line : lines)
            line.setSharedFolderState (*folders);
}

void ModuleContainerViewController::setAddModuleMenu (AddModuleMenuBuilder* menu)
{
    ModuleViewController::setAddModuleMenu (menu);
    for (auto& line : lines)
        line.setAddModuleMenu (menu);
}

void ModuleContainerViewController::setMacroNames (const juce::StringArray* names)
{
    for (auto& line : lines)
    {
        line.setMacroNames (names);
        for (int i = 0; i < line.getNumModuleViews(); ++i)
            line.getModuleView (i)->setMacroNames (names);
    }
}

bool ModuleContainerViewController::sideBarsShown() const
{
    return container != nullptr && container->getNumParameters() > 6 && container->getParameter (6) > 0.5f;
}

void ModuleContainerViewController::showLiveSwitchEditor (int index, bool on)
{
    ModuleViewController::showLiveSwitchEditor (index, on);
    for (auto& line : lines)
        line.toFront (false);
    repaint();
}

void ModuleContainerViewController::resized()
{
    if (inResized)
        return;
    const juce::ScopedValueSetter<bool> guard (inResized, true);
    for (auto& line : lines)
        line.computeTotalWidth();
    const int lineWidth = juce::jmax (lines[0].getPreferredWidth(), lines[1].getPreferredWidth());
    const int side = sideBarsShown() ? sideBarWidth : 0;
    setBounds (getX(), getY(), lineWidth + 2 * side, getHeight());
    for (int i = 0; i < 2; ++i)
    {
        lines[i].setBounds (side, lineTop[i], lineWidth, FloorView::panelHeight);
        lines[i].computeLayout();
        lines[i].animateToLayout();
        lines[i].hideInsertViews();
    }
    presetMenu.setBounds (26, 4, juce::jmax (20, getWidth() - 44), 20);
    previousArrow.setBounds (getWidth() - 14, 5, 6, 8);
    nextArrow.setBounds (getWidth() - 14, 15, 6, 8);
    if (liveSwitchEditor.isVisible())
        liveSwitchEditor.setBounds (getLocalBounds());
}

void ModuleContainerViewController::paint (juce::Graphics& g)
{
    // The frame: a dark body with the header band; the lines paint their own.
    g.fillAll (juce::Colour (27, 28, 29));
    g.setColour (juce::Colour (46, 44, 42));
    g.fillRect (0, 0, getWidth(), lineTop[0]);
    g.fillRect (0, lineTop[1] + FloorView::panelHeight, getWidth(), getHeight() - lineTop[1] - FloorView::panelHeight);
}

bool ModuleContainerViewController::isInterestedInDragSource (const SourceDetails& details)
{
    const auto kind = DragDescription::kindOf (details.description);
    if (kind == DragDescription::Kind::moduleIcon)
        return true;
    if (kind == DragDescription::Kind::containerIcon && floorId == 0)
    {
        // A container icon replaces the container only over its frame.
        const auto at = details.localPosition.toInt();
        if (! lines[0].getBounds().contains (at) && ! lines[1].getBounds().contains (at))
            return true;
    }
    if (highlighted)
    {
        highlighted = false;
        repaint();
    }
    return false;
}

//==============================================================================
juce::String ModuleContainerViewController::getPresetPath() const
{
    if (container == nullptr)
        return ContainerPresets::initPreset;
    const auto stored = container->getText (0);
    const auto file = ContainerPresets::resolveStoredPath (stored);
    return ContainerPresets::storedPathOf (file);
}

void ModuleContainerViewController::setPresetPath (const juce::String& storedPath)
{
    if (container != nullptr)
        container->setText (0, storedPath);
}

void ModuleContainerViewController::updateAllFromModel()
{
    presetMenu.setCurrentFile (getPresetPath());
    resized();
    repaint();
}

bool ModuleContainerViewController::saveTo (const juce::File& file, bool excludeMacroSettings, bool adoptPath)
{
    if (container == nullptr)
        return false;
    // A save-as writes the file's own path into it; a failed one keeps the old.
    const auto oldText = container->getText (0);
    if (adoptPath)
        setPresetPath (ContainerPresets::storedPathOf (file));
    if (! ContainerPresets::save (*container, file, excludeMacroSettings))
    {
        setPresetPath (oldText);
        saveFailedAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 0, 0, false);
        saveFailedAlert->setMessageText ("The container preset could not be saved at:\n\n\"" + file.getFullPathName()
                                         + "\"");
        if (popupParent != nullptr)
            saveFailedAlert->centreAroundComponent (popupParent, 486, 200);
        saveFailedAlert->show (1, 1, {});
        return false;
    }
    if (adoptPath)
        presetMenu.setCurrentFile (getPresetPath());
    return true;
}

void ModuleContainerViewController::choosePreset (const juce::String& storedPath)
{
    const auto oldPath = getPresetPath();
    const auto file = ContainerPresets::resolveStoredPath (storedPath);
    setPresetPath (ContainerPresets::storedPathOf (file));
    if (file.existsAsFile())
        sendActionMessage (ContainerPresets::loadMessage (lines[0].getFloorId(), lines[1].getFloorId(), floorId, columnId,
                                                          oldPath, ContainerPresets::storedPathOf (file), file));
}

void ModuleContainerViewController::stepContainerPreset (int direction)
{
    if (direction == 1)
        presetMenu.selectPrevious();
    else
        presetMenu.selectNext();
    choosePreset (presetMenu.getCurrentFile());
}

void ModuleContainerViewController::labelTextChanged (juce::Label* label)
{
    if (label != &presetMenu)
        return;
    switch (presetMenu.getSelectedId())
    {
        case FdV2PresetMenuAndSave::saveContainer:
        {
            const auto file = ContainerPresets::resolveStoredPath (getPresetPath());
            overwriteAlert = std::make_unique<HalvexAlertComponent> ("Halvex Alert Window", 1, 0, 0, true, true,
                                                                     "Exclude Macro Parameter Settings");
            overwriteAlert->setMessageText ("Are you sure you want to overwrite this preset?\n\n\""
                                            + ContainerPresets::storedPathOf (file) + "\"");
            overwriteAlert->addActionListener (this);
            if (popupParent != nullptr)
                overwriteAlert->centreAroundComponent (popupParent, 486, 200);
            overwriteAlert->show (2, 1, {});
            overwriteAlert->bringToFront();
            break;
        }
        case FdV2PresetMenuAndSave::saveContainerAs:
        {
            if (saveBrowser == nullptr)
            {
                saveBrowser = std::make_unique<HalvexFileBrowser> ("Halvex Save File Browser", "Save Container As...",
                                                                   ContainerPresets::folder(), ContainerPresets::wildcard,
                                                                   5, 0, 0, 0, 0, true, true,
                                                                   "Exclude Macro Parameter Settings");
                saveBrowser->setSaveRootPath (ContainerPresets::folder().getFullPathName());
                saveBrowser->setFileExtension (ContainerPresets::extension);
                saveBrowser->addActionListener (this);
            }
            if (popupParent != nullptr)
                saveBrowser->centreAroundComponent (popupParent, 640, 480);
            saveBrowser->show ({});
            saveBrowser->toFront (true);
            break;
        }
        case FdV2PresetMenuAndSave::clearCurrentContainer:
        {
            const auto oldPath = getPresetPath();
            sendActionMessage (ContainerPresets::clearMessage (lines[0].getFloorId(), lines[1].getFloorId(), floorId,
                                                               columnId, oldPath));
            break;
        }
        case FdV2PresetMenuAndSave::goToContainerFolder:
            ContainerPresets::folder().startAsProcess();
            break;
        default:
            choosePreset (presetMenu.getCurrentFile());
            break;
    }
}

void ModuleContainerViewController::buttonClicked (juce::Button* button)
{
    if (button == &previousArrow)
        stepContainerPreset (1);
    else if (button == &nextArrow)
        stepContainerPreset (2);
}

void ModuleContainerViewController::actionListenerCallback (const juce::String& message)
{
    const bool exclude = message.contains (" conditionStateTrue");
    if (::ActionMessage::isCommand (message, "HalvexFileBrowser okButtonClicked "))
    {
        if (! message.contains ("saveFile"))
            return;
        const auto path = message.fromFirstOccurrenceOf (" path:", false, true);
        saveTo (juce::File (path), exclude, true);
        return;
    }
    if (::ActionMessage::isCommand (message, "HalvexAlertComponent okButtonClicked"))
    {
        saveTo (ContainerPresets::resolveStoredPath (getPresetPath()), exclude, false);
        return;
    }
    if (::ActionMessage::isCommand (message, "MacroParameterIndexMenu"))
        handleMacroIndexMessage (message);
}
