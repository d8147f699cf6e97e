/*
 * Implements faders that run from 0 to 1, draw a thumb image at the place their value gives, and
 * turn a finished gesture into one text message. A press remembers the value, and the release
 * compares against it and sends a message only if it changed. The macro-assignable kind sends
 * right presses to a menu and keeps them out of that bookkeeping. Value texts come from plain
 * functions handed to the constructor, or from an override where the text depends on state.
 */
#include "Gui/Panels/PanelSliders.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexKnob.h"
#include "Dsp/Base/ModuleModel.h"

#include <cmath>

namespace SliderTexts
{
    // The middle is neutral: 0 gives -15 dB, 0.5 gives 0 dB and 1 gives 15 dB.
    juce::String gainEq (double v) { return juce::String (v * 30.0 - 15.0) + " dB"; }

    juce::String log15 (double v)
    {
        // At 0 the logarithm's argument would be zero, so the text is fixed. Otherwise 0.5 gives
        // -10.44 dB and 1 gives 6.02 dB.
        if (v == 0.0)
            return "-Inf dB";
        return juce::String (20.0 * std::log10 (2.0 * (std::pow (32.0, v) - 1.0) / 31.0), 2) + " dB";
    }

    juce::String times10 (double v) { return juce::String (v * 10.0); }

    juce::String leftRight (double v)
    {
        return "L = " + juce::String ((1.0 - v) * 100.0, 2) + "%, R = " + juce::String (v * 100.0, 2) + "%";
    }

    juce::String mixLevel (double v) { return "Mix Level (Ratio): " + times10 (v); }

    juce::String aToB (double v)
    {
        return "A = " + juce::String ((1.0 - v) * 100.0, 2) + "%, B = " + juce::String (v * 100.0, 2) + "%";
    }
}

//==============================================================================
HalvexLinearSlider::HalvexLinearSlider (const juce::String& name, bool isVertical, double interval, ValueText text)
    : juce::Slider (name), vertical (isVertical), valueText (text)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, interval);
    setSliderStyle (isVertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    setWantsKeyboardFocus (false);
}

void HalvexLinearSlider::setImage (const juce::Image& image)
{
    thumb = image;
    repaint();
}

juce::String HalvexLinearSlider::getTextFromValue (double value)
{
    return valueText != nullptr ? valueText (value) : juce::Slider::getTextFromValue (value);
}

juce::String HalvexLinearSlider::changeMessage (double oldValue, double newValue) const
{
    // Both values pass through parameterValue, so a subclass can report something other than the
    // thumb's own value: the container's balance fader at 0.25 reports 0.75.
    return ControlMessage::change (vertical ? "HalvexVerticalSlider" : "HalvexHorizontalSlider", getName(),
                                   ModuleXml::formatContinuous ((float) parameterValue (oldValue)),
                                   ModuleXml::formatContinuous ((float) parameterValue (newValue)));
}

void HalvexLinearSlider::mouseDown (const juce::MouseEvent& e)
{
    // Must come before the base call, which may already move the value to the pointer; read
    // afterwards, that jump would be missing from the message.
    lastValue = (float) getValue();
    juce::Slider::mouseDown (e);
}

void HalvexLinearSlider::mouseUp (const juce::MouseEvent& e)
{
    const float current = (float) getValue();
    // Both sides were narrowed to float in the same way, so an untouched value compares equal and
    // sends nothing.
    if (lastValue != current)
    {
        const auto message = changeMessage (lastValue, current);
        lastValue = current;
        sendActionMessage (message);
    }
    juce::Slider::mouseUp (e);
}

void HalvexLinearSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The base call at the end does the reset, so the slider does not hold the new value yet and
    // the message takes it from the return value.
    const float target = (float) getDoubleClickReturnValue();
    if (lastValue != target)
    {
        const auto message = changeMessage (lastValue, target);
        lastValue = (float) getValue();
        sendActionMessage (message);
    }
    juce::Slider::mouseDoubleClick (e);
}

