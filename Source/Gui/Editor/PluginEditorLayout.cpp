// The editor's layout: its required and minimum sizes, painting, laying
// out its parts, the view scale and the size requests to the main window,
// and the view types (module list, macro panel).

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/EditorLayout.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

//==============================================================================
// Layout.

int FerrocantoOneV2PluginAudioProcessorEditor::getRequiredHeight() const noexcept
{
    return EditorLayout::requiredHeight (settings.own.moduleListViewType, settings.own.macroParameterViewType);
}

// The scale reaches the minimum size only through settings.viewScale, so that setting must hold
// the new scale before this or getMinimumHeight() is asked for a new size.
int FerrocantoOneV2PluginAudioProcessorEditor::getMinimumWidth() const noexcept
{
    return EditorLayout::nearest (EditorLayout::unscaledWidth * settings.viewScale);
}

int FerrocantoOneV2PluginAudioProcessorEditor::getMinimumHeight() const noexcept
{
    return EditorLayout::nearest (getRequiredHeight() * settings.viewScale);
}

void FerrocantoOneV2PluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (HalvexPalette::ink());
}

// The parts carry a scale transform, so their bounds are set in unscaled units while getWidth()
// and getHeight() are the editor's own, scaled size. Sizes are divided by the scale on the way in:
// at scale 1.5 a width of 1500 is laid out as 1000, provided unscaledWidth is no larger.
void FerrocantoOneV2PluginAudioProcessorEditor::resized()
{
    // The top bar stands for all the parts here. The macro panel, floor parts and overlays are
    // used below without a check, so they must exist whenever topBar does.
    if (topBar == nullptr)
        return;

    const double scale = settings.viewScale > 0.0 ? settings.viewScale : 1.0;
    const int H = getRequiredHeight();

    // This only warns, and the layout below still runs. An empty total area means no display is
    // known, so there is nothing to compare with.
    if (standalone)
    {
        const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        if (! area.isEmpty()
            && (area.getWidth() < getMinimumWidth() || area.getHeight() < EditorLayout::nearest (H * scale)))
            showMessageAlert ("The screen resolution is not supported for this setting!\nPlease lower the size value "
                              "from:\n\"FILE -> View Size -> Customize...\"");
    }

    // The width never drops below unscaledWidth: in a narrower window the parts keep their full
    // layout and run past the right edge instead of being squeezed.
    const int W = juce::jmax (EditorLayout::unscaledWidth, EditorLayout::nearest (getWidth() / scale));
    topBar->setVisible (true);
    topBar->setLayoutHeld (false);

    const int y0 = EditorLayout::centringOffset (getHeight(), H, scale);
    const auto b = EditorLayout::compute (settings.own.moduleListViewType, settings.own.macroParameterViewType, W, y0);

    topBar->setBounds (b.topBar);
    auto& list = *floorParts.moduleList;
    list.setVisible (b.moduleListShown);
    if (b.moduleListShown)
    {
        // Direction first, then bounds, so that a layout started by setBounds already works with
        // the new direction.
        if (floorParts.setModuleListVertical)
            floorParts.setModuleListVertical (b.moduleListVertical);
        list.setBounds (b.moduleList);
    }
    macroPanel->setVisible (b.macroPanelShown);
    macroPanel->setCompactLayout (b.macroPanelCompact);
    if (b.macroPanelShown)
        macroPanel->setBounds (b.macroPanel);
    floorParts.floor->setBounds (b.floor);
    floorParts.trash->setBounds (b.trash);

    overlays[0]->setBounds (b.topBar);
    overlays[1]->setBounds (b.floor);
    overlays[2]->setBounds (b.moduleList);
    // The overlay goes away with the list it covers. Nothing here shows it again when the list
    // returns.
    if (! b.moduleListShown)
        overlays[2]->setVisible (false);

    // Rounded up so that the scaled layer still reaches the last pixel: 1001 / 1.5 is 667.3, and
    // 668 units cover 1002 pixels where 667 would leave a gap.
    popupLayer.setBounds (0, 0, (int) std::ceil (getWidth() / scale), (int) std::ceil (getHeight() / scale));

    processor.floorController->hideInsertPoints();

    settings.own.width = getWidth();
    settings.own.height = getHeight();
    settings.own.minWidth = getMinimumWidth();
    settings.own.minHeight = EditorLayout::nearest (H * scale);
}

