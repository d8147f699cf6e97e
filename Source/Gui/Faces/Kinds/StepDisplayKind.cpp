/*
 * Shows a stepped parameter as a knob with one frame per step and adds two buttons that move it a
 * step at a time. Both routes end in the same parameter: a drag arrives in sliderValueChanged and
 * is written as it stands, while a button click is first rounded to a step and then written. After
 * a click the display is set again from the parameter through refresh, so it follows the module
 * and not the button.
 */
#include "Gui/Faces/Kinds/StepDisplayKind.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnobVariants.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    KnobVariant variantNamed (const juce::String& name)
    {
        static const std::pair<const char*, KnobVariant> names[] = {
            { "semitones49", KnobVariant::semitones49 },
            { "semitones50", KnobVariant::semitones50 },
        };
        for (const auto& entry : names)
            if (name == entry.first)
                return entry.second;
        // An absent or misspelt "text" option ends here: a debug build asserts, and a release
        // build goes on with the 49-semitone text.
        jassertfalse; // a row names a display text that does not exist
        return KnobVariant::semitones49;
    }

    // A box written "x,y,w,h" in a row's options.
    juce::Rectangle<int> boxOption (const Faces::ControlRow& row, const char* key)
    {
        // "12,30,16,20" becomes x 12, y 30, width 16 and height 20. With any other count of
        // numbers the box is empty, and a button given it has no area to draw in or click.
        const auto numbers = juce::StringArray::fromTokens (FaceOptions::text (row, key), ",", "");
        jassert (numbers.size() == 4); // the face test names the row
        if (numbers.size() != 4)
            return {};
        return { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
    }

    class StepDisplayControl : public FaceControl
        , private juce::Slider::Listener
        , private juce::Button::Listener
    {
    public:
        StepDisplayControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), steps (FaceValueRules::stepsOf (c.getModule(), p, 1)),
              display (name(), variantNamed (FaceOptions::text (r, "text")))
        {
            auto& face = context.getFace();
            face.addAndMakeVisible (display);
            // N steps have N + 1 positions, as both ends count: 4 steps need 5 frames.
            display.setImage (context.getPicture (row), steps + 1);
            display.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            display.setScrollWheelEnabled (false);
            // The row's "reset" wins over the module's default, which is only the fallback.
            display.setDoubleClickReturnValue (
                true, FaceOptions::number (row, "reset", context.getModule().getDefaultValue (parameter)),
                juce::ModifierKeys::altModifier);
            // Both flags are off, for dragging and for hovering, so the value is read from the
            // display alone.
            display.setPopupDisplayEnabled (false, false, nullptr);
            display.addListener (this);
            display.addActionListener (&context.getMessageListener());

            const std::pair<Halvex2StateKickButtonFreeImageSize*, const char*> buttons[] = { { &up, "up" }, { &down, "down" } };
            for (const auto& [button, key] : buttons)
            {
                face.addAndMakeVisible (*button);
                button->setImage (picture (juce::String ("step") + (button == &up ? "Up" : "Down")));
                button->setBounds (boxOption (row, key));
                button->addListener (this);
            }
        }

        juce::Component* getComponent() noexcept override { return &display; }

        void refresh (bool) override
        {
            // Set silently, so that sliderValueChanged does not write the value back while the
            // control is only following the module.
            display.setValue (value(), juce::dontSendNotification);
            display.rememberValue();
        }

        HalvexKnob& getDisplay() noexcept { return display; }
        juce::Button& getButton (bool isUp) noexcept { return isUp ? static_cast<juce::Button&> (up) : down; }

    private:
        juce::Image picture (const juce::String& role)
        {
            // The row is copied because only its picture name is to differ. toRawUTF8 points into
            // role's own storage, so the copy is used only while role is alive.
            auto pictureRow = row;
            pictureRow.picture = role.toRawUTF8();
            return context.getPicture (pictureRow);
        }

        void sliderValueChanged (juce::Slider*) override { write ((float) display.getValue()); }

        void buttonClicked (juce::Button* button) override
        {
            // With 4 steps a value of 0.6 lies at 2.4 and counts as step 2, so "up" goes to step 3
            // and writes 0.75.
            const int i = FaceValueRules::stepOf (value(), steps);
            const int j = juce::jlimit (0, steps, i + (button == &up ? 1 : -1));
            // Written even when the limit held the step back: a value of 0.05 with 4 steps is step
            // 0, and "down" still brings it to exactly 0.
            write (FaceValueRules::stepValue (j, steps));
            // Has to follow the write, because refresh reads the parameter back.
            refresh (false);
            if (j != i)
                context.report (ControlMessage::change ("HalvexKnob", name(), ControlMessage::number ((double) i),
                                                        ControlMessage::number ((double) j)));
        }

        const int steps;
        HalvexVariantKnob<HalvexKnob> display;
        // Both buttons are built with an empty name, so they are told apart by address, as
        // buttonClicked does.
        Halvex2StateKickButtonFreeImageSize up { {} }, down { {} };
    };
}

namespace StepDisplay
{
    HalvexKnob* display (FaceControl& control)
    {
        return FaceControls::ofKind<StepDisplayControl> (control, [] (StepDisplayControl& c) { return &c.getDisplay(); });
    }

    juce::Button* button (FaceControl& control, bool up)
    {
        return FaceControls::ofKind<StepDisplayControl> (control, [&] (StepDisplayControl& c) { return &c.getButton (up); });
    }
}

const FaceKind stepDisplayKind { "stepDisplay", "HalvexKnob", false,
                                 [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                     return std::make_unique<StepDisplayControl> (c, r, p);
                                 } };