juce::Point<int> HalvexLinearSlider::thumbPosition() const
{
    // The thumb travels over the free length, which is the slider's size less the thumb's. The
    // vertical case is flipped so that 1 is at the top: height 120, thumb 20 and value 0.25 give y
    // = 75.
    const double v = getValue();
    if (vertical)
        return { 0, ModuleXml::roundHalfEven ((1.0 - v) * (getHeight() - thumb.getHeight())) };
    return { ModuleXml::roundHalfEven (v * (getWidth() - thumb.getWidth())), 0 };
}

void HalvexLinearSlider::paint (juce::Graphics& g)
{
    if (! thumb.isValid())
        return;
    const auto at = thumbPosition();
    HalvexArtwork::drawFrame (g, thumb, thumb.getBounds(), thumb.getBounds().withPosition (at));
}

//==============================================================================
HalvexVerticalSlider::HalvexVerticalSlider (const juce::String& name, ValueText text)
    : HalvexLinearSlider (name, true, 0.00001, text)
{
}

HalvexHorizontalSlider::HalvexHorizontalSlider (const juce::String& name, ValueText text, double interval)
    : HalvexLinearSlider (name, false, interval, text)
{
}

HalvexVerticalSliderMI::HalvexVerticalSliderMI (const juce::String& name, ValueText text)
    : HalvexVerticalSlider (name, text)
{
}

juce::PopupMenu HalvexVerticalSliderMI::createMacroMenu() const
{
    return MacroIndexMenu::create (MacroIndexMenu::Offer::expressionKnobs, macroIndex, macroNames);
}

void HalvexVerticalSliderMI::handleMacroMenuResult (int result)
{
    MacroIndexMenu::apply (MacroIndexMenu::Offer::expressionKnobs, result, macroIndex, getName(), *this);
}

void HalvexVerticalSliderMI::mouseDown (const juce::MouseEvent& e)
{
    // Only the other buttons take the path that remembers a value. A right press leaves lastValue
    // alone, and on a disabled slider it opens no menu.
    if (! e.mods.isRightButtonDown())
    {
        HalvexLinearSlider::mouseDown (e);
        return;
    }
    if (isEnabled())
        MacroMenuShow::async (createMacroMenu(), this, [this] (int r) { handleMacroMenuResult (r); });
    // A right press never makes the value jump to the pointer.
    const bool snaps = getSliderSnapsToMousePosition();
    // Switched off just for the base call, then put back to what it was, so left presses keep
    // their behaviour.
    setSliderSnapsToMousePosition (false);
    juce::Slider::mouseDown (e);
    setSliderSnapsToMousePosition (snaps);
}

void HalvexVerticalSliderMI::mouseUp (const juce::MouseEvent& e)
{
    // Mirrors mouseDown: the right press remembered no value, so comparing here could report a
    // change from an outdated one.
    if (e.mods.isRightButtonDown())
        juce::Slider::mouseUp (e);
    else
        HalvexLinearSlider::mouseUp (e);
}

//==============================================================================
juce::String SliderTexts::crossoverFrequency (double v)
{
    // The steps widen towards the top: 0 gives 80 Hz, 0.5 gives 872 Hz and 1 gives 8000 Hz.
    return juce::String ((std::pow (81.0, v) - 1.0) * 0.0125 * 7920.0 + 80.0, 2) + " Hz";
}

juce::String ContainerVerticalSliderMI::getTextFromValue (double v)
{
    // The text follows the slider's value, not the reversed one in the messages: 0.25 reads "A =
    // 25.00%, B = 75.00%", or "High = 25.00%, Low = 75.00%" in crossover mode.
    const juce::String a = crossoverText ? "High = " : "A = ";
    const juce::String b = crossoverText ? "%, Low = " : "%, B = ";
    return a + juce::String (v * 100.0, 2) + b + juce::String ((1.0 - v) * 100.0, 2) + "%";
}
