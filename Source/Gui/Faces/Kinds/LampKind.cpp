#include "Gui/Faces/Kinds/LampKind.h"

#include "Gui/Controls/HalvexButtons.h"

namespace
{
    constexpr int defaultRadioGroup = 123;

    class LampControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        LampControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), steps (FaceValueRules::stepsOf (c.getModule(), p, 1)), button (name())
        {
            jassert (row.step >= 0 && row.step <= steps);
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), false);
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            button.setClickingTogglesState (true);
            button.setRadioGroupId ((int) FaceOptions::number (row, "group", defaultRadioGroup), juce::sendNotification);
            button.addListener (this);
        }

        juce::Component* getComponent() noexcept override { return &button; }

        void refresh (bool) override
        {
            button.setToggleState (FaceValueRules::stepOf (value(), steps) == row.step, juce::dontSendNotification);
        }

    private:
        // The radio group switches the lamp that was lit off, and its click
        // arrives here too: its step is the stored one, so it does nothing.
        void buttonClicked (juce::Button*) override
        {
            const int old = FaceValueRules::stepOf (value(), steps);
            if (row.step == old)
                return;
            write (FaceValueRules::stepValue (row.step, steps));
            context.report (FaceTexts::stepChange (FaceTexts::radioButtonsWord, button.getName(), old, row.step));
        }

        const int steps;
        Halvex2StateButton button;
    };
}

const FaceKind lampKind { "lamp", FaceTexts::radioButtonsWord, true,
                          [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                              return std::make_unique<LampControl> (c, r, p);
                          } };
