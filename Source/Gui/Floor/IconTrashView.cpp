/*
 * Accepts a dragged panel and turns the drop into a text message asking for its removal; the panel
 * itself is not touched here. dropMessage is the one test behind hovering, highlighting and
 * dropping, so the bar lights up for the same drags that a drop sends a message for. The
 * highlighted flag selects the colours in paint.
 */
#include "Gui/Floor/IconTrashView.h"

#include "Gui/Floor/DragDescription.h"
#include "Gui/Floor/DropHighlight.h"
#include "Gui/Floor/ModuleViewController.h"

IconTrashView::IconTrashView (const juce::String& name) : juce::Component (name) { setSize (32, 67); }

juce::String IconTrashView::dropMessage (const SourceDetails& details)
{
    if (! DragDescription::isPanel (DragDescription::kindOf (details.description)))
        return {};
    // The drag holds its source weakly, so a panel deleted during the drag gives null here and the
    // drop is refused.
    auto* panel = dynamic_cast<ModuleViewController*> (details.sourceComponent.get());
    if (panel == nullptr)
        return {};
    return "IconTrashView remove floorId:" + juce::String (panel->getFloorId()) + " column:"
           + juce::String (panel->getColumnId());
}

bool IconTrashView::isInterestedInDragSource (const SourceDetails& details)
{
    return dropMessage (details).isNotEmpty();
}

void IconTrashView::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        DropHighlight::set (*this, highlighted, true);
}

void IconTrashView::itemDragExit (const SourceDetails&)
{
    DropHighlight::set (*this, highlighted, false);
}

void IconTrashView::itemDropped (const SourceDetails& details)
{
    const auto message = dropMessage (details);
    if (message.isNotEmpty())
        sendActionMessage (message);
    // JUCE does not call itemDragExit after a drop, so the highlight has to be cleared here.
    DropHighlight::set (*this, highlighted, false);
}

void IconTrashView::paint (juce::Graphics& g)
{
    const juce::Colour cream (253, 237, 162);
    if (highlighted)
    {
        g.fillAll (cream.withAlpha (0.65f));
        g.setColour (juce::Colours::black);
    }
    else
    {
        g.fillAll (juce::Colours::black.withAlpha (0.65f));
        g.setColour (cream.withAlpha (0.65f));
        g.drawRect (getLocalBounds(), 1);
        g.setColour (cream);
    }
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("DROP HERE TO REMOVE MODULE!", getLocalBounds(), juce::Justification::centred, true);
}
