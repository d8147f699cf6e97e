/*
 * Holds each axis as a pad value and places the thumb from it. Parameter values are mapped and
 * quantised on the way in and mapped back by the getters, while a drag writes the pad values
 * directly. Listeners hear of changes through one pending async update; a finished gesture goes
 * out separately as an action message. The gesture start values decide whether a release has
 * anything to report.
 */
#include "Gui/Controls/XYPadComponent.h"

#include "Gui/Controls/ControlMessage.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Dsp/Base/ModuleModel.h"

#include <cmath>

XYPadComponent::XYPadComponent (const juce::String& componentName) : juce::Component (componentName)
{
    setWantsKeyboardFocus (false);
}

// JUCE requires that no async update is pending when the AsyncUpdater base is destroyed.
XYPadComponent::~XYPadComponent() { cancelPendingUpdate(); }

float XYPadComponent::quantise (float value) noexcept
{
    // 0.123451 scales to 12345.1, goes up to 12346 and comes back as about 0.12346.
    return std::ceil (value * 100000.0f) * 0.00001f;
}

void XYPadComponent::setThumbImage (const juce::Image& image)
{
    if (! image.isValid())
        return;
    thumb = image;
    placeThumb();
}

void XYPadComponent::setOverlayImage (const juce::Image& image, int x, int y, int w, int h)
{
    if (! image.isValid())
        return;
    overlay = image;
    overlayRect = { x, y, w, h };
}

void XYPadComponent::setThumbArea (int x, int y, int w, int h)
{
    area = { x, y, w, h };
    placeThumb();
}

void XYPadComponent::setDefaultValues (float x, float y)
{
    defaultX = x;
    defaultY = y;
}

void XYPadComponent::placeThumb()
{
    // With a travel 200 wide from x 10, a value of 0.25 puts the left edge at 10 + 50 = 60. The
    // rectangle takes the picture's own size, so it cannot be hit until a thumb is set.
    const int x = area.getX() + ModuleXml::roundHalfEven (area.getWidth() * valueX);
    const int y = area.getY() + ModuleXml::roundHalfEven (area.getHeight() * valueY);
    thumbRect = { x, y, thumb.getWidth(), thumb.getHeight() };
}

void XYPadComponent::publish (juce::NotificationType n)
{
    if (n == juce::dontSendNotification)
        return;
    // handleUpdateNowIfNeeded acts only on a pending update, so the trigger must come first.
    triggerAsyncUpdate();
    if (n == juce::sendNotificationSync)
        handleUpdateNowIfNeeded();
}

void XYPadComponent::setAxis (float& value, float& published, float padValue, juce::NotificationType n)
{
    // Quantising follows the mapping, so an inverted axis rounds its parameter down: 0.123456
    // becomes pad value 0.87655, which reads back as about 0.12345.
    value = quantise (padValue);
    if (value == published)
        return;
    placeThumb();
    repaint();
    publish (n);
    published = value;
}

void XYPadComponent::setValueX (double parameterValue, juce::NotificationType n)
{
    setAxis (valueX, publishedX, mapX ((float) parameterValue), n);
}

void XYPadComponent::setValueY (double parameterValue, juce::NotificationType n)
{
    setAxis (valueY, publishedY, mapY ((float) parameterValue), n);
}

float XYPadComponent::getValueX() const noexcept { return mapX (valueX); }
float XYPadComponent::getValueY() const noexcept { return mapY (valueY); }

void XYPadComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XYPadComponent::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void XYPadComponent::notifyListeners (juce::NotificationType n) { publish (n); }

void XYPadComponent::handleAsyncUpdate()
{
    // The checker ends the loop before another member is touched if a callback deletes the pad.
    // The index is cut to the list's size after removals: if the call at index 2 empties the list,
    // i becomes 0 and the loop ends.
    juce::Component::BailOutChecker checker (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->xyPadValueChanged (this);
        if (checker.shouldBailOut())
            return;
        i = juce::jmin (i, listeners.size());
    }
}

juce::String XYPadComponent::message (float oldX, float oldY, float newX, float newY) const
{
    return "XYPadComponent paramName1:" + paramName1 + " oldValueX:" + ControlMessage::number (oldX)
           + " curValueX:" + ControlMessage::number (newX) + " paramName2:" + paramName2
           + " oldValueY:" + ControlMessage::number (oldY) + " curValueY:" + ControlMessage::number (newY);
}

void XYPadComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    if (! thumbRect.contains (at))
    {
        dragging = false;
        return;
    }
    if (captureArmed)
    {
        gestureStartX = valueX;
        gestureStartY = valueY;
        captureArmed = false;
    }
    // The thumb keeps its offset under the pointer.
    dragOriginX = area.getX() + at.x - thumbRect.getX();
    dragOriginY = area.getY() + at.y - thumbRect.getY();
    dragging = true;
}

void XYPadComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging && area.getWidth() > 0 && area.getHeight() > 0)
    {
        const auto at = e.getPosition();
        // With the thumb at x 60 in a travel 200 wide from 10, a press at 65 gives origin 15, and
        // moving to 115 gives 100 / 200 = 0.5.
        valueX = juce::jlimit (0.0f, 1.0f, quantise ((float) (at.x - dragOriginX) / (float) area.getWidth()));
        valueY = juce::jlimit (0.0f, 1.0f, quantise ((float) (at.y - dragOriginY) / (float) area.getHeight()));
        placeThumb();
        triggerAsyncUpdate();
    }
    repaint();
}

void XYPadComponent::mouseUp (const juce::MouseEvent&)
{
    if (gestureStartX == valueX && gestureStartY == valueY)
        return;
    // Built before the start values move on to the current ones, which keeps the next release from
    // reporting the same change again.
    const auto text = message (mapX (gestureStartX), mapY (gestureStartY), mapX (valueX), mapY (valueY));
    gestureStartX = valueX;
    gestureStartY = valueY;
    captureArmed = true;
    sendActionMessage (text);
}

void XYPadComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! thumbRect.contains (e.getPosition()))
        return;
    const float targetX = quantise (mapX (defaultX)), targetY = quantise (mapY (defaultY));
    if (gestureStartX != targetX || gestureStartY != targetY)
    {
        const auto text = message (mapX (gestureStartX), mapY (gestureStartY), defaultX, defaultY);
        gestureStartX = targetX;
        gestureStartY = targetY;
        captureArmed = true;
        sendActionMessage (text);
    }
    valueX = targetX;
    valueY = targetY;
    placeThumb();
    // Counted as published, so setting the same defaults afterwards neither repaints nor notifies.
    publishedX = valueX;
    publishedY = valueY;
    repaint();
    triggerAsyncUpdate();
}

void XYPadComponent::paint (juce::Graphics& g)
{
    if (thumb.isValid())
        HalvexArtwork::drawFrame (g, thumb, thumb.getBounds(), thumbRect);
    if (overlay.isValid())
        HalvexArtwork::drawFrame (g, overlay, overlay.getBounds(), overlayRect);
}
