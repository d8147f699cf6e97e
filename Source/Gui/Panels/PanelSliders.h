#pragma once

// The panel sliders: image-drawn linear faders for where a knob does not
// fit. They draw only their thumb over the panel's own artwork, report each
// finished change as a message for the undo history ("HalvexVerticalSlider"
// or "HalvexHorizontalSlider" with the old and new value), and the
// macro-assignable ones bind their parameter to an expression knob from a
// right-click menu. The classes differ only in the text their value pop-up
// shows, one function each.
//
// Message thread only.

#include "Gui/Controls/LiveObjectCount.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HalvexLinearSlider : public juce::Slider
    , public juce::ActionBroadcaster
    , public LiveObjectCount<HalvexLinearSlider>
{
public:
    using ValueText = juce::String (*) (double value);

    void setImage (const juce::Image& image);
    virtual void rememberValue() { lastValue = (float) getValue(); }
    virtual void setLastValue (float value) { lastValue = value; }
    virtual float getLastValue() { return lastValue; }
    // Where the thumb is drawn (exposed for tests).
    juce::Point<int> thumbPosition() const;

    juce::String getTextFromValue (double value) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    HalvexLinearSlider (const juce::String& name, bool vertical, double interval, ValueText text);
    juce::String changeMessage (double oldValue, double newValue) const;
    // The parameter value a slider value stands for, as messages carry it.
    virtual double parameterValue (double sliderValue) const { return sliderValue; }

    float lastValue = 0.0f;
    juce::Image thumb;
    const bool vertical;
    ValueText valueText;
};

class HalvexVerticalSlider : public HalvexLinearSlider
{
public:
    explicit HalvexVerticalSlider (const juce::String& name, ValueText text = nullptr);
};

// Binds its parameter to an expression knob from a right-click menu.
class HalvexVerticalSliderMI : public HalvexVerticalSlider
{
public:
    explicit HalvexVerticalSliderMI (const juce::String& name, ValueText text = nullptr);

    int macroIndex = 0;
    const juce::StringArray* macroNames = nullptr;

    juce::PopupMenu createMacroMenu() const;
    void handleMacroMenuResult (int result);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

namespace SliderTexts
{
    juce::String gainEq (double v);    // v x 30 - 15 dB
    juce::String log15 (double v);     // 20 log10 (2 (32^v - 1) / 31) dB
    juce::String times10 (double v);   // v x 10
    juce::String leftRight (double v); // L = .. %, R = .. %
    juce::String aToB (double v);      // A = .. %, B = .. %
    juce::String mixLevel (double v);  // Mix Level (Ratio): v x 10
}

class HalvexGainEQSliderMI : public HalvexVerticalSliderMI
{
public:
    explicit HalvexGainEQSliderMI (const juce::String& name) : HalvexVerticalSliderMI (name, &SliderTexts::gainEq) { }
};

class HalvexLog15SliderMI : public HalvexVerticalSliderMI
{
public:
    explicit HalvexLog15SliderMI (const juce::String& name) : HalvexVerticalSliderMI (name, &SliderTexts::log15) { }
};

class HalvexHorizontalSlider : public HalvexLinearSlider
{
public:
    explicit HalvexHorizontalSlider (const juce::String& name, ValueText text = nullptr, double interval = 0.00001);
};

class HalvexHorizontalSlider10 : public HalvexHorizontalSlider
{
public:
    explicit HalvexHorizontalSlider10 (const juce::String& name) : HalvexHorizontalSlider (name, &SliderTexts::times10) { }
    // Typed text is a value times ten.
    double getValueFromText (const juce::String& text) override { return juce::Slider::getValueFromText (text) / 10.0; }
};

class HalvexHorizontalSliderLR : public HalvexHorizontalSlider
{
public:
    explicit HalvexHorizontalSliderLR (const juce::String& name)
        : HalvexHorizontalSlider (name, &SliderTexts::leftRight, 0.0001) { }
};

class HalvexHorizontalSliderAB : public HalvexHorizontalSlider
{
public:
    explicit HalvexHorizontalSliderAB (const juce::String& name)
        : HalvexHorizontalSlider (name, &SliderTexts::aToB, 0.0001) { }
};

namespace SliderTexts
{
    juce::String crossoverFrequency (double v); // the container's crossover law, in Hz
}

// The container's crossover-frequency fader.
class ContainerFreqVerticalSliderMI : public HalvexVerticalSliderMI
{
public:
    explicit ContainerFreqVerticalSliderMI (const juce::String& name)
        : HalvexVerticalSliderMI (name, &SliderTexts::crossoverFrequency) { }
};

// The container's balance fader. It runs upside down: the thumb at the top
// is "ParallelMix" 0, and its messages carry the parameter's values, so undo
// writes them back unchanged.
class ContainerVerticalSliderMI : public HalvexVerticalSliderMI
{
public:
    explicit ContainerVerticalSliderMI (const juce::String& name) : HalvexVerticalSliderMI (name) { }

    void setCrossoverText (bool isCrossover) noexcept { crossoverText = isCrossover; }
    juce::String getTextFromValue (double v) override;

protected:
    double parameterValue (double sliderValue) const override { return 1.0 - sliderValue; }

private:
    bool crossoverText = false;
};
