#include "Gui/Panels/ModuleContainerViewController.h"

#include "Gui/Floor/DragDescription.h"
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
    dragTypeWord = DragDescription::containerPanelWord;
    moduleId = 2201;
    setSize (100, FloorView::floorHeight);
    resized();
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
    g.setColour (juce::Colour (253, 237, 162).withAlpha (0.45f));
    g.setFont (12.0f);
    g.drawText (getName(), 26, 4, getWidth() - 30, 20, juce::Justification::centredLeft);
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

void ModuleContainerViewController::actionListenerCallback (const juce::String&) {}
