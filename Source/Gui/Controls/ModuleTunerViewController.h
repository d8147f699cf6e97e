#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// The tuner display: reference frequency with 1 Hz up/down buttons, a cents
// needle, note name and cents, an in-tune light and a mute button. It drives
// the processor's tuner only through its three parameters and polls the
// pitch with a 30 ms timer while it is shown; the estimate itself runs in
// the poll, on the message thread, never on the audio thread.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Processor/Module/ModuleTunerModel.h"

class TunerNeedle : public juce::Component
{
public:
    TunerNeedle();
    void setImage (const juce::Image& image)
    {
        needleImage = image;
        repaint();
    }
    // Repaints only when the value changes.
    void setValue (float cents);
    float getValue() const noexcept { return needleCents; }
    // Where paint puts the image.
    int imageX() const;

    void paint (juce::Graphics& g) override;
    void resized() override { }

private:
    juce::Image needleImage;
    float needleCents = -1.0f;
};

class ModuleTunerViewController : public juce::Component
    , public juce::Button::Listener
    , public juce::Timer
    , public LiveObjectCount<ModuleTunerViewController>
{
public:
    ModuleTunerViewController (ModuleTunerModel* tuner, const juce::String& name);
    ~ModuleTunerViewController() override;

    void setVisible (bool shown) override;
    void setTunerShown (bool on);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    // Inspection.
    const juce::String& getReferenceText() const noexcept { return referenceText; }
    const juce::String& getNoteText() const noexcept { return noteText; }
    const juce::String& getCentsText() const noexcept { return centsText; }
    bool isInTune() const noexcept { return inTune; }
    float getSmoothedCents() const noexcept { return smoothedCents; }
    float getSmoothedNote() const noexcept { return smoothedNote; }
    Halvex6StateButton& getMuteButton() noexcept { return muteButton; }
    Halvex2StateKickButtonFreeImageSize& getUpButton() noexcept { return upRefButton; }
    Halvex2StateKickButtonFreeImageSize& getDownButton() noexcept { return downRefButton; }
    TunerNeedle& getNeedle() noexcept { return needle; }

private:
    void stepReference (int deltaHz);
    int referenceHz() const;
    void drawTextBox (juce::Graphics& g, int x, int width) const;

    ModuleTunerModel* tuner;
    juce::LookAndFeel_V3 lookAndFeel;
    Halvex6StateButton muteButton;
    Halvex2StateKickButtonFreeImageSize upRefButton { "upRefButton_" }, downRefButton { "downRefButton_" };
    TunerNeedle needle;
    juce::String referenceText, noteText { "--" }, centsText { "--" };
    float panelPitch = 160.0f, smoothedNote = 0.0f, smoothedCents = 0.0f;
    bool inTune = false;
    // A pitch is shown only when measured since the panel was shown and
    // while blocks keep coming (a block takes 40 ms, a poll 30 ms).
    static constexpr int pollsUntilStale = 10;
    unsigned int estimatesSeen = 0;
    int pollsWithoutEstimate = 0;
    bool measuredSinceShown = false;
    juce::Image scaleImage, lightImage, boxLeft, boxMiddle, boxRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleTunerViewController)
};
