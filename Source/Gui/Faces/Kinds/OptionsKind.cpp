#include "Gui/Faces/Kinds/OptionsKind.h"

#include "Gui/Controls/HalvexButtons.h"

namespace
{
    class OptionControl : public FaceControl
    {
    public:
        using FaceControl::FaceControl;

        juce::Component* getComponent() noexcept override { return nullptr; }

        juce::String text() const { return juce::String::fromUTF8 (row.legend != nullptr ? row.legend : ""); }
        bool isOn() const { return FaceValueRules::isOn (value()); }

        void choose (bool wasOn)
        {
            write (FaceValueRules::switchValue (! wasOn));
            context.report (FaceTexts::switchChange (FaceTexts::popupMenuBoolWord, name(), wasOn, ! wasOn));
        }
    };

    class OptionsControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        OptionsControl (FaceContext& c, const Faces::ControlRow& r, int p) : FaceControl (c, r, p), button (name())
        {
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), false);
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            button.setTriggeredOnMouseDown (! FaceOptions::has (row, "release"));
            button.setClickingTogglesState (false);
            button.addListener (this);
        }

        juce::Component* getComponent() noexcept override { return &button; }

        std::vector<OptionControl*> items()
        {
            std::vector<OptionControl*> out;
            for (auto* control : context.getControls())
                if (auto* item = dynamic_cast<OptionControl*> (control))
                    out.push_back (item);
            return out;
        }

        OptionsMenu::Opened open()
        {
            OptionsMenu::Opened opened;
            int id = 1;
            for (auto* item : items())
            {
                if (FaceOptions::has (item->getRow(), "separated") && id > 1)
                    opened.menu.addSeparator();
                opened.states.push_back (item->isOn());
                opened.menu.addItem (id++, item->text(), true, opened.states.back());
            }
            return opened;
        }

        void choose (int result, const std::vector<bool>& states)
        {
            const auto all = items();
            if (result >= 1 && result <= (int) all.size() && result <= (int) states.size())
                all[(size_t) result - 1]->choose (states[(size_t) result - 1]);
        }

    private:
        void buttonClicked (juce::Button*) override
        {
            auto opened = open();
            juce::Component::SafePointer<juce::Component> face (&context.getFace());
            opened.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                                       [this, face, states = opened.states] (int result) {
                                           // The panel, and this control with it, may be gone.
                                           if (face != nullptr)
                                               choose (result, states);
                                       });
        }

        Halvex3StateButton button;
    };
}

namespace OptionsMenu
{
    Opened open (FaceControl& options)
    {
        return FaceControls::ofKind<OptionsControl> (options, [] (OptionsControl& c) { return c.open(); });
    }

    void choose (FaceControl& options, int result, const std::vector<bool>& statesWhenOpened)
    {
        if (auto* control = dynamic_cast<OptionsControl*> (&options))
            control->choose (result, statesWhenOpened);
    }
}

const FaceKind optionsKind { "options", nullptr, false,
                             [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                 return std::make_unique<OptionsControl> (c, r, p);
                             } };

const FaceKind optionKind { "option", FaceTexts::popupMenuBoolWord, false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                return std::make_unique<OptionControl> (c, r, p);
                            } };
