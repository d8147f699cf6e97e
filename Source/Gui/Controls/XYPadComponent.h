#pragma once

// XYPadComponent: a two-axis position pad. The player drags a picture (the
// thumb: a microphone or a DI box) inside a square; its horizontal and
// vertical positions are two normalised parameters of the module (for the
// cabinet, a microphone's axis and distance). Values reach the owner through
// the pad's listener, asynchronously (drags between two message-loop turns
// arrive as one callback); each finished gesture is broadcast once as
//
//   XYPadComponent paramName1:<x key> oldValueX:<old> curValueX:<new>
//   paramName2:<y key> oldValueY:<old> curValueY:<new>
//
// (one line, five decimals, parameter values), which the panel records for
// the undo history. A double-click on the thumb returns it to the defaults.
//
// Pad values are quantised upwards to five decimals, q(v) = ceil(v x 1e5)
// x 1e-5 in single precision. An axis that is not direct is inverted: the
// parameter is 1 - the pad value (the cabinet's pad A, mirrored). Pad value
// 0 puts the thumb's top-left corner at the travel's top-left, 1 at its far
// corner; the thumb stands at the nearest pixel (halves to even).
//
// The pad paints no ground: its owner paints the picture behind it. The
// overlay (a frame) is drawn over the thumb; drawing is clipped to the pad.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XYPadComponent : public juce::Component
    , public juce::ActionBroadcaster
    , public juce::AsyncUpdater
    , public LiveObjectCount<XYPadComponent>
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void xyPadValueChanged (XYPadComponent* pad) = 0;
    };

    explicit XYPadComponent (const juce::String& componentName);
    ~XYPadComponent() override;

    // Axis mapping: true, the parameter is the pad value; false, 1 - it.
    bool directX = true, directY = true;
    juce::String paramName1, paramName2;

    static float quantise (float value) noexcept;

    // A null image is ignored.
    void setThumbImage (const juce::Image& image);
    void setOverlayImage (const juce::Image& image, int x, int y, int w, int h);
    // The thumb's top-left corner travels from (x, y) to (x + w, y + h).
    void setThumbArea (int x, int y, int w, int h);
    // The parameter values a double-click on the thumb returns to.
    void setDefaultValues (float x, float y);

    // From a parameter value. Nothing happens when the pad value is the one
    // last published; otherwise the pad repaints and, unless n is
    // dontSendNotification, notifies (at once for sendNotificationSync).
    void setValueX (double parameterValue, juce::NotificationType n);
    void setValueY (double parameterValue, juce::NotificationType n);
    // As parameter values.
    float getValueX() const noexcept;
    float getValueY() const noexcept;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void notifyListeners (juce::NotificationType n);

    // Inspection: the thumb's top-left corner, its hit rectangle, the travel
    // and the current picture.
    juce::Point<int> getThumbPosition() const noexcept { return thumbRect.getPosition(); }
    juce::Rectangle<int> getThumbRectangle() const noexcept { return thumbRect; }
    juce::Rectangle<int> getThumbArea() const noexcept { return area; }
    const juce::Image& getThumbImage() const noexcept { return thumb; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void handleAsyncUpdate() override;

private:
    float mapX (float v) const noexcept { return directX ? v : 1.0f - v; }
    float mapY (float v) const noexcept { return directY ? v : 1.0f - v; }
    // Where the thumb stands for the current values (what paint draws).
    void placeThumb();
    void publish (juce::NotificationType n);
    // One axis's value set from the pad's value on it: the thumb moves and
    // the change is published unless it is the value last published.
    void setAxis (float& value, float& published, float padValue, juce::NotificationType n);
    juce::String message (float oldX, float oldY, float newX, float newY) const;

    juce::Image thumb, overlay;
    float defaultX = 0.0f, defaultY = 0.0f;
    float valueX = 0.0f, valueY = 0.0f;
    float publishedX = 0.0f, publishedY = 0.0f;
    int dragOriginX = 0, dragOriginY = 0;
    bool dragging = false;
    juce::Rectangle<int> thumbRect, area, overlayRect;
    float gestureStartX = 0.0f, gestureStartY = 0.0f;
    bool captureArmed = true;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPadComponent)
};
