/*
 * Shows a stepped value as a row of toggles, one per binary digit of the step. refresh spreads the
 * nearest step over the toggles; buttonClicked reads them all back into a step, writes its value
 * and reports the change. Both directions use the same bit order, with the first toggle as bit 0.
 */
#include "Gui/Faces/Kinds/BitsKind.h"

#include "Gui/Controls/HalvexButtons.h"

namespace
{
    int bitsFor (int steps) noexcept
    {
        // Counts the bits needed to hold the highest step: 3 gives 2, as 1 << 2 exceeds 3, while 4
        // gives 3.
        int bits = 0;
        while ((1 << bits) <= steps)
            ++bits;
        return bits;
    }

    class BitsControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        BitsControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), steps (FaceValueRules::stepsOf (c.getModule(), p, 3))
        {
            holder.setName (name());
            // The holder itself lets clicks through and its toggles take them, so the gaps between
            // toggles do not block what lies beneath.
            holder.setInterceptsMouseClicks (false, true);
            holder.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            context.getFace().addAndMakeVisible (holder);

            const auto picture = context.getPicture (row);
            const int n = bitsFor (steps), side = row.bounds.height;
            for (int b = 0; b < n; ++b)
            {
                auto& toggle = *toggles.add (new Halvex2StateButton (name()));
                holder.addAndMakeVisible (toggle);
                if (picture.isValid())
                {
                    // Each toggle gets an equal band of the picture: at height 80 with two
                    // toggles, the second band starts at 40.
                    const int frames = picture.getHeight() / n;
                    toggle.setImage (picture.getClippedImage ({ 0, b * frames, picture.getWidth(), frames }), false);
                }
                // Width 100, height 20 and three toggles give x = 0, 40 and 80, so the last ends
                // at the right edge. A lone toggle sits at 0, which also avoids dividing by zero.
                const int x = n > 1 ? (row.bounds.width - side) * b / (n - 1) : 0;
                toggle.setBounds (x, 0, side, side);
                toggle.setClickingTogglesState (true);
                toggle.addListener (this);
            }
        }

        juce::Component* getComponent() noexcept override { return &holder; }

        void refresh (bool) override
        {
            const int step = FaceValueRules::stepOf (value(), steps);
            for (int b = 0; b < toggles.size(); ++b)
                toggles[b]->setToggleState ((step & (1 << b)) != 0, juce::dontSendNotification);
        }

        std::vector<juce::Button*> buttons() const
        {
            return { toggles.begin(), toggles.end() };
        }

    private:
        void buttonClicked (juce::Button*) override
        {
            const int old = FaceValueRules::stepOf (value(), steps);
            int step = 0;
            for (int b = 0; b < toggles.size(); ++b)
                if (toggles[b]->getToggleState())
                    step |= 1 << b;
            // With 4 as the highest step, three lit toggles add up to 7, which is capped to 4.
            step = juce::jmin (step, steps);
            if (step == old)
                return;
            write (FaceValueRules::stepValue (step, steps));
            context.report (FaceTexts::stepChange (FaceTexts::radioButtonsWord, name(), old, step));
        }

        const int steps;
        juce::Component holder;
        juce::OwnedArray<Halvex2StateButton> toggles;
    };
}

namespace BitToggles
{
    std::vector<juce::Button*> of (FaceControl& bits)
    {
        return FaceControls::ofKind<BitsControl> (bits, [] (BitsControl& c) { return c.buttons(); });
    }
}

const FaceKind bitsKind { "bits", FaceTexts::radioButtonsWord, false,
                          [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                              return std::make_unique<BitsControl> (c, r, p);
                          } };
