/*
 * Shows a choice as one frame of a picture and lets two arrows step through it in a ring. A click
 * reads the nearest step, writes its neighbour, redraws the picture through refresh and then
 * reports the change. The picture itself takes no input, so the arrows are the control's only way
 * to write.
 */
#include "Gui/Faces/Kinds/StepperKind.h"

#include "Gui/Controls/HalvexButtons.h"

namespace
{
    class StepperControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        StepperControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p),
              steps (FaceValueRules::stepsOf (c.getModule(), p, (int) FaceOptions::number (r, "steps", 1))),
              picture (name()), previous (name() + "Previous_"), next (name() + "Next_")
        {
            auto& face = context.getFace();
            face.addAndMakeVisible (picture);
            picture.setImage (context.getPicture (row), steps + 1);
            picture.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            // Neither the picture nor its children catch the mouse, so clicks on it pass to
            // whatever lies beneath.
            picture.setInterceptsMouseClicks (false, false);
            for (auto* arrow : { &previous, &next })
            {
                face.addAndMakeVisible (*arrow);
                arrow->addListener (this);
            }
            previous.setImage (context.getPicture (FaceOptions::text (row, "upPicture")), false);
            next.setImage (context.getPicture (FaceOptions::text (row, "downPicture")), false);
            previous.setBounds (FaceOptions::box (row, "previous"));
            next.setBounds (FaceOptions::box (row, "next"));
        }

        juce::Component* getComponent() noexcept override { return &picture; }
        juce::Button& getArrow (int step) noexcept { return step == 2 ? previous : next; }

        // The value is rounded to a step before it becomes a proportion: with 4 steps, 0.6 is step
        // 2 and gives 0.5. The casts avoid integer division, and jmax keeps the divisor from being
        // 0.
        void refresh (bool) override { picture.setFrameFromProportion ((float) current() / (float) juce::jmax (1, steps)); }

    private:
        int current() const { return FaceValueRules::stepOf (value(), steps); }

        void buttonClicked (juce::Button* arrow) override
        {
            const int old = current();
            // With 4 steps, next goes from 4 to 0 and previous from 0 to 4. The comparisons also
            // cover a step beyond either end.
            const int stepped = arrow == &next ? (old >= steps ? 0 : old + 1) : (old <= 0 ? steps : old - 1);
            write (FaceValueRules::stepValue (stepped, steps));
            // Redraws from the parameter, so it has to come after the write.
            refresh (false);
            context.report (FaceTexts::stepChange (FaceTexts::popupMenuNumberWord, name(), old, stepped));
        }

        const int steps;
        HalvexImage picture;
        Halvex2StateKickButton previous, next;
    };
}

namespace Steppers
{
    juce::Button* arrowOf (FaceControl& control, int step)
    {
        return FaceControls::ofKind<StepperControl> (control, [&] (StepperControl& c) { return &c.getArrow (step); });
    }
}

const FaceKind stepperKind { "stepper", FaceTexts::popupMenuNumberWord, false,
                             [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                 return std::make_unique<StepperControl> (c, r, p);
                             } };
