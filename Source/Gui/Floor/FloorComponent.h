#pragma once

// FloorComponent: the editor's rack area. A horizontal-only viewport shows
// the main floor view; at each side lies an auto-scroll drop zone. The floor
// can be wider than the window: while a panel or an icon is dragged, holding
// it over a zone scrolls the floor that way, so a drop point off screen can
// be reached. The floor controller shows the zones when a drag starts (only
// where the floor can still scroll) and hides them when it ends.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"
#include "Gui/Floor/FloorView.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ViewportMoveView : public juce::Component
    , public juce::DragAndDropTarget
    , public ViewportMoveViewInterface
    , private juce::Timer
{
public:
    static constexpr int zoneWidth = 48;
    static constexpr int stepPixels = 5;
    static constexpr int stepsPerTick = 5;
    static constexpr int tickMs = 50;

    ViewportMoveView (juce::Viewport& viewport, bool scrollsLeft, const juce::String& name);
    ~ViewportMoveView() override;

    void setImage (const juce::Image& newImage)
    {
        image = newImage;
        repaint();
    }
    void setPartner (ViewportMoveView* other) noexcept { partner = other; }
    bool getScrollsLeft() const noexcept { return scrollsLeft; }

    // ViewportMoveViewInterface
    bool canScroll() const override;
    void setZoneVisible (bool shouldBeVisible) override { setVisible (shouldBeVisible); }
    void stopScrollTimer() override { stopTimer(); }
    bool isScrolling() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override { }
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // One scrolling step, as the timer takes it (exposed for tests).
    void timerCallback() override;

private:
    juce::Image image;
    const bool scrollsLeft;
    juce::Viewport& viewport;
    ViewportMoveView* partner = nullptr;
};

class FloorComponent : public juce::Component
    , public LiveObjectCount<FloorComponent>
{
public:
    static constexpr int viewportHeight = 548;

    explicit FloorComponent (const juce::String& name);
    ~FloorComponent() override;

    FloorView* getFloorView() noexcept { return floorView.get(); }
    ViewportMoveView* getAutoScrollZoneA() noexcept { return zoneA.get(); }
    ViewportMoveView* getAutoScrollZoneB() noexcept { return zoneB.get(); }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<ViewportMoveView> zoneA, zoneB;
    std::unique_ptr<FloorView> floorView;
};
