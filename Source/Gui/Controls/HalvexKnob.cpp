#include "Gui/Controls/HalvexKnob.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexArtwork.h"

//==============================================================================
void FilmStrip::set (const juce::Image& newImage, int frames)
{
    image = newImage;
    if (! newImage.isValid())
    {
        frameCount = 0;
        return;
    }
    frameCount = juce::jmax (1, frames);
    frameWidth = newImage.getWidth();
    frameHeight = newImage.getHeight() / frameCount;
}

void FilmStrip::draw (juce::Graphics& g, int index, juce::Rectangle<int> destination) const
{
    if (isEmpty() || frameHeight <= 0)
        return;
    index = juce::jlimit (0, frameCount - 1, index);
    HalvexArtwork::drawFrame (g, image, { 0, index * frameHeight, frameWidth, frameHeight }, destination);
}

//==============================================================================
HalvexImage::HalvexImage (const juce::String& name) : juce::Component (name)
{
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
}

void HalvexImage::setImage (const juce::Image& image, int frameCount)
{
    strip.set (image, frameCount);
    ++repaints;
    repaint();
}

void HalvexImage::setFrameFromProportion (float proportion)
{
    const int frame = FilmStripFrame::fromProportion ((double) proportion, strip.frameCount);
    if (frame == currentFrame)
        return;
    currentFrame = frame;
    ++repaints;
    repaint();
}

void HalvexImage::paint (juce::Graphics& g)
{
    strip.draw (g, currentFrame, getLocalBounds());
}

//==============================================================================
HalvexKnob::HalvexKnob (const juce::String& name) : juce::Slider (name)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.00001);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setWantsKeyboardFocus (false);
}

void HalvexKnob::setImage (const juce::Image& image, int frameCount)
{
    strip.set (image, frameCount);
    repaint();
}

int HalvexKnob::getCurrentFrame() const
{
    const double span = getMaximum() - getMinimum();
    const double proportion = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;
    return FilmStripFrame::fromProportion (proportion, strip.frameCount);
}

void HalvexKnob::rememberValue()
{
    lastValue = (float) messageValue (getValue());
}

void HalvexKnob::setLastValue (float value)
{
    lastValue = value;
}

float HalvexKnob::getLastValue()
{
    return lastValue;
}

void HalvexKnob::paint (juce::Graphics& g)
{
    if (strip.isEmpty())
        return;
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    strip.draw (g, getCurrentFrame(), getLocalBounds());
}

void HalvexKnob::knobMouseDown (const juce::MouseEvent& e)
{
    lastValue = (float) messageValue (getValue());
    juce::Slider::mouseDown (e);
}

void HalvexKnob::knobMouseUp (const juce::MouseEvent& e)
{
    const double current = messageValue (getValue());
    if (lastValue != (float) current)
    {
        const auto message = ControlMessage::change ("HalvexKnob", getName(), ControlMessage::number (lastValue),
                                                     ControlMessage::number (current));
        lastValue = (float) current;
        sendActionMessage (message);
    }
    juce::Slider::mouseUp (e);
}

void HalvexKnob::mouseDown (const juce::MouseEvent& e)
{
    knobMouseDown (e);
}

void HalvexKnob::mouseUp (const juce::MouseEvent& e)
{
    knobMouseUp (e);
}

void HalvexKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a knob whose double-click really resets reports one: without the
    // reset the value stays and an entry would undo nothing.
    if (isEnabled() && isDoubleClickReturnEnabled())
    {
        const double target = messageValue (getDoubleClickReturnValue());
        if (lastValue != (float) target)
        {
            const auto message = ControlMessage::change ("HalvexKnob", getName(), ControlMessage::number (lastValue),
                                                         ControlMessage::number (target));
            lastValue = (float) messageValue (getValue());
            sendActionMessage (message);
        }
    }
    juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
HalvexKnobMI::HalvexKnobMI (const juce::String& name) : MacroMenuControl (name)
{
    setRange (0.0, 1.0, 0.00001);
}

//==============================================================================
HalvexMacroParameterKnob::HalvexMacroParameterKnob (const juce::String& name) : HalvexKnob (name)
{
    setRange (0.0, 1.0, 1.0 / 127.0);
}

juce::PopupMenu HalvexMacroParameterKnob::createMenu() const { return MacroMenuShow::nameAndMidiMenu(); }

void HalvexMacroParameterKnob::handleMenuResult (int result)
{
    switch (result)
    {
        case 1:
            if (nameLabel != nullptr)
                nameLabel->showEditor();
            break;
        case 2: sendActionMessage ("HalvexMacroParameterKnob midiLearn paramName:" + getName()); break;
        case 3: sendActionMessage ("HalvexMacroParameterKnob midiClear paramName:" + getName()); break;
        case 4: sendActionMessage ("HalvexMacroParameterKnob allMidiClear paramName:" + getName()); break;
        default: break;
    }
}

void HalvexMacroParameterKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        valueText.clear();
        if (mouseHelper != nullptr)
            mouseHelper->widgetMouseDown (this, valueText);
        juce::Slider::mouseDown (e);
        return;
    }
    if (isEnabled())
        MacroMenuShow::async (createMenu(), this, [this] (int r) { handleMenuResult (r); });
    juce::Slider::mouseDown (e);
}

void HalvexMacroParameterKnob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    if (e.mods.isRightButtonDown())
        return;
    if (mouseHelper != nullptr)
        mouseHelper->widgetMouseUp (this, valueText);
    valueText.clear();
}

void HalvexMacroParameterKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (mouseHelper != nullptr)
        mouseHelper->widgetMouseMove (this, valueText);
    juce::Slider::mouseDoubleClick (e);
}
