/*
 * Puts an image button on a module's face that opens a pop-up menu and turns the picked item into
 * a step of the bound parameter. A click notes the step in force, builds the menu and shows it
 * asynchronously; the result later reaches choose(), which filters it, writes the value and then
 * reports the change. The CogMenu functions run the same menu and result code on a FaceControl
 * reference, so both entries share one set of rules.
 */
#include "Gui/Faces/Kinds/CogKind.h"

#include "Gui/Controls/HalvexButtons.h"
#include "Dsp/Base/ModuleModel.h"

namespace
{
    // The highest step index, not the number of choices: indices 0 to 3 make four.
    constexpr int oversamplingSteps = 3; // 1x, 2x, 4x, 8x

    class CogControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        CogControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), steps (FaceValueRules::stepsOf (c.getModule(), p, oversamplingSteps)),
              button (name())
        {
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), false);
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            button.setTriggeredOnMouseDown (true);
            button.setClickingTogglesState (false);
            button.addListener (this);
        }

        juce::Component* getComponent() noexcept override { return &button; }

        int current() const { return FaceValueRules::stepOf (value(), steps); }

        juce::PopupMenu menu() const
        {
            const auto* spec = context.getModule().getParameterSpec (parameter);
            // The parameter's own texts need both the row option and a choices string; if either
            // is lacking, the oversampling items are used.
            if (FaceOptions::text (row, "menu") != "choices" || spec == nullptr || spec->choices == nullptr)
                return CogMenu::build (current());
            juce::PopupMenu out;
            auto items = juce::StringArray::fromTokens (spec->choices, ",", "");
            items.trim();
            // Ends at the shorter of the texts and the step range, so no item stands for a step
            // that choose() would refuse: with steps = 3, at most the ids 1 to 4 are added.
            for (int k = 0; k < items.size() && k <= steps; ++k)
                out.addItem (k + 1, items[k], true, k == current());
            return out;
        }

        void choose (int result, int choiceWhenOpened)
        {
            // JUCE passes 0 for a dismissed menu. With steps = 3 the ids 1 to 4 are in range, and
            // id 3 is dropped if the menu opened at step 2. The comparison uses the step at
            // opening, which is also the old value reported below.
            if (result < 1 || result > steps + 1 || result - 1 == choiceWhenOpened)
                return;
            write (FaceValueRules::stepValue (result - 1, steps));
            context.report (
                FaceTexts::stepChange (FaceTexts::popupMenuNumberWord, button.getName(), choiceWhenOpened, result - 1));
        }

    private:
        void buttonClicked (juce::Button*) override
        {
            const int opened = current();
            // The menu returns its result after this method has ended. The control is no component
            // and can't be watched itself, so its face stands in for it: the control must live as
            // long as the face does.
            juce::Component::SafePointer<juce::Component> face (&context.getFace());
            menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                                  [this, face, opened] (int result) {
                                      // The panel, and this control with it, may be gone.
                                      if (face != nullptr)
                                          choose (result, opened);
                                  });
        }

        const int steps;
        Halvex3StateButton button;
    };
}

namespace CogMenu
{
    juce::PopupMenu build (int currentChoice)
    {
        juce::PopupMenu menu;
        const auto& items = FaceTexts::oversamplingItems();
        // Ids start at 1 because JUCE keeps 0 for a menu closed without a choice.
        for (int k = 0; k < items.size(); ++k)
            menu.addItem (k + 1, items[k], true, k == currentChoice);
        return menu;
    }

    juce::PopupMenu menuOf (FaceControl& cog)
    {
        return FaceControls::ofKind<CogControl> (cog, [] (CogControl& c) { return c.menu(); });
    }

    void choose (FaceControl& cog, int result, int choiceWhenOpened)
    {
        // A control of another kind is left untouched.
        if (auto* control = dynamic_cast<CogControl*> (&cog))
            control->choose (result, choiceWhenOpened);
    }

    int currentChoice (FaceControl& cog)
    {
        // Steps count from 0, so -1 can't be mistaken for one.
        return FaceControls::ofKind<CogControl> (
            cog, [] (CogControl& c) { return c.current(); }, -1);
    }
}

const FaceKind cogKind { "cog", FaceTexts::popupMenuNumberWord, false,
                         [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                             return std::make_unique<CogControl> (c, r, p);
                         } };
