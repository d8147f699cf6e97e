/*
 * Builds the top bar's controls, places them at fixed pixel positions and writes short legends
 * over the buttons. The tempo controls and the tuner view share one area, so what is visible there
 * depends on two things: whether the tuner is shown and whether tempo sync is on. Both switches
 * end in one method that works out the visibility of the tempo controls afresh. Layout does
 * nothing while it is held, which is the initial state, so the hold has to be released before a
 * resize places anything.
 */
#include "Gui/Editor/GlobalComponent.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexPalette.h"
#include "Processor/Plugin/PluginProcessor.h"

namespace
{
    // A level strip drawn once: frame k lights k of 24 segments, green,
    // then amber, then red at the top.
    juce::Image meterStrip()
    {
        constexpr int frames = 25, w = 4, h = 24;
        // Drawn on the first call only; the meters then share the same pixels, since copies of a
        // JUCE image refer to one pixel store.
        static const juce::Image image = [] {
            juce::Image strip (juce::Image::ARGB, w, h * frames, true);
            juce::Graphics g (strip);
            for (int k = 0; k < frames; ++k)
                for (int s = 0; s < 24; ++s)
                {
                    // Frame 0 has no lit segment and frame 24 has all of them, hence 25 frames for
                    // 24 segments.
                    const bool lit = s < k;
                    // Segments 0 to 15 are green, 16 to 20 amber and 21 to 23 red.
                    auto colour = s >= 21 ? HalvexPalette::ledRed()
                                          : (s >= 16 ? HalvexPalette::amber() : HalvexPalette::ledGreen());
                    g.setColour (lit ? colour : HalvexPalette::groove());
                    // Segments count from the bottom while y grows downwards: in frame 2, which
                    // starts at y 48, segment 0 lies at y 71.
                    g.fillRect (0, k * h + (h - 1 - s), w, 1);
                }
            return strip;
        }();
        return image;
    }

    void noToggle (juce::Button& b) { b.setClickingTogglesState (false); }
}

GlobalComponent::GlobalComponent (const juce::String& name, FerrocantoOneV2PluginAudioProcessor& processor)
    : juce::Component (name), presetMenu ("presetMenu_", processor)
{
    const auto fiveState = HalvexArtwork::get ("button_5state_60x110");
    const auto threeState = HalvexArtwork::get ("button_3state_24x72");
    const auto kick = HalvexArtwork::get ("kick_step_16x32");

    for (auto* b : { &power, &limiterOn, &bpmSync, &tunerButton })
    {
        b->setImage (fiveState);
        addAndMakeVisible (b);
    }
    for (auto* b : { &fileButton, &undoButton, &redoButton, &tapTempo })
    {
        b->setImage (threeState);
        // These buttons trigger an action and hold no state, so a click must not flip them.
        noToggle (*b);
        addAndMakeVisible (b);
    }
    // Both start disabled and stay so until someone enables them from outside.
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    previousPreset.setImage (kick, true);
    nextPreset.setImage (kick);
    addAndMakeVisible (previousPreset);
    addAndMakeVisible (nextPreset);
    addAndMakeVisible (presetMenu);

    inputChannel.setImage (HalvexArtwork::get ("led_radio_13x10"));
    // A click does not flip this one by itself either; its toggle state has to be set by code.
    noToggle (inputChannel);
    inputChannel.getLabel()->setText ("STEREO", juce::dontSendNotification);
    addAndMakeVisible (inputChannel);

    for (auto* knob : { &inputVolume, &outputVolume })
    {
        knob->setImage (HalvexArtwork::get ("knob_exp_40"), 101);
        knob->setDoubleClickReturnValue (true, 1.0 / 1.0);
        addAndMakeVisible (knob);
    }
    for (auto* meter : { &inputMeterL, &inputMeterR, &outputMeterL, &outputMeterR })
    {
        // The frame count must agree with the strip built above, which has 25 frames of 4 by 24
        // pixels.
        meter->setImage (meterStrip(), 25);
        addAndMakeVisible (meter);
    }
    limiterLed.setImage (HalvexArtwork::get ("led_radio_13x10"), 2);
    addAndMakeVisible (limiterLed);

    for (auto* label : { &bpmField, &hostTempoLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, HalvexPalette::cream());
        label->setColour (juce::Label::outlineColourId, HalvexPalette::cream45());
        label->setFont (juce::Font (14.0f, juce::Font::bold));
        addAndMakeVisible (label);
    }
    // A double click opens the field for typing, and losing the focus keeps the typed text instead
    // of discarding it.
    bpmField.setEditable (false, true, false);
    // Matches the initial state, in which sync is off and the typed field is shown.
    hostTempoLabel.setVisible (false);

    aboutButton.setImage (kick);
    addAndMakeVisible (aboutButton);

    tunerView = std::make_unique<ModuleTunerViewController> (processor.tuner.get(), "tunerView");
    // Added without being made visible, so the bar starts with the tempo group.
    addChildComponent (*tunerView);
}

