/*
 * Shows one module kind as a picture with text and starts the drag that carries its id to a drop
 * target. The constructor looks up picture, name and description once by id, and painting and
 * dragging work from those stored values. The list mode flag chooses between two layouts, whose
 * rectangles paint takes from pictureX, nameArea and descriptionArea. The press itself starts the
 * drag, while mouseDrag and mouseUp report it through dragMessages.
 */
#include "Gui/Floor/IconView.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/DragDescription.h"
#include "Gui/Floor/FloorViewHost.h"
#include "Gui/Floor/ModuleIconTable.h"

namespace
{
    const juce::Colour cream (253, 237, 162);

    int nearest (double v) { return ModuleXml::roundHalfEven (v); }
}

IconView::IconView (const juce::String& name) : juce::Component (name) { setSize (30, 40); }

IconView::IconView (const juce::String& name, ModuleId id) : IconView (name)
{
    iconImage = HalvexArtwork::get (ModuleIconTable::pictureName (id));
    if (iconImage.isValid())
        setSize (iconImage.getWidth(), iconImage.getHeight());
    // Drop targets tell a container icon from other icons by this word and accept it on floor 0
    // alone.
    if (id == ModuleCatalogue::containerId)
        dragDescriptionPrefix = DragDescription::containerIconWord;
    moduleName = moduleNameForId (id);
    // The one long word would not break beside its wide picture.
    stripName = id == 1801 ? juce::String ("Chorda matic Harmonizer") : moduleName;
    if (const auto* row = ModuleIconTable::find (id))
        description = row->description;
    moduleId = id;
    setTooltip (moduleName);
}

juce::String IconView::getDragDescription() const { return DragDescription::make (dragDescriptionPrefix, moduleId); }

juce::ScaledImage IconView::makeDragImage() const
{
    if (! iconImage.isValid())
        return {};
    // The image scale is the inverse of the view scale: a view scale of 2 gives 0.5, which draws
    // the drag image twice as large.
    const float scale = FloorViewHost::viewScaleOf (editor);
    // Copies of a juce::Image share their pixels, so fading iconImage itself would also fade the
    // picture being shown.
    auto copy = iconImage.createCopy();
    if (FloorViewHost::needsOpaqueDragImageOf (editor))
    {
        juce::Image opaque (juce::Image::ARGB, copy.getWidth(), copy.getHeight(), true);
        juce::Graphics g (opaque);
        g.fillAll (juce::Colour (18, 16, 17));
        g.drawImageAt (copy, 0, 0);
        return { opaque, 1.0 / scale };
    }
    copy.multiplyAllAlphas (0.6f);
    return { copy, 1.0 / scale };
}

void IconView::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    if (iconImage.isValid())
        startDragging (getDragDescription(), this, makeDragImage(), true);
    else
        startDragging (getDragDescription(), this);
}

void IconView::mouseDrag (const juce::MouseEvent&) { dragMessages.dragged (*this); }

void IconView::mouseUp (const juce::MouseEvent&) { dragMessages.released (*this); }

int IconView::pictureX() const
{
    // Centres the picture in a column 100 pixels wide. The table's three widths leave 7.5 (for
    // 85), 28.5 (for 43) and 39.5 (for 21), so how nearest treats ties decides the pixel.
    return listMode ? nearest ((100 - iconImage.getWidth()) * 0.5) : 0;
}

juce::Rectangle<int> IconView::nameArea() const
{
    // Text starts 3 pixels after the picture column and ends 3 before the right edge, hence 106.
    // In a row 52 high the name gets 15.6, rounded to 16, and descriptionArea the other 36.
    if (listMode)
        return { 103, 0, getWidth() - 106, nearest (getHeight() * 0.3) };
    const int w = iconImage.getWidth();
    return { w + 3, 0, getWidth() - w - 6, getHeight() };
}

juce::Rectangle<int> IconView::descriptionArea() const
{
    return { 103, nearest (getHeight() * 0.3), getWidth() - 106, nearest (getHeight() * 0.7) };
}

void IconView::paint (juce::Graphics& g)
{
    if (! iconImage.isValid())
    {
        g.fillAll (juce::Colour (35, 35, 35).withAlpha (0.75f));
        g.setColour (juce::Colours::black);
        g.setFont (15.0f);
        g.drawFittedText ("FX", getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    const auto picture = iconImage.getBounds().withPosition (pictureX(), 0);
    HalvexArtwork::drawFrame (g, iconImage, iconImage.getBounds(), picture);
    const auto face = HalvexArtwork::getTypeface (false);
    if (listMode)
    {
        g.setColour (cream);
        g.setFont (juce::Font (face).withHeight (12.0f));
        g.drawFittedText (moduleName, nameArea(), juce::Justification::centredLeft, 2, 1.0f);
        g.setColour (cream.withAlpha (0.45f));
        g.setFont (juce::Font (face).withHeight (11.0f));
        g.drawFittedText (description, descriptionArea(), juce::Justification::centredLeft, 5, 1.0f);
    }
    else
    {
        g.setColour (cream.withAlpha (0.45f));
        g.setFont (juce::Font (face).withHeight (12.0f));
        g.drawFittedText (stripName, nameArea(), juce::Justification::centred, 5, 1.0f);
    }
}
