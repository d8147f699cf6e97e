/*
 * Scrolls the floor while a drag rests on one of two edge zones, and builds the viewport, floor
 * view and zones that this needs. A zone entered by a drag starts a timer; each tick moves the
 * viewport's horizontal bar until it no longer moves, and then the zone hides itself. The two
 * zones point at each other so that each can bring the other back once there is floor to return
 * to.
 */
#include "Gui/Floor/FloorComponent.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Floor/DragDescription.h"

ViewportMoveView::ViewportMoveView (juce::Viewport& port, bool left, const juce::String& name)
    : juce::Component (name), scrollsLeft (left), viewport (port)
{
    // Through the viewport: it hands its own step size to the bar on every
    // layout, so a step set on the bar alone would not last.
    viewport.setSingleStepSizes (stepPixels, stepPixels);
    setSize (zoneWidth, FloorView::floorHeight);
}

ViewportMoveView::~ViewportMoveView() { stopTimer(); }

bool ViewportMoveView::canScroll() const
{
    // The left zone has room while the view is off the left edge. On the right, content 1200 wide
    // in a view of 870 can scroll until x is 330, where 1200 - 330 is no longer greater than 870.
    const auto area = viewport.getViewArea();
    if (scrollsLeft)
        return area.getX() > 0;
    const auto* content = viewport.getViewedComponent();
    return content != nullptr && content->getWidth() - area.getX() > area.getWidth();
}

void ViewportMoveView::paint (juce::Graphics& g)
{
    if (image.isValid())
        HalvexArtwork::drawFrame (g, image, image.getBounds(), image.getBounds());
}

bool ViewportMoveView::isInterestedInDragSource (const SourceDetails& details)
{
    return DragDescription::kindOf (details.description) != DragDescription::Kind::none;
}

void ViewportMoveView::itemDragEnter (const SourceDetails&)
{
    if (partner != nullptr)
        partner->setVisible (true);
    if (! isTimerRunning())
        startTimer (tickMs);
}

void ViewportMoveView::timerCallback()
{
    auto& bar = viewport.getHorizontalScrollBar();
    // Five steps of 5 pixels every 50 ms make about 500 pixels a second. The call returns false
    // once the bar is at its limit.
    const bool moved = bar.moveScrollbarInSteps (scrollsLeft ? -stepsPerTick : stepsPerTick,
                                                 juce::sendNotificationAsync);
    if (! moved)
    {
        // The floor is at this end: the other zone takes over.
        if (partner != nullptr)
            partner->setVisible (true);
        setVisible (false);
        stopTimer();
    }
}

void ViewportMoveView::itemDragExit (const SourceDetails&)
{
    if (partner != nullptr)
        partner->setVisible (true);
    stopTimer();
}

void ViewportMoveView::itemDropped (const SourceDetails&) { stopTimer(); }

//==============================================================================
FloorComponent::FloorComponent (const juce::String& name) : juce::Component (name)
{
    viewport = std::make_unique<juce::Viewport> (juce::String());
    addAndMakeVisible (*viewport);

    floorView = std::make_unique<FloorView> ("floorView_");
    addAndMakeVisible (*floorView);
    floorView->setFloorId (0);
    // This moves the floor view out of the component and into the viewport; false leaves the
    // ownership with floorView.
    viewport->setViewedComponent (floorView.get(), false);

    viewport->setScrollBarThickness (6);
    viewport->setScrollBarsShown (false, true, false, false);

    zoneA = std::make_unique<ViewportMoveView> (*viewport, true, juce::String());
    addChildComponent (*zoneA);
    zoneA->setImage (HalvexArtwork::get ("scroll_zone_left_48x542"));
    zoneB = std::make_unique<ViewportMoveView> (*viewport, false, juce::String());
    addChildComponent (*zoneB);
    zoneB->setImage (HalvexArtwork::get ("scroll_zone_right_48x542"));
    zoneA->setPartner (zoneB.get());
    zoneB->setPartner (zoneA.get());

    // Must come last: setSize calls resized, which uses the viewport, the floor view and both
    // zones.
    setSize (870, FloorView::floorHeight);
}

FloorComponent::~FloorComponent()
{
    // The floor view goes first; the viewport holds it only weakly.
    viewport->setViewedComponent (nullptr, false);
    floorView.reset();
    zoneA.reset();
    zoneB.reset();
    viewport.reset();
}

void FloorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (35, 35, 35));
    g.setColour (juce::Colour (27, 27, 27));
    g.fillRect (0, getHeight() - 3, getWidth(), 3);
}

void FloorComponent::resized()
{
    viewport->setBounds (0, 0, getWidth(), viewportHeight);
    // The bar's 6 pixels come off the height, so 548 leaves 542 for the floor. The floor view then
    // picks its own width from its panels.
    floorView->setBounds (0, 0, viewport->getWidth(), viewport->getHeight() - viewport->getScrollBarThickness());
    const int zoneHeight = floorView->getY() + floorView->getHeight();
    zoneA->setBounds (0, 0, ViewportMoveView::zoneWidth, zoneHeight);
    zoneB->setBounds (getWidth() - ViewportMoveView::zoneWidth, 0, ViewportMoveView::zoneWidth, zoneHeight);
}
