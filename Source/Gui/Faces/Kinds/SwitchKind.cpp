/*
 * Binds an image button to an on/off parameter, as one template for two button classes. refresh
 * sets the button from the parameter without notification, and a click writes the button's new
 * state back. Only the class with macro support is given the macro index and names.
 */
#include "Gui/Faces/Kinds/SwitchKind.h"

#include "Gui/Controls/HalvexButtons.h"

#include <type_traits>

namespace
{
    template <typename Switch>
    class SwitchControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        SwitchControl (FaceContext& c, const Faces::ControlRow& r, int p) : FaceControl (c, r, p), button (name())
        {
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), FaceOptions::has (row, "invert"));
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            // The button flips itself before it calls its listeners, so buttonClicked already
            // finds the new state.
            button.setClickingTogglesState (true);
            button.addListener (this);
            button.addActionListener (&context.getMessageListener());
        }

        juce::Component* getComponent() noexcept override { return &button; }

        void refresh (bool withMacroIndex) override
        {
            button.setToggleState (FaceValueRules::isOn (value()), juce::dontSendNotification);
            button.rememberState();
            // The branch is dropped at compile time for the plain button, which therefore needs no
            // macro members. The index is touched only when the caller asks for it.
            if constexpr (std::is_same_v<Switch, Halvex2StateButtonMI>)
                if (withMacroIndex)
                    button.macroIndex = macroIndex();
        }

        void setMacroNames (const juce::StringArray* names) override
        {
            // Hands on the pointer and not a copy of the strings, so the list has to stay alive
            // while the button uses it.
            if constexpr (std::is_same_v<Switch, Halvex2StateButtonMI>)
                button.macroNames = names;
            else
                juce::ignoreUnused (names);
        }

    private:
        void buttonClicked (juce::Button*) override { write (FaceValueRules::switchValue (button.getToggleState())); }

        Switch button;
    };
}

const FaceKind switchKind { "switch", "Halvex2StateButton", false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                if (FaceOptions::has (r, "plain"))
                                    return std::make_unique<SwitchControl<Halvex2StateButton>> (c, r, p);
                                return std::make_unique<SwitchControl<Halvex2StateButtonMI>> (c, r, p);
                            } };
