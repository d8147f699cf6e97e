#pragma once

// The widgets of the impulse-response loader's slots.
//
// ComboBoxIRQuad lists the WAV files beside a slot's current file (natural
// order, case ignored), then "dry signal" and "empty", so the player steps
// through sibling responses without a file dialog. IRThumbnail draws the
// start of one channel of a slot's response as a bar graph, 139 x 25 pixels,
// the left channel in green, the right one in red, both half transparent.
//
// Message thread only.

#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/HalvexKnobVariants.h"

#include <array>

class ComboBoxIRQuad : public ComboBoxCustom
{
public:
    static constexpr const char* drySignal = "dry signal";
    static constexpr const char* empty = "empty";

    ComboBoxIRQuad();

    // Rebuilds the list for a slot's file text (a full path, "dry signal" or
    // "empty") and selects its entry without notifying.
    void refreshItems (const juce::String& currentText);
    // "dry signal", "empty", the full path of the chosen file, or "".
    juce::String getSelectedPath() const;
    const juce::StringArray& getPathList() const noexcept { return pathList; }

private:
    juce::StringArray pathList;
};

// A slot's delay knob: a whole number of samples, -400 .. 400, or -200 .. 200
// at the rates where the module halves its range (halfRange).
class HalvexKnobIRQuadDelay : public HalvexVariantKnob<HalvexKnob>
{
public:
    explicit HalvexKnobIRQuadDelay (const juce::String& name) : HalvexVariantKnob<HalvexKnob> (name, KnobVariant::samples400) { }

    void setHalfRange (bool half) noexcept { halfRange = half; }
    bool getHalfRange() const noexcept { return halfRange; }
    // The module's own rule: the range it applies at that rate.
    void followSampleRate (float rate) override;

    juce::String getTextFromValue (double value) override
    {
        return KnobVariants::text (halfRange ? KnobVariant::samples200 : KnobVariant::samples400, value);
    }

private:
    bool halfRange = false;
};

class IRThumbnail : public juce::Component
{
public:
    static constexpr int numStored = 150;
    static constexpr int numDrawn = 139;
    static constexpr int halfHeight = 12;

    IRThumbnail() = default;

    // Copies the first 150 samples; null keeps the previous ones. Repaints.
    void setThumbnailData (const double* samples);
    void setRightChannel (bool isRight) noexcept { rightChannel = isRight; }

    // The colour and the rectangles paint fills (exposed for tests).
    juce::Colour getTint() const;
    juce::RectangleList<int> makeBars() const;

    void paint (juce::Graphics& g) override;

private:
    std::array<double, numStored> samples {};
    bool rightChannel = false;
};
