#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// CustomSizeComponent: the "Customize..." window of the view sizes. Four
// rows (Small, Medium, Large, X-Large), each a percentage 50..400 with its
// APPLY button, and CLOSE. It answers with action messages only:
//   "CustomSizeComponent applyButtonClicked newViewSize<k>:<value>"
//   "CustomSizeComponent closeButtonClicked newViewSize1:<a> newViewSize2:<b>
//    newViewSize3:<c> newViewSize4:<d>"
// Message thread only.

#include "Gui/Controls/HalvexDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CustomSizeComponent : public HalvexDialogWindow
    , public juce::ActionBroadcaster
    , public LiveObjectCount<CustomSizeComponent>
{
public:
    explicit CustomSizeComponent (const juce::String& name);
    ~CustomSizeComponent() override;

    virtual void setReleaseParentModal (bool shouldRelease) { releaseParentModal = shouldRelease; }
    virtual void show (const juce::String& tag, int size1, int size2, int size3, int size4);
    virtual void hide();

    void paint (juce::Graphics& g) override;

    juce::Slider& getSlider (int row) noexcept { return sliders[(size_t) row]; }
    juce::TextButton& getApplyButton (int row) noexcept { return applyButtons[(size_t) row]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

private:
    std::array<juce::Label, 4> labels;
    std::array<juce::Slider, 4> sliders;
    std::array<juce::TextButton, 4> applyButtons;
    juce::TextButton closeButton { "CLOSE" };
    juce::String tag;
    bool releaseParentModal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSizeComponent)
};
