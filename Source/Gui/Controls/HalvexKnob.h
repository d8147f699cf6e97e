#pragma once

// The filmstrip knobs and images.
//
// HalvexKnob is a rotary juce::Slider that draws one frame of its strip and,
// at the end of each mouse gesture that changed its value, broadcasts one
// control-change message for the undo history. Step knobs report the step
// number (value x steps) instead of the value, so their messages carry the
// module-state form of a stepped parameter. HalvexKnobMI adds the right-click
// menu that assigns the parameter to an expression knob (MacroMenuControl.h).
// HalvexMacroParameterKnob (the expression knobs) hands its gestures to the
// editor instead. HalvexImage shows one frame of a strip (meters, LEDs).
//
// Message thread only; the knob knows nothing of modules.

#include "Gui/Controls/LiveObjectCount.h"
#include "Gui/Controls/MacroMenuControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A strip of equal frames stacked top to bottom.
struct FilmStrip
{
    juce::Image image;
    int frameCount = 0, frameWidth = 0, frameHeight = 0;

    // A null image clears the frame count; sizes come from the 1x image.
    void set (const juce::Image& newImage, int frames);
    // Draws frame index (clamped to the strip) into the destination.
    void draw (juce::Graphics& g, int index, juce::Rectangle<int> destination) const;
    bool isEmpty() const noexcept { return frameCount <= 0 || ! image.isValid(); }
};

class HalvexImage : public juce::Component
    , public LiveObjectCount<HalvexImage>
{
public:
    explicit HalvexImage (const juce::String& name);

    void setImage (const juce::Image& image, int frameCount);
    // Nearest frame to (frames - 1) x proportion; above 1 the last frame,
    // NaN the first. Repaints only when the frame changes.
    void setFrameFromProportion (float proportion);

    int getCurrentFrame() const noexcept { return currentFrame; }
    int getFrameCount() const noexcept { return strip.frameCount; }
    int getRepaintCount() const noexcept { return repaints; }

    void paint (juce::Graphics& g) override;

private:
    FilmStrip strip;
    int currentFrame = 0;
    int repaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexImage)
};

class HalvexKnob : public juce::Slider
    , public juce::ActionBroadcaster
    , public LiveObjectCount<HalvexKnob>
{
public:
    explicit HalvexKnob (const juce::String& name);

    void setImage (const juce::Image& image, int frameCount);
    int getFrameCount() const noexcept { return strip.frameCount; }
    // The frame paint shows for the current value.
    int getCurrentFrame() const;

    virtual void rememberValue();
    virtual void setLastValue (float value);
    virtual float getLastValue();

    // 1 for continuous knobs; the number of steps for step knobs, whose
    // messages carry value x steps.
    void setMessageScale (int steps) noexcept { messageScale = steps; }
    int getMessageScale() const noexcept { return messageScale; }
    // The rate the knob's module runs at, for a value text in samples.
    virtual void followSampleRate (float) { }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

protected:
    double messageValue (double value) const noexcept { return value * messageScale; }
    void knobMouseDown (const juce::MouseEvent& e);
    void knobMouseUp (const juce::MouseEvent& e);

    float lastValue = 0.0f;

private:
    FilmStrip strip;
    int messageScale = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexKnob)
};

class HalvexKnobMI : public MacroMenuControl<HalvexKnob, MacroIndexMenu::Offer::expressionKnobs>
{
public:
    explicit HalvexKnobMI (const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexKnobMI)
};

// The editor's side of the expression knobs and macro toggle switches: it
// builds their undo entries from the press and the release.
class HalvexMouseHelper
{
public:
    virtual ~HalvexMouseHelper() = default;
    virtual void widgetMouseDown (juce::Component* control, juce::String& valueText) = 0;
    virtual void widgetMouseUp (juce::Component* control, juce::String& valueText) = 0;
    virtual void widgetMouseMove (juce::Component* control, juce::String& valueText) = 0;
};

class HalvexMacroParameterKnob : public HalvexKnob
{
public:
    explicit HalvexMacroParameterKnob (const juce::String& name);

    void setMouseHelper (HalvexMouseHelper* helper) noexcept { mouseHelper = helper; }
    void setNameLabel (juce::Label* label) noexcept { nameLabel = label; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    juce::PopupMenu createMenu() const;
    void handleMenuResult (int result);

private:
    HalvexMouseHelper* mouseHelper = nullptr;
    juce::String valueText;
    juce::Label* nameLabel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexMacroParameterKnob)
};
