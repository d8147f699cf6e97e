#pragma once

// What the knob and the slider kinds share: a juce::Slider over one
// continuous parameter, macro-assignable when the widget takes a macro index
// (a "plain" knob and a horizontal fader do not). The widget writes the
// module on every movement and reports its finished gesture itself; the
// scroll wheel is off, a double-click or an Alt-click returns it to the
// parameter's default (or the row's "reset=" value), and its value shows in
// a pop-up while dragged and on hover inside the panel's pop-up parent. The
// kinds differ only in the widget and the picture it takes.
//
// Message thread only.

#include "Gui/Faces/FaceKind.h"
#include "Dsp/Base/ModuleModel.h"

#include <type_traits>
#include <utility>

// Whether a widget takes a macro (the MI forms: a macro index and names).
template <typename Widget, typename = void>
struct TakesMacro : std::false_type
{
};
template <typename Widget>
struct TakesMacro<Widget, std::void_t<decltype (std::declval<Widget&>().macroIndex)>> : std::true_type
{
};

template <typename Widget>
class SliderFaceControl : public FaceControl
    , private juce::Slider::Listener
{
public:
    // The widget is built from its component name, the parameter key, and
    // the arguments that follow it.
    template <typename... WidgetArguments>
    SliderFaceControl (FaceContext& c, const Faces::ControlRow& r, int p, WidgetArguments&&... arguments)
        : FaceControl (c, r, p), widget (name(), std::forward<WidgetArguments> (arguments)...)
    {
        constexpr int hoverPopupMs = 2000;
        context.getFace().addAndMakeVisible (widget);
        widget.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
        widget.setScrollWheelEnabled (false);
        widget.setDoubleClickReturnValue (
            true, FaceOptions::number (row, "reset", context.getModule().getDefaultValue (parameter)),
            juce::ModifierKeys::altModifier);
        widget.setPopupDisplayEnabled (true, true, context.getPopupParent(), hoverPopupMs);
        widget.addListener (this);
        widget.addActionListener (&context.getMessageListener());
    }

    juce::Component* getComponent() noexcept override { return &widget; }

    void refresh (bool withMacroIndex) override
    {
        widget.setValue (value(), juce::dontSendNotification);
        widget.rememberValue();
        if constexpr (TakesMacro<Widget>::value)
            if (withMacroIndex)
                widget.macroIndex = macroIndex();
    }

    void setMacroNames (const juce::StringArray* names) override
    {
        if constexpr (TakesMacro<Widget>::value)
            widget.macroNames = names;
        else
            juce::ignoreUnused (names);
    }

protected:
    Widget widget;

private:
    void sliderValueChanged (juce::Slider*) override { write ((float) widget.getValue()); }
};