GlobalComponent::~GlobalComponent() = default;

void GlobalComponent::showTempoSyncState (bool syncOn)
{
    // Remembered because the tuner may be covering the group now; the right field is then chosen
    // when the tuner goes away.
    tempoSyncOn = syncOn;
    tapTempo.setEnabled (! syncOn);
    showTempoGroup();
}

void GlobalComponent::showTempoGroup()
{
    // The tuner takes the tempo group's place while it is shown.
    const bool tempoShown = tunerView == nullptr || ! tunerView->isVisible();
    for (auto* c : std::initializer_list<juce::Component*> { &tapTempo, &bpmSync })
        c->setVisible (tempoShown);
    // At most one of the two fields is visible, as they occupy the same rectangle; with the tuner
    // shown, neither is.
    bpmField.setVisible (tempoShown && ! tempoSyncOn);
    hostTempoLabel.setVisible (tempoShown && tempoSyncOn);
}

void GlobalComponent::showTuner (bool shown)
{
    tunerView->setTunerShown (shown);
    // Visibility must change before the layout runs, because resized gives the tuner view its
    // bounds only while it is visible and then updates the tempo group. While the layout is held,
    // both wait for the next resized after release.
    tunerView->setVisible (shown);
    aboutButton.setVisible (! shown);
    resized();
}

void GlobalComponent::caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> over)
{
    g.drawText (text, over.withHeight (10).translated (0, -11), juce::Justification::centred, false);
}

void GlobalComponent::paint (juce::Graphics& g)
{
    g.fillAll (HalvexPalette::plateDark());
    g.setColour (HalvexPalette::edgeLight());
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void GlobalComponent::paintOverChildren (juce::Graphics& g)
{
    // Legends drawn into the button faces; the strips carry no text.
    g.setColour (HalvexPalette::cream());
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    auto legend = [&g] (juce::Component& c, const juce::String& text) {
        // A hidden button keeps its bounds, so without this test its legend would be painted over
        // the tuner view.
        if (c.isVisible())
            g.drawText (text, c.getBounds(), juce::Justification::centred, false);
    };
    legend (power, "POWER");
    legend (limiterOn, "LIMIT");
    legend (bpmSync, "SYNC");
    legend (tunerButton, "TUNER");
    legend (fileButton, "F");
    legend (undoButton, "<");
    legend (redoButton, ">");
    legend (tapTempo, "T");
    g.setColour (HalvexPalette::cream45());
    legend (aboutButton, "?");
}

void GlobalComponent::resized()
{
    // Releasing the hold does not lay anything out by itself; resized has to run again afterwards.
    if (layoutHeld)
        return;

    // Left group: power, file, preset, undo/redo.
    power.setBounds (8, 9, 60, 22);
    fileButton.setBounds (76, 8, 24, 24);
    previousPreset.setBounds (108, 12, 16, 16);
    presetMenu.setBounds (128, 7, 260, 26);
    nextPreset.setBounds (392, 12, 16, 16);
    undoButton.setBounds (418, 8, 24, 24);
    redoButton.setBounds (446, 8, 24, 24);

    // Middle group: input channel, gains with their meters, limiter.
    inputChannel.setBounds (484, 10, 74, 20);
    inputVolume.setBounds (564, 0, 40, 40);
    inputMeterL.setBounds (606, 8, 4, 24);
    inputMeterR.setBounds (612, 8, 4, 24);
    outputVolume.setBounds (624, 0, 40, 40);
    outputMeterL.setBounds (666, 8, 4, 24);
    outputMeterR.setBounds (672, 8, 4, 24);
    limiterOn.setBounds (684, 9, 60, 22);
    limiterLed.setBounds (748, 15, 13, 10);

    // Right group: tempo or tuner, About.
    const int right = getWidth();
    // These follow the right edge, while the other controls keep fixed positions. At a width of
    // 1200 the tuner button starts at 1132 and About at 1104.
    tunerButton.setBounds (right - 68, 9, 60, 22);
    aboutButton.setBounds (right - 96, 12, 16, 16);
    // The view runs from 770 to two pixels before the tuner button: 360 wide at a width of 1200.
    // It would cover About, which showTuner therefore hides. A bar that is too narrow gives width
    // 0, not a negative one.
    if (tunerView->isVisible())
        tunerView->setBounds (770, 0, juce::jmax (0, right - 70 - 770), 40);
    tapTempo.setBounds (772, 8, 24, 24);
    bpmSync.setBounds (800, 9, 60, 22);
    bpmField.setBounds (866, 9, 64, 22);
    hostTempoLabel.setBounds (866, 9, 64, 22);
    showTempoGroup();
}
