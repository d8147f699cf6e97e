#include "Gui/Faces/Kinds/SwitchKind.h"

#include "Gui/Controls/HalvexButtons.h"

namespace
{
    class SwitchControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        SwitchControl (FaceContext& c, const Faces::ControlRow& r, int p) : FaceControl (c, r, p), button (name())
        {
            context.getFace().addAndMakeVisible (button);
            button.setImage (context.getPicture (row), FaceOptions::has (row, "invert"));
            button.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            button.setClickingTogglesState (true);
            button.addListener (this);
            button.addActionListener (&context.getMessageListener());
        }

        juce::Component* getComponent() noexcept override { return &button; }

        void refresh (bool withMacroIndex) override
        {
            button.setToggleState (FaceValueRules::isOn (value()), juce::dontSendNotification);
            button.rememberState();
            if (withMacroIndex)
                button.macroIndex = macroIndex();
        }

        void setMacroNames (const juce::StringArray* names) override { button.macroNames = names; }

    private:
        void buttonClicked (juce::Button*) override { write (FaceValueRules::switchValue (button.getToggleState())); }

        Halvex2StateButtonMI button;
    };
}

const FaceKind switchKind { "switch", "Halvex2StateButton", false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                return std::make_unique<SwitchControl> (c, r, p);
                            } };
