#pragma once

// The settings page the drive, distortion and fuzz panels keep behind their
// face: input volume with its level meter, dry/wet, and the oversampling
// factor (1x, 2x, 4x, 8x). It only owns and lays out the controls; the
// hosting panel names them after its module's parameters, listens to them,
// and shows or hides the page. The wide page is the same controls laid out
// for the wider bass pedals.
//
// The meter follows a level the engine publishes as an atomic (0..1), read
// by updateMeter on the panel's timer; the page never touches the engine.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnobVariants.h"

#include <atomic>
#include <memory>
#include <vector>

class DistortionModuleSettingComponent : public juce::Component
{
public:
    static constexpr int radioGroup = 9435;

    DistortionModuleSettingComponent (juce::Component* popupParent, const juce::String& name);
    ~DistortionModuleSettingComponent() override;

    // 0 input volume, 1 dry/wet; null otherwise.
    juce::Slider* getSlider (int index) const;
    // 0..3 the oversampling buttons 1x..8x, 4 the close switch; null otherwise.
    juce::Button* getButton (int index) const;
    HalvexImage& getInputMeter() noexcept { return inputMeter; }

    // The level the meter shows; null shows nothing.
    void setLevelSource (const std::atomic<float>* level) noexcept { levelSource = level; }
    void updateMeter();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    // Places every control from one column of the layout table.
    void applyLayout (bool wide);

private:
    HalvexKnob10 inputKnob { {} };
    HalvexKnobDryWet dryWetKnob { {} };
    HalvexImage inputMeter { "inputMeter_" };
    std::vector<std::unique_ptr<Halvex2StateButton>> oversamplingButtons;
    Halvex3StateButton closeSwitch { "closeSwitch_" };
    std::vector<std::unique_ptr<juce::Label>> labels;
    const std::atomic<float>* levelSource = nullptr;
};

class DistortionModuleSettingComponentWide : public DistortionModuleSettingComponent
{
public:
    DistortionModuleSettingComponentWide (juce::Component* popupParent, const juce::String& name);
};
