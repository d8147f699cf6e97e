#pragma once

// MacroMenuControl: the right-click menu that assigns a control's parameter
// to a macro, one frame behind every macro-assignable control (the knobs,
// the two-state and the five-state buttons).
//
// A right press opens the menu of macro names (an expression-knob offer or a
// toggle-switch offer) with the control's current index ticked; a choice of
// another index stores it and broadcasts one macro-index message. Any other
// press is the control's own. The press still reaches the JUCE base so the
// control's gesture state stays as a right press leaves it.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

// The macro-index menu rule.
namespace MacroIndexMenu
{
    enum class Offer
    {
        expressionKnobs, // knobs: "None", then names 8 and 9 (indexes 9 and 10)
        toggleSwitches   // buttons: "None", then names 0 to 7 (indexes 1 to 8)
    };

    juce::PopupMenu create (Offer offer, int currentIndex, const juce::StringArray* names);
    // The macro index a menu result stands for, or -1 for none.
    int indexForResult (Offer offer, int result) noexcept;
    // Applies a result: when it names another index, stores it and sends the
    // macro-index message. True when something was sent.
    bool apply (Offer offer, int result, int& macroIndex, const juce::String& name, juce::ActionBroadcaster& sender);
}

namespace MacroMenuShow
{
    // Shows a context menu at the mouse; its result reaches the callback
    // only while the component still exists.
    void async (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult);

    // The menu of a macro parameter's own control: 1 renames it, 2 learns a
    // MIDI control for it, 3 clears its MIDI control, 4 clears every one.
    juce::PopupMenu nameAndMidiMenu();
}

// Control is the control class the menu is added to (a slider or a button
// that is also an action broadcaster). Most controls offer the menu only
// while enabled; one whose parameter may be assigned while its module is off
// offers it always.
enum class MacroMenuWhen
{
    enabled,
    always
};

template <class Control, MacroIndexMenu::Offer offer, MacroMenuWhen when = MacroMenuWhen::enabled>
class MacroMenuControl : public Control
{
public:
    explicit MacroMenuControl (const juce::String& name) : Control (name) { }

    int macroIndex = 0;
    const juce::StringArray* macroNames = nullptr;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isRightButtonDown())
        {
            Control::mouseDown (e);
            return;
        }
        if (when == MacroMenuWhen::always || this->isEnabled())
            MacroMenuShow::async (createMacroMenu(), this, [this] (int r) { handleMacroMenuResult (r); });
        JuceBase::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
            JuceBase::mouseUp (e);
        else
            Control::mouseUp (e);
    }

    juce::PopupMenu createMacroMenu() const { return MacroIndexMenu::create (offer, macroIndex, macroNames); }

    void handleMacroMenuResult (int result) { MacroIndexMenu::apply (offer, result, macroIndex, this->getName(), *this); }

private:
    // A right press skips the control's own gesture (its undo record).
    using JuceBase = std::conditional_t<std::is_base_of_v<juce::Slider, Control>, juce::Slider, juce::Button>;
};
