#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// The About box: the about artwork with the version written after its
// Version caption and a close button, inside a frame that the user drags
// within the editor and that scales the box to the editor's view size.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"

class HalvexSplashScreen : public juce::Component
    , public LiveObjectCount<HalvexSplashScreen>
{
public:
    explicit HalvexSplashScreen (const juce::String& name);

    void setVersionText (const juce::String& text);
    Halvex2StateKickButton* getCloseButton() noexcept { return &closeButton; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    juce::Image image;
    juce::Label versionLabel { "versionLabel_" };
    Halvex2StateKickButton closeButton { "closeButton_" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexSplashScreen)
};

class HalvexSplashScreenComponentDragger : public juce::Component
{
public:
    // Shows content (not owned) scaled by scale.
    HalvexSplashScreenComponentDragger (juce::Component* content, float scale, const juce::String& name);

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    juce::Component* content;
    float scale;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexSplashScreenComponentDragger)
};
