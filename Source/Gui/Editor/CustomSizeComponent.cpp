/*
 * Builds a fixed-size modal window of four size rows and turns its buttons into action messages.
 * show() loads the sliders silently and enters the modal state; from then on the sliders alone
 * hold the edited sizes. APPLY sends its own row and leaves the window open, while CLOSE sends all
 * four rows and then hides it.
 */
#include "Gui/Editor/CustomSizeComponent.h"

#include "Gui/Controls/HalvexPalette.h"

CustomSizeComponent::CustomSizeComponent (const juce::String& name) : HalvexDialogWindow (name)
{
    setSize (486, 200);

    const char* labelNames[] = { "smallLabel_", "mediumLabel_", "largeLabel_", "xLargeLabel_" };
    const char* labelTexts[] = { "Small:", "Medium:", "Large:", "X-Large:" };
    const char* sliderNames[] = { "smallSlider_", "mediumSlider_", "largeSlider_", "xLargeSlider_" };
    const int rowY[] = { 34, 61, 88, 115 };

    for (int row = 0; row < 4; ++row)
    {
        auto& label = labels[(size_t) row];
        label.setName (labelNames[row]);
        label.setText (labelTexts[row], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredRight);
        label.setColour (juce::Label::textColourId, HalvexPalette::cream());
        label.setBounds (100, rowY[row], 79, 24);
        addAndMakeVisible (label);

        auto& slider = sliders[(size_t) row];
        slider.setName (sliderNames[row]);
        slider.setSliderStyle (juce::Slider::IncDecButtons);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 24);
        slider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
        slider.setRange (50.0, 400.0, 1.0);
        slider.setBounds (189, rowY[row], 108, 24);
        addAndMakeVisible (slider);

        auto& apply = applyButtons[(size_t) row];
        apply.setButtonText ("APPLY");
        apply.setBounds (307, rowY[row], 54, 24);
        // Rows count from 0 but sizes from 1: the Medium row at 125 sends newViewSize2:125.
        apply.onClick = [this, row] {
            sendActionMessage ("CustomSizeComponent applyButtonClicked newViewSize" + juce::String (row + 1) + ":"
                               + juce::String (juce::roundToInt (sliders[(size_t) row].getValue())));
        };
        addAndMakeVisible (apply);
    }

    closeButton.setBounds (189, 154, 108, 30);
    closeButton.onClick = [this] {
        juce::String text ("CustomSizeComponent closeButtonClicked");
        for (int row = 0; row < 4; ++row)
            text << " newViewSize" << (row + 1) << ":" << juce::roundToInt (sliders[(size_t) row].getValue());
        sendActionMessage (text);
        hide();
    };
    addAndMakeVisible (closeButton);
}

CustomSizeComponent::~CustomSizeComponent()
{
    // The false argument also finds the window modal when another modal component lies in front of
    // it.
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void CustomSizeComponent::show (const juce::String& newTag, int size1, int size2, int size3, int size4)
{
    const int sizes[] = { size1, size2, size3, size4 };
    // The slider keeps values within its range, so a size of 30 shows as 50.
    for (int row = 0; row < 4; ++row)
        sliders[(size_t) row].setValue (sizes[row], juce::dontSendNotification);
    tag = newTag;
    prepareToShow ("View Size");
    setVisible (true);
    // Takes the keyboard focus, has no callback for the result and is not deleted on dismissal, so
    // the same window can be shown again.
    enterModalState (true, nullptr, false);
}

void CustomSizeComponent::hide()
{
    if (isCurrentlyModal (false))
        exitModalState (1);
    hideWindow();
}

void CustomSizeComponent::paint (juce::Graphics& g)
{
    g.setColour (HalvexPalette::panel());
    // These numbers repeat the size set in the constructor and must change with it. The border is
    // drawn after the fill, which covers the same rectangle.
    g.fillRect (0, 0, 486, 200);
    g.setColour (HalvexPalette::cream45());
    g.drawRect (0, 0, 486, 200, 1);
}
