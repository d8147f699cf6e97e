/*
 * Shows the pitch that the tuner model measures as a note name, a cents value, a needle and an
 * in-tune light. setVisible switches the tuner and the poll timer on and off together;
 * timerCallback then turns the pitch into texts, needle position and light state, which paint only
 * draws. The mute and reference buttons write straight to the tuner's parameters. A null model is
 * accepted: the panel then shows 440 and dashes.
 */
#include "Gui/Controls/ModuleTunerViewController.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"

#include <cmath>

namespace
{
    // Indexes passed to the model's getParameter and setParameter, so they have to match its
    // numbering.
    enum TunerParameter
    {
        onBypass = 0,
        mute = 1,
        referenceFreq = 2
    };
    // Starts at C, which puts A at index 9; timerCallback relies on that offset.
    const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

//==============================================================================
TunerNeedle::TunerNeedle() : juce::Component ("tunerNail")
{
    setInterceptsMouseClicks (false, false);
}

void TunerNeedle::setValue (float cents)
{
    if (cents == needleCents)
        return;
    needleCents = cents;
    repaint();
}

int TunerNeedle::imageX() const
{
    // Maps -50 to +50 cents onto the free travel. With a width of 94 and a 4 pixel image the
    // travel is 90, so 0 cents gives 45 and +50 gives 90.
    return (int) ((float) (getWidth() - needleImage.getWidth()) * (needleCents + 50.0f) * 0.01f);
}

void TunerNeedle::paint (juce::Graphics& g)
{
    if (needleImage.isValid())
        HalvexArtwork::drawFrame (g, needleImage, needleImage.getBounds(),
                                  { imageX(), 0, needleImage.getWidth(), needleImage.getHeight() });
}

//==============================================================================
ModuleTunerViewController::ModuleTunerViewController (ModuleTunerModel* model, const juce::String& name)
    : juce::Component (name), tuner (model), muteButton (model != nullptr ? model->getParameterName (mute) : "Mute")
{
    setLookAndFeel (&lookAndFeel);

    scaleImage = HalvexArtwork::get ("tuner_scale_96x15");
    lightImage = HalvexArtwork::get ("tuner_light_104x24");
    boxLeft = HalvexArtwork::get ("tuner_box_left_4x26");
    boxMiddle = HalvexArtwork::get ("tuner_box_middle_3x26");
    boxRight = HalvexArtwork::get ("tuner_box_right_3x26");

    // The strip is drawn muted-first, so "on" shows the first three frames.
    muteButton.setImage (HalvexArtwork::get ("tuner_mute_26x156"), true);
    addAndMakeVisible (muteButton);
    muteButton.addListener (this);

    upRefButton.setImage (HalvexArtwork::get ("tuner_up_6x8"), false);
    downRefButton.setImage (HalvexArtwork::get ("tuner_down_6x8"), false);
    for (auto* button : { &upRefButton, &downRefButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    addAndMakeVisible (needle);
    needle.setImage (HalvexArtwork::get ("tuner_needle_4x8"));

    setSize (scaleImage.isValid() ? scaleImage.getWidth() : 96, scaleImage.isValid() ? scaleImage.getHeight() : 15);
    if (tuner != nullptr)
        muteButton.setToggleState (tuner->getParameter (mute) > 0.5f, juce::dontSendNotification);
    referenceText = juce::String (referenceHz());
    // Calls the base version on purpose: the override would also write onBypass to the model.
    juce::Component::setVisible (false);
}

ModuleTunerViewController::~ModuleTunerViewController()
{
    stopTimer();
    if (tuner != nullptr)
        tuner->setParameter (onBypass, 0.0f);
    // JUCE needs the component to let go of the look-and-feel before that member is destroyed.
    setLookAndFeel (nullptr);
}

int ModuleTunerViewController::referenceHz() const
{
    // The parameter holds the frequency divided by 1000, so 0.44 is 440 Hz. Adding 0.5 rounds, so
    // a float just under a whole number does not drop by 1 Hz.
    return tuner != nullptr ? (int) (tuner->getParameter (referenceFreq) * 1000.0f + 0.5f) : 440;
}

void ModuleTunerViewController::setVisible (bool shown)
{
    if (tuner != nullptr)
        tuner->setParameter (onBypass, shown ? 1.0f : 0.0f);
    if (shown)
    {
        // Only a change from hidden to shown resets the measurement; showing a visible panel again
        // keeps its reading. Taking the current count stops an estimate from before the panel
        // opened from counting as new.
        if (! isVisible())
        {
            measuredSinceShown = false;
            pollsWithoutEstimate = 0;
            estimatesSeen = tuner != nullptr ? tuner->getEstimateCount() : 0;
        }
        startTimer (30);
    }
    else
        stopTimer();
    // Comes last because the isVisible test above needs the previous state.
    juce::Component::setVisible (shown);
}

void ModuleTunerViewController::setTunerShown (bool on)
{
    // No notification is sent, so buttonClicked does not run and the mute parameter is written
    // here instead.
    muteButton.setToggleState (on, juce::dontSendNotification);
    if (tuner != nullptr)
        tuner->setParameter (mute, muteButton.getToggleState() ? 1.0f : 0.0f);
    setVisible (on);
}

void ModuleTunerViewController::resized()
{
    upRefButton.setBounds (8, 8, 6, 13);
    upRefButton.setImageOffset (0, 2);
    downRefButton.setBounds (8, 21, 6, 13);
    downRefButton.setImageOffset (0, -2);
    needle.setBounds (61, 24, 94, 8);
    muteButton.setBounds (159, 8, 26, 26);
}

void ModuleTunerViewController::drawTextBox (juce::Graphics& g, int x, int width) const
{
    HalvexArtwork::drawFrame (g, boxLeft, boxLeft.getBounds(), { x, 8, 4, 26 });
    // The end pieces keep their size and the middle fills the rest: a box 48 wide has a middle of
    // 41.
    HalvexArtwork::drawFrame (g, boxMiddle, boxMiddle.getBounds(), { x + 4, 8, width - 4 - 3, 26 });
    HalvexArtwork::drawFrame (g, boxRight, boxRight.getBounds(), { x + width - 3, 8, 3, 26 });
}

void ModuleTunerViewController::paint (juce::Graphics& g)
{
    drawTextBox (g, 4, 48);
    drawTextBox (g, 187, 26);
    drawTextBox (g, 215, 26);

    g.setFont (juce::Font ("Arial", 18.0f, juce::Font::plain));
    g.setColour (HalvexPalette::cream());
    g.drawText (referenceText, 16, 8, 38, 26, juce::Justification::centred, true);
    g.drawText (noteText, 187, 8, 26, 26, juce::Justification::centred, true);
    g.drawText (centsText, 215, 8, 26, 26, juce::Justification::centred, true);

    if (scaleImage.isValid())
        HalvexArtwork::drawFrame (g, scaleImage, scaleImage.getBounds(), { 59, 6, scaleImage.getWidth(), scaleImage.getHeight() });
    if (lightImage.isValid())
        HalvexArtwork::drawFrame (g, lightImage, { 0, inTune ? 12 : 0, 104, 12 }, { 55, 22, 104, 12 });
}

void ModuleTunerViewController::stepReference (int deltaHz)
{
    if (tuner == nullptr)
        return;
    // Stepping up at 455 or down at 425 leaves the value unchanged.
    const int r = juce::jlimit (425, 455, referenceHz() + deltaHz);
    tuner->setParameter (referenceFreq, (float) r * 0.001f);
    // Read back from the tuner, so the text shows the value the model now holds.
    referenceText = juce::String (referenceHz());
    repaint();
}

void ModuleTunerViewController::buttonClicked (juce::Button* button)
{
    if (button == &muteButton)
    {
        if (tuner != nullptr)
            tuner->setParameter (mute, muteButton.getToggleState() ? 1.0f : 0.0f);
    }
    else if (button == &upRefButton)
    {
        stepReference (1);
    }
    else if (button == &downRefButton)
    {
        stepReference (-1);
    }
}

void ModuleTunerViewController::timerCallback()
{
    if (tuner == nullptr || ! tuner->isActive() || ! isVisible())
        return;

    panelPitch = tuner->getPitch();
    // Read after the pitch, so an estimate completed during getPitch counts in this same poll.
    const auto estimates = tuner->getEstimateCount();
    if (estimates != estimatesSeen)
    {
        estimatesSeen = estimates;
        measuredSinceShown = true;
        pollsWithoutEstimate = 0;
    }
    else if (pollsWithoutEstimate < pollsUntilStale)
    {
        // Stops at the limit, so it cannot overflow during a long silence. Ten polls of 30 ms
        // blank the display after about 300 ms without an estimate.
        ++pollsWithoutEstimate;
    }
    const bool measured = measuredSinceShown && pollsWithoutEstimate < pollsUntilStale;
    // The range test is written as a negation so that a NaN pitch also fails it.
    if (! measured || ! (panelPitch >= 20.0f && panelPitch <= 5000.0f))
    {
        needle.setVisible (false);
        noteText = "--";
        centsText = "--";
        inTune = false;
        repaint();
        return;
    }

    const float ref = tuner->getReferenceFrequency();
    const float c = 1200.0f * std::log2 (panelPitch / ref);
    // Nearest semitone from the reference, with the remainder in cents. At 440 Hz, a pitch of 264
    // Hz gives c of about -884.4, so s is -9 and cents is 16.
    const float s = std::round (c * 0.01f);
    const float cents = std::round (c - s * 100.0f);
    // The remainder of a negative number is negative in C++, hence the second + 12 and % 12. For s
    // = -12, -3 becomes 9, which is A; for s = -9 the result is 0, which is C.
    const int n = (((int) s + 9) % 12 + 12) % 12;

    smoothedNote = (float) n * 0.5f + smoothedNote * 0.5f;
    // Each poll moves halfway to the new value: from 0, a steady 16 gives 8, 12, then 14.
    smoothedCents = cents * 0.5f + smoothedCents * 0.5f;
    needle.setValue (smoothedCents);
    centsText = juce::String (juce::roundToInt (smoothedCents));
    const float position = (smoothedCents + 50.0f) * 0.01f;
    // Lights within about 2 cents either side: 1 cent gives 0.51 and passes, 3 cents gives 0.53
    // and does not.
    inTune = position > 0.48f && position < 0.52f;
    noteText = noteNames[juce::jlimit (0, 11, juce::roundToInt (smoothedNote))];
    needle.setVisible (true);
    repaint();
}
