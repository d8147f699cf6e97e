#include "Gui/Faces/Kinds/LabelKind.h"

namespace
{
    class LabelControl : public FaceControl
    {
    public:
        LabelControl (FaceContext& c, const Faces::ControlRow& r, int p) : FaceControl (c, r, p), label (name())
        {
            context.getFace().addAndMakeVisible (label);
            label.setText (juce::String::fromUTF8 (row.legend != nullptr ? row.legend : ""), juce::dontSendNotification);
            // Two lines fit the overlay's 25-pixel captions.
            constexpr float textHeight = 11.0f;
            label.setFont (label.getFont().withHeight (textHeight));
            label.setBorderSize ({ 0, 1, 0, 1 });
            label.setColour (juce::Label::textColourId, juce::Colours::white);
            label.setJustificationType (FaceOptions::has (row, "centred") ? juce::Justification::centred
                                                                          : juce::Justification::centredLeft);
            label.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            label.setInterceptsMouseClicks (false, false);
        }

        juce::Component* getComponent() noexcept override { return &label; }

    private:
        juce::Label label;
    };
}

const FaceKind labelKind { "label", nullptr, false,
                           [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                               return std::make_unique<LabelControl> (c, r, p);
                           } };