// The transforms take the argument, but the resized() call below reads settings.viewScale, so the
// two must agree when this runs.
void FerrocantoOneV2PluginAudioProcessorEditor::applyViewScale (float scale)
{
    viewScaleCopy = scale;
    const auto t = juce::AffineTransform::scale (scale);
    // The editor itself is not transformed, so its size stays in window pixels. A new direct child
    // that should follow the view scale has to join this list.
    for (auto* c : std::initializer_list<juce::Component*> { topBar.get(), floorParts.floor.get(),
                                                             floorParts.moduleList.get(), macroPanel.get(),
                                                             overlays[0].get(), overlays[1].get(), overlays[2].get(),
                                                             floorParts.trash.get(), &popupLayer })
        c->setTransform (t);
    // A transform leaves a component's bounds as they are, so the layout has to be run by hand.
    resized();
    // The size window stays open after an APPLY: it takes the new size too.
    if (sizeWindow != nullptr && sizeWindow->isVisible())
        sizeWindow->setViewScale (HalvexDialogWindow::viewScaleOf (this));
}

// Bubbles added straight to the editor would miss the view scale, so they move into popupLayer,
// which carries the transform.
void FerrocantoOneV2PluginAudioProcessorEditor::childrenChanged()
{
    for (auto* child : getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
        {
            // Moving it changes the children again; that call moves the next.
            popupLayer.addChildComponent (bubble);
            return;
        }
}

void FerrocantoOneV2PluginAudioProcessorEditor::sendSizeAndResizeLimits (float scale, bool wasAtMinimumHeight)
{
    // A window at its minimum width for the old scale goes to the new one, as
    // its height does: back from 200 % it is not left twice as wide.
    const bool wasAtMinimumWidth = getWidth() == EditorLayout::nearest (EditorLayout::unscaledWidth * (double) getViewScale());
    // The width test above compares with the old scale, so it has to stay ahead of this call.
    applyViewScale (scale);
    const int W = getMinimumWidth();
    const int Hs = getMinimumHeight();
    int w = getWidth(), h = getHeight();

    if (standalone)
    {
        if (w < W || wasAtMinimumWidth)
            w = W;
        if (h < Hs || wasAtMinimumHeight)
            h = Hs;
        resized();
        setResizeLimits (W, Hs, ViewSettings::maximumExtent, ViewSettings::maximumExtent);
        sendActionMessage ("sizeAndResizeLimitsChanged width:" + juce::String (w) + " height:" + juce::String (h)
                           + " minWidth:" + juce::String (W) + " minHeight:" + juce::String (Hs));
        return;
    }

    bool changed = false;
    if ((w < W || wasAtMinimumWidth) && w != W)
    {
        w = W;
        changed = true;
    }
    // Outside the standalone the height is not free: it ends at Hs in every case, and the limits
    // below use Hs as both minimum and maximum.
    if (h != Hs || wasAtMinimumHeight)
    {
        h = Hs;
        changed = true;
    }
    setResizeLimits (W, Hs, ViewSettings::maximumExtent, Hs);
    if (changed)
        setSize (w, h);
    else
        resized();
}

void FerrocantoOneV2PluginAudioProcessorEditor::showViewType (int moduleList, int macroPanel)
{
    const double scale = settings.viewScale;
    // Read before the view types are stored, because getMinimumHeight() depends on them and would
    // already answer for the new view.
    const bool wasAtMinimumHeight = getHeight() == getMinimumHeight();
    settings.own.moduleListViewType = moduleList;
    settings.own.macroParameterViewType = macroPanel;
    const int W = getMinimumWidth();
    const int Hs = EditorLayout::nearest (getRequiredHeight() * scale);

    if (standalone)
    {
        const int w = juce::jmax (getWidth(), W);
        // A window at its minimum follows the view both ways, while a taller one keeps its height
        // if that is still enough. With a minimum going from 600 to 500, a height of 600 becomes
        // 500 but 700 stays 700.
        const int h = (getHeight() < Hs || wasAtMinimumHeight) ? Hs : getHeight();
        resized();
        setResizeLimits (W, Hs, ViewSettings::maximumExtent, ViewSettings::maximumExtent);
        sendActionMessage ("sizeAndResizeLimitsChanged width:" + juce::String (w) + " height:" + juce::String (h)
                           + " minWidth:" + juce::String (W) + " minHeight:" + juce::String (Hs));
        return;
    }

    setResizeLimits (W, Hs, ViewSettings::maximumExtent, Hs);
    // setResizeLimits may already have brought the height to Hs. setSize with an unchanged size
    // would not call resized(), and the new view types would not be laid out.
    if (getHeight() == Hs)
        resized();
    else
        setSize (getWidth(), Hs);
}
